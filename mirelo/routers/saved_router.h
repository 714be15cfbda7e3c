#pragma once

#include <string>
#include <string_view>

#include "mirelo/errors/error.h"

namespace mirelo::routers {

// A router the user saved to reach again by name. Never a password: that is kept elsewhere or asked.
struct SavedRouter {
  std::string name;
  std::string address;  // such as http://192.168.1.1
  std::string login;
  // The router the desktop program connected to last (at most one in a list), so it can connect
  // again on its next start.
  bool lastUsed = false;

  bool operator==(const SavedRouter&) const = default;
};

// Whether a value given for a router is an address ("://" in it) rather than a saved router's name.
bool IsRouterAddress(std::string_view value);

// Names are compared ignoring case (Unicode simple case folding), so "Дача" and "дача" name one
// router; a name is kept as it was typed.
bool SameRouterName(std::string_view left, std::string_view right);

// A name is valid UTF-8, not empty, without control characters and without "://" (so that it can
// never be taken for an address).
[[nodiscard]] Error CheckRouterName(std::string_view name);

// The name by the rule above, the address with "://" and the login not empty, all three valid UTF-8
// without control characters.
[[nodiscard]] Error CheckSavedRouter(const SavedRouter& router);

}  // namespace mirelo::routers
