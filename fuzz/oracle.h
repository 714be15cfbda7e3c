#pragma once

#include <arpa/inet.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the fuzz targets share: how a broken oracle is reported, the C library's reading of a dotted
// IPv4 address as the independent oracle for ours, and a router command cut into its words.
namespace mirelo::fuzz {

// A broken oracle is a finding: print what disagreed and abort, which libFuzzer reports as a crash and
// keeps as the input that shows it.
inline void Require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "oracle failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// inet_pton stops at a NUL byte, which our reader refuses: such a text is no address for either.
inline std::optional<uint32_t> Ipv4ByInetPton(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string terminated(text);
  in_addr address{};
  if (inet_pton(AF_INET, terminated.c_str(), &address) != 1) return std::nullopt;
  return ntohl(address.s_addr);
}

// The words between single spaces; a doubled space shows as an empty word.
inline std::vector<std::string_view> Words(std::string_view command) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0;;) {
    const std::size_t end = command.find(' ', start);
    words.push_back(command.substr(start, end - start));
    if (end == std::string_view::npos) return words;
    start = end + 1;
  }
}

}  // namespace mirelo::fuzz
