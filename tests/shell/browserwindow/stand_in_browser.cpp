// A stand-in for the browser that shows the program window. It records its arguments, loads the
// address it is given as --app=... (trading the ticket for the cookie as a browser would), and then
// stays until it is asked to end (SIGTERM: the program closes its window) or leaves (SIGUSR1: the
// user closed the browser). A start on a profile that another stand-in runs on hands over and ends,
// as the browser does. Every line of its record goes to the file named in STAND_IN_RECORD:
//   start PID ARGUMENTS...      handed-over      exchange STATUS SET-COOKIE      page STATUS
//   asked-to-end      left
#include <fcntl.h>
#include <httplib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string recordPath;

void Record(const std::string& line) {
  const int file = ::open(recordPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (file < 0) std::exit(3);
  const std::string whole = line + "\n";
  const bool written = ::write(file, whole.data(), whole.size()) == static_cast<ssize_t>(whole.size());
  ::close(file);
  if (!written) std::exit(3);
}

std::string OptionValue(const std::vector<std::string>& arguments, const std::string& prefix) {
  for (const std::string& argument : arguments) {
    if (argument.starts_with(prefix)) return argument.substr(prefix.size());
  }
  return {};
}

// The first process on a profile keeps a lock in it; a later one finds it held.
bool FirstOnProfile(const std::string& profile) {
  ::mkdir(profile.c_str(), 0700);
  const int lock = ::open((profile + "/stand-in.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;  // kept open until the process ends
}

void Load(const std::string& address) {
  static const std::regex kAddress(R"(http://([0-9.]+):(\d+)(/.*))");
  std::smatch parts;
  if (!std::regex_match(address, parts, kAddress)) {
    Record("bad-address " + address);
    return;
  }
  httplib::Client client(parts[1].str(), std::stoi(parts[2].str()));
  const httplib::Result exchange = client.Get(parts[3].str());
  if (!exchange) {
    Record("exchange failed");
    return;
  }
  const std::string cookie = exchange->get_header_value("Set-Cookie");
  Record("exchange " + std::to_string(exchange->status) + " " + cookie);
  const httplib::Result page =
      client.Get(exchange->get_header_value("Location"), {{"Cookie", cookie.substr(0, cookie.find(';'))}});
  Record("page " + (page ? std::to_string(page->status) : std::string("failed")));
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("STAND_IN_RECORD");
  if (record == nullptr) return 2;
  recordPath = record;
  sigset_t ends;
  sigemptyset(&ends);
  sigaddset(&ends, SIGTERM);
  sigaddset(&ends, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &ends, nullptr);

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string line = "start " + std::to_string(::getpid());
  for (const std::string& argument : arguments) line += " " + argument;
  Record(line);
  if (!FirstOnProfile(OptionValue(arguments, "--user-data-dir="))) {
    Record("handed-over");
    return 0;
  }
  Load(OptionValue(arguments, "--app="));
  int signal = 0;
  sigwait(&ends, &signal);
  Record(signal == SIGTERM ? "asked-to-end" : "left");
  return 0;
}
