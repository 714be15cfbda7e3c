// router-sim: the router simulator as a program, for browser tests and for trying mireloui without a
// router. Loopback only; the password comes from --password or ROUTER_SIM_PASSWORD and is never printed.

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "mirelo/netaddr/loopback_address.h"
#include "tools/router-sim/records_json.h"
#include "tools/router-sim/router_sim.h"
#include "tools/router-sim/text.h"

namespace {

using router_sim::ParseNumber;

constexpr const char* kUsage = R"(usage: router-sim [options]
  --listen HOST:PORT        loopback address to serve on (default 127.0.0.1:8080; port 0 = any free port)
  --login NAME              login the router accepts (default admin)
  --password TEXT           password it accepts (or set ROUTER_SIM_PASSWORD; one of them is required)
  --realm TEXT              X-NDM-Realm, the router's name in the digest (default "Keenetic Ultra")
  --release TEXT            firmware release in /rci/show/version (default 4.01.C.7.0-0; from
                            5.01.A.3.0-0 on it takes S3, S4, I1-I5 and H ranges)
  --model TEXT, --title TEXT  model and OS title in /rci/show/version (the title follows --release)
  --asc-numbers             the saved configuration shows numeric asc values as JSON numbers
  --mode MODE               active and selected mode (default router)
  --selected-mode MODE      selected mode only
  --wireguard N             pre-create Wireguard0..N-1 (up, connected, one peer, AWG values)
  --no-default-interfaces   start without the ISP port, home bridge and switch port
  --connect-delay MS|never  time from "interface X up" to connected (default 0)
  --session-idle SECONDS    idle time after which sessions expire (default 300)
  --state FILE              JSON {"interfaces": [...], "routes": [...]} to seed (see README.md)
)";

// What the command line gave. The optionals stay empty for flags that were not given, so Seed can
// leave the simulator's own setting alone in that case.
struct Args {
  std::string host = "127.0.0.1";
  int port = 8080;
  router_sim::Options options;
  std::optional<std::string> model, title, mode, selected_mode, state_file;
  int wireguard = 0;
  // Two levels: outer empty means --connect-delay was not given, outer set with an empty inner
  // means "never", and both set means that many milliseconds.
  std::optional<std::optional<std::chrono::milliseconds>> connect_delay;
};

// Exit code 2 is for errors found before listening starts; main returns 1 when it cannot listen.
// As this never returns, callers can use a parsed value right after the check that calls it.
[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "router-sim: " << message << "\n";
  std::exit(2);
}

void ParseListen(const std::string& text, Args& args) {
  mirelo::Result<mirelo::netaddr::LoopbackAddress> listen = mirelo::netaddr::ParseLoopbackAddress(text);
  if (listen.error) Fail("--listen: " + listen.error.Text());
  args.host = listen.value.bindHost;
  args.port = listen.value.port;
}

// Walks the words once, left to right. A flag given twice keeps its last value, and --help ends
// the program as soon as it is reached, before a password is demanded.
Args ParseArgs(int argc, char** argv) {
  Args args;
  std::vector<std::string> words(argv + 1, argv + argc);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& flag = words[i];
    // Moves i on to the flag's value, so the loop continues after it. The value is taken as it is,
    // even when it begins with "--". The flag reference still names the flag's own word, not the
    // value.
    auto value = [&]() -> std::string {
      if (i + 1 >= words.size()) Fail(flag + " needs a value");
      return words[++i];
    };
    if (flag == "--help" || flag == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else if (flag == "--listen") {
      ParseListen(value(), args);
    } else if (flag == "--login") {
      args.options.login = value();
    } else if (flag == "--password") {
      args.options.password = value();
    } else if (flag == "--realm") {
      args.options.realm = value();
    } else if (flag == "--release") {
      args.options.release = value();
    } else if (flag == "--asc-numbers") {
      args.options.asc_numbers = true;
    } else if (flag == "--model") {
      args.model = value();
    } else if (flag == "--title") {
      args.title = value();
    } else if (flag == "--mode") {
      args.mode = value();
    } else if (flag == "--selected-mode") {
      args.selected_mode = value();
    } else if (flag == "--wireguard") {
      auto n = ParseNumber(value(), 0, 100);
      if (!n) Fail("--wireguard wants a number from 0 to 100");
      args.wireguard = static_cast<int>(*n);
    } else if (flag == "--no-default-interfaces") {
      args.options.default_interfaces = false;
    } else if (flag == "--connect-delay") {
      std::string text = value();
      if (text == "never") {
        // Assigning an empty inner optional sets the outer one; std::nullopt would clear the outer
        // one and look as if the flag was not given.
        args.connect_delay = std::optional<std::chrono::milliseconds>();
      } else if (auto ms = ParseNumber(text, 0, 3600000)) {
        args.connect_delay = std::chrono::milliseconds(*ms);
      } else {
        Fail("--connect-delay wants milliseconds or \"never\"");
      }
    } else if (flag == "--session-idle") {
      auto seconds = ParseNumber(value(), 1, 86400);
      if (!seconds) Fail("--session-idle wants seconds from 1 to 86400");
      args.options.session_idle = std::chrono::seconds(*seconds);
    } else if (flag == "--state") {
      args.state_file = value();
    } else {
      Fail("unknown option \"" + flag + "\" (see --help)");
    }
  }
  // An empty --password counts as none and falls back to the environment; an empty variable is
  // refused as well.
  if (args.options.password.empty()) {
    const char* env = std::getenv("ROUTER_SIM_PASSWORD");
    if (env == nullptr || *env == '\0') Fail("a password is required: --password or ROUTER_SIM_PASSWORD");
    args.options.password = env;
  }
  return args;
}

// Adds the file's interfaces, then its routes, in file order. A missing list counts as empty. The
// first bad entry ends the program, before main has started to listen.
void SeedFromFile(router_sim::RouterSim& sim, const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read --state file \"" + path + "\"");
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, invalid text gives a discarded value, which is not an object, so the one
  // check below covers both cases.
  const nlohmann::json state = nlohmann::json::parse(text.str(), nullptr, false);
  if (!state.is_object()) Fail("--state file is not a JSON object");
  for (const auto& item : state.value("interfaces", nlohmann::json::array())) {
    router_sim::Interface interface;
    if (std::string error = router_sim::FromJson(item, interface); !error.empty())
      Fail("--state interface: " + error);
    sim.AddInterface(interface);
  }
  for (const auto& item : state.value("routes", nlohmann::json::array())) {
    router_sim::UserRoute route;
    if (std::string error = router_sim::FromJson(item, route); !error.empty())
      Fail("--state route: " + error);
    sim.AddUserRoute(route);
  }
}

void Seed(router_sim::RouterSim& sim, const Args& args) {
  if (args.model) sim.SetModel(*args.model);
  if (args.title) sim.SetTitle(*args.title);
  // --mode alone sets both modes. --selected-mode alone leaves "router" active: "--selected-mode
  // x" gives the pair "router" and "x".
  if (args.mode || args.selected_mode) {
    std::string active = args.mode.value_or("router");
    sim.SetMode(active, args.selected_mode.value_or(active));
  }
  for (int n = 0; n < args.wireguard; ++n) sim.AddInterface(router_sim::RouterSim::SampleWireguard(n));
  if (args.connect_delay) sim.SetConnectDelay(*args.connect_delay);
  if (args.state_file) SeedFromFile(sim, *args.state_file);
}

// SIGINT and SIGTERM end the program. Their handler only writes to a pipe that main() waits on: any
// thread may take a process signal (sanitizer runtimes start threads of their own before main), and a
// write is all a handler may safely do.
int g_stop_pipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(g_stop_pipe[1], &byte, 1);
}

void InstallStopSignals() {
  // The pipe has to exist before the handlers are set, since a signal may arrive right after that
  // and its handler writes here.
  if (pipe(g_stop_pipe) != 0) Fail("cannot create the signal pipe");
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a client that hangs up mid-reply must not end the program
}

// Blocks until a handler has written. A signal that came earlier left its byte in the pipe, so
// this then returns at once. EINTR only means that the read was interrupted, and it is tried
// again.
void WaitForStopSignal() {
  char byte = 0;
  while (read(g_stop_pipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  Args args = ParseArgs(argc, argv);

  // Comes before Start, so that a signal during start-up waits in the pipe and still leads to Stop
  // below.
  InstallStopSignals();
  router_sim::RouterSim sim(args.options);
  // Seeding before Start lets the first request see the whole state.
  Seed(sim, args);
  int port = sim.Start(args.host, args.port);
  if (port <= 0) {
    std::cerr << "router-sim: cannot listen on " << args.host << ":" << args.port << "\n";
    return 1;
  }
  // std::endl flushes, so a program reading this output through a pipe gets the address at once;
  // with port 0 it cannot know the port beforehand.
  std::cout << "router-sim: listening on " << sim.BaseUrl() << std::endl;

  WaitForStopSignal();
  sim.Stop();
  return 0;
}
