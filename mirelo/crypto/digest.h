#pragma once

#include <string>
#include <string_view>

namespace mirelo::crypto {

// Lowercase hexadecimal digests and standard (padded) base64, all over OpenSSL.
std::string Md5Hex(std::string_view data);
std::string Sha256Hex(std::string_view data);
std::string Base64(std::string_view data);

}  // namespace mirelo::crypto
