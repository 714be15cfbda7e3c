/*
 * Decodes UTF-8 strictly and builds validation, trimming and repair on that one decoder. The loops
 * take a code point from the front and move on by its length, which is at least 1 and never past
 * the end of the text, so they cannot stall or overrun. DecodeFront reads the first byte
 * unchecked, so its callers here test for an empty text first.
 */
#include "mirelo/text/utf8.h"

#include <array>

namespace mirelo::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Lead byte ranges of the well-formed sequences (no overlong forms, no surrogates, nothing past
// U+10FFFF): the allowed range of the second byte depends on the lead.
struct LeadRule {
  unsigned char first;
  unsigned char last;
  std::size_t length;
  unsigned char secondMin;
  unsigned char secondMax;
};
constexpr std::array<LeadRule, 8> kLeadRules{{
    {0xC2, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F},
}};

const LeadRule* RuleFor(unsigned char lead) {
  for (const LeadRule& rule : kLeadRules) {
    if (lead >= rule.first && lead <= rule.last) return &rule;
  }
  return nullptr;
}

}  // namespace

CodePoint DecodeFront(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) return {lead, 1, true};
  const LeadRule* rule = RuleFor(lead);
  if (rule == nullptr || text.size() < rule->length) return {kReplacement, 1, false};
  const auto second = static_cast<unsigned char>(text[1]);
  // The lead narrows the second byte: E0 80 would begin an overlong form and ED A0 a surrogate, so
  // both are refused here.
  if (second < rule->secondMin || second > rule->secondMax) return {kReplacement, 1, false};

  // The mask leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For "é"
  // (C3 A9) that gives 3, and the loop makes it 3 * 64 + 0x29 = 0xE9.
  char32_t value = lead & (0xFF >> (rule->length + 1));
  for (std::size_t index = 1; index < rule->length; ++index) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if (!IsContinuation(byte)) return {kReplacement, 1, false};
    value = (value << 6) | (byte & 0x3F);
  }
  return {value, rule->length, true};
}

std::size_t FirstInvalidByte(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const CodePoint point = DecodeFront(text.substr(offset));
    if (!point.valid) return offset;
    offset += point.length;
  }
  return offset;
}

bool IsWhiteSpace(char32_t value) {
  switch (value) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return value >= 0x2000 && value <= 0x200A;
  }
}

std::string_view TrimLeadingWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    const CodePoint point = DecodeFront(text);
    if (!point.valid || !IsWhiteSpace(point.value)) break;
    text.remove_prefix(point.length);
  }
  return text;
}

std::string_view TrimWhiteSpace(std::string_view text) {
  text = TrimLeadingWhiteSpace(text);
  // Scan forward and remember where the last non-space code point ended.
  std::size_t end = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const CodePoint point = DecodeFront(text.substr(offset));
    offset += point.length;
    // Spaces between words stay because a later non-space moves the end past them: "a b " ends at
    // 3. An invalid byte counts as text and is not trimmed.
    if (!point.valid || !IsWhiteSpace(point.value)) end = offset;
  }
  return text.substr(0, end);
}

std::string ReplaceInvalidUtf8(std::string_view text) {
  constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    const CodePoint point = DecodeFront(text);
    // Each invalid byte gets its own three-byte mark, so a cut-off E2 82 becomes two marks and the
    // result can outgrow the reserved size.
    valid += point.valid ? text.substr(0, point.length) : kReplacementCharacter;
    text.remove_prefix(point.length);
  }
  return valid;
}

}  // namespace mirelo::text
