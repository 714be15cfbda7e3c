#include "mirelo/router/router_key.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using mirelo::router::RouterKey;

TEST(RouterKey, IsTheLowerCasedHostAlone) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"http://x", "x"},
      {"https://x/", "x"},
      {"HTTP://X:80", "x"},
      {"http://admin:secret@My.Router:8080/path?q#f", "my.router"},
      {"192.168.1.1", "192.168.1.1"},
      {"192.168.1.1:8080/a", "192.168.1.1"},
      {"http://[FE80::1]:80/", "[fe80::1]"},
      {"http://[::1", "[::1"},
      {"", ""},
  };
  for (const auto& [url, key] : cases) EXPECT_EQ(RouterKey(url), key) << url;
}

}  // namespace
