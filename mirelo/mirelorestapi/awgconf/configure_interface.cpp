#include <fmt/format.h>

#include <array>
#include <string_view>

#include "mirelo/ini/file.h"
#include "mirelo/mirelorestapi/awgconf/keenetic_awgconf.h"
#include "mirelo/mirelorestapi/checks/checks.h"
#include "mirelo/mirelorestapi/common/command_text.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "mirelo/platform/files.h"
#include "mirelo/text/join.h"

namespace mirelo::mirelorestapi {
namespace {

// The AWG parameters in the order of the file's keys and of the router command.
constexpr std::array<std::string_view, 9> kAscKeys{"Jc", "Jmin", "Jmax", "S1", "S2", "H1", "H2", "H3", "H4"};

std::vector<std::string> RouterValues(const mirelorestapimodels::Asc& asc) {
  return {asc.Jc, asc.Jmin, asc.Jmax, asc.S1, asc.S2, asc.H1, asc.H2, asc.H3, asc.H4};
}

Result<std::vector<std::string>> ReadFileValues(const std::string& path) {
  Result<std::string> absolute = platform::AbsolutePath(path);
  if (absolute.error) return {{}, absolute.error};
  Result<ini::File> file = ini::File::Load(absolute.value);
  if (file.error) return {{}, file.error};
  Result<ini::Section> interface = file.value.GetSection("Interface");
  if (interface.error) return {{}, interface.error};
  return interface.value.Keys(kAscKeys);
}

Result<std::string> AscCommand(const std::string& id, const std::vector<std::string>& values) {
  for (std::size_t index = 0; index < values.size(); ++index) {
    if (Error bad = CheckCommandWord(fmt::format("{} value", kAscKeys[index]), values[index]))
      return {{}, bad};
  }
  return {fmt::format("interface {} wireguard asc {}", id, text::Join(values, " ")), {}};
}

}  // namespace

Error keeneticAwgconf::ConfigureOrUpdateInterface(const std::string& path, const std::string& id) const {
  if (path.empty()) return Error::New("conf-file flag is required");
  const checks preflight(common_.Session(), common_.Context());
  if (Error badId = preflight.CheckInterfaceId(id)) return badId;
  if (Error missing = preflight.CheckInterfaceExists(id)) return missing;
  Result<std::vector<std::string>> fileValues = ReadFileValues(path);
  if (fileValues.error) return fileValues.error;
  auto configuration =
      keeneticInterface(common_.Session(), common_.Context()).GetInterfaceViaRciShowScInterfaces(id);
  if (configuration.error) return configuration.error;

  // Compared as texts: "05" is not "5".
  if (fileValues.value == RouterValues(configuration.value.Wireguard.Asc)) return {};
  Result<std::string> command = AscCommand(id, fileValues.value);
  if (command.error) return command.error;
  return common_
      .ExecuteAndSave({.kind = operation::StepKind::ConfigureAsc, .interfaceId = id}, {{command.value}})
      .error;
}

}  // namespace mirelo::mirelorestapi
