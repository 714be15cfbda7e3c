#include "mirelo/router/router_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <stop_token>

#include "tests/support/temp_directory.h"

namespace {

using mirelo::router::RouterLock;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

class RouterLockTest : public ::testing::Test {
 protected:
  mirelo::Result<RouterLock> Acquire(const std::string& url, std::chrono::milliseconds wait,
                                     const mirelo::operation::StopCondition& stop = {}) {
    return RouterLock::Acquire(folder_, {.URL = url}, wait, stop);
  }

  mirelo::testing::TempDirectory data_;
  mirelo::datafolder::DataFolder folder_{data_.Path()};
};

TEST_F(RouterLockTest, OneRouterByItsHostAndPortWhateverTheAddressLooksLike) {
  mirelo::Result<RouterLock> held = Acquire("http://x", 0ms);
  ASSERT_FALSE(held.error) << held.error.Text();
  for (const char* sameRouter : {"http://x", "x", "HTTP://X:80/"}) {
    const mirelo::Error busy = Acquire(sameRouter, 0ms).error;
    EXPECT_THAT(busy.Text(), HasSubstr("another program is working with router x:80")) << sameRouter;
  }
  for (const char* otherRouter : {"http://y", "http://x:8080", "https://x"})
    EXPECT_FALSE(Acquire(otherRouter, 0ms).error) << otherRouter << " is another router, not held up";
}

TEST_F(RouterLockTest, TheSecondWaitsUntilTheFirstLetsGo) {
  std::optional<mirelo::Result<RouterLock>> first(Acquire("http://x", 0ms));
  ASSERT_FALSE(first->error);
  auto second =
      std::async(std::launch::async, [&] { return Acquire("http://x/", std::chrono::hours(1)).error; });
  EXPECT_EQ(second.wait_for(300ms), std::future_status::timeout);
  first.reset();
  const mirelo::Error error = second.get();
  EXPECT_FALSE(error) << error.Text();
}

TEST_F(RouterLockTest, AStopEndsTheWait) {
  const mirelo::Result<RouterLock> held = Acquire("http://x", 0ms);
  ASSERT_FALSE(held.error);
  std::stop_source stop;
  auto waiting = std::async(std::launch::async, [&] {
    return Acquire("http://x", std::chrono::hours(1), mirelo::operation::StopCondition(stop.get_token()))
        .error;
  });
  stop.request_stop();
  EXPECT_THAT(waiting.get().Text(), HasSubstr("stopped (another program held router x:80)"));
}

}  // namespace
