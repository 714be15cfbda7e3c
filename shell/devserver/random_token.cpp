/*
 * Turns random bytes into hexadecimal text and compares secrets by gathering their differences.
 */
#include "shell/devserver/random_token.h"

#include <fmt/format.h>

#include "mirelo/platform/random.h"

namespace mireloui::shell::devserver {

mirelo::Result<std::string> RandomToken() {
  const mirelo::Result<std::string> bytes = mirelo::platform::RandomBytes(32);
  if (bytes.error) return {{}, mirelo::Error::Wrap("cannot make a random token", bytes.error)};
  std::string token;
  // The cast keeps bytes from 0x80 up positive: 0x9f gives "9f", where a signed char would give
  // "-61".
  for (const char byte : bytes.value) token += fmt::format("{:02x}", static_cast<unsigned char>(byte));
  return {token, {}};
}

bool SameSecret(const std::string& given, const std::string& secret) {
  // Equal lengths also keep secret[i] in range below.
  if (given.size() != secret.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
  }
  return difference == 0;
}

}  // namespace mireloui::shell::devserver
