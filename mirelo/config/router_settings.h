#pragma once

#include <string>

namespace mirelo::config {

// The router's address and credentials, and where the cookie cache lives.
struct RouterSettings {
  std::string URL;
  std::string Login;
  std::string Password;
  // When set, the cookie cache lives under this directory instead of the home directory.
  std::string DataDir;

  bool operator==(const RouterSettings&) const = default;

  // A digest naming the address, login and password: the name of the router's cookie cache file.
  std::string Identity() const;
};

}  // namespace mirelo::config
