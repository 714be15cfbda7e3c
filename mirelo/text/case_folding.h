#pragma once

#include <string_view>

namespace mirelo::text {

// The Unicode simple case folding of one code point (itself when it has none).
char32_t SimpleFold(char32_t value);

// Whether two UTF-8 texts are equal ignoring case under simple case folding, code point by code
// point. Invalid bytes read as U+FFFD.
bool EqualFold(std::string_view left, std::string_view right);

}  // namespace mirelo::text
