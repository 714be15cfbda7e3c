#include "mirelo/mirelorestapi/awgconf/signature_tags.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "mirelo/mirelorestapi/awgconf/awg_syntax.h"
#include "mirelo/text/excerpt.h"

namespace mirelo::mirelorestapi::awg {
namespace {

bool IsTagHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsBlankBetweenTags(char c) {
  return c == ' ' || c == '\t';
}

// A positive count within 32 bits.
bool IsTagCount(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && failure == std::errc() && end == text.data() + text.size() && value > 0;
}

// What is wrong with the argument of a tag, or nothing.
std::string_view ArgumentFault(TagArgument kind, std::string_view argument) {
  switch (kind) {
    case TagArgument::None:
      return argument.empty() ? "" : "takes no argument";
    case TagArgument::Count:
      return IsTagCount(argument) ? "" : "needs a count from 1 to 4294967295";
    case TagArgument::HexBytes: {
      if (!argument.starts_with("0x")) return "needs bytes in hex after \"0x\"";
      const std::string_view digits = argument.substr(2);
      if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsTagHexDigit)) {
        return "needs bytes in hex after \"0x\"";
      }
      return digits.size() % 2 == 0 ? "" : "has an odd number of hex digits";
    }
  }
  return "";
}

// The tag between "<" and ">": its fault, or nothing; `doubtful` tells whether it is a doubtful one.
std::string CheckTag(std::string_view inside, bool& doubtful) {
  const std::size_t space = inside.find(' ');
  const std::string_view name = inside.substr(0, space);
  const std::string_view argument = space == std::string_view::npos ? "" : inside.substr(space + 1);
  const auto tag = std::find_if(kSignatureTags.begin(), kSignatureTags.end(),
                                [&](const SignatureTag& known) { return known.name == name; });
  if (tag == kSignatureTags.end()) return "is not a known tag";
  doubtful = tag->doubtful;
  return std::string(ArgumentFault(tag->argument, argument));
}

}  // namespace

Result<std::vector<std::string>> CheckSignature(std::string_view field, std::string_view value,
                                                std::size_t maxLength) {
  if (value.size() > maxLength) {
    return {
        {},
        Error::Format("{} is {} characters long, more than the {} allowed", field, value.size(), maxLength)};
  }
  std::vector<std::string> warnings;
  std::size_t at = 0;
  while (at < value.size()) {
    if (IsBlankBetweenTags(value[at])) {
      ++at;
      continue;
    }
    const std::size_t position = at + 1;
    if (value[at] != '<') {
      return {{},
              Error::Format("{}: text outside a tag at position {}: {:?}", field, position,
                            text::Excerpt(value.substr(at)))};
    }
    const std::size_t close = value.find('>', at);
    if (close == std::string_view::npos) {
      return {{}, Error::Format("{}: tag at position {} is not closed by \">\"", field, position)};
    }
    const std::string_view tag = value.substr(at, close - at + 1);
    bool doubtful = false;
    if (const std::string fault = CheckTag(tag.substr(1, tag.size() - 2), doubtful); !fault.empty()) {
      return {{},
              Error::Format("{}: tag {:?} at position {} {}", field, text::Excerpt(tag), position, fault)};
    }
    if (doubtful) {
      warnings.push_back(
          fmt::format("{}: tag {:?} at position {} is refused by some firmware; it is sent as "
                      "the file gives it",
                      field, text::Excerpt(tag), position));
    }
    at = close + 1;
  }
  return {std::move(warnings), {}};
}

}  // namespace mirelo::mirelorestapi::awg
