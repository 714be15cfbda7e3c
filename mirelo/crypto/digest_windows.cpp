#include <windows.h>
// bcrypt.h needs the types of windows.h.
#include <bcrypt.h>

#include <limits>

#include "mirelo/crypto/digest.h"

// The digests through Windows' own cryptography (CNG).
namespace mirelo::crypto {
namespace {

// An algorithm provider, opened once for the program's life.
class Algorithm {
 public:
  Algorithm(const wchar_t* name, ULONG flags) {
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&handle_, name, nullptr, flags))) handle_ = nullptr;
    ULONG written = 0;
    if (handle_ != nullptr &&
        !BCRYPT_SUCCESS(::BCryptGetProperty(handle_, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length_),
                                            sizeof length_, &written, 0))) {
      length_ = 0;
    }
  }
  ~Algorithm() {
    if (handle_ != nullptr) ::BCryptCloseAlgorithmProvider(handle_, 0);
  }
  Algorithm(const Algorithm&) = delete;
  Algorithm& operator=(const Algorithm&) = delete;

  // The digest as lowercase hexadecimal; empty when the system could not compute it (no such
  // provider, out of memory, more than 4 GiB of data).
  std::string HashHex(std::string_view key, std::string_view data) const {
    constexpr std::size_t kMost = std::numeric_limits<ULONG>::max();
    if (handle_ == nullptr || length_ == 0 || key.size() > kMost || data.size() > kMost) return {};
    std::string digest(length_, '\0');
    auto* secret = reinterpret_cast<PUCHAR>(const_cast<char*>(key.data()));
    auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(data.data()));
    if (!BCRYPT_SUCCESS(::BCryptHash(handle_, key.empty() ? nullptr : secret, static_cast<ULONG>(key.size()),
                                     input, static_cast<ULONG>(data.size()),
                                     reinterpret_cast<PUCHAR>(digest.data()), length_))) {
      return {};
    }
    return HexText(digest);
  }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
  ULONG length_ = 0;
};

}  // namespace

std::string Md5Hex(std::string_view data) {
  static const Algorithm md5(BCRYPT_MD5_ALGORITHM, 0);
  return md5.HashHex({}, data);
}

std::string Sha256Hex(std::string_view data) {
  static const Algorithm sha256(BCRYPT_SHA256_ALGORITHM, 0);
  return sha256.HashHex({}, data);
}

std::string HmacSha256Hex(std::string_view key, std::string_view data) {
  static const Algorithm hmac(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  return hmac.HashHex(key, data);
}

}  // namespace mirelo::crypto
