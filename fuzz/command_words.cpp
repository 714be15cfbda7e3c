// The checks that keep outside text from changing a router command or a query path, against a
// brute-force reading of their rules: a command word is accepted exactly when it is one non-empty word
// of the allowed characters, a path segment holds no separator and decodes back to the value, and a
// deletion built from the router's own route texts has exactly its words, each address dotted IPv4.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/oracle.h"
#include "mirelo/mirelorestapi/common/command_text.h"
#include "mirelo/mirelorestapi/ip/route_commands.h"

namespace {

using mirelo::fuzz::Require;
using mirelo::fuzz::Words;

constexpr std::string_view kWordCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-/:";
constexpr std::string_view kPathCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_~";

bool IsCommandWord(std::string_view value) {
  return !value.empty() && value.find_first_not_of(kWordCharacters) == std::string_view::npos;
}

int HexDigit(char c) {
  const std::string_view digits = "0123456789ABCDEF";
  const std::size_t found = digits.find(c);
  return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

// Percent-decoding that accepts only what an encoder may write: kept characters and "%XX".
std::optional<std::string> DecodeSegment(std::string_view segment) {
  std::string decoded;
  for (std::size_t index = 0; index < segment.size(); ++index) {
    const char c = segment[index];
    if (kPathCharacters.find(c) != std::string_view::npos) {
      decoded += c;
      continue;
    }
    if (c != '%' || index + 2 >= segment.size() || HexDigit(segment[index + 1]) < 0 ||
        HexDigit(segment[index + 2]) < 0)
      return std::nullopt;
    decoded += static_cast<char>(HexDigit(segment[index + 1]) * 16 + HexDigit(segment[index + 2]));
    index += 2;
  }
  return decoded;
}

// "no ip route <network> <mask> <interface>" or "no ip route <host> <interface>", nothing else.
void CheckDeletion(FuzzedDataProvider& provider) {
  mirelo::mirelorestapimodels::RciIpRoute route;
  route.Network = provider.ConsumeBool() ? provider.ConsumeRandomLengthString(24) : "";
  route.Mask = provider.ConsumeRandomLengthString(24);
  route.Host = provider.ConsumeRandomLengthString(24);
  const std::string interfaceId = provider.ConsumeRandomLengthString(24);
  const bool idAccepted = !mirelo::mirelorestapi::CheckInterfaceId(interfaceId);
  Require(idAccepted == IsCommandWord(interfaceId), "an interface id is exactly one command word");
  if (!idAccepted) return;

  const mirelo::Result<std::string> command = mirelo::mirelorestapi::DeleteRouteCommand(route, interfaceId);
  const std::vector<std::string_view> addresses =
      route.Network.empty() ? std::vector<std::string_view>{route.Host}
                            : std::vector<std::string_view>{route.Network, route.Mask};
  bool dotted = true;
  for (const std::string_view address : addresses) dotted = dotted && mirelo::fuzz::Ipv4ByInetPton(address);
  Require(!command.error == dotted, "a deletion is built exactly when its addresses are dotted IPv4");
  if (command.error) return;
  std::vector<std::string_view> expected{"no", "ip", "route"};
  expected.insert(expected.end(), addresses.begin(), addresses.end());
  expected.push_back(interfaceId);
  Require(Words(command.value) == expected, "a deletion has exactly its words");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  const bool accepted = !mirelo::mirelorestapi::CheckCommandWord("value", value);
  Require(accepted == IsCommandWord(value), "a command word is accepted exactly by its allow-list");

  const std::string segment = mirelo::mirelorestapi::PathSegment(value);
  Require(segment.find_first_of("/?#") == std::string::npos, "a path segment holds no separator");
  Require(DecodeSegment(segment) == value, "a path segment decodes back to the value");

  FuzzedDataProvider provider(data, size);
  CheckDeletion(provider);
  return 0;
}
