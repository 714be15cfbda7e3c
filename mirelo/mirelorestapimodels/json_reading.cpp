/*
 * Rejects a JSON value that is neither an object nor null by throwing the JSON library's
 * type_error, which DecodeJson turns into an error value.
 */
#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {

void RequireObject(const nlohmann::json& value) {
  if (value.is_object() || value.is_null()) return;
  throw nlohmann::json::type_error::create(
      302, std::string("type must be object, but is ") + value.type_name(), &value);
}

}  // namespace mirelo::mirelorestapimodels
