#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace mirelo::mirelorestapimodels {

// One command of an RCI batch, in the router's command-line syntax.
struct ParseRequest {
  std::string Parse;
};

// One message of the router about a command; Status "error" marks a refused command.
struct Status {
  std::string Status;
  std::string Code;
  std::string Ident;
  std::string Message;
};

struct Parse {
  std::string Prompt;
  // The raw reply text of the whole chunk, kept on the first element of each chunk only.
  std::string DynamicData;
  std::vector<mirelorestapimodels::Status> Status;
};

// One element of a batch reply.
struct ParseResponse {
  mirelorestapimodels::Parse Parse;
};

void to_json(nlohmann::json& json, const ParseRequest& request);
void from_json(const nlohmann::json& json, Status& status);
void from_json(const nlohmann::json& json, Parse& parse);
void from_json(const nlohmann::json& json, ParseResponse& response);

}  // namespace mirelo::mirelorestapimodels
