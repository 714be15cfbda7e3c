/*
 * Writes the body of an import request and reads the reply about the created interface, whose
 * messages are decoded by the Status reader of parse.h.
 */
#include "mirelo/mirelorestapimodels/wireguard_import.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {
namespace {

constexpr std::tuple kCreatedMembers{
    JsonMember{"created", &CreatedInterface::Created},
    JsonMember{"status", &CreatedInterface::Status},
};

}  // namespace

void to_json(nlohmann::ordered_json& json, const Import& import) {
  // ordered_json keeps insertion order, so the order of these assignments is the order in the
  // body.
  json = nlohmann::ordered_json::object();
  json["import"] = import.Import;
  json["name"] = import.Name;
  json["filename"] = import.Filename;
}

void from_json(const nlohmann::json& json, CreatedInterface& created) {
  ReadRecord(json, created, kCreatedMembers);
}

}  // namespace mirelo::mirelorestapimodels
