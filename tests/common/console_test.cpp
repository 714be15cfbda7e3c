/*
 * Runs the console line functions and the spinner wrapper with standard output captured and
 * compares the text they print. A case that looks at printed text hands a callable to Capture,
 * which redirects stdout through GoogleTest, runs the callable and returns what it wrote. The
 * capture is not a terminal, so expected lines hold no colour codes. The choice of colour is
 * tested apart from printing, as a function of its three inputs.
 */
#include <gtest/gtest.h>

#include <thread>

#include "mirelo/mirelolog/color.h"
#include "mirelo/mirelolog/log.h"
#include "mirelo/mirelospinner/wrap_with_spinner.h"

namespace {

using namespace std::chrono_literals;
namespace mirelolog = mirelo::mirelolog;

// Standard output captured by the test is a file, not a terminal: lines come out plain.
std::string Capture(const std::function<void()>& write) {
  testing::internal::CaptureStdout();
  write();
  return testing::internal::GetCapturedStdout();
}

TEST(ConsoleLines, InfoAndSubStepForms) {
  // The text is printed as it stands, so %v survives; InfoSubStepf below does fill its {} places.
  EXPECT_EQ(Capture([] { mirelolog::Info("hello %v"); }), "hello %v\n");
  EXPECT_EQ(Capture([] { mirelolog::InfoSubStep("step"); }), "      \u25aa step\n");
  EXPECT_EQ(Capture([] { mirelolog::InfoSubStepf("{}: {}", "Router", "KN-1010"); }),
            "      \u25aa Router: KN-1010\n");
}

TEST(ConsoleLines, ColourIsOffWhenOutputIsNotATerminal) {
  // Under ctest standard output is a pipe or a file.
  EXPECT_EQ(mirelolog::Cyan("Keenetic"), "Keenetic");
}

TEST(ConsoleLines, ColourRule) {
  struct Case {
    const char* noColor;
    const char* term;
    bool terminal;
    bool coloured;
  };
  // At a terminal a null noColor and a null term both leave colour on, while "1" or "dumb" turns
  // it off. Without a terminal it is off even when the other two would allow it.
  const std::vector<Case> cases = {
      {nullptr, "xterm", true, true},  {"", "xterm", true, true},      {"1", "xterm", true, false},
      {nullptr, "dumb", true, false},  {nullptr, nullptr, true, true}, {nullptr, "xterm", false, false},
  };
  for (const auto& [noColor, term, terminal, coloured] : cases) {
    EXPECT_EQ(mirelolog::ColorRule(noColor, term, terminal), coloured)
        << (noColor ? noColor : "unset") << " " << (term ? term : "unset") << " " << terminal;
  }
}

TEST(WrapWithSpinner, PlainFormPrintsStartAndCompletedLines) {
  const std::string output = Capture([] {
    const mirelo::Error error = mirelo::mirelospinner::WrapWithSpinner("Doing work", [] {
      std::this_thread::sleep_for(20ms);
      return mirelo::Error();
    });
    EXPECT_FALSE(error);
  });
  // The elapsed time differs from run to run, so only the fixed start and the unit at the end are
  // compared.
  EXPECT_TRUE(output.starts_with("\u231b   Doing work ...\n\u2705   Doing work completed after ")) << output;
  EXPECT_TRUE(output.ends_with("ms\n")) << output;
}

TEST(WrapWithSpinner, FailureGivesTheFailedLineAndTheSameError) {
  const mirelo::Error failure = mirelo::Error::New("router said no");
  mirelo::Error returned;
  const std::string output = Capture([&] {
    returned = mirelo::mirelospinner::WrapWithSpinner("Doing work", [&] { return failure; });
  });
  EXPECT_EQ(returned.Text(), "router said no");
  EXPECT_NE(output.find("\u26d4   Doing work failed after "), std::string::npos) << output;
}

}  // namespace
