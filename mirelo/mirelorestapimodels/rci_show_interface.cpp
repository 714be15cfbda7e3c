#include "mirelo/mirelorestapimodels/rci_show_interface.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {

void from_json(const nlohmann::json& json, RciShowInterface& interface) {
  RequireObject(json);
  ReadMember(json, "id", interface.Id);
  ReadMember(json, "type", interface.Type);
  ReadMember(json, "description", interface.Description);
  ReadMember(json, "address", interface.Address);
  ReadMember(json, "connected", interface.Connected);
  ReadMember(json, "link", interface.Link);
  ReadMember(json, "state", interface.State);
  ReadMember(json, "defaultgw", interface.DefaultGw);
}

}  // namespace mirelo::mirelorestapimodels
