/*
 * Converts between dotted-quad text and 32-bit numbers that hold the first octet in the top byte.
 * The parsers return nullopt for malformed text instead of a partial value, and both take their
 * decimal parts from ParseSmallNumber. ParseCidr also clears the host bits with PrefixMask, which
 * is the inverse of MaskPrefix.
 */
#include "tools/router-sim/ipv4.h"

namespace router_sim {
namespace {

std::optional<unsigned> ParseSmallNumber(std::string_view text, unsigned limit) {
  // Three digits at most keep the value under 1000, so it cannot overflow before the limit is
  // tested.
  if (text.empty() || text.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}

}  // namespace

std::optional<uint32_t> ParseIpv4(std::string_view text) {
  uint32_t out = 0;
  for (int part = 0; part < 4; ++part) {
    size_t dot = text.find('.');
    // The last part is all the remaining text, so "1.2.3.4.5" fails on "4.5" instead of having its
    // tail ignored.
    std::string_view piece = part < 3 ? text.substr(0, dot) : text;
    if (part < 3 && dot == std::string_view::npos) return std::nullopt;
    auto value = ParseSmallNumber(piece, 255);
    if (!value) return std::nullopt;
    out = (out << 8) | *value;
    if (part < 3) text.remove_prefix(dot + 1);
  }
  return out;
}

std::string FormatIpv4(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xff) + "." +
         std::to_string((address >> 8) & 0xff) + "." + std::to_string(address & 0xff);
}

std::optional<int> MaskPrefix(uint32_t mask) {
  uint32_t inverted = ~mask;
  if ((inverted & (inverted + 1)) != 0) return std::nullopt;  // host part must be 0…01…1
  int prefix = 0;
  while (prefix < 32 && (mask & (0x80000000u >> prefix)) != 0) ++prefix;
  return prefix;
}

uint32_t PrefixMask(int prefix) {
  // Prefix 0 needs its own case because shifting a 32-bit value by 32 is undefined.
  if (prefix <= 0) return 0;
  if (prefix >= 32) return 0xffffffffu;
  return ~((1u << (32 - prefix)) - 1);
}

std::optional<std::pair<uint32_t, int>> ParseCidr(std::string_view text) {
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto address = ParseIpv4(text.substr(0, slash));
  auto prefix = ParseSmallNumber(text.substr(slash + 1), 32);
  if (!address || !prefix) return std::nullopt;
  int length = static_cast<int>(*prefix);
  return std::make_pair(*address & PrefixMask(length), length);
}

}  // namespace router_sim
