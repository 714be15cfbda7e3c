#pragma once

#include <string>

#include "mirelo/errors/error.h"

namespace mireloui::shell::devserver {

// 256 random bits from the system's cryptographic source, as 64 lower-case hexadecimal digits.
mirelo::Result<std::string> RandomToken();

// Compares every byte whatever the first difference, so timing tells nothing about the secret.
bool SameSecret(const std::string& given, const std::string& secret);

}  // namespace mireloui::shell::devserver
