// A stand-in for the browser that shows the program window on Windows. It records its arguments,
// loads the address it is given as --app=... (following a start page and trading the ticket for the
// cookie as a browser would), and then stays until it is ended. A start on a profile that another
// stand-in runs on hands over and ends, as the browser does. Every line of its record goes to the
// file named in STAND_IN_RECORD:
//   start ARGUMENTS...      handed-over      opened ADDRESS      exchange STATUS SET-COOKIE
//   page STATUS
// httplib.h brings winsock2.h, which must come before windows.h.
#include <httplib.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/browserwindow/stand_in_page.h"

namespace {

std::string recordPath;

void Record(const std::string& line) {
  std::ofstream record(recordPath, std::ios::app | std::ios::binary);
  record << line << '\n';
  if (!record.flush()) std::exit(3);
}

// The first process on a profile keeps its lock file open for itself alone; a later one cannot open it.
bool FirstOnProfile(const std::string& profile) {
  ::CreateDirectoryA(profile.c_str(), nullptr);
  const HANDLE lock = ::CreateFileA((profile + "\\stand-in.lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return lock != INVALID_HANDLE_VALUE;  // kept open until the process ends
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("STAND_IN_RECORD");
  if (record == nullptr) return 2;
  recordPath = record;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string line = "start";
  for (const std::string& argument : arguments) line += " " + argument;
  Record(line);
  if (!FirstOnProfile(mireloui::testing::OptionValue(arguments, "--user-data-dir="))) {
    Record("handed-over");
    return 0;
  }
  mireloui::testing::LoadPage(mireloui::testing::OptionValue(arguments, "--app="), Record);
  ::Sleep(INFINITE);
}
