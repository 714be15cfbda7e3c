#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelorestapimodels::ParseRequest;
using mirelorestapimodels::ParseResponse;

std::string SentText(std::size_t sent, std::size_t total) {
  return fmt::format("{} of {} commands sent", sent, total);
}

// Judges one chunk's reply: its status, its body, and every refused command in it. The reply holds
// one element per command, in order; a command counts as applied only when its element is there in
// a readable 200 reply and carries no error.
void JudgeChunkReply(const http::Response& response, std::size_t first, std::size_t size,
                     BatchOutcome& outcome) {
  if (response.statusCode != 200) {
    outcome.error =
        Append(outcome.error, Error::Format("wrong status code in response from api: {}", response.status));
  }
  auto parsed = mirelorestapimodels::DecodeJson<std::vector<ParseResponse>>(response.body);
  outcome.error = Append(outcome.error, parsed.error);
  if (!parsed.value.empty()) parsed.value.front().Parse.DynamicData = response.body;
  const bool readable = response.statusCode == 200 && !parsed.error;
  for (std::size_t index = 0; index < parsed.value.size(); ++index) {
    Error refused = RefusedCommandErrors(parsed.value[index].Parse.Status);
    if (readable && index < size) outcome.applied[first + index] = !refused;
    outcome.error = Append(outcome.error, std::move(refused));
  }
  std::move(parsed.value.begin(), parsed.value.end(), std::back_inserter(outcome.replies));
}

// A chunk that got no HTTP reply after all its attempts means the router is gone: the rest is not
// sent, and the error says how much that was and whether the configuration save was in it.
Error UnsentCommandsError(const std::vector<ParseRequest>& commands, std::size_t sent) {
  const bool saveUnsent = commands.back().Parse == kSaveConfigCommand;
  return Error::Format("the router did not answer: {} of {} commands were not sent{}", commands.size() - sent,
                       commands.size(), saveUnsent ? ", the configuration save among them" : "");
}

bool EndsWithSave(const std::vector<ParseRequest>& commands) {
  return !commands.empty() && commands.back().Parse == kSaveConfigCommand;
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

BatchOutcome keeneticCommon::SendBatch(const std::vector<ParseRequest>& commands,
                                       const BatchOptions& options) const {
  BatchOutcome outcome{.applied = std::vector<bool>(commands.size(), false)};
  for (std::size_t start = 0; start < commands.size(); start += kCommandsPerChunk) {
    if (ctx_.Stop().Due()) {
      EndOnStop(commands, start, options, outcome);
      return outcome;
    }
    if (!SendChunk(commands, start, options, outcome)) return outcome;
  }
  outcome.saved = EndsWithSave(commands) && outcome.applied.back();
  return outcome;
}

bool keeneticCommon::SendChunk(const std::vector<ParseRequest>& commands, std::size_t first,
                               const BatchOptions& options, BatchOutcome& outcome) const {
  Result<http::Client*> client = GetApiClient();
  if (client.error) {
    outcome.error = Append(outcome.error, client.error);
    return false;
  }
  const std::size_t end = std::min(first + kCommandsPerChunk, commands.size());
  const nlohmann::json body(std::vector<ParseRequest>(commands.begin() + static_cast<std::ptrdiff_t>(first),
                                                      commands.begin() + static_cast<std::ptrdiff_t>(end)));
  const auto started = std::chrono::steady_clock::now();
  const http::Reply reply = client.value->PostJson("/rci/", EncodeJsonBody(body), options.requestStop);
  session_.Pace().Record(std::chrono::steady_clock::now() - started);
  // A chunk that went out without a reply is judged like an empty reply with no status.
  if (reply.Sent()) JudgeChunkReply(reply.response, first, end - first, outcome);
  outcome.error = Append(outcome.error, reply.error);
  ctx_.Progress().Counted({operation::CountKind::CommandsSent, end, commands.size()});
  // A stop is reported by the check before the next chunk instead.
  if (!reply.Received() && !ctx_.Stop().Due() && end < commands.size()) {
    outcome.error = Append(outcome.error, UnsentCommandsError(commands, end));
    return false;
  }
  return true;
}

void keeneticCommon::EndOnStop(const std::vector<ParseRequest>& commands, std::size_t next,
                               const BatchOptions& options, BatchOutcome& outcome) const {
  outcome.stopped = true;
  const bool quiet = options.stopRule == StopRule::EndsQuietly && ctx_.Stop().StopRequested();
  if (!quiet) outcome.error = Append(outcome.error, ctx_.Stop().Check(SentText(next, commands.size())));
  // Past the deadline, or once cut, no request may go out any more.
  const bool anyApplied =
      std::find(outcome.applied.begin(), outcome.applied.end(), true) != outcome.applied.end();
  if (!options.saveAfterStop || ctx_.Stop().Urgent().Due() || !anyApplied) return;
  operation::NullProgress silent;  // the caller did not ask for this request's progress
  const keeneticCommon quietCommon(session_, operation::OperationContext(silent, options.requestStop));
  const BatchOutcome save =
      quietCommon.SendBatch({{kSaveConfigCommand}}, {.requestStop = options.requestStop});
  outcome.saved = save.saved;
  outcome.error = Append(outcome.error, save.error);
}

Result<std::vector<ParseResponse>> keeneticCommon::ExecutePostParse(
    const std::vector<ParseRequest>& commands) const {
  BatchOutcome outcome = SendBatch(commands, {.requestStop = ctx_.Stop()});
  return {std::move(outcome.replies), std::move(outcome.error)};
}

std::vector<ParseRequest> keeneticCommon::EnsureSaveConfigAtEnd(std::vector<ParseRequest> commands) {
  const auto save = std::find_if(commands.begin(), commands.end(), [](const ParseRequest& command) {
    return command.Parse == kSaveConfigCommand;
  });
  if (save != commands.end()) commands.erase(save);
  commands.push_back({kSaveConfigCommand});
  return commands;
}

BatchOutcome keeneticCommon::ApplyAndSave(const operation::Step& step, std::vector<ParseRequest> commands,
                                          StopRule rule) const {
  // Requests end only by a cut or the deadline: a stop must not cut a chunk the router may already be
  // applying.
  const BatchOptions options{.stopRule = rule, .saveAfterStop = true, .requestStop = ctx_.Stop().Urgent()};
  const std::vector<ParseRequest> all = EnsureSaveConfigAtEnd(std::move(commands));
  BatchOutcome outcome;
  outcome.error = ctx_.RunStep(step, [&] {
    outcome = SendBatch(all, options);
    return outcome.error;
  });
  return outcome;
}

Result<std::vector<ParseResponse>> keeneticCommon::ExecuteAndSave(const operation::Step& step,
                                                                  std::vector<ParseRequest> commands) const {
  BatchOutcome outcome = ApplyAndSave(step, std::move(commands), StopRule::Fails);
  return {std::move(outcome.replies), std::move(outcome.error)};
}

void keeneticCommon::ReportRouterMessages(const std::vector<ParseResponse>& responses) const {
  for (const ParseResponse& response : responses) {
    for (const auto& status : response.Parse.Status) {
      ctx_.Report({.kind = operation::NoteKind::RouterMessage, .text = status.Message});
    }
  }
}

}  // namespace mirelo::mirelorestapi
