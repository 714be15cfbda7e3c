// Every JSON model the program reads from outside (the router's replies, the page's records) over any
// bytes: decoding never throws or crashes, and a refused body always has an error text. The first
// byte chooses the model, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/records.h"
#include "fuzz/oracle.h"
#include "mirelo/mirelorestapimodels/json_reading.h"
#include "mirelo/mirelorestapimodels/parse.h"
#include "mirelo/mirelorestapimodels/rci_ip_route.h"
#include "mirelo/mirelorestapimodels/rci_show_interface.h"
#include "mirelo/mirelorestapimodels/rci_show_ip_route.h"
#include "mirelo/mirelorestapimodels/rci_show_sc_interface.h"
#include "mirelo/mirelorestapimodels/system_mode.h"
#include "mirelo/mirelorestapimodels/version.h"
#include "mirelo/mirelorestapimodels/wireguard_import.h"

namespace {

namespace models = mirelo::mirelorestapimodels;

template <typename Model>
void Decode(std::string_view body) {
  const mirelo::Result<Model> decoded = models::DecodeJson<Model>(body);
  mirelo::fuzz::Require(!decoded.error || !decoded.error.Text().empty(), "a refused body has an error text");
}

using Decoder = void (*)(std::string_view body);

constexpr Decoder kDecoders[] = {
    &Decode<models::Version>,
    &Decode<models::SystemMode>,
    &Decode<models::RciShowInterfaces>,
    &Decode<models::RciShowScInterfaces>,
    &Decode<models::RciIpRouteList>,
    &Decode<models::RciShowIpRouteList>,
    &Decode<std::vector<models::ParseResponse>>,
    &Decode<models::CreatedInterface>,
    &Decode<mireloui::RouterConfig>,
    &Decode<mireloui::AWGConfig>,
    &Decode<mireloui::RouteConfig>,
    &Decode<models::RciShowInterface>,
    &Decode<models::RciShowScInterface>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  kDecoders[data[0] % std::size(kDecoders)](body);
  return 0;
}
