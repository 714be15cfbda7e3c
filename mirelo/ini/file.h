#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "mirelo/errors/error.h"
#include "mirelo/ini/section.h"

namespace mirelo::ini {

// A parsed INI text. Reading rules:
// - UTF-8 text (a leading byte-order mark is skipped), read line by line; white space at the start
//   of a line is ignored, empty lines are skipped, lines starting with "#" or ";" are comments;
// - "[name]" opens a section: the name is everything up to the last "]", exactly as written; the
//   rest of the line is a comment. Sections of the same name are merged;
// - any other line is "key = value" or "key: value", split at the first "=" or ":"; key lines
//   before the first section are checked but kept nowhere, since nothing reads them;
// - a value starting with """ or ` runs to the closing mark, across lines if need be; otherwise a
//   value ending in "\" continues with the next line; any other value loses its inline comment
//   (from the first "#" or ";") and one pair of enclosing quotes.
class File {
 public:
  File() = default;

  static Result<File> Parse(std::string_view text);
  // Reads the file at the path; a file-system error is returned unchanged.
  static Result<File> Load(const std::string& path);

  // The section of that exact name, or an error naming it.
  Result<Section> GetSection(std::string_view name) const;

  using Sections = std::map<std::string, Section, std::less<>>;

 private:
  explicit File(Sections sections) : sections_(std::move(sections)) {}

  Sections sections_;
};

}  // namespace mirelo::ini
