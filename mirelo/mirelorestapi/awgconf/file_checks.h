#pragma once

#include <string>

#include "mirelo/config/runtime.h"
#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/awgconf/awg_fields.h"
#include "mirelo/operation/context.h"

namespace mirelo::mirelorestapi::awg {

// Refuses a second-generation file when the router's firmware is known to be older than the first
// that takes it, saying which fields need which firmware; nothing else is refused.
Error CheckFirmwareTakes(const AwgFields& fields, const config::Runtime& runtime);

// The line added to a refusal by the router when the file is of the second generation and the
// firmware's release could not be read: the firmware may be too old for the file.
Error FirmwareDoubt(const AwgFields& fields, const config::Runtime& runtime);

// One note for each of the fields' warnings.
void ReportWarnings(const operation::OperationContext& ctx, const AwgFields& fields);

}  // namespace mirelo::mirelorestapi::awg
