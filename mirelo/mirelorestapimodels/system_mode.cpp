/*
 * Reads the router's mode reply from JSON through a member table, leaving a text untouched when
 * its member is missing or null.
 */
#include "mirelo/mirelorestapimodels/system_mode.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {
namespace {

constexpr std::tuple kModeMembers{
    JsonMember{"active", &SystemMode::Active},
    JsonMember{"selected", &SystemMode::Selected},
};

}  // namespace

void from_json(const nlohmann::json& json, SystemMode& mode) {
  ReadRecord(json, mode, kModeMembers);
}

}  // namespace mirelo::mirelorestapimodels
