#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <string>
#include <thread>

#include "shell/dispatcher.h"
#include "shell/gtk/owned.h"
#include "shell/task_runner.h"

namespace mireloui::shell::gtk {

// The page's way to the program inside the window. A script injected before the page's own gives
// it window.__mireloui.call(name, args), which posts {name, args} to a message handler with reply.
// The call is read on the main thread, run on a thread of its own, and answered on the main thread
// (a method bound as instant is run and answered at once, on the main thread): the promise resolves with the
// result (sent as JSON text, parsed by the script) or rejects with an Error carrying the error's text.
class Bridge {
 public:
  explicit Bridge(const Dispatcher& dispatcher);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Registers the message handler and the transport script on the view's content manager.
  void Install(WebKitUserContentManager* contentManager);
  // Runs the main loop until every accepted call has been answered. For the end of the run.
  void AnswerPendingCalls();

 private:
  static gboolean OnMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self);
  // A call being run: the reply to send and the context to make its value in, both referenced.
  // They stay here, keyed by call, so that they are released on the main thread, never on a worker.
  using OwnedReply = Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
  struct PendingReply {
    OwnedReply reply;
    OwnedObject<JSCContext> context;
  };

  void Accept(JSCValue* message, WebKitScriptMessageReply* reply);
  void Answer(std::uint64_t callId, const CallOutcome& outcome);
  static void Reply(WebKitScriptMessageReply* reply, JSCContext* context, const CallOutcome& outcome);

  void AssertOnMainThread() const;

  const Dispatcher& dispatcher_;
  const std::thread::id mainThread_;               // the thread that made the bridge: GTK's main thread
  std::map<std::uint64_t, PendingReply> pending_;  // touched on the main thread only
  std::uint64_t nextCallId_ = 0;
  TaskRunner workers_;
};

}  // namespace mireloui::shell::gtk
