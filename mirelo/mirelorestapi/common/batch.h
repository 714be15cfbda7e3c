#pragma once

#include <cstddef>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapimodels/parse.h"
#include "mirelo/operation/stop_condition.h"

namespace mirelo::mirelorestapi {

// Commands go to the router in chunks of at most this many, one request each.
inline constexpr std::size_t kCommandsPerChunk = 50;

inline constexpr const char* kSaveConfigCommand = "system configuration save";

// The requests a configuration change of `commands` commands takes, the save counted among them.
constexpr std::size_t ChunksForChange(std::size_t commands) {
  return commands == 0 ? 0 : (commands + 1 + kCommandsPerChunk - 1) / kCommandsPerChunk;
}

// What a stop asked for from outside does to a batch; the deadline always fails it.
enum class StopRule {
  Fails,        // the batch ends with an error that says how far it got
  EndsQuietly,  // the batch ends and says so in BatchOutcome::stopped (the caller reports the stop itself)
};

struct BatchOptions {
  StopRule stopRule = StopRule::Fails;
  // The list ends with the save: after a stop between chunks the save still goes out alone for what
  // was applied, so the saved configuration equals the running one.
  bool saveAfterStop = false;
  // What may cut a request in flight.
  operation::StopCondition requestStop;
};

// What a batch did, command by command.
struct BatchOutcome {
  // Every element of every chunk's reply, in order; DynamicData of each chunk's first element holds
  // that chunk's raw reply.
  std::vector<mirelorestapimodels::ParseResponse> replies;
  // One entry per command sent: the router answered it (HTTP 200, a reply that reads as a list with an
  // element for it) and refused nothing in that element. A command without such an answer counts as
  // not applied, whatever the router may have done.
  std::vector<bool> applied;
  bool stopped = false;  // a stop or the deadline ended the batch before every chunk went out
  bool saved = false;    // the batch's "system configuration save" was applied
  Error error;           // every failure, combined in the order met
};

}  // namespace mirelo::mirelorestapi
