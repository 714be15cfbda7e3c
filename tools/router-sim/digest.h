#pragma once
// Small digest and base64 helpers over OpenSSL EVP. The simulator keeps its own copies on purpose:
// it must not share code with the library it tests.

#include <optional>
#include <string>
#include <string_view>

namespace router_sim {

std::string Md5Hex(std::string_view text);
std::string Sha256Hex(std::string_view text);

// The answer a client must send for a challenge: sha256_hex(challenge + md5_hex(login:realm:password)).
std::string AuthAnswer(std::string_view login, std::string_view realm, std::string_view password,
                       std::string_view challenge);

// Standard base64 (RFC 4648, "=" padding). White space is skipped; anything else invalid gives nullopt.
std::optional<std::string> Base64Decode(std::string_view text);
std::string Base64Encode(std::string_view bytes);

// Random upper-case letters from the OpenSSL generator.
std::string RandomUpperLetters(size_t count);

}  // namespace router_sim
