/*
 * Checks the text that log lines, steps and notes put on standard output. Capture runs a piece of
 * code and returns what it printed, which is then compared with literal strings free of colour
 * codes. Steps run through an OperationContext, which reports to the ConsoleProgress given to it
 * and passes the error of the work back. Titles and notes are checked from tables, so a change of
 * wording shows up here.
 */
#include "mirelo/mirelospinner/console_progress.h"

#include <gtest/gtest.h>

#include <thread>

#include "mirelo/mirelolog/color.h"
#include "mirelo/mirelolog/log.h"
#include "mirelo/operation/context.h"

namespace {

using namespace std::chrono_literals;
namespace mirelolog = mirelo::mirelolog;

// Standard output captured by the test is a file, not a terminal: lines come out plain.
std::string Capture(const std::function<void()>& write) {
  // gtest allows one capture of standard output at a time, so calls to Capture must not be nested.
  testing::internal::CaptureStdout();
  write();
  return testing::internal::GetCapturedStdout();
}

TEST(ConsoleLines, InfoAndSubStepForms) {
  // Info prints its text as it is: the %v is no placeholder. InfoSubStepf does fill in its {}
  // fields.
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
  // A null pointer stands for an unset value. An empty noColor counts as unset; a non-empty one,
  // the term "dumb" or output that is no terminal each switch colour off. An unset term does not.
  const std::vector<Case> cases = {
      {nullptr, "xterm", true, true}, {"", "xterm", true, true},      {"1", "xterm", true, false},
      {nullptr, "dumb", true, false}, {nullptr, nullptr, true, true}, {nullptr, "xterm", false, false},
  };
  for (const auto& [noColor, term, terminal, coloured] : cases) {
    // Streaming a null char pointer is not allowed, so an unset value is printed as a word.
    EXPECT_EQ(mirelolog::ColorRule(noColor, term, terminal), coloured)
        << (noColor ? noColor : "unset") << " " << (term ? term : "unset") << " " << terminal;
  }
}

using mirelo::operation::Note;
using mirelo::operation::NoteKind;
using mirelo::operation::Step;
using mirelo::operation::StepKind;

// The elapsed time varies from run to run, so the test pins the text before it and the unit after
// it, but not the number.
TEST(ConsoleProgress, StepPrintsStartAndCompletedLines) {
  mirelo::mirelospinner::ConsoleProgress console;
  const mirelo::operation::OperationContext ctx(console);
  const std::string output = Capture([&] {
    const mirelo::Error error = ctx.RunStep({.kind = StepKind::FetchStaticRoutes}, [] {
      // Makes the step last at least 20 ms, so that the elapsed time is not zero.
      std::this_thread::sleep_for(20ms);
      return mirelo::Error();
    });
    EXPECT_FALSE(error);
  });
  EXPECT_TRUE(output.starts_with(
      "\u231b   Fetching static routes ...\n\u2705   Fetching static routes completed after "))
      << output;
  EXPECT_TRUE(output.ends_with("ms\n")) << output;
}

// The error of the work has two effects: it turns the closing line into the failed form, and it
// reaches the caller with its text unchanged.
TEST(ConsoleProgress, FailedStepGivesTheFailedLineAndTheSameError) {
  mirelo::mirelospinner::ConsoleProgress console;
  const mirelo::operation::OperationContext ctx(console);
  const mirelo::Error failure = mirelo::Error::New("router said no");
  mirelo::Error returned;
  const std::string output =
      Capture([&] { returned = ctx.RunStep({.kind = StepKind::SignIn}, [&] { return failure; }); });
  EXPECT_EQ(returned.Text(), "router said no");
  EXPECT_NE(output.find("\u26d4   Authorizing in Keenetic failed after "), std::string::npos) << output;
}

// Every step and note as the console has always shown it (colours are off: the output is no terminal).
TEST(ConsoleProgress, TitlesAndNoteLinesOfEveryKind) {
  // Each step sets only the fields its kind needs. The file form of adding routes names its
  // source, the url form leaves it out of the title. A wait of whole seconds is printed as 60s,
  // while 1500 ms stays in milliseconds.
  const std::vector<std::pair<Step, std::string>> steps = {
      {{.kind = StepKind::SignIn}, "Authorizing in Keenetic"},
      {{.kind = StepKind::FetchRoutingTable}, "Fetching ip routing table"},
      {{.kind = StepKind::FetchStaticRoutes}, "Fetching static routes"},
      {{.kind = StepKind::FetchRouteList, .source = "http://lists/a.bat"}, "Fetching http://lists/a.bat url"},
      {{.kind = StepKind::AddRoutesFromFile, .interfaceId = "Wireguard0", .source = "/a.bat", .count = 3},
       "Adding new 3 static routes from /a.bat file to Wireguard0 interface"},
      {{.kind = StepKind::AddRoutesFromUrl, .interfaceId = "Wireguard0", .source = "http://x", .count = 2},
       "Adding new 2 static routes to Wireguard0 interface"},
      {{.kind = StepKind::DeleteRoutes, .interfaceId = "Wireguard0", .count = 4},
       "Deleting 4 static routes with Wireguard0 interface"},
      {{.kind = StepKind::FetchInterfaces}, "Fetching interfaces"},
      {{.kind = StepKind::BringInterfaceUp, .interfaceId = "Wireguard1"}, "Bringing Wireguard1 interface up"},
      {{.kind = StepKind::SetGlobalIp, .interfaceId = "Wireguard1", .enabled = true},
       "Changing global IP in Wireguard1 interface to true"},
      {{.kind = StepKind::SetGlobalIp, .interfaceId = "Wireguard1", .enabled = false},
       "Changing global IP in Wireguard1 interface to false"},
      {{.kind = StepKind::ConfigureAsc, .interfaceId = "Wireguard1"},
       "Configuring Wireguard1 interface with ASC parameters"},
      {{.kind = StepKind::ImportInterface}, "Adding interface from the config file"},
      {{.kind = StepKind::WaitUntilUp, .interfaceId = "Wireguard1", .wait = 60s},
       "Waiting 60s until Wireguard1 interface is up, connected to peers and working"},
      {{.kind = StepKind::WaitUntilUp, .interfaceId = "Wireguard1", .wait = 1500ms},
       "Waiting 1500ms until Wireguard1 interface is up, connected to peers and working"},
  };
  for (const auto& [step, title] : steps) EXPECT_EQ(mirelo::mirelospinner::ConsoleTitle(step), title);

  // NothingToDelete has no indent or bullet, unlike the other notes that print. InvalidLine gives
  // two lines, the text and then the pattern it failed. RouterMessage prints nothing under the
  // default options, hence the empty string.
  const std::vector<std::pair<Note, std::string>> notes = {
      {{.kind = NoteKind::RouterModel, .text = "Hopper"}, "      \u25aa Router: Hopper\n"},
      {{.kind = NoteKind::OsVersion, .text = "4.2.1"}, "      \u25aa OS version: 4.2.1\n"},
      {{.kind = NoteKind::StaticRoutesFound, .interfaceId = "Wireguard0", .count = 7},
       "      \u25aa Found 7 static routes for Wireguard0 interface\n"},
      {{.kind = NoteKind::NothingToAddFromFile, .source = "/a.bat"},
       "      \u25aa No need to add new static routes from /a.bat file\n"},
      {{.kind = NoteKind::NothingToAddFromUrl, .source = "http://x"},
       "      \u25aa No need to add new static routes from http://x url\n"},
      {{.kind = NoteKind::InvalidLine, .text = "bad", .pattern = "re"},
       "      \u25aa Skipping line with invalid format: 'bad'\n      \u25aa It doesn't satisfy regexp: "
       "'re'\n"},
      {{.kind = NoteKind::NothingToDelete}, "No need to delete static routes\n"},
      {{.kind = NoteKind::RouterMessage, .text = "saving"}, ""},
  };
  mirelo::mirelospinner::ConsoleProgress console;
  // One console serves the whole loop, so a line must not depend on the notes before it.
  for (const auto& [note, line] : notes) EXPECT_EQ(Capture([&] { console.Noted(note); }), line);

  // With printRouterMessages on, the note that gave no output above becomes a line.
  mirelo::mirelospinner::ConsoleProgress echoing({.printRouterMessages = true});
  EXPECT_EQ(Capture([&] { echoing.Noted({.kind = NoteKind::RouterMessage, .text = "saving"}); }),
            "      \u25aa saving\n");
  // Texts from the router and from route lists reach the terminal with their control characters escaped.
  EXPECT_EQ(Capture([&] { echoing.Noted({.kind = NoteKind::RouterMessage, .text = "\x1b]0;pwned\x07ok"}); }),
            "      \u25aa \\x1b]0;pwned\\x07ok\n");
  EXPECT_EQ(
      Capture([&] { console.Noted({.kind = NoteKind::InvalidLine, .text = "\x1b[2Jx\r", .pattern = "re"}); }),
      "      \u25aa Skipping line with invalid format: '\\x1b[2Jx\r'\n      \u25aa It doesn't satisfy "
      "regexp: 're'\n");
}

}  // namespace
