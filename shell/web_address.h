#pragma once

#include <string>
#include <string_view>

#include "mirelo/errors/error.h"

namespace mireloui::shell {

// Only http and https addresses leave the program for the default browser.
bool IsWebAddress(std::string_view url);

// Success for a web address, otherwise the error that refuses to open it.
mirelo::Error CheckWebAddress(const std::string& url);

}  // namespace mireloui::shell
