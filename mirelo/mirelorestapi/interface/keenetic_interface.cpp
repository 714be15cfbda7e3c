/*
 * Queries the router's interfaces and changes one at a time by sending it text commands. List
 * queries run inside a progress step, and the full interface list is kept in the session's cache;
 * single-interface queries go straight to the router. Changes share SendInterfaceCommand, which
 * checks the id, sends the command with a save and reports the replies. WaitUntilInterfaceIsUp
 * polls the single-interface query until the interface works or time runs out.
 */
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "mirelo/mirelorestapi/common/command_text.h"
#include "mirelo/text/case_folding.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelorestapimodels::RciShowInterface;
using mirelorestapimodels::RciShowInterfaces;
using mirelorestapimodels::RciShowScInterface;
using mirelorestapimodels::RciShowScInterfaces;
using operation::Step;
using operation::StepKind;

// Copies the matching entries into a new container of the same type and leaves the source as it
// was.
template <typename Interfaces>
Interfaces Selected(const Interfaces& interfaces, const auto& isWanted) {
  Interfaces selected;
  std::copy_if(interfaces.begin(), interfaces.end(), std::inserter(selected, selected.end()), isWanted);
  return selected;
}

bool HasTypeAmong(const RciShowInterface& interface, const std::vector<std::string>& types) {
  return std::any_of(types.begin(), types.end(),
                     [&](const std::string& type) { return text::EqualFold(interface.Type, type); });
}

// All three fields must agree: an interface with State "up" but Link "down" does not count as
// working. The comparison is exact, including case.
bool IsWorking(const RciShowInterface& interface) {
  return interface.Connected == "yes" && interface.Link == "up" && interface.State == "up";
}

}  // namespace

// Fetches the path inside a "fetching interfaces" progress step.
template <typename T>
Result<T> keeneticInterface::FetchWithProgress(const std::string& path) const {
  Result<T> fetched;
  // The step's function fills in both value and error, and what RunStep returns then has the last
  // word on the error.
  fetched.error = common_.Context().RunStep({.kind = StepKind::FetchInterfaces}, [&] {
    fetched = common_.ExecuteGetDecoded<T>(path);
    return fetched.error;
  });
  return fetched;
}

// Sends one interface command followed by the save command inside a progress step, then reports the
// router's replies whether the batch failed or not.
Error keeneticInterface::SendInterfaceCommand(const Step& step, const std::string& command) const {
  // The id is also part of the command text, so a bad one must be refused before anything goes to
  // the router.
  if (Error badId = CheckInterfaceId(step.interfaceId)) return badId;
  const auto sent = common_.ExecuteAndSave(step, {{command}});
  common_.ReportRouterMessages(sent.value);
  return sent.error;
}

Result<RciShowInterfaces> keeneticInterface::GetInterfacesViaRciShowInterfaces(
    bool allowCached, const std::vector<std::string>& types) const {
  mirelocache::RouterCache& cache = common_.Session().Cache();
  // Without allowCached the stored list is ignored, but the fetch below still refreshes it for
  // later callers.
  std::optional<RciShowInterfaces> interfaces = allowCached ? cache.Interfaces() : std::nullopt;
  if (!interfaces) {
    Result<RciShowInterfaces> fetched = FetchWithProgress<RciShowInterfaces>("/rci/show/interface");
    if (fetched.error) return {{}, fetched.error};
    // Stored before the type filter is applied, so a call for one type does not narrow what later
    // cached calls see.
    cache.SetInterfaces(fetched.value);
    interfaces = std::move(fetched.value);
  }
  // This optional holds its own list, so moving out of it leaves the caller's result as the only
  // user.
  if (types.empty()) return {std::move(*interfaces), {}};
  return {Selected(*interfaces, [&](const auto& entry) { return HasTypeAmong(entry.second, types); }), {}};
}

Result<RciShowScInterfaces> keeneticInterface::GetInterfacesViaRciShowScInterfaces(
    const std::vector<std::string>& names) const {
  Result<RciShowScInterfaces> fetched = FetchWithProgress<RciShowScInterfaces>("/rci/show/sc/interface");
  // An empty list of names means no filter, not an empty result.
  if (fetched.error || names.empty()) return fetched;
  return {Selected(fetched.value,
                   [&](const auto& entry) {
                     return std::find(names.begin(), names.end(), entry.first) != names.end();
                   }),
          {}};
}

Result<RciShowInterface> keeneticInterface::GetInterfaceViaRciShowInterfaces(const std::string& id) const {
  // The id becomes part of the URL path, hence PathSegment. Neither the cache nor a progress step
  // is involved, which suits repeated polling.
  return common_.ExecuteGetDecoded<RciShowInterface>("/rci/show/interface/" + PathSegment(id));
}

Result<RciShowScInterface> keeneticInterface::GetInterfaceViaRciShowScInterfaces(
    const std::string& id) const {
  return common_.ExecuteGetDecoded<RciShowScInterface>("/rci/show/sc/interface/" + PathSegment(id));
}

Error keeneticInterface::UpInterface(const std::string& id) const {
  return SendInterfaceCommand({.kind = StepKind::BringInterfaceUp, .interfaceId = id},
                              fmt::format("interface {} up", id));
}

Error keeneticInterface::SetGlobalIpInInterface(const std::string& id, bool enabled) const {
  return SendInterfaceCommand(
      {.kind = StepKind::SetGlobalIp, .interfaceId = id, .enabled = enabled},
      fmt::format("interface {} {}", id, enabled ? "ip global auto" : "no ip global"));
}

Error keeneticInterface::WaitUntilInterfaceIsUp(const std::string& id, InterfaceWait wait) const {
  if (Error badId = CheckInterfaceId(id)) return badId;
  const Step waiting{.kind = StepKind::WaitUntilUp, .interfaceId = id, .wait = wait.deadline};
  const operation::StopCondition& stop = common_.Context().Stop();
  return common_.Context().RunStep(waiting, [&]() -> Error {
    // Counted from the start of the step on the steady clock, so a change of the system time
    // neither shortens nor lengthens the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait.deadline;
    // A poll still waiting for its reply is cut at the wait's deadline too.
    const operation::StopCondition pollStop = stop.NoLaterThan(deadline);
    // A second object on the same session, with the same progress but the nearer stop, so that
    // only the poll requests are bound to the wait's deadline.
    const keeneticInterface poller(common_.Session(),
                                   operation::OperationContext(common_.Context().Progress(), pollStop));
    // The defaults of 60 s and 500 ms allow about 120 queries at most; a deadline of zero makes
    // none and goes straight to the error below.
    while (std::chrono::steady_clock::now() < deadline) {
      Result<RciShowInterface> interface = poller.GetInterfaceViaRciShowInterfaces(id);
      // A query cut by the stop or the deadline is not a router failure, so it leaves the loop for
      // the clearer errors below. Other query errors are returned as they are.
      if (interface.error && pollStop.Due()) break;
      if (interface.error) return interface.error;
      if (IsWorking(interface.value)) return {};
      if (!stop.SleepFor(wait.pollInterval)) break;
    }
    // The loop ends on the operation's stop or on the wait's own deadline. The operation's stop is
    // asked first; if it is not due, the wait simply ran out.
    if (Error due = stop.Check(fmt::format("interface {} was not up yet", id))) return due;
    return Error::Format("looks like interface {} is still not up. Please check The keenetic web-interface",
                         id);
  });
}

}  // namespace mirelo::mirelorestapi
