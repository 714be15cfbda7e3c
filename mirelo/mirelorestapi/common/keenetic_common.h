#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/http/client.h"
#include "mirelo/mirelorestapi/common/batch.h"
#include "mirelo/mirelorestapi/common/router_session.h"
#include "mirelo/mirelorestapimodels/json_reading.h"
#include "mirelo/mirelorestapimodels/parse.h"
#include "mirelo/mirelorestapimodels/version.h"
#include "mirelo/operation/context.h"

namespace mirelo::mirelorestapi {

// Talking to one router for one operation: plain queries, sign-in, and command batches, over the
// session's signed-in client, reporting to the operation's context and stopping when it says so.
class keeneticCommon {
 public:
  keeneticCommon(RouterSession& session, operation::OperationContext ctx)
      : session_(session), ctx_(std::move(ctx)) {}

  RouterSession& Session() const { return session_; }
  const operation::OperationContext& Context() const { return ctx_; }

  // The session's client (see RouterSession::ApiClient).
  [[nodiscard]] Result<http::Client*> GetApiClient() const { return session_.ApiClient(); }

  // Signed-in requests; the reply body whatever its status (a refused session is renewed on the way).
  [[nodiscard]] Result<std::string> ExecuteGetSubPath(const std::string& path) const;
  [[nodiscard]] Result<std::string> ExecutePostSubPath(const std::string& path,
                                                       const nlohmann::ordered_json& body) const;
  // A signed-in POST the router must not act on twice: it is sent again only when it certainly never
  // reached the router. The reply tells how far it got (see http::Reply::reachedServer).
  [[nodiscard]] http::Reply ExecutePostOnce(const std::string& path,
                                            const nlohmann::ordered_json& body) const;
  // A signed-in GET with the reply body decoded as the model T.
  template <typename T>
  [[nodiscard]] Result<T> ExecuteGetDecoded(const std::string& path) const {
    Result<std::string> body = ExecuteGetSubPath(path);
    if (body.error) return {{}, body.error};
    return mirelorestapimodels::DecodeJson<T>(body.value);
  }

  // Signs in, checks router mode, reads the version, reports it and records it in the session.
  [[nodiscard]] Error Auth() const;
  struct RouterMode {
    std::string active;
    std::string selected;
  };
  [[nodiscard]] Result<RouterMode> CheckRouterMode() const;
  [[nodiscard]] Result<mirelorestapimodels::Version> Version() const;

  // The batch engine every command batch goes through: the commands in chunks of at most 50, in
  // order, each chunk as one request; every command's outcome read from the router's reply; the
  // commands sent reported after each chunk. The operation's stop (or deadline) is checked before each
  // chunk; a chunk that got no reply at all ends the batch (the router is gone), and the error then
  // says how many commands were not sent. The pace of every request is recorded in the session.
  [[nodiscard]] BatchOutcome SendBatch(const std::vector<mirelorestapimodels::ParseRequest>& commands,
                                       const BatchOptions& options) const;

  // The batch call every service uses: SendBatch with a stop that fails the batch and may cut the
  // request in flight. Returns every parsed reply element together with all failures combined.
  [[nodiscard]] Result<std::vector<mirelorestapimodels::ParseResponse>> ExecutePostParse(
      const std::vector<mirelorestapimodels::ParseRequest>& commands) const;
  // The same commands with "system configuration save" moved (or added) to the end.
  static std::vector<mirelorestapimodels::ParseRequest> EnsureSaveConfigAtEnd(
      std::vector<mirelorestapimodels::ParseRequest> commands);
  // A configuration change: the commands with the save at the end, sent through SendBatch as one
  // progress step. A stop lets the chunk in flight finish (only the deadline cuts a request) and sends
  // no further chunk; the save then still goes out for what was applied, so the saved configuration
  // equals the running one. `rule` says whether that stop fails the change.
  [[nodiscard]] BatchOutcome ApplyAndSave(const operation::Step& step,
                                          std::vector<mirelorestapimodels::ParseRequest> commands,
                                          StopRule rule) const;
  // ApplyAndSave with a stop that fails the change; the replies and the error.
  [[nodiscard]] Result<std::vector<mirelorestapimodels::ParseResponse>> ExecuteAndSave(
      const operation::Step& step, std::vector<mirelorestapimodels::ParseRequest> commands) const;
  // Reports every message of the router's replies as a note.
  void ReportRouterMessages(const std::vector<mirelorestapimodels::ParseResponse>& responses) const;

 private:
  // One chunk as one request; its reply judged into the outcome from command `first` on. False when
  // the batch must end here: no client, or no reply while more was to be sent.
  bool SendChunk(const std::vector<mirelorestapimodels::ParseRequest>& commands, std::size_t first,
                 const BatchOptions& options, BatchOutcome& outcome) const;
  // Ends the batch on a stop or the deadline before the chunk starting at `next`.
  void EndOnStop(const std::vector<mirelorestapimodels::ParseRequest>& commands, std::size_t next,
                 const BatchOptions& options, BatchOutcome& outcome) const;

  RouterSession& session_;
  operation::OperationContext ctx_;
};

// One error for every message of the router whose status is "error": "status - code - ident - message".
[[nodiscard]] Error RefusedCommandErrors(const std::vector<mirelorestapimodels::Status>& statuses);

// A request body as JSON text; bytes that are not UTF-8 are replaced rather than failing the request.
template <typename Json>
std::string EncodeJsonBody(const Json& body) {
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace mirelo::mirelorestapi
