#pragma once

#include <string>

namespace mirelo::config {

// The router's address and credentials for the whole process. Writers assign the fields; readers
// read them at the moment of use.
struct RouterSettings {
  std::string URL;
  std::string Login;
  std::string Password;
  // When set, the cookie cache lives under this directory instead of the home directory.
  std::string DataDir;
  // Echo the router's messages about batch commands.
  bool PrintParseMessages = false;
};

RouterSettings& Settings();

// A digest naming the current address, login and password. Values learnt from one router are
// tagged with it so that they are never served for another.
std::string SettingsIdentity();

}  // namespace mirelo::config
