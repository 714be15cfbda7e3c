#pragma once

#include <string>

namespace mirelo::config {

// The router's address and credentials.
struct RouterSettings {
  std::string URL;
  std::string Login;
  std::string Password;

  bool operator==(const RouterSettings&) const = default;
};

}  // namespace mirelo::config
