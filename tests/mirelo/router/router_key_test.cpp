#include "mirelo/router/router_key.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using mirelo::router::RouterKey;

TEST(RouterKey, IsTheLowerCasedHostAndThePort) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"http://x", "x:80"},
      {"HTTP://X:80/", "x:80"},
      {"x", "x:80"},
      {"https://x/", "x:443"},
      {"http://x:8080", "x:8080"},
      {"http://admin:secret@My.Router:8080/path?q#f", "my.router:8080"},
      {"192.168.1.1", "192.168.1.1:80"},
      {"192.168.1.1:8080/a", "192.168.1.1:8080"},
      {"http://[FE80::1]:81/", "[fe80::1]:81"},
      {"https://[::1]", "[::1]:443"},
      {"http://[::1", "[::1:80"},
      {"", ""},
  };
  for (const auto& [url, key] : cases) EXPECT_EQ(RouterKey(url), key) << url;
}

}  // namespace
