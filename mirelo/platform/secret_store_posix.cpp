/*
 * Looks up, stores and removes passwords through libsecret's blocking calls. Each operation first
 * checks that the environment names a session bus, then builds a CallBound, whose thread cancels
 * the call when the wait runs out, and hands its cancellable to libsecret with the address and
 * login as attributes. A GError left by the call goes to CallError, which asks the same CallBound
 * whether time ran out.
 */
#include <libsecret/secret.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "mirelo/platform/secret_store.h"

namespace mirelo::platform {
namespace {

// The attribute names must match those spelled in the calls below, and the null name ends the
// list. Passwords stored under another schema name or other attributes would no longer be found.
const SecretSchema kRouterPassword = {
    "org.mireloui.RouterPassword",
    SECRET_SCHEMA_NONE,
    {{"address", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"login", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// Cancels the keyring call once the wait is over, unless the call ended first.
class CallBound {
 public:
  explicit CallBound(std::chrono::milliseconds wait) : cancellable_(g_cancellable_new()) {
    // Started in the body, when the mutex, the condition and the flag it uses are already built.
    timer_ = std::thread([this, wait] {
      std::unique_lock lock(mutex_);
      // The flag is tested before sleeping too, so a call that ends before this thread gets here
      // is not missed.
      if (!ended_.wait_for(lock, wait, [this] { return done_; })) g_cancellable_cancel(cancellable_);
    });
  }
  ~CallBound() {
    {
      const std::scoped_lock lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    // The mutex is free by now, or the thread could not wake. Joining before the unref keeps the
    // cancellable alive for a cancel already under way.
    timer_.join();
    g_object_unref(cancellable_);
  }
  CallBound(const CallBound&) = delete;
  CallBound& operator=(const CallBound&) = delete;

  GCancellable* Cancellable() const { return cancellable_; }
  bool TimedOut() const { return g_cancellable_is_cancelled(cancellable_) != FALSE; }

 private:
  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread timer_;
};

// Without a session bus there is no keyring to ask; looking for one would start a bus of its own.
Error CheckSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') {
    return Error::New("no keyring: there is no desktop session (DBUS_SESSION_BUS_ADDRESS is not set)");
  }
  return {};
}

// The error of a call that failed, taking the GError.
Error CallError(GError* error, const CallBound& bound, std::chrono::milliseconds wait) {
  // Copied first, because the message belongs to the GError freed next.
  std::string text = error != nullptr ? error->message : "unknown failure";
  if (error != nullptr) g_error_free(error);
  if (bound.TimedOut()) {
    // Whole seconds only: a wait of 1500 ms is reported as 1 s.
    return Error::Format("keyring: no answer within {} s (is it locked?)",
                         std::chrono::duration_cast<std::chrono::seconds>(wait).count());
  }
  return Error::Format("keyring: {}", text);
}

}  // namespace

Result<std::optional<std::string>> LookUpPassword(const KeyringEntry& entry, std::chrono::milliseconds wait) {
  if (Error error = CheckSessionBus()) return {{}, error};
  const CallBound bound(wait);
  GError* error = nullptr;
  gchar* password = secret_password_lookup_sync(&kRouterPassword, bound.Cancellable(), &error, "address",
                                                entry.address.c_str(), "login", entry.login.c_str(), nullptr);
  if (error != nullptr) return {{}, CallError(error, bound, wait)};
  // Null without an error means that no item matched, which is an empty optional and not a
  // failure.
  if (password == nullptr) return {};
  std::string found(password);
  secret_password_free(password);
  return {std::move(found), {}};
}

Error StorePassword(const KeyringEntry& entry, const std::string& password, std::chrono::milliseconds wait) {
  if (Error error = CheckSessionBus()) return error;
  const CallBound bound(wait);
  GError* error = nullptr;
  const std::string label = "mireloui: " + entry.login + " at " + entry.address;
  secret_password_store_sync(&kRouterPassword, SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                             bound.Cancellable(), &error, "address", entry.address.c_str(), "login",
                             entry.login.c_str(), nullptr);
  if (error != nullptr) return CallError(error, bound, wait);
  return {};
}

Error RemovePassword(const KeyringEntry& entry, std::chrono::milliseconds wait) {
  if (Error error = CheckSessionBus()) return error;
  const CallBound bound(wait);
  GError* error = nullptr;
  // The call also returns false when nothing matched, so only the GError tells a failure.
  secret_password_clear_sync(&kRouterPassword, bound.Cancellable(), &error, "address", entry.address.c_str(),
                             "login", entry.login.c_str(), nullptr);
  if (error != nullptr) return CallError(error, bound, wait);
  return {};
}

}  // namespace mirelo::platform
