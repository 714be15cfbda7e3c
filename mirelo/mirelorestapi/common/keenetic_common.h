#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/http/client.h"
#include "mirelo/mirelorestapimodels/json_reading.h"
#include "mirelo/mirelorestapimodels/parse.h"
#include "mirelo/mirelorestapimodels/version.h"

namespace mirelo::mirelorestapi {

// The router session: the one signed-in HTTP client, plain queries, sign-in, and command batches.
// Stateless; everything it shares lives in the client and the process-wide settings.
class keeneticCommon {
 public:
  // The process-wide client, with the base address of the current settings and the session cookie
  // (loaded from the cookie cache file when the client has none). Fails when that file cannot be read.
  Result<http::Client*> GetApiClient() const;

  // Signed-in requests; the reply body whatever its status (a refused session is renewed on the way).
  Result<std::string> ExecuteGetSubPath(const std::string& path) const;
  Result<std::string> ExecutePostSubPath(const std::string& path, const nlohmann::ordered_json& body) const;
  // A signed-in GET with the reply body decoded as the model T.
  template <typename T>
  Result<T> ExecuteGetDecoded(const std::string& path) const {
    Result<std::string> body = ExecuteGetSubPath(path);
    if (body.error) return {{}, body.error};
    return mirelorestapimodels::DecodeJson<T>(body.value);
  }

  // Signs in, checks router mode, reads the version, prints it and records it.
  Error Auth() const;
  struct RouterMode {
    std::string active;
    std::string selected;
  };
  Result<RouterMode> CheckRouterMode() const;
  Result<mirelorestapimodels::Version> Version() const;

  // Sends the commands in chunks of at most 50, every chunk even after failures; returns every parsed
  // reply element together with all failures combined.
  Result<std::vector<mirelorestapimodels::ParseResponse>> ExecutePostParse(
      const std::vector<mirelorestapimodels::ParseRequest>& commands) const;
  // The same commands with "system configuration save" moved (or added) to the end.
  std::vector<mirelorestapimodels::ParseRequest> EnsureSaveConfigAtEnd(
      std::vector<mirelorestapimodels::ParseRequest> commands) const;
  // A configuration change: the commands with the save at the end, sent by ExecutePostParse as one
  // progress step with the title.
  Result<std::vector<mirelorestapimodels::ParseResponse>> ExecuteAndSave(
      std::string_view title, std::vector<mirelorestapimodels::ParseRequest> commands) const;
};

// One error for every message of the router whose status is "error": "status - code - ident - message".
Error RefusedCommandErrors(const std::vector<mirelorestapimodels::Status>& statuses);

const keeneticCommon& KeeneticCommon();

// A request body as JSON text; bytes that are not UTF-8 are replaced rather than failing the request.
template <typename Json>
std::string EncodeJsonBody(const Json& body) {
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

inline constexpr const char* kSaveConfigCommand = "system configuration save";

}  // namespace mirelo::mirelorestapi
