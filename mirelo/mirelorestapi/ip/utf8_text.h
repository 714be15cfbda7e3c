#pragma once

#include <string>
#include <string_view>

namespace mirelo::mirelorestapi {

// The text with every byte that does not belong to a well-formed UTF-8 sequence replaced by U+FFFD,
// so that texts taken from arbitrary files can go into JSON replies.
std::string ReplaceInvalidUtf8(std::string_view text);

}  // namespace mirelo::mirelorestapi
