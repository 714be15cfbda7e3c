#pragma once

#include <string>

namespace mirelo::config {

// The router's address and credentials.
struct RouterSettings {
  std::string URL;
  std::string Login;
  std::string Password;

  bool operator==(const RouterSettings&) const = default;

  // A digest naming the address, login and password: the name of the router's cookie cache file.
  std::string Identity() const;
};

}  // namespace mirelo::config
