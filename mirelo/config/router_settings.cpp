/*
 * Hashes address, login and password, joined by hyphens, into one text.
 */
#include "mirelo/config/router_settings.h"

#include "mirelo/crypto/digest.h"

namespace mirelo::config {

std::string RouterSettings::Identity() const {
  return crypto::Md5Hex(URL + "-" + Login + "-" + Password);
}

}  // namespace mirelo::config
