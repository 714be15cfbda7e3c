#include "mirelo/ini/file.h"
#include "mirelo/mirelorestapi/awgconf/awg_syntax.h"
#include "mirelo/mirelorestapi/awgconf/file_checks.h"
#include "mirelo/mirelorestapi/awgconf/keenetic_awgconf.h"
#include "mirelo/mirelorestapi/checks/checks.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "mirelo/platform/files.h"

namespace mirelo::mirelorestapi {
namespace {

using awg::AwgFields;
using awg::AwgGeneration;
using mirelorestapimodels::Asc;

// The file's AWG fields, checked. A file with none fails naming the first of the nine, "Jc".
Result<AwgFields> ReadConfiguredFields(const std::string& path) {
  Result<std::string> absolute = platform::AbsolutePath(path);
  if (absolute.error) return {{}, absolute.error};
  Result<ini::File> file = ini::File::Load(absolute.value);
  if (file.error) return {{}, file.error};
  Result<ini::Section> interface = file.value.GetSection("Interface");
  if (interface.error) return {{}, interface.error};
  Result<AwgFields> fields = awg::ReadAwgFields(interface.value);
  if (!fields.error && fields.value.generation == AwgGeneration::None) {
    return {{}, interface.value.Keys(awg::kFirstGenerationKeys).error};
  }
  return fields;
}

// Compared as texts: "05" is not "5". The first generation compares its nine values; the second
// compares every value its command carries, which for an S3 or S4 the file leaves out is the router's.
bool RouterHoldsTheFile(const AwgFields& fields, const Asc& router) {
  for (const std::string_view key : awg::kFirstGenerationKeys) {
    if (fields.values.find(key)->second != awg::RouterValue(router, key)) return false;
  }
  if (fields.generation == AwgGeneration::First) return true;
  for (const auto& keys : {std::span<const std::string_view>(awg::kPaddingKeys),
                           std::span<const std::string_view>(awg::kSignatureKeys)}) {
    for (const std::string_view key : keys) {
      if (awg::SecondGenerationValue(fields.values, router, key) != awg::RouterValue(router, key))
        return false;
    }
  }
  return true;
}

Result<std::string> AscCommand(const std::string& id, const AwgFields& fields, const Asc& router) {
  if (fields.generation == AwgGeneration::First) return {awg::FirstGenerationCommand(id, fields.values), {}};
  return awg::SecondGenerationCommand(id, fields.values, router);
}

}  // namespace

Error keeneticAwgconf::ConfigureOrUpdateInterface(const std::string& path, const std::string& id) const {
  if (path.empty()) return Error::New("conf-file flag is required");
  const checks preflight(common_.Session(), common_.Context());
  if (Error badId = preflight.CheckInterfaceId(id)) return badId;
  if (Error missing = preflight.CheckInterfaceExists(id)) return missing;
  Result<AwgFields> fields = ReadConfiguredFields(path);
  if (fields.error) return fields.error;
  if (Error tooOld = awg::CheckFirmwareTakes(fields.value, common_.Session().Cache().Runtime()))
    return tooOld;
  auto configuration =
      keeneticInterface(common_.Session(), common_.Context()).GetInterfaceViaRciShowScInterfaces(id);
  if (configuration.error) return configuration.error;

  const Asc& router = configuration.value.Wireguard.Asc;
  if (RouterHoldsTheFile(fields.value, router)) return {};
  Result<std::string> command = AscCommand(id, fields.value, router);
  if (command.error) return command.error;
  awg::ReportWarnings(common_.Context(), fields.value);
  return common_
      .ExecuteAndSave({.kind = operation::StepKind::ConfigureAsc, .interfaceId = id}, {{command.value}})
      .error;
}

}  // namespace mirelo::mirelorestapi
