#include "mirelo/mirelorestapi/awgconf/file_checks.h"

#include "mirelo/text/excerpt.h"

namespace mirelo::mirelorestapi::awg {

Error CheckFirmwareTakes(const AwgFields& fields, const config::Runtime& runtime) {
  const std::optional<bool> takes = config::TakesAwgSecondGeneration(runtime);
  if (fields.generation != AwgGeneration::Second || !takes.has_value() || *takes) return {};
  return Error::Format(
      "the file's AWG 2.0 fields ({}) need router firmware {} or newer, and the router runs {}: update the "
      "router's firmware, or use a file with the AWG 1.0 fields alone (Jc, Jmin, Jmax, S1, S2 and H1-H4 as "
      "single numbers); nothing was sent",
      FieldList(fields.SecondGenerationFields()), config::kAwgSecondGenerationFirmware,
      text::Excerpt(runtime.RouterInfo.Version.Release));
}

Error FirmwareDoubt(const AwgFields& fields, const config::Runtime& runtime) {
  if (fields.generation != AwgGeneration::Second || config::TakesAwgSecondGeneration(runtime).has_value()) {
    return {};
  }
  return Error::Format(
      "the router's firmware (release {:?}, which this program cannot read) may be too old for the file's "
      "AWG "
      "2.0 fields ({}): they need firmware {} or newer",
      text::Excerpt(runtime.RouterInfo.Version.Release), FieldList(fields.SecondGenerationFields()),
      config::kAwgSecondGenerationFirmware);
}

void ReportWarnings(const operation::OperationContext& ctx, const AwgFields& fields) {
  for (const std::string& warning : fields.warnings) {
    ctx.Report({.kind = operation::NoteKind::FileWarning, .text = warning});
  }
}

}  // namespace mirelo::mirelorestapi::awg
