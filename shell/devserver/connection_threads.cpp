#include "shell/devserver/connection_threads.h"

#include <memory>
#include <system_error>

namespace mireloui::shell::devserver {
namespace {

thread_local bool servedWithoutThread = false;

}  // namespace

ConnectionThreads::ConnectionThreads(ThreadStarter start) : start_(std::move(start)) {
  if (!start_) start_ = [this](std::function<void()> task) { connections_.Run(std::move(task)); };
}

void ConnectionThreads::enqueue(std::function<void()> serve) {
  slots_.acquire();
  auto served = std::make_shared<std::function<void()>>(std::move(serve));
  try {
    start_([this, served] {
      (*served)();
      slots_.release();
    });
  } catch (const std::system_error&) {
    servedWithoutThread = true;
    (*served)();
    servedWithoutThread = false;
    slots_.release();
  }
}

void ConnectionThreads::shutdown() {
  connections_.WaitForAll();
}

bool ConnectionThreads::ServedWithoutThread() {
  return servedWithoutThread;
}

}  // namespace mireloui::shell::devserver
