// The plan reader over any bytes as a plan's text: it never crashes, a refused plan names a line of
// the text for each fault, and a plan it takes keeps the rules a run relies on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/plan.h"
#include "fuzz/oracle.h"
#include "mirelo/routers/router_list.h"

namespace {

using mirelo::fuzz::Require;

// A folder that does not exist, so that a relative source or password file is never found.
constexpr std::string_view kPlanPath = "/nonexistent-mirelo-fuzz/plan.toml";

const mirelo::routers::RouterList& SavedRouters() {
  static const mirelo::routers::RouterList saved{
      {.name = "home", .address = "http://127.0.0.1:1", .login = "admin"},
      {.name = "office", .address = "http://127.0.0.1:2", .login = "admin"},
      {.name = "Дача", .address = "http://127.0.0.1:3", .login = "root"},
  };
  return saved;
}

// Each fault of a refusal is "PATH:LINE: reason", with a line of the text (or the one just after it,
// where the text ends early).
void CheckFault(const std::string& fault, std::size_t lastLine) {
  std::size_t digits = kPlanPath.size();
  Require(fault.starts_with(kPlanPath) && digits < fault.size() && fault[digits] == ':',
          "a fault starts with the plan's path and a colon");
  std::size_t line = 0;
  for (++digits; digits < fault.size() && fault[digits] >= '0' && fault[digits] <= '9'; ++digits) {
    line = line * 10 + static_cast<std::size_t>(fault[digits] - '0');
    Require(line <= lastLine, "the line is one of the text's");
  }
  Require(line >= 1, "a fault names its line");
  Require(fault.compare(digits, 2, ": ") == 0 && digits + 2 < fault.size(),
          "the line is followed by a reason");
}

void CheckRefusal(const mirelo::Error& error, std::string_view text) {
  const std::size_t lastLine = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 2;
  if (!error.IsCombined()) return CheckFault(error.Text(), lastLine);
  for (const mirelo::Error& fault : error.Members()) CheckFault(fault.Text(), lastLine);
}

void CheckPlan(const mirelo::cli::Plan& plan) {
  Require(!plan.routers.empty(), "a plan names a router");
  for (std::size_t index = 0; index < plan.routers.size(); ++index) {
    const mirelo::cli::PlanRouter& router = plan.routers[index];
    Require(mirelo::routers::FindRouter(SavedRouters(), router.saved.name) != nullptr &&
                *mirelo::routers::FindRouter(SavedRouters(), router.saved.name) == router.saved,
            "a plan's router is a saved router");
    Require(!router.interfaceId.empty(), "a plan's router has its interface");
    Require(!router.sources.empty(), "a plan's router has its sources");
    Require(!router.maxRoutes || *router.maxRoutes >= 1, "a route budget is 1 or more");
    for (std::size_t other = 0; other < index; ++other) {
      Require(plan.routers[other].saved.name != router.saved.name, "no router is named twice");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const mirelo::Result<mirelo::cli::Plan> plan =
      mirelo::cli::ReadPlanText(std::string(kPlanPath), text, SavedRouters());
  if (plan.error) {
    CheckRefusal(plan.error, text);
  } else {
    CheckPlan(plan.value);
  }
  return 0;
}
