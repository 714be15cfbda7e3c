// The small areas of the platform seam: random bytes and local time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "mirelo/platform/local_time.h"
#include "mirelo/platform/random.h"

namespace {

TEST(RandomBytes, GivesTheCountAskedForAndNeverTheSameTwice) {
  std::set<std::string> seen;
  for (const std::size_t count : {16U, 32U, 300U}) {
    const auto bytes = mirelo::platform::RandomBytes(count);
    ASSERT_FALSE(bytes.error) << bytes.error.Text();
    EXPECT_EQ(bytes.value.size(), count);
    EXPECT_TRUE(seen.insert(bytes.value.substr(0, 16)).second);
  }
}

TEST(LocalTime, CarriesTheZonesOffset) {
  const char* previous = std::getenv("TZ");
  const std::string kept = previous != nullptr ? previous : "";
  // POSIX zone strings count west as positive: this is UTC+03:30.
  ::setenv("TZ", "TEST-3:30", 1);
  ::tzset();
  const mirelo::platform::LocalTime local = mirelo::platform::ToLocalTime(0);
  if (previous != nullptr) {
    ::setenv("TZ", kept.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  EXPECT_EQ(local.utcOffsetSeconds, 3 * 3600 + 1800);
  EXPECT_EQ(local.fields.tm_year, 70);
  EXPECT_EQ(local.fields.tm_hour, 3);
  EXPECT_EQ(local.fields.tm_min, 30);
}

}  // namespace
