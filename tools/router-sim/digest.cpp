/*
 * Computes the digests, base64 text and random letters that the simulator works with. The MD5 and
 * SHA-256 functions differ only in the algorithm they hand to DigestHex, which returns lower-case
 * hex, and AuthAnswer chains the two. A digest that fails inside OpenSSL comes back as an empty
 * string, and text that cannot be decoded as nullopt. The functions share no state of their own.
 */
#include "tools/router-sim/digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <vector>

namespace router_sim {
namespace {

std::string ToHex(const unsigned char* data, unsigned int size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 0x0f]);
  }
  return out;
}

std::string DigestHex(const EVP_MD* md, std::string_view text) {
  // The unique_ptr frees the context on both return paths, the failed one included.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::array<unsigned char, EVP_MAX_MD_SIZE> buffer{};
  unsigned int size = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), buffer.data(), &size) != 1) {
    return {};
  }
  return ToHex(buffer.data(), size);
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Md5Hex(std::string_view text) {
  return DigestHex(EVP_md5(), text);
}

std::string Sha256Hex(std::string_view text) {
  return DigestHex(EVP_sha256(), text);
}

std::string AuthAnswer(std::string_view login, std::string_view realm, std::string_view password,
                       std::string_view challenge) {
  std::string inner;
  inner.append(login).append(":").append(realm).append(":").append(password);
  std::string outer(challenge);
  // The hex text of the MD5 digest is hashed, not its 16 raw bytes, so the case of the letters
  // matters.
  outer += Md5Hex(inner);
  return Sha256Hex(outer);
}

// A hand-written decoder, because EVP_DecodeBlock neither rejects bad padding clearly nor reports
// the length without the padding bytes.
std::optional<std::string> Base64Decode(std::string_view text) {
  std::string out;
  unsigned int buffer = 0;
  int bits = 0;
  size_t padding = 0;
  size_t symbols = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      // Padding counts as a symbol, so the total can be checked against 4: "TQ==" has four and
      // passes, "TQ=" has three and fails.
      ++symbols;
      continue;
    }
    int value = Base64Value(c);
    if (value < 0 || padding > 0) return std::nullopt;
    ++symbols;
    // Each symbol adds 6 bits. For "TWFu", T is 19 and W is 22: after both, 12 bits hold 1238,
    // whose top 8 give 77, the letter M, and 4 bits wait for the next symbol.
    buffer = (buffer << 6) | static_cast<unsigned int>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  if (padding > 2 || symbols % 4 != 0) return std::nullopt;
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
  // appends: 32 bytes need 4 * 11 + 1 = 45.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  int written = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(out.data()),
                     written < 0 ? 0 : static_cast<size_t>(written));
}

std::string RandomUpperLetters(size_t count) {
  std::vector<unsigned char> raw(count);
  if (count > 0 && RAND_bytes(raw.data(), static_cast<int>(count)) != 1) raw.assign(count, 0);
  std::string out;
  out.reserve(count);
  // 256 is not a multiple of 26; the tiny bias does not matter for a test double.
  for (unsigned char byte : raw) out.push_back(static_cast<char>('A' + byte % 26));
  return out;
}

}  // namespace router_sim
