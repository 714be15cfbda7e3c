#pragma once

#include <string>

// The AWG configuration files the tests write, and the firmware releases the router simulator plays
// for them.
namespace mirelo::testing {

// The last release before AWG 2.0, and the first that takes it.
inline constexpr const char* kOldFirmware = "4.01.C.7.0-0";
inline constexpr const char* kNewFirmware = "5.01.A.3.0-0";

// The nine AWG 1.0 values as the tests' files give them.
inline constexpr const char* kFirstGenerationLines =
    "Jc = 4\nJmin = 10\nJmax = 50\nS1 = 1\nS2 = 2\nH1 = 1\nH2 = 2\nH3 = 3\nH4 = 4\n";

// A file whose [Interface] holds a key, an address and then `interfaceLines`, with one peer. The keys
// are well-formed 32-byte values made for the tests; they open nothing.
inline std::string AwgConf(const std::string& interfaceLines) {
  return "[Interface]\nPrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=\nAddress = 10.8.0.2/32\n" +
         interfaceLines +
         "\n[Peer]\nPublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\nAllowedIPs = 0.0.0.0/0\n"
         "Endpoint = vpn.example.net:51820\n";
}

}  // namespace mirelo::testing
