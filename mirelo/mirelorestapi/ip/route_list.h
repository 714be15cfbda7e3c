#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/ip/route_pattern.h"
#include "mirelo/mirelorestapimodels/parse.h"
#include "mirelo/netaddr/coverage_index.h"
#include "mirelo/operation/context.h"

namespace mirelo::mirelorestapi {

// A list with many bad lines (a web page, a binary file) is quoted by its first lines and a count.
inline constexpr std::size_t kInvalidLinesShown = 20;

// The invalid lines of a route list: every one counted, the first kInvalidLinesShown kept.
class InvalidLines {
 public:
  void Record(std::string_view line);
  std::size_t Count() const { return count_; }
  // The kept lines as they stand, bytes that are not UTF-8 replaced.
  std::vector<std::string> Shown() const;
  // "line has invalid format: '<the line's beginning>'" for each kept line, then "and <n> more
  // invalid lines" for the rest; combined, in line order. None without invalid lines.
  Error AsError() const;

 private:
  std::vector<std::string> kept_;
  std::size_t count_ = 0;
};

// What a route line whose texts do not convert to a network is.
enum class BadRouteLine {
  EndsTheList,  // the add operations: the walk ends with the conversion error alone
  IsInvalid,    // route jobs: an invalid line, as is a route of length 0 (it would take all traffic)
};

// One route line of a list.
struct ListedRoute {
  std::string_view networkText;  // the line's own texts
  std::string_view maskText;
  // The network they stand for; none for a prefix with no IPv4 form (only under EndsTheList).
  std::optional<netaddr::Ipv4Network> network;
};

// Walks a route-list text line by line with the route pattern compiled once for this walk: every
// non-empty line is a route line or an invalid one. The text must outlive the reader.
class RouteListReader {
 public:
  // With `notes`, every invalid line is reported there as it is met.
  RouteListReader(std::string_view text, BadRouteLine badRoute,
                  const operation::OperationContext* notes = nullptr);

  // The next route line, invalid lines recorded on the way. None at the end of the text, or at a
  // route line that does not convert when that ends the list (Failure() then says why).
  std::optional<ListedRoute> Next();

  const Error& Failure() const { return failure_; }
  std::size_t Lines() const { return lines_; }            // non-empty lines read
  std::size_t RouteLines() const { return routeLines_; }  // lines Next() returned
  const InvalidLines& Invalid() const { return invalid_; }

 private:
  std::optional<ListedRoute> Read(std::string_view line);
  void RecordInvalid(std::string_view line);

  const RoutePattern pattern_;
  std::string_view rest_;
  BadRouteLine badRoute_;
  const operation::OperationContext* notes_;
  Error failure_;
  std::size_t lines_ = 0;
  std::size_t routeLines_ = 0;
  InvalidLines invalid_;
};

// What a route-list text asks the add operations to send through one interface.
struct RouteListPlan {
  // "ip route <network> <mask> <interface> auto" with the line's own texts, for every route line the
  // coverage does not cover, in text order; repeated lines give repeated commands.
  std::vector<mirelorestapimodels::ParseRequest> commands;
  // The invalid lines as one error (InvalidLines::AsError).
  Error invalidLines;
  bool hasRouteLines = false;
};

// Reads the text by the add operations' rules: invalid lines are reported and recorded as they come;
// the first route line that does not convert ends the walk with that error alone.
[[nodiscard]] Result<RouteListPlan> PlanRoutesFromText(std::string_view text, std::string_view interfaceId,
                                                       const netaddr::CoverageIndex& coverage,
                                                       const operation::OperationContext& ctx);

}  // namespace mirelo::mirelorestapi
