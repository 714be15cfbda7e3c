#include "mirelo/mirelorestapimodels/system_mode.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {

void from_json(const nlohmann::json& json, SystemMode& mode) {
  RequireObject(json);
  ReadMember(json, "active", mode.Active);
  ReadMember(json, "selected", mode.Selected);
}

}  // namespace mirelo::mirelorestapimodels
