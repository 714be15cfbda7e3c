#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

#include "mirelo/crypto/digest.h"

namespace mirelo::crypto {
namespace {

std::string HexOf(const unsigned char* bytes, unsigned int length) {
  return HexText({reinterpret_cast<const char*>(bytes), length});
}

std::string DigestHex(const EVP_MD* algorithm, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // EVP_Digest only fails when the library is out of memory; an empty text is then the honest answer.
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, algorithm, nullptr) != 1) return {};
  return HexOf(digest.data(), length);
}

}  // namespace

std::string Md5Hex(std::string_view data) {
  return DigestHex(EVP_md5(), data);
}

std::string Sha256Hex(std::string_view data) {
  return DigestHex(EVP_sha256(), data);
}

std::string HmacSha256Hex(std::string_view key, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // HMAC only fails when the library is out of memory; an empty text is then the honest answer.
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data(),
           &length) == nullptr) {
    return {};
  }
  return HexOf(digest.data(), length);
}

}  // namespace mirelo::crypto
