#include "mirelo/platform/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

using mirelo::platform::StopSignal;
using mirelo::platform::StopSignals;

// The tests may run under a runner started with a stop signal ignored (nohup), which StopSignals keeps
// ignored: each test starts from the default dispositions.
class StopSignalsTest : public ::testing::Test {
 protected:
  StopSignalsTest() {
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) ::signal(number, SIG_DFL);
  }
};

TEST_F(StopSignalsTest, AreTakenByWaitWhileHeld) {
  const StopSignals signals;
  for (const auto& [number, expected] :
       {std::pair{SIGINT, StopSignal::Interrupt}, std::pair{SIGTERM, StopSignal::Terminate},
        std::pair{SIGHUP, StopSignal::HangUp}}) {
    ::raise(number);
    EXPECT_EQ(signals.Wait(), expected) << number;
  }
}

// A thread started before the signals were held (as a library's own, polling its descriptors) does
// not block them: one that lands there is taken by Wait all the same instead of ending the program.
TEST_F(StopSignalsTest, ATakenSignalMayLandOnAThreadStartedBefore) {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer defers a signal that lands on a thread to a later call of that thread, and now and
  // then never hands it on (seen once in a few hundred runs): the other builds run this test.
  GTEST_SKIP() << "ThreadSanitizer may never hand on a signal sent to one thread";
#endif
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread earlier([readEnd = ends[0]] {
    pollfd closed{.fd = readEnd, .events = POLLIN, .revents = 0};
    while (::poll(&closed, 1, -1) < 0 && errno == EINTR) {
    }
  });
  {
    const StopSignals signals;
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
      ASSERT_EQ(pthread_kill(earlier.native_handle(), number), 0);
      EXPECT_TRUE(signals.Wait().has_value()) << number;
    }
  }
  ::close(ends[1]);
  earlier.join();
  ::close(ends[0]);
}

// A signal ignored when the program started (nohup) stays ignored: of a hang-up and an interrupt, only
// the interrupt is taken.
TEST_F(StopSignalsTest, OneIgnoredAtTheStartStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
  {
    const StopSignals signals;
    ::raise(SIGHUP);
    ::raise(SIGINT);
    EXPECT_EQ(signals.Wait(), StopSignal::Interrupt);
    signals.Release();
    EXPECT_EQ(signals.Wait(), std::nullopt);
  }
  struct sigaction after {};
  sigaction(SIGHUP, &before, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

// Release ends a Wait that is in progress, as it ends one to come: nothing needs to time out.
TEST_F(StopSignalsTest, ReleaseEndsAWaitAtOnce) {
  const StopSignals signals;
  std::optional<StopSignal> taken = StopSignal::Interrupt;
  std::thread waiting([&] { taken = signals.Wait(); });
  signals.Release();
  waiting.join();
  EXPECT_EQ(taken, std::nullopt);

  signals.Release();
  EXPECT_EQ(signals.Wait(), std::nullopt);
}

TEST(StopSignalsDeathTest, EndBySignalEndsTheProgramByThatSignal) {
  for (const auto& [number, signal] :
       {std::pair{SIGTERM, StopSignal::Terminate}, std::pair{SIGHUP, StopSignal::HangUp}}) {
    EXPECT_EXIT(
        {
          const StopSignals taken;
          mirelo::platform::EndBySignal(signal);
        },
        ::testing::KilledBySignal(number), "");
  }
}

}  // namespace
