#pragma once
// Strict dotted-quad IPv4 parsing and mask arithmetic for the simulator's route and import code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace router_sim {

std::optional<uint32_t> ParseIpv4(std::string_view text);
std::string FormatIpv4(uint32_t address);
// Prefix length of a contiguous mask; nullopt for a non-contiguous one.
std::optional<int> MaskPrefix(uint32_t mask);
uint32_t PrefixMask(int prefix);  // 0..32
// "10.1.2.3/24" → network 10.1.2.0 and the mask; the text after "/" must be 0..32.
std::optional<std::pair<uint32_t, int>> ParseCidr(std::string_view text);

}  // namespace router_sim
