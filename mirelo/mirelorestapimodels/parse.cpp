#include "mirelo/mirelorestapimodels/parse.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {

void to_json(nlohmann::json& json, const ParseRequest& request) { json = {{"parse", request.Parse}}; }

void from_json(const nlohmann::json& json, Status& status) {
  RequireObject(json);
  ReadMember(json, "status", status.Status);
  ReadMember(json, "code", status.Code);
  ReadMember(json, "ident", status.Ident);
  ReadMember(json, "message", status.Message);
}

void from_json(const nlohmann::json& json, Parse& parse) {
  RequireObject(json);
  ReadMember(json, "prompt", parse.Prompt);
  ReadMember(json, "status", parse.Status);
}

void from_json(const nlohmann::json& json, ParseResponse& response) {
  RequireObject(json);
  ReadMember(json, "parse", response.Parse);
}

}  // namespace mirelo::mirelorestapimodels
