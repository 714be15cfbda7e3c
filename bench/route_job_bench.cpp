// Route jobs, each figure against a baseline measured in the same run (medians of a few runs):
//  - preview of 1,000,000 route lines against an interface with 100,000 routes, end to end against
//    the in-process simulator, against planning the same text with the add operation's planner;
//  - exact aggregation of the real block list in tests/data and of 1,000,000 generated prefixes,
//    against sorting the same prefixes;
//  - a 10,000-route import with the page's progress events on, against the same import without.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <stdexcept>

#include "app/page_progress.h"
#include "bench/support/bench_router.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "mirelo/mirelorestapi/ip/route_coverage.h"
#include "mirelo/mirelorestapi/ip/route_job.h"
#include "mirelo/mirelorestapi/ip/route_list.h"
#include "mirelo/mirelorestapi/ip/route_source.h"
#include "mirelo/netaddr/prefix_aggregation.h"
#include "mirelo/platform/files.h"
#include "tools/router-sim/router_sim.h"

namespace {

using namespace mirelo;
using bench::BenchRouter;
using netaddr::Ipv4Network;

// Times route jobs and prints each median beside that of a baseline run in the same process, so
// the ratio can be read without knowing the machine. Aggregation needs no router and goes first;
// the import and preview figures then share one simulated router and call Fresh, so neither starts
// with the routes the other left. Input files are written before the timing starts. A failed read,
// import, preview or plan that is checked here is thrown, and main turns it into a message and
// exit status 1.
constexpr const char* kTunnel = "Wireguard0";

std::string Dotted(uint32_t value) {
  return fmt::format("{}.{}.{}.{}", value >> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}
// Shifting a 32-bit value by 32 bits is undefined in C++, so length 0 is answered apart. Length 24
// gives UINT32_MAX << 8, which is 255.255.255.0.
uint32_t MaskOf(int length) {
  return length == 0 ? 0 : UINT32_MAX << (32 - length);
}

// The median of `runs` timings of the work, in milliseconds.
double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // The middle of an odd number of runs: index 1 of 3, index 2 of 5. An even number would give the
  // upper of the two middle times, and `runs` must be at least 1 for there to be an element to
  // return.
  return times[times.size() / 2];
}

void Report(const std::string& what, double measured, const std::string& baselineName, double baseline) {
  // A ratio above 1 means the measured work took longer than its baseline.
  std::cout << fmt::format("{:<58} {:>10.3f} ms   {:<34} {:>10.3f} ms   ratio {:.3f}\n", what, measured,
                           baselineName, baseline, measured / baseline);
}

void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text has left its buffer
  // before a caller reads the file. Binary mode keeps the \r\n endings as written.
  std::ofstream(path, std::ios::binary) << text;
}

void PreviewFigures(BenchRouter& router) {
  // The fixed seed gives the same table and route lines on every run with the same standard
  // library.
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> address;
  router.Fresh();
  std::vector<Ipv4Network> table;
  for (int route = 0; route < 100'000; ++route) {
    const Ipv4Network network{address(random) & MaskOf(24), 24};
    table.push_back(network);
    router_sim::UserRoute user;
    user.network = Dotted(network.address);
    user.mask = Dotted(MaskOf(24));
    user.interface = kTunnel;
    router.Sim().AddUserRoute(user);
  }
  std::string text;
  // Reserving 48 bytes a line spares the repeated regrowth of a text of tens of megabytes.
  text.reserve(1'000'000 * 48);
  std::uniform_int_distribution<int> lengths(16, 32);
  for (int line = 0; line < 1'000'000; ++line) {
    // A third lies inside the interface's networks.
    const int length = lengths(random);
    // Table addresses are masked to /24 and end in a zero byte, so OR-ing in a random low byte
    // picks an address within that network.
    uint32_t network = line % 3 == 0 ? table[static_cast<std::size_t>(line) % table.size()].address |
                                           (address(random) & 0xFF)
                                     : address(random);
    text += fmt::format("route ADD {} MASK {} 0.0.0.0\r\n", Dotted(network & MaskOf(length)),
                        Dotted(MaskOf(length)));
  }
  const std::string file = router.File("million.bat");
  WriteFile(file, text);

  operation::NullProgress quiet;
  const double preview = MedianMs(3, [&] {
    // Dropping the stored table before each run keeps one left by an earlier run from shortening
    // the preview.
    router.Session().Cache().SetRoutes(nullptr);
    const auto result = mirelorestapi::RouteJob(router.Session(), operation::OperationContext(quiet))
                            .PreviewAdd(kTunnel, {file});
    if (result.error) throw std::runtime_error(result.error.Text());
  });
  const mirelorestapi::keeneticIp ip(router.Session(), operation::OperationContext(quiet));
  // The table is read once, outside the timing: the baseline pays for reading the file, building
  // the coverage index and planning, but not for asking the router.
  const auto entries = ip.ShowIpRoute(kTunnel);
  const double plan = MedianMs(3, [&] {
    const auto read = platform::ReadWholeFile(file);
    const auto planned = mirelorestapi::PlanRoutesFromText(
        read.value, kTunnel, mirelorestapi::InterfaceCoverage(entries.value, kTunnel),
        operation::OperationContext(quiet));
    if (planned.error) throw std::runtime_error(planned.error.Text());
  });
  Report("preview, 1,000,000 lines vs 100,000 routes (end to end)", preview, "add's planner, same text+table",
         plan);
}

std::vector<Ipv4Network> RealList() {
  const auto text =
      platform::ReadWholeFile(std::string(MIRELO_BENCH_DATA_DIR) + "/../../tests/data/routes/aws.bat");
  if (text.error) throw std::runtime_error(text.error.Text());
  return mirelorestapi::ParseRouteSource("aws.bat", text.value).routes;
}

void AggregationFigures() {
  const std::vector<Ipv4Network> real = RealList();
  std::mt19937 random(11);
  std::uniform_int_distribution<uint32_t> address;
  // Seven lengths share the million, about 143,000 prefixes each, while a /8 has only 2^18 =
  // 262,144 blocks of /26. Duplicates and nested prefixes are therefore common too.
  std::uniform_int_distribution<int> lengths(26, 32);
  std::vector<Ipv4Network> generated;
  generated.reserve(1'000'000);
  for (int i = 0; i < 1'000'000; ++i) {
    const int length = lengths(random);
    // Clustered in 10.0.0.0/8 so that siblings meet and merge.
    generated.push_back({(0x0A000000 | (address(random) & 0x00FFFFFF)) & MaskOf(length), length});
  }
  const auto byAddress = [](const Ipv4Network& a, const Ipv4Network& b) {
    return a.address != b.address ? a.address < b.address : a.length < b.length;
  };
  for (const auto& [name, input] :
       {std::pair{"real list (" + std::to_string(real.size()) + " prefixes)", real},
        std::pair{std::string("1,000,000 generated prefixes"), generated}}) {
    std::size_t after = 0;
    const double aggregate = MedianMs(5, [&] { after = netaddr::AggregateExact(input).size(); });
    const double sort = MedianMs(5, [&] {
      // Sorting works in place, so each run needs its own unsorted copy; the baseline's time
      // includes making it.
      std::vector<Ipv4Network> copy = input;
      std::sort(copy.begin(), copy.end(), byAddress);
    });
    Report("aggregation, " + name + " -> " + std::to_string(after), aggregate, "sorting the same prefixes",
           sort);
  }
}

void ProgressOverheadFigures(BenchRouter& router) {
  std::string text;
  for (int route = 0; route < 10'000; ++route) {
    text += fmt::format("route ADD 10.{}.{}.0 MASK 255.255.255.0 0.0.0.0\r\n", route / 256, route % 256);
  }
  const std::string file = router.File("ten-thousand.bat");
  WriteFile(file, text);
  const auto import = [&](operation::ProgressSink& sink) {
    // Emptying the router and signing in stay outside the clock. Without this, a later import
    // would meet the routes of the one before it.
    router.Fresh();
    const auto start = std::chrono::steady_clock::now();
    const Error error = mirelorestapi::keeneticIp(router.Session(), operation::OperationContext(sink))
                            .AddRoutesFromBatFile(file, kTunnel);
    if (error) throw std::runtime_error(error.Text());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  operation::NullProgress quiet;
  std::vector<std::string> received;
  // The listener only stores each event, which keeps its own share of the measured time small. The
  // events of all five imports pile up in `received`.
  mireloui::PageProgress page("127.0.0.1", [&](const std::string& event) { received.push_back(event); });
  // Turns alternate, so drift of the machine falls on both sides alike.
  std::vector<double> with;
  std::vector<double> without;
  for (int run = 0; run < 5; ++run) {
    without.push_back(import(quiet));
    with.push_back(import(page));
  }
  std::sort(with.begin(), with.end());
  std::sort(without.begin(), without.end());
  // Five page imports filled `received`, hence the division by 5; index 2 is the median of the
  // five sorted times.
  Report("import of 10,000 routes, page events on (" + std::to_string(received.size() / 5) + " events each)",
         with[2], "the same import, no listener", without[2]);
}

}  // namespace

int main() {
  try {
    // Built inside the try block because its constructor throws when the simulator does not start.
    BenchRouter router;
    AggregationFigures();
    ProgressOverheadFigures(router);
    PreviewFigures(router);
  } catch (const std::exception& failure) {
    std::cerr << "route_job_bench: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
