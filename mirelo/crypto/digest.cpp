/*
 * Writes raw bytes as hexadecimal or base64 text, without any state; the digests use HexText for
 * their results.
 */
#include "mirelo/crypto/digest.h"

#include <algorithm>
#include <cstdint>

namespace mirelo::crypto {

std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    // A negative char would give a wrong table index, so the byte is made unsigned first.
    const auto value = static_cast<unsigned char>(byte);
    text.push_back(kDigits[value >> 4U]);
    text.push_back(kDigits[value & 0x0fU]);
  }
  return text;
}

std::string Base64(std::string_view data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  encoded.reserve(4 * ((data.size() + 2) / 3));
  for (std::size_t at = 0; at < data.size(); at += 3) {
    const std::size_t taken = std::min<std::size_t>(3, data.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      // Missing bytes count as zero, which keeps the real ones at the top of the 24 bits.
      group = (group << 8U) | (i < taken ? static_cast<unsigned char>(data[at + i]) : 0U);
    }
    // Three bytes make four characters; a short last group is padded with "=".
    for (std::size_t i = 0; i < 4; ++i) {
      // One byte fills two characters: "M" (0x4D) gives indexes 19 and 16, hence "TQ==".
      encoded.push_back(i <= taken ? kAlphabet[(group >> (18 - 6 * i)) & 0x3fU] : '=');
    }
  }
  return encoded;
}

}  // namespace mirelo::crypto
