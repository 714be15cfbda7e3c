#pragma once

#include <string>
#include <string_view>

namespace mirelo::crypto {

// Lowercase hexadecimal digests and standard (padded) base64; the digests come from the system's
// cryptography (OpenSSL on POSIX, CNG on Windows).
std::string Md5Hex(std::string_view data);
std::string Sha256Hex(std::string_view data);
// The keyed digest HMAC-SHA-256: only who has the key can compute it.
std::string HmacSha256Hex(std::string_view key, std::string_view data);
std::string Base64(std::string_view data);
// Any bytes as lowercase hexadecimal text.
std::string HexText(std::string_view bytes);

}  // namespace mirelo::crypto
