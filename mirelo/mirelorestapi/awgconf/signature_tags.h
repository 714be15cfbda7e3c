#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"

namespace mirelo::mirelorestapi::awg {

// Checks a signature string (I1-I5) against the tags of awg_syntax.h: tags one after another, white
// space between them allowed, at most maxLength characters. The error names the field, the tag and its
// position (the character it starts at, from 1); the result holds a warning for each doubtful tag.
Result<std::vector<std::string>> CheckSignature(std::string_view field, std::string_view value,
                                                std::size_t maxLength);

}  // namespace mirelo::mirelorestapi::awg
