/*
 * Bounds how many connections are served at once by counting places. enqueue blocks until an
 * ordinary place is free and hands the work to a thread, which gives the place back at the end. A
 * connection may swap it for a stream's place midway; thread-local state tells the static
 * functions whose places the current thread holds.
 */
#include "shell/devserver/connection_threads.h"

#include <memory>
#include <system_error>

namespace mireloui::shell::devserver {
namespace {

thread_local bool servedWithoutThread = false;
// The connection served on this thread: whose places it holds, and whether it holds a stream's.
thread_local ConnectionThreads* placesOwner = nullptr;
thread_local bool holdsStreamPlace = false;

}  // namespace

ConnectionThreads::ConnectionThreads(ThreadStarter start) : start_(std::move(start)) {
  if (!start_) start_ = [this](std::function<void()> task) { connections_.Run(std::move(task)); };
}

void ConnectionThreads::enqueue(std::function<void()> serve) {
  places_.acquire();
  // Shared, so the work is still at hand in the catch block when starting the thread fails.
  auto served = std::make_shared<std::function<void()>>(std::move(serve));
  try {
    start_([this, served] { Serve(*served); });
  } catch (const std::system_error&) {
    servedWithoutThread = true;
    (*served)();
    servedWithoutThread = false;
    places_.release();
  }
}

void ConnectionThreads::Serve(const std::function<void()>& serve) {
  placesOwner = this;
  holdsStreamPlace = false;
  serve();
  // Exactly one place is held here, since TakeStreamPlace has already released the ordinary one.
  if (holdsStreamPlace) {
    streamPlaces_.release();
  } else {
    places_.release();
  }
  placesOwner = nullptr;
}

void ConnectionThreads::shutdown() {
  connections_.WaitForAll();
}

bool ConnectionThreads::ServedWithoutThread() {
  return servedWithoutThread;
}

bool ConnectionThreads::TakeStreamPlace() {
  if (placesOwner == nullptr || holdsStreamPlace) return placesOwner != nullptr;
  // Does not wait: when no stream place is free the connection keeps its ordinary one.
  if (!placesOwner->streamPlaces_.try_acquire()) return false;
  placesOwner->places_.release();
  holdsStreamPlace = true;
  return true;
}

}  // namespace mireloui::shell::devserver
