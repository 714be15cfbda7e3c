#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/ini/section.h"
#include "mirelo/mirelorestapi/awgconf/awg_syntax.h"

namespace mirelo::mirelorestapi::awg {

// None: the file holds no AWG field. First: exactly the nine first values, H as single numbers.
// Second: anything more (S3, S4, an I, an H range).
enum class AwgGeneration { None, First, Second };

// The AWG fields of a configuration file's "Interface" section, every one of them checked.
struct AwgFields {
  AwgGeneration generation = AwgGeneration::None;
  AwgValues values;
  // Doubts about values that are sent all the same, one line each.
  std::vector<std::string> warnings;

  // The fields that need the second generation, in command order: "S3", "S4", "I1"... and an H given
  // as a range.
  std::vector<std::string> SecondGenerationFields() const;
};

// Reads and checks the section's AWG fields. Refused, naming every fault: a key that is neither a
// WireGuard key nor an AWG field, some of the nine first values without the others, a value that is not
// a number from 0 to 4294967295 (for H a range "a-b" with a <= b too), H values that overlap, and an
// I string that is longer than maxSignatureLength or not made of well-formed tags.
Result<AwgFields> ReadAwgFields(const ini::Section& interface,
                                std::size_t maxSignatureLength = kMaxSignatureLength);

// Reads and checks the AWG fields of the configuration file at the path, as ReadAwgFields does; a file
// without an "Interface" section holds none. A file that cannot be read or parsed fails.
Result<AwgFields> ReadAwgFieldsOfFile(const std::string& path);

// The generation's number as the program's texts give it, "1.0" or "2.0"; null for None.
const char* GenerationNumber(AwgGeneration generation);

// The fields as a list for messages: "S3, S4, I1".
std::string FieldList(const std::vector<std::string>& fields);

}  // namespace mirelo::mirelorestapi::awg
