#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "mirelo/mirelorestapimodels/parse.h"

namespace mirelo::mirelorestapimodels {

// Body of "/rci/interface/wireguard/import"; sent with its members in the order "import", "name",
// "filename".
struct Import {
  // The whole configuration file in standard base64 (member "import").
  std::string Import;
  std::string Name;
  std::string Filename;
};

// Reply of the import: the id of the interface the router made and the router's messages about it.
struct CreatedInterface {
  std::string Created;
  std::vector<mirelorestapimodels::Status> Status;
};

void to_json(nlohmann::ordered_json& json, const Import& import);
void from_json(const nlohmann::json& json, CreatedInterface& created);

}  // namespace mirelo::mirelorestapimodels
