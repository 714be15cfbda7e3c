#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/awgconf/awg_fields.h"

namespace mirelo::cli {

// The AWG fields of a configuration file, read and checked by the library's reader before anything
// is sent. A file that cannot be read as INI text, or has no "Interface" section, holds none here:
// the library's own checks of the file then say what is wrong with it.
Result<mirelorestapi::awg::AwgFields> ReadAwgFile(const std::string& path);

// What the file is, in one line: "AWG 1.0", "AWG 2.0: S3, S4, I1–I5", or that it holds no AWG field.
std::string DescribeAwgFile(const mirelorestapi::awg::AwgFields& fields);

// Reads the file's AWG fields and prints the line that says what the file is on the console;
// fields that fail the checks end the command before anything is sent.
Result<mirelorestapi::awg::AwgFields> AnnounceAwgFile(const std::string& path);

// The same for --json: "generation" ("1.0", "2.0" or null) and "fields" (the AWG 2.0 fields).
void AddAwgFileMembers(const mirelorestapi::awg::AwgFields& fields, nlohmann::ordered_json& json);

}  // namespace mirelo::cli
