#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <span>

#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelorestapimodels::ParseRequest;
using mirelorestapimodels::ParseResponse;

constexpr std::size_t kChunkSize = 50;

// Judges one chunk's reply: its status, its body, and every refused command in it.
Error CollectChunkReply(const http::Response& response, std::vector<ParseResponse>& results) {
  Error errors;
  if (response.statusCode != 200) {
    errors = Append(errors, Error::Format("wrong status code in response from api: {}", response.status));
  }
  auto parsed = mirelorestapimodels::DecodeJson<std::vector<ParseResponse>>(response.body);
  errors = Append(errors, parsed.error);
  if (!parsed.value.empty()) parsed.value.front().Parse.DynamicData = response.body;
  for (const ParseResponse& element : parsed.value)
    errors = Append(errors, RefusedCommandErrors(element.Parse.Status));
  std::move(parsed.value.begin(), parsed.value.end(), std::back_inserter(results));
  return errors;
}

// A chunk that got no HTTP reply after all its attempts means the router is gone: the rest is not
// sent, and the error says how much that was and whether the configuration save was in it.
Error UnsentCommandsError(std::span<const ParseRequest> commands, std::size_t sent) {
  const bool saveUnsent = commands.back().Parse == kSaveConfigCommand;
  return Error::Format("the router did not answer: {} of {} commands were not sent{}", commands.size() - sent,
                       commands.size(), saveUnsent ? ", the configuration save among them" : "");
}

}  // namespace

Error RefusedCommandErrors(const std::vector<mirelorestapimodels::Status>& statuses) {
  std::vector<Error> refused;
  for (const auto& status : statuses) {
    if (status.Status != "error") continue;
    refused.push_back(
        Error::Format("{} - {} - {} - {}", status.Status, status.Code, status.Ident, status.Message));
  }
  return Combine(refused);
}

Result<std::vector<ParseResponse>> keeneticCommon::ExecutePostParse(
    const std::vector<ParseRequest>& commands) const {
  return SendChunks(commands, ctx_.Stop());
}

Result<std::vector<ParseResponse>> keeneticCommon::SendChunks(
    const std::vector<ParseRequest>& commands, const operation::StopCondition& requestStop) const {
  Result<std::vector<ParseResponse>> result;
  for (std::size_t start = 0; start < commands.size(); start += kChunkSize) {
    const std::string sent = fmt::format("{} of {} commands sent", start, commands.size());
    if (Error stopped = ctx_.Stop().Check(sent))
      return {std::move(result.value), Append(result.error, stopped)};
    const auto chunk = std::span(commands).subspan(start, std::min(kChunkSize, commands.size() - start));
    Result<http::Client*> client = GetApiClient();
    if (client.error) return {std::move(result.value), Append(result.error, client.error)};

    const nlohmann::json body(std::vector<ParseRequest>(chunk.begin(), chunk.end()));
    const http::Reply reply = client.value->PostJson("/rci/", EncodeJsonBody(body), requestStop);
    // A chunk that went out without a reply is judged like an empty reply with no status.
    if (reply.Sent()) result.error = Append(result.error, CollectChunkReply(reply.response, result.value));
    result.error = Append(result.error, reply.error);
    const std::size_t sentSoFar = start + chunk.size();
    ctx_.Progress().Counted({operation::CountKind::CommandsSent, sentSoFar, commands.size()});
    // A stop is reported by the check before the next chunk instead.
    if (!reply.Received() && !ctx_.Stop().Due() && sentSoFar < commands.size()) {
      return {std::move(result.value), Append(result.error, UnsentCommandsError(commands, sentSoFar))};
    }
  }
  return result;
}

std::vector<ParseRequest> keeneticCommon::EnsureSaveConfigAtEnd(std::vector<ParseRequest> commands) {
  const auto save = std::find_if(commands.begin(), commands.end(), [](const ParseRequest& command) {
    return command.Parse == kSaveConfigCommand;
  });
  if (save != commands.end()) commands.erase(save);
  commands.push_back({kSaveConfigCommand});
  return commands;
}

Result<std::vector<ParseResponse>> keeneticCommon::ExecuteAndSave(const operation::Step& step,
                                                                  std::vector<ParseRequest> commands) const {
  // Requests end only by the deadline: a stop must not cut a chunk the router may already be applying.
  const operation::StopCondition untilDeadline(ctx_.Stop().Deadline());
  const std::vector<ParseRequest> all = EnsureSaveConfigAtEnd(std::move(commands));
  Result<std::vector<ParseResponse>> sent;
  sent.error = ctx_.RunStep(step, [&] {
    sent = SendChunks(all, untilDeadline);
    // Stopped between chunks after the router answered some: save what it applied.
    const bool savePending = !sent.value.empty() && sent.value.size() < all.size();
    if (ctx_.Stop().StopRequested() && savePending) {
      operation::NullProgress silent;  // the caller did not ask for this request's progress
      const keeneticCommon quiet(session_, operation::OperationContext(silent, untilDeadline));
      sent.error = Append(sent.error, quiet.ExecutePostParse({{kSaveConfigCommand}}).error);
    }
    return sent.error;
  });
  return sent;
}

void keeneticCommon::ReportRouterMessages(const std::vector<ParseResponse>& responses) const {
  for (const ParseResponse& response : responses) {
    for (const auto& status : response.Parse.Status) {
      ctx_.Report({.kind = operation::NoteKind::RouterMessage, .text = status.Message});
    }
  }
}

}  // namespace mirelo::mirelorestapi
