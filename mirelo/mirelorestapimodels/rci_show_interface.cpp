#include "mirelo/mirelorestapimodels/rci_show_interface.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {
namespace {

constexpr std::tuple kInterfaceMembers{
    JsonMember{"id", &RciShowInterface::Id},
    JsonMember{"type", &RciShowInterface::Type},
    JsonMember{"description", &RciShowInterface::Description},
    JsonMember{"address", &RciShowInterface::Address},
    JsonMember{"connected", &RciShowInterface::Connected},
    JsonMember{"link", &RciShowInterface::Link},
    JsonMember{"state", &RciShowInterface::State},
    JsonMember{"defaultgw", &RciShowInterface::DefaultGw},
};

}  // namespace

void from_json(const nlohmann::json& json, RciShowInterface& interface) {
  ReadRecord(json, interface, kInterfaceMembers);
}

}  // namespace mirelo::mirelorestapimodels
