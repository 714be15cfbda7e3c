#include "mirelo/mirelolog/log.h"

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelolog/console.h"

namespace mirelo::mirelolog {

void Info(std::string_view message) { WriteOut(fmt::format("{}\n", message)); }

void InfoSubStep(std::string_view message) { WriteOut(fmt::format("      \u25aa {}\n", message)); }

void PrintParseResponse(const std::vector<mirelorestapimodels::ParseResponse>& responses) {
  if (!config::Settings().PrintParseMessages) return;
  for (const auto& response : responses) {
    for (const auto& status : response.Parse.Status) InfoSubStep(status.Message);
  }
}

}  // namespace mirelo::mirelolog
