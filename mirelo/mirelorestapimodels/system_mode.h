/*
 * Holds the mode reply as plain texts and declares the reader that fills them from JSON.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace mirelo::mirelorestapimodels {

// Reply of "/rci/show/system/mode".
struct SystemMode {
  std::string Active;
  std::string Selected;
};

void from_json(const nlohmann::json& json, SystemMode& mode);

}  // namespace mirelo::mirelorestapimodels
