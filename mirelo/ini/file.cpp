/*
 * Turns INI text into named sections. Parse drops a byte-order mark, checks the encoding of the
 * whole text and then runs a Parser, which pulls lines from a LineCursor. A value that spans lines
 * takes its further lines from that same cursor, so the main loop resumes after them. The first
 * error ends the parse, and the sections read so far are discarded.
 */
#include "mirelo/ini/file.h"

#include <algorithm>
#include <optional>

#include "mirelo/platform/files.h"
#include "mirelo/text/utf8.h"

namespace mirelo::ini {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kTripleQuote = R"(""")";
constexpr std::string_view kBackquote = "`";

// Hands out the lines of a text one by one, without their line breaks ("\n" or "\r\n").
class LineCursor {
 public:
  // An empty text still counts as one empty line, since rest_ starts out set.
  explicit LineCursor(std::string_view text) : rest_(text) {}

  bool AtEnd() const { return !rest_; }

  std::string_view Next() {
    // AtEnd() must be false here, as rest_ is read without a check. The text "a\nb\n" gives "a",
    // "b" and then an empty line.
    std::string_view line = *rest_;
    const std::size_t end = line.find('\n');
    if (end == std::string_view::npos) {
      rest_.reset();
    } else {
      rest_ = line.substr(end + 1);
      line = line.substr(0, end);
    }
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

 private:
  // Empty once the last line has been handed out (a text ending in "\n" ends with an empty line).
  std::optional<std::string_view> rest_;
};

Error CheckUtf8(std::string_view text) {
  const std::size_t invalid = text::FirstInvalidByte(text);
  if (invalid == text.size()) return {};
  const auto lineNumber =
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(invalid), '\n') + 1;
  return Error::Format("invalid UTF-8 text in line {}", lineNumber);
}

// One pair of enclosing quotes comes off when that quote occurs nowhere else in the value.
std::string_view WithoutEnclosingQuotes(std::string_view value) {
  for (const char quote : {'"', '\''}) {
    // The size is tested first because front() and back() need a non-empty value. Searching from
    // position 1 must find the closing quote itself, so "a" and "b" on one line keeps its quotes.
    if (value.size() >= 2 && value.front() == quote && value.back() == quote &&
        value.find(quote, 1) == value.size() - 1) {
      return value.substr(1, value.size() - 2);
    }
  }
  return value;
}

struct KeyName {
  std::string name;
  std::size_t valueStart = 0;
};

Result<KeyName> ReadKeyName(std::string_view line) {
  const std::size_t delimiter = line.find_first_of("=:");
  if (delimiter == std::string_view::npos)
    return {{}, Error::Format("key-value delimiter not found: {}", line)};
  // Run has already trimmed the start of the line, so an empty name shows as a delimiter at
  // position 0.
  if (delimiter == 0) return {{}, Error::Format("empty key name: {}", line)};
  // valueStart counts from the start of the same line: "key = v" has its delimiter at 4, so the
  // value starts at 5.
  return {{std::string(text::TrimWhiteSpace(line.substr(0, delimiter))), delimiter + 1}, {}};
}

Section& SectionNamed(File::Sections& sections, std::string_view name) {
  auto found = sections.find(name);
  if (found == sections.end()) found = sections.emplace(std::string(name), Section(std::string(name))).first;
  return found->second;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : lines_(text) {}

  Result<File::Sections> Run() {
    File::Sections sections;
    // Points into the map. Adding further sections does not move existing map elements, so the
    // pointer stays valid.
    Section* current = nullptr;
    while (!lines_.AtEnd()) {
      const std::string_view line = text::TrimLeadingWhiteSpace(lines_.Next());
      if (line.empty() || line.front() == '#' || line.front() == ';') continue;
      if (line.front() == '[') {
        const std::size_t close = line.rfind(']');
        if (close == std::string_view::npos) return {{}, Error::Format("unclosed section: {}", line)};
        // A line such as "[a]b] note" opens the section "a]b". A name seen before gives back the
        // existing section, to which new keys are added.
        current = &SectionNamed(sections, line.substr(1, close - 1));
        continue;
      }
      Result<KeyName> key = ReadKeyName(line);
      if (key.error) return {{}, key.error};
      // The value is read even when no section is open, so that its continuation lines are
      // consumed and its errors reported.
      Result<std::string> value = ReadValue(line, line.substr(key.value.valueStart));
      if (value.error) return {{}, value.error};
      if (current != nullptr) current->Set(std::move(key.value.name), std::move(value.value));
    }
    return {std::move(sections), {}};
  }

 private:
  Result<std::string> ReadValue(std::string_view line, std::string_view raw) {
    const std::string_view value = text::TrimLeadingWhiteSpace(raw);
    // The marks are tested before the backslash and comment rules, so "#", ";" and "\" inside a
    // marked value are kept as text.
    if (value.starts_with(kTripleQuote)) return ReadMarkedValue(line, value, kTripleQuote);
    if (value.starts_with(kBackquote)) return ReadMarkedValue(line, value, kBackquote);

    std::string_view plain = text::TrimWhiteSpace(value);
    if (plain.ends_with('\\')) {
      // Only the backslash goes; a space before it stays and separates the joined parts. "one \"
      // followed by "two" gives "one two".
      plain.remove_suffix(1);
      return {ReadContinuedValue(plain), {}};
    }
    // The comment is cut before the quotes are looked at, so "a" ; note becomes "a" and then loses
    // its quotes. Without a comment character the whole value is kept.
    plain = text::TrimWhiteSpace(plain.substr(0, plain.find_first_of("#;")));
    return {std::string(WithoutEnclosingQuotes(plain)), {}};
  }

  // The text between the opening mark and the last closing mark of the line where it closes.
  Result<std::string> ReadMarkedValue(std::string_view line, std::string_view value, std::string_view mark) {
    std::string_view text = value.substr(mark.size());
    std::string result;
    for (;;) {
      // Searching from the right lets the mark occur inside the value: `a`b` gives a`b. Whatever
      // follows the last mark is dropped.
      const std::size_t close = text.rfind(mark);
      if (close != std::string_view::npos) return {result.append(text.substr(0, close)), {}};
      if (lines_.AtEnd()) return {{}, Error::Format("missing closing quote: {}", line)};
      // Lines are joined with "\n" even if the text had "\r\n", and are not trimmed, so
      // indentation inside the value survives.
      result.append(text).append("\n");
      text = lines_.Next();
    }
  }

  // Each following line, trimmed, is appended while the text so far ends in a backslash (which is
  // dropped); an empty line ends the value.
  std::string ReadContinuedValue(std::string_view start) {
    std::string result(start);
    while (!lines_.AtEnd()) {
      const std::string_view next = text::TrimWhiteSpace(lines_.Next());
      if (next.empty()) break;
      result.append(next);
      // Tests the joined text, whose end is the line just added. Inline comments and quotes are
      // not removed from a continued value.
      if (!result.ends_with('\\')) break;
      result.pop_back();
    }
    return result;
  }

  LineCursor lines_;
};

}  // namespace

Result<File> File::Parse(std::string_view text) {
  // Left in place, the mark would stand before the "[" of a first-line section and hide it.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (Error invalid = CheckUtf8(text)) return {{}, invalid};
  Result<Sections> sections = Parser(text).Run();
  if (sections.error) return {{}, sections.error};
  return {File(std::move(sections.value)), {}};
}

Result<File> File::Load(const std::string& path) {
  Result<std::string> content = platform::ReadWholeFile(path);
  if (content.error) return {{}, content.error};
  return Parse(content.value);
}

Result<Section> File::GetSection(std::string_view name) const {
  const auto found = sections_.find(name);
  if (found == sections_.end()) return {{}, Error::Format("section {:?} does not exist", name)};
  // The section is copied, so changes to it do not reach this File.
  return {found->second, {}};
}

}  // namespace mirelo::ini
