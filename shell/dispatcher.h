#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "shell/method_table.h"
#include "shell/run_context.h"

namespace mireloui::shell {

// A call as both transports carry it: {"name": NAME, "args": [ARG, ...]}.
struct BridgeCall {
  std::string name;
  nlohmann::json args;
};

// Reads a call from its JSON text; nothing when the text is not an object with a string "name" and
// an array "args".
std::optional<BridgeCall> ParseBridgeCall(std::string_view text);

// The page's window shell operations, served by the run context.
class RuntimeOperations {
 public:
  explicit RuntimeOperations(RunContext& context) : context_(context) {}
  mirelo::Error BrowserOpenURL(std::string url);
  mirelo::Error Quit();

 private:
  RunContext& context_;
};

// Finds and runs what a call names: the bound object's methods ("App.<Method>") and the shell's
// operations ("runtime.BrowserOpenURL", "runtime.Quit"). Both transports share it; they only decide
// on which thread a call runs and how its answer travels back.
class Dispatcher {
 public:
  Dispatcher(const MethodTable& bound, RunContext& context);
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  bool Knows(std::string_view name) const { return methods_.Find(name) != nullptr; }
  // Whether the named method answers at once and may run on the thread the call arrives on.
  bool AnswersAtOnce(std::string_view name) const { return methods_.IsInstant(name); }
  // Runs the named method; an unknown name or an exception that escaped the method becomes an error.
  CallOutcome Run(const BridgeCall& call) const;

 private:
  RuntimeOperations runtime_;
  MethodTable methods_;
};

// The answer as JSON text; invalid UTF-8 in texts is replaced rather than refused.
std::string ToJsonText(const nlohmann::ordered_json& value);

}  // namespace mireloui::shell
