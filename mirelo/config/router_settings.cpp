#include "mirelo/config/router_settings.h"

#include "mirelo/crypto/digest.h"

namespace mirelo::config {

RouterSettings& Settings() {
  static RouterSettings settings;
  return settings;
}

std::string SettingsIdentity() {
  const RouterSettings& settings = Settings();
  return crypto::Md5Hex(settings.URL + "-" + settings.Login + "-" + settings.Password);
}

}  // namespace mirelo::config
