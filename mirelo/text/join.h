#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirelo::text {

// The texts one after another, the separator between each two. (fmt::join does the same, but GCC 12
// at -O3 warns inside fmt 9's parsing of the format it takes.)
std::string Join(const std::vector<std::string>& texts, std::string_view separator);

}  // namespace mirelo::text
