#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Small UTF-8 helpers for reading text files, comparing router texts and passing texts on as JSON.
namespace mirelo::text {

// One code point read from the front of a text. A byte that starts no valid sequence reads as
// U+FFFD with length 1, so that reading always moves on.
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;
  bool valid = false;
};

// The code point at the front of a non-empty text.
CodePoint DecodeFront(std::string_view text);

// The byte offset of the first invalid sequence, or the text's size when the whole text is valid.
std::size_t FirstInvalidByte(std::string_view text);

// Unicode White_Space.
bool IsWhiteSpace(char32_t value);

std::string_view TrimLeadingWhiteSpace(std::string_view text);
std::string_view TrimWhiteSpace(std::string_view text);

// The text with every byte that does not belong to a well-formed UTF-8 sequence replaced by U+FFFD,
// so that texts taken from arbitrary files can go into JSON replies.
std::string ReplaceInvalidUtf8(std::string_view text);

}  // namespace mirelo::text
