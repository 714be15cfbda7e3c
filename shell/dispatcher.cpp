/*
 * Turns a call's JSON text into a BridgeCall and runs the method it names. The shell's own
 * operations and the bound object's methods sit in one table, so Run() treats them alike. Bad text
 * gives nullopt, and an unknown name or a std::exception gives a Failure outcome.
 */
#include "shell/dispatcher.h"

#include <exception>

#include "mirelo/text/json_depth.h"
#include "shell/web_address.h"

namespace mireloui::shell {

std::optional<BridgeCall> ParseBridgeCall(std::string_view text) {
  // The depth is checked on the raw text, before a tree is built from it.
  if (mirelo::text::JsonNestedDeeperThan(text)) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // fails the next check.
  const nlohmann::json message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return std::nullopt;
  const auto name = message.find("name");
  const auto args = message.find("args");
  if (name == message.end() || !name->is_string() || args == message.end() || !args->is_array())
    return std::nullopt;
  return BridgeCall{name->get<std::string>(), *args};
}

mirelo::Error RuntimeOperations::BrowserOpenURL(std::string url) {
  // An Error tests true when it holds a failure, so a refused address never reaches the context.
  if (mirelo::Error refused = CheckWebAddress(url)) return refused;
  return context_.BrowserOpenURL(url);
}

mirelo::Error RuntimeOperations::Quit() {
  context_.Quit();
  return {};
}

Dispatcher::Dispatcher(const MethodTable& bound, RunContext& context) : runtime_(context) {
  methods_.Bind("runtime.BrowserOpenURL", runtime_, &RuntimeOperations::BrowserOpenURL);
  methods_.Bind("runtime.Quit", runtime_, &RuntimeOperations::Quit);
  methods_.Merge(bound);
}

CallOutcome Dispatcher::Run(const BridgeCall& call) const {
  const Handler* handler = methods_.Find(call.name);
  if (handler == nullptr) return CallOutcome::Failure("unknown method " + call.name);
  try {
    return (*handler)(call.args);
  } catch (const std::exception& failure) {
    return CallOutcome::Failure(call.name + " failed: " + failure.what());
  }
}

std::string ToJsonText(const nlohmann::ordered_json& value) {
  // Indent -1 gives compact output, and false leaves non-ASCII characters unescaped.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace mireloui::shell
