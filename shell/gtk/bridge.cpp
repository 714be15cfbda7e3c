/*
 * Carries calls from the page's script to the dispatcher and their answers back. Accept() reads a
 * message on the main thread and either answers it there or parks the reply in pending_ and starts
 * a worker. The worker passes its outcome back through RunOnMainThread to Answer(), which sends
 * the reply and drops the entry. Since pending_ stays on one thread, it needs no lock.
 */
#include "shell/gtk/bridge.h"

#include <optional>
#include <string>

#include "shell/gtk/main_thread.h"

namespace mireloui::shell::gtk {

namespace {

constexpr const char* kHandlerName = "mireloui";

// The property is neither writable nor configurable and its object is frozen, so later page
// scripts cannot replace call.
constexpr const char* kTransportScript = R"js(
(() => {
  const handler = window.webkit.messageHandlers.mireloui;
  // Results travel as JSON text and are parsed here, so the page gets exactly the program's JSON.
  const call = (name, args) => handler.postMessage({ name, args }).then((json) => JSON.parse(json));
  Object.defineProperty(window, '__mireloui', { value: Object.freeze({ call }) });
})();
)js";

// A value that has no JSON form, such as undefined, gives null text and so no call.
std::optional<BridgeCall> ReadCall(JSCValue* message) {
  const OwnedText json(jsc_value_to_json(message, 0));
  if (!json) return std::nullopt;
  return ParseBridgeCall(json.get());
}

}  // namespace

Bridge::Bridge(const Dispatcher& dispatcher)
    : dispatcher_(dispatcher), mainThread_(std::this_thread::get_id()) {}

// The pending replies and WebKit are the main thread's alone; a call from elsewhere is a bug to stop at.
void Bridge::AssertOnMainThread() const {
  g_assert(std::this_thread::get_id() == mainThread_);
}

Bridge::~Bridge() {
  // Workers use this object and its dispatcher, so they must finish before the members go. Answers
  // they have queued use it too, which is why AnswerPendingCalls() belongs before destruction.
  workers_.WaitForAll();
}

void Bridge::Install(WebKitUserContentManager* contentManager) {
  const std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
  // The signal is connected before the handler is registered, so no message can arrive unheard.
  g_signal_connect(contentManager, signal.c_str(), G_CALLBACK(OnMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(contentManager, kHandlerName,
                                                                         nullptr);
  const Owned<WebKitUserScript, webkit_user_script_unref> script(
      webkit_user_script_new(kTransportScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(contentManager, script.get());
}

// TRUE lets each iteration sleep until there is work. Answers run inside these iterations and
// empty the map; a message accepted meanwhile prolongs the loop.
void Bridge::AnswerPendingCalls() {
  while (!pending_.empty()) g_main_context_iteration(nullptr, TRUE);
}

gboolean Bridge::OnMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer self) {
  static_cast<Bridge*>(self)->Accept(message, reply);
  // TRUE tells WebKit that the reply is taken care of, even if it is sent later.
  return TRUE;
}

void Bridge::Accept(JSCValue* message, WebKitScriptMessageReply* reply) {
  AssertOnMainThread();
  std::optional<BridgeCall> call = ReadCall(message);
  if (!call) {
    webkit_script_message_reply_return_error_message(
        reply, "a bridge call needs a string name and an array of arguments");
    return;
  }
  // A method that only looks at its arguments is answered here and now; a thread and a trip back
  // through the main loop would cost the page more than the method itself.
  if (dispatcher_.AnswersAtOnce(call->name)) {
    Reply(reply, jsc_value_get_context(message), dispatcher_.Run(*call));
    return;
  }
  // The answer is made in the message's own JavaScript context, which WebKit keeps for the reply.
  const std::uint64_t callId = nextCallId_++;
  // The entry goes in before the worker starts, because Answer() relies on finding it. The added
  // references keep the reply and context alive after this handler returns.
  pending_.emplace(
      callId,
      PendingReply{OwnedReply(webkit_script_message_reply_ref(reply)),
                   OwnedObject<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))))});
  // The worker gets the call and its id, not the reply, so it never touches a WebKit object.
  workers_.Run([this, callId, call = std::move(*call)] {
    CallOutcome outcome = dispatcher_.Run(call);
    RunOnMainThread([this, callId, outcome = std::move(outcome)] { Answer(callId, outcome); });
  });
}

void Bridge::Answer(std::uint64_t callId, const CallOutcome& outcome) {
  AssertOnMainThread();
  const auto entry = pending_.find(callId);
  Reply(entry->second.reply.get(), entry->second.context.get(), outcome);
  pending_.erase(entry);
}

void Bridge::Reply(WebKitScriptMessageReply* reply, JSCContext* context, const CallOutcome& outcome) {
  if (outcome.error) {
    webkit_script_message_reply_return_error_message(reply, outcome.error->c_str());
  } else {
    // The result goes out as a string holding JSON, which the injected script parses: an object
    // {"a":1} travels as the text {"a":1}.
    const OwnedObject<JSCValue> value(jsc_value_new_string(context, ToJsonText(outcome.result).c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
  }
}

}  // namespace mireloui::shell::gtk
