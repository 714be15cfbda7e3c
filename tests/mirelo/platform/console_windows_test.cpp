/*
 * Runs the console, terminal and argument code against the live Windows process, so the tests
 * change state the whole process shares: the console's code pages and mode, the standard output
 * handle and the environment. The tests that need a console share a fixture that finds or makes
 * one, or skips them. The session tests first put the console in a state the session must change,
 * then look once while it lives and once after it is gone. The argument test needs a command line
 * of its own, so it starts a child process and reads the answer from its exit code.
 */
#include <gtest/gtest.h>

#include "mirelo/platform/signals.h"
#include "mirelo/platform/terminal.h"
#include "tests/mirelo/platform/windows_child.h"

namespace {

using mirelo::platform::StopSignal;
using mirelo::platform::StopSignals;

// The tests that need a console. The test command runs them on a terminal, where Wine gives the
// program one; on Windows a console program has one anyway.
class OwnConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    // GetConsoleCP returns 0 when the process has no console, so one is allocated only then. A
    // skip in SetUp also keeps the test body from running.
    if (::GetConsoleCP() == 0 && ::AllocConsole() == FALSE) GTEST_SKIP() << "no console to be had here";
  }
};

TEST_F(OwnConsole, CtrlCReachesStopSignals) {
  // Only Ctrl-C: Wine refuses to send Ctrl-Break to the whole console.
  const StopSignals signals;
  // Group 0 sends the event to every process on this console, this one included. StopSignals must
  // exist by now, or the default handler would end the test program.
  ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  EXPECT_EQ(signals.Wait(), StopSignal::Interrupt);
  // The first Wait has used up the one Ctrl-C, so after Release the second must come back empty
  // instead of reporting Interrupt again.
  signals.Release();
  EXPECT_EQ(signals.Wait(), std::nullopt);
}

TEST_F(OwnConsole, SessionSpeaksUtf8AndPutsTheCodePagesBack) {
  // Starts from a code page other than UTF-8, so that both the switch and the return to 866 can be
  // seen.
  ASSERT_TRUE(::SetConsoleOutputCP(866));
  ASSERT_TRUE(::SetConsoleCP(866));
  {
    const mirelo::platform::ConsoleSession session;
    EXPECT_EQ(::GetConsoleOutputCP(), UINT{CP_UTF8});
    EXPECT_EQ(::GetConsoleCP(), UINT{CP_UTF8});
  }
  EXPECT_EQ(::GetConsoleOutputCP(), 866U);
  EXPECT_EQ(::GetConsoleCP(), 866U);
}

TEST_F(OwnConsole, OutputToTheConsoleIsATerminalThatProcessesEscapes) {
  // CONOUT$ names the console's screen buffer even when standard output is redirected. Querying
  // the mode needs read access as well as write.
  const mirelo::platform::Handle console(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                       OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(console.Valid());
  const HANDLE previous = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, console.Get());
  DWORD before = 0;
  ::GetConsoleMode(console.Get(), &before);
  ::SetConsoleMode(console.Get(), before & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING));
  {
    const mirelo::platform::ConsoleSession session;
    EXPECT_TRUE(mirelo::platform::IsTerminal(mirelo::platform::StandardStream::Output));
    DWORD mode = 0;
    ASSERT_TRUE(::GetConsoleMode(console.Get(), &mode));
    EXPECT_NE(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0U);
  }
  DWORD after = 0;
  ::GetConsoleMode(console.Get(), &after);
  EXPECT_EQ(after & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0U);
  ::SetStdHandle(STD_OUTPUT_HANDLE, previous);
  ::SetConsoleMode(console.Get(), before);
}

TEST(Terminal, AFileIsNoTerminal) {
  // NUL is a character device, as a console is, so a check of the file type alone would take it
  // for a terminal.
  const mirelo::platform::Handle nul(
      ::CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  const HANDLE previous = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, nul.Get());
  EXPECT_FALSE(mirelo::platform::IsTerminal(mirelo::platform::StandardStream::Output));
  ::SetStdHandle(STD_OUTPUT_HANDLE, previous);
}

TEST(Terminal, TheSpinnerEndsColouringOutsideWindowsTerminal) {
  for (const auto& [session, ends] :
       {std::pair{L"", true}, std::pair{L"5e9d3b1c-7f0a-4c1e-9b44-d1a2b3c4d5e6", false}}) {
    _wputenv_s(L"WT_SESSION", session);
    EXPECT_EQ(mirelo::platform::SpinnerEndsColouring(), ends) << session;
  }
  _wputenv_s(L"WT_SESSION", L"");
}

// Run by the next test in a process of its own, whose last argument is Cyrillic: the narrow argv
// in the legacy code page cannot spell it.
TEST(ProgramArgumentsChild, ComeFromTheWideCommandLine) {
  const std::optional<std::string> expected = mirelo::testing::ChildArgument();
  if (!expected) GTEST_SKIP() << "runs only as the child of ProgramArguments.KeepCyrillicArguments";
  // The result leaves through ExitProcess, so the exit code is that of this comparison and not of
  // the test framework.
  const std::vector<std::string> arguments = mirelo::platform::ProgramArguments(__argc, __argv);
  ::ExitProcess(!arguments.empty() && arguments.back() == *expected ? 0 : 1);
}

TEST(ProgramArguments, KeepCyrillicArguments) {
  EXPECT_EQ(mirelo::testing::RunChildTest("ProgramArgumentsChild.*", "C:\\Пользователи\\Иван\\маршруты.bat"),
            0U);
}

}  // namespace
