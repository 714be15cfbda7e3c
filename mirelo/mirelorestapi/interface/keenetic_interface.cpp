#include "mirelo/mirelorestapi/interface/keenetic_interface.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <thread>

#include "mirelo/mirelocache/interfaces_cache.h"
#include "mirelo/mirelolog/color.h"
#include "mirelo/mirelolog/log.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/interface/case_folding.h"
#include "mirelo/mirelorestapi/interface/command_text.h"
#include "mirelo/mirelospinner/wrap_with_spinner.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelorestapimodels::RciShowInterface;
using mirelorestapimodels::RciShowInterfaces;
using mirelorestapimodels::RciShowScInterface;
using mirelorestapimodels::RciShowScInterfaces;

std::string FetchingTitle() { return fmt::format("Fetching {}", mirelolog::Cyan("interfaces")); }

// Fetches the path inside a "Fetching interfaces" progress step.
template <typename T>
Result<T> FetchWithProgress(const std::string& path) {
  Result<T> fetched;
  fetched.error = mirelospinner::WrapWithSpinner(FetchingTitle(), [&] {
    fetched = KeeneticCommon().ExecuteGetDecoded<T>(path);
    return fetched.error;
  });
  return fetched;
}

template <typename Interfaces>
Interfaces Selected(const Interfaces& interfaces, const auto& isWanted) {
  Interfaces selected;
  std::copy_if(interfaces.begin(), interfaces.end(), std::inserter(selected, selected.end()), isWanted);
  return selected;
}

bool HasTypeAmong(const RciShowInterface& interface, const std::vector<std::string>& types) {
  return std::any_of(types.begin(), types.end(), [&](const std::string& type) { return EqualFold(interface.Type, type); });
}

// Sends one interface command followed by the save command inside a progress step, then prints the
// router's replies whether the batch failed or not.
Error SendInterfaceCommand(const std::string& id, const std::string& command, const std::string& title) {
  if (Error badId = CheckCommandWord("interface id", id)) return badId;
  const auto sent = KeeneticCommon().ExecuteAndSave(title, {{command}});
  mirelolog::PrintParseResponse(sent.value);
  return sent.error;
}

bool IsWorking(const RciShowInterface& interface) {
  return interface.Connected == "yes" && interface.Link == "up" && interface.State == "up";
}

// "60s" for whole seconds, "1500ms" otherwise.
std::string DeadlineText(std::chrono::milliseconds deadline) {
  if (deadline % std::chrono::seconds(1) == std::chrono::milliseconds::zero()) {
    return fmt::format("{}", std::chrono::duration_cast<std::chrono::seconds>(deadline));
  }
  return fmt::format("{}", deadline);
}

}  // namespace

Result<RciShowInterfaces> keeneticInterface::GetInterfacesViaRciShowInterfaces(
    bool allowCached, const std::vector<std::string>& types) const {
  std::optional<RciShowInterfaces> interfaces = allowCached ? mirelocache::GetRciShowInterfaces() : std::nullopt;
  if (!interfaces) {
    Result<RciShowInterfaces> fetched = FetchWithProgress<RciShowInterfaces>("/rci/show/interface");
    if (fetched.error) return {{}, fetched.error};
    mirelocache::SetRciShowInterfaces(fetched.value);
    interfaces = std::move(fetched.value);
  }
  if (types.empty()) return {std::move(*interfaces), {}};
  return {Selected(*interfaces, [&](const auto& entry) { return HasTypeAmong(entry.second, types); }), {}};
}

Result<RciShowScInterfaces> keeneticInterface::GetInterfacesViaRciShowScInterfaces(
    const std::vector<std::string>& names) const {
  Result<RciShowScInterfaces> fetched = FetchWithProgress<RciShowScInterfaces>("/rci/show/sc/interface");
  if (fetched.error || names.empty()) return fetched;
  return {Selected(fetched.value,
                   [&](const auto& entry) { return std::find(names.begin(), names.end(), entry.first) != names.end(); }),
          {}};
}

Result<RciShowInterface> keeneticInterface::GetInterfaceViaRciShowInterfaces(const std::string& id) const {
  return KeeneticCommon().ExecuteGetDecoded<RciShowInterface>("/rci/show/interface/" + PathSegment(id));
}

Result<RciShowScInterface> keeneticInterface::GetInterfaceViaRciShowScInterfaces(const std::string& id) const {
  return KeeneticCommon().ExecuteGetDecoded<RciShowScInterface>("/rci/show/sc/interface/" + PathSegment(id));
}

Error keeneticInterface::UpInterface(const std::string& id) const {
  return SendInterfaceCommand(id, fmt::format("interface {} up", id),
                              fmt::format("Bringing {} interface up", mirelolog::Cyan(id)));
}

Error keeneticInterface::SetGlobalIpInInterface(const std::string& id, bool enabled) const {
  return SendInterfaceCommand(id, fmt::format("interface {} {}", id, enabled ? "ip global auto" : "no ip global"),
                              fmt::format("Changing global IP in {} interface to {}", mirelolog::Cyan(id),
                                          mirelolog::Green(enabled ? "true" : "false")));
}

Error keeneticInterface::WaitUntilInterfaceIsUp(const std::string& id, InterfaceWait wait) const {
  const std::string title =
      fmt::format("Waiting {} until {} interface is up, connected to peers and working", DeadlineText(wait.deadline), id);
  return mirelospinner::WrapWithSpinner(title, [&]() -> Error {
    const auto deadline = std::chrono::steady_clock::now() + wait.deadline;
    while (std::chrono::steady_clock::now() < deadline) {
      Result<RciShowInterface> interface = GetInterfaceViaRciShowInterfaces(id);
      if (interface.error) return interface.error;
      if (IsWorking(interface.value)) return {};
      std::this_thread::sleep_for(wait.pollInterval);
    }
    return Error::Format("looks like interface {} is still not up. Please check The keenetic web-interface", id);
  });
}

const keeneticInterface& KeeneticInterface() {
  static const keeneticInterface instance;
  return instance;
}

}  // namespace mirelo::mirelorestapi
