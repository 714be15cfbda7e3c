// Route-list texts through the route pattern, the conversion and the coverage, each against an
// independent oracle: RE2's own capture groups for the split, inet_pton for the conversion, and a
// brute-force scan of the routing table for the coverage. Commands must have exactly six words, and a
// network the interface already routes must never be sent.
#include <re2/re2.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/oracle.h"
#include "mirelo/mirelorestapi/ip/route_coverage.h"
#include "mirelo/mirelorestapi/ip/route_list.h"
#include "mirelo/mirelorestapi/ip/route_pattern.h"
#include "mirelo/mirelorestapi/ip/route_source.h"
#include "mirelo/operation/progress.h"

namespace {

using mirelo::fuzz::Ipv4ByInetPton;
using mirelo::fuzz::Require;
using mirelo::fuzz::Words;
using mirelo::netaddr::Ipv4Network;

// The plan and the coverage are asked about this interface; MakeTable also files entries under
// "Wireguard1", which must not count for it.
constexpr std::string_view kInterface = "Wireguard0";

// Takes lengths 0 to 32. Length 0 is answered apart because shifting a 32-bit value by 32 is
// undefined; 24 gives 0xFFFFFF00.
uint32_t MaskOf(int length) {
  return length == 0 ? 0 : UINT32_MAX << (32 - length);
}

// A route line as the oracle reads it: the groups, and the network when both texts convert.
struct OracleRoute {
  // Both texts stay as captured, since a command must repeat the line's own spelling and not the
  // masked network.
  std::string network;
  std::string mask;
  // Empty when the pattern matched but inet_pton refuses either text, such as a part above 255.
  // CheckPlan expects a failure there, CheckSource an invalid line.
  std::optional<Ipv4Network> converted;
};

// The text is a view into the fuzz input, so a line is valid only as long as those bytes. No route
// means that the pattern did not match.
struct OracleLine {
  std::string_view text;
  std::optional<OracleRoute> route;
};

std::optional<Ipv4Network> Convert(std::string_view network, std::string_view mask) {
  const std::optional<uint32_t> address = Ipv4ByInetPton(network);
  const std::optional<uint32_t> bits = Ipv4ByInetPton(mask);
  if (!address || !bits) return std::nullopt;
  const int ones = std::countl_one(*bits);
  // A mask that is not a run of ones followed by zeros counts as length 0.
  const int length = *bits == MaskOf(ones) ? ones : 0;
  return Ipv4Network{*address & MaskOf(length), length};
}

std::vector<OracleLine> ReadLines(std::string_view text, const re2::RE2& pattern) {
  std::vector<OracleLine> lines;
  std::size_t start = 0;
  // A newline at the very end adds no further line, and a last line without one is still read: its
  // end is set to the text's size, which puts the next start past it.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    OracleLine read{line, std::nullopt};
    std::string network;
    std::string mask;
    // The two captured groups become the expected texts for CheckSplit. The match may lie anywhere
    // in the line, so text around it does not stop a line from being a route.
    if (re2::RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), pattern, &network, &mask)) {
      const std::optional<Ipv4Network> converted = Convert(network, mask);
      read.route = OracleRoute{network, mask, converted};
    }
    lines.push_back(read);
  }
  return lines;
}

// The routing table: some listed networks widened by a few bits on the interface, some on another
// interface, some narrowed by a bit, the default route and a destination that is no prefix. The bytes
// of the input choose.
struct Table {
  mirelo::mirelocache::RoutingTable entries;
  // Holds just the entries that are expected to cover. Entries that must not cover, such as the
  // default route, stand in the routing table alone, so a wrong use of them shows up as a missing
  // command.
  std::vector<Ipv4Network> onInterface;  // what may cover, for the brute-force scan
};

std::string PrefixText(const Ipv4Network& network) {
  const uint32_t a = network.address;
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
         std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF) + "/" +
         std::to_string(network.length);
}

Table MakeTable(const std::vector<OracleLine>& lines, std::string_view bytes) {
  Table table;
  table.entries.push_back({"0.0.0.0/0", std::string(kInterface)});
  table.entries.push_back({"not a prefix", std::string(kInterface)});
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (!lines[index].route || !lines[index].route->converted) continue;
    const auto selector = static_cast<unsigned char>(bytes[(index * 7) % bytes.size()]);
    const Ipv4Network listed = *lines[index].route->converted;
    // The minimum stops the length at 0 when a short prefix would be widened by more bits than it
    // has.
    const int length = listed.length - std::min(listed.length, (selector >> 2) % 9);
    const Ipv4Network wider{listed.address & MaskOf(length), length};
    if (selector % 4 == 0) {
      table.entries.push_back({PrefixText(wider), std::string(kInterface)});
      // Widening can end at /0, which is the default route again and must not count as coverage.
      if (PrefixText(wider) != "0.0.0.0/0") table.onInterface.push_back(wider);
    } else if (selector % 4 == 1) {
      table.entries.push_back({PrefixText(wider), "Wireguard1"});
    } else if (selector % 4 == 2 && listed.length < 32) {
      // A longer prefix inside the listed network covers it only partly.
      const Ipv4Network narrower{listed.address, listed.length + 1};
      table.entries.push_back({PrefixText(narrower), std::string(kInterface)});
      table.onInterface.push_back(narrower);
    }
  }
  return table;
}

bool CoveredByScan(const Ipv4Network& network, const std::vector<Ipv4Network>& table) {
  for (const Ipv4Network& entry : table) {
    if (entry.length <= network.length && (network.address & MaskOf(entry.length)) == entry.address)
      return true;
  }
  return false;
}

void CheckSplit(const std::vector<OracleLine>& lines, const mirelo::mirelorestapi::RoutePattern& pattern) {
  for (const OracleLine& line : lines) {
    const std::optional<mirelo::mirelorestapi::RouteLine> split = pattern.Match(line.text);
    // Require aborts on a difference, so once the split is known to exist, the oracle's route
    // exists too and can be read below.
    Require(split.has_value() == line.route.has_value(), "the pattern matches where RE2 matches");
    if (!split) continue;
    Require(split->network == line.route->network, "the network text is RE2's first group");
    Require(split->mask == line.route->mask, "the mask text is RE2's second group");
  }
}

void CheckPlan(std::string_view text, const std::vector<OracleLine>& lines, const Table& table) {
  mirelo::operation::NullProgress progress;
  const mirelo::operation::OperationContext ctx(progress);
  const mirelo::Result<mirelo::mirelorestapi::RouteListPlan> plan = mirelo::mirelorestapi::PlanRoutesFromText(
      text, kInterface, mirelo::mirelorestapi::InterfaceCoverage(table.entries, kInterface), ctx);

  // Builds the expected commands in text order, stopping at the first route line that does not
  // convert. Lines without a route are passed over and do not make the plan fail.
  std::vector<std::string> expected;
  bool conversionFails = false;
  for (const OracleLine& line : lines) {
    if (!line.route) continue;
    if (!line.route->converted) {
      conversionFails = true;
      break;
    }
    if (CoveredByScan(*line.route->converted, table.onInterface)) continue;
    expected.push_back("ip route " + line.route->network + " " + line.route->mask + " " +
                       std::string(kInterface) + " auto");
  }
  Require(static_cast<bool>(plan.error) == conversionFails,
          "the plan fails exactly at a route line that does not convert");
  if (conversionFails) return;
  // Has to come before the loop, which indexes the plan's commands by the expected count.
  Require(plan.value.commands.size() == expected.size(), "one command for every route line not covered");
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const std::string& command = plan.value.commands[index].Parse;
    Require(command == expected[index], "the commands are the uncovered route lines in text order");
    const std::vector<std::string_view> words = Words(command);
    Require(words.size() == 6 && std::ranges::none_of(words, &std::string_view::empty),
            "every command has exactly six words");
    // Words 2 and 3 are the network and the mask. Converting them again tests what is really sent,
    // apart from how the expected list was made.
    const std::optional<Ipv4Network> sent = Convert(words[2], words[3]);
    Require(sent && !CoveredByScan(*sent, table.onInterface), "a covered network is never sent");
  }
}

// Unlike the plan, reading a source goes on past a line that does not convert and counts it as
// invalid.
void CheckSource(std::string_view text, const std::vector<OracleLine>& lines) {
  const mirelo::mirelorestapi::SourceRoutes parsed = mirelo::mirelorestapi::ParseRouteSource("fuzz", text);
  std::vector<Ipv4Network> expected;
  for (const OracleLine& line : lines) {
    // Length 0 leaves out the default route and also masks with gaps, which Convert turns into /0.
    if (line.route && line.route->converted && line.route->converted->length > 0)
      expected.push_back(*line.route->converted);
  }
  const auto& preview = parsed.preview;
  Require(parsed.routes == expected, "the source's routes are the route lines that convert, /0 refused");
  Require(preview.lines == lines.size(), "every non-empty line is counted");
  // Each non-empty line is either a route or invalid, so 5 lines with 3 routes must give 2 invalid
  // ones.
  Require(preview.routeLines == expected.size() && preview.invalidLines == lines.size() - expected.size(),
          "route lines and invalid lines add up");
  Require(preview.shownInvalidLines.size() ==
              std::min(preview.invalidLines, mirelo::mirelorestapi::kInvalidLinesShown),
          "the first invalid lines are shown");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // MakeTable takes the input as its choosing bytes and needs at least one.
  if (size == 0) return 0;
  // Both patterns are static, so they are compiled once and not for each input. They share the
  // pattern text: what is compared is the splitting, not the pattern itself.
  static const re2::RE2 oraclePattern{re2::StringPiece(mirelo::mirelorestapi::kRoutePattern)};
  static const mirelo::mirelorestapi::RoutePattern pattern;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<OracleLine> lines = ReadLines(text, oraclePattern);
  CheckSplit(lines, pattern);
  CheckPlan(text, lines, MakeTable(lines, text));
  CheckSource(text, lines);
  return 0;
}
