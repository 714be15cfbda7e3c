/*
 * Keeps router passwords through libsecret's blocking calls, each bounded in time by a helper
 * thread. A public call first checks that a session bus is named, then starts a CallBound, whose
 * cancellable goes into every libsecret call that follows. Look-up and removal search for items by
 * address and login through FoundItems, while storing hands the same two attributes straight to
 * libsecret. A GError set on the way ends in CallError, which turns it into a KeyringError and
 * needs the CallBound still alive to recognise a timeout.
 */
#include <libsecret/secret.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "mirelo/platform/secret_store.h"

namespace mirelo::platform {
namespace {

// The attribute names here must match those passed in the search and store calls below. With
// SECRET_SCHEMA_NONE the schema's name takes part in matching too, so renaming it or an attribute
// would leave passwords already stored unfound.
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
    // Started in the body, when the mutex, condition and flag the thread uses are already
    // constructed.
    timer_ = std::thread([this, wait] {
      std::unique_lock lock(mutex_);
      // False only when the wait ran out with done_ still unset; the predicate also covers
      // spurious wake-ups and a call that ended before the thread began waiting.
      if (!ended_.wait_for(lock, wait, [this] { return done_; })) g_cancellable_cancel(cancellable_);
    });
  }
  ~CallBound() {
    {
      const std::scoped_lock lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    // The thread may still be using the cancellable, so it must end before the reference is
    // dropped.
    timer_.join();
    g_object_unref(cancellable_);
  }
  CallBound(const CallBound&) = delete;
  CallBound& operator=(const CallBound&) = delete;

  GCancellable* Cancellable() const { return cancellable_; }
  // Only the timer cancels this object, so a cancelled state means the wait ran out.
  bool TimedOut() const { return g_cancellable_is_cancelled(cancellable_) != FALSE; }

 private:
  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread timer_;
};

// A keyring, or the password in it, that stays locked: the user did not unlock it when asked, or
// there was nobody to ask.
KeyringError Locked() {
  return {Error::New("the keyring is locked"), true};
}

// Without a session bus there is no keyring to ask; looking for one would start a bus of its own.
Error CheckSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') {
    return Error::New("no keyring: there is no desktop session (DBUS_SESSION_BUS_ADDRESS is not set)");
  }
  return {};
}

// The error of a call that failed, taking the GError.
KeyringError CallError(GError* error, const CallBound& bound, std::chrono::milliseconds wait) {
  const bool locked = g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED) != FALSE;
  std::string text = error != nullptr ? error->message : "unknown failure";
  if (error != nullptr) g_error_free(error);
  // Tested before the other causes, since a cancelled call would otherwise report just a
  // cancellation. The result does not count as Locked(), as the cause is unknown. The seconds are
  // rounded down: a wait of 1500 ms reads as 1 s.
  if (bound.TimedOut()) {
    return Error::Format("keyring: no answer within {} s (is it locked?)",
                         std::chrono::duration_cast<std::chrono::seconds>(wait).count());
  }
  if (locked) return Locked();
  return Error::Format("keyring: {}", text);
}

// The items stored for the entry, as the search flags ask for them.
class FoundItems {
 public:
  FoundItems(const KeyringEntry& entry, SecretSearchFlags flags, const CallBound& bound, GError** error) {
    GHashTable* attributes = secret_attributes_build(&kRouterPassword, "address", entry.address.c_str(),
                                                     "login", entry.login.c_str(), nullptr);
    items_ =
        secret_service_search_sync(nullptr, &kRouterPassword, attributes, flags, bound.Cancellable(), error);
    g_hash_table_unref(attributes);
  }
  ~FoundItems() { g_list_free_full(items_, g_object_unref); }
  FoundItems(const FoundItems&) = delete;
  FoundItems& operator=(const FoundItems&) = delete;

  std::vector<SecretItem*> Items() const {
    // The pointers are borrowed from the list and stay valid only while this FoundItems lives.
    std::vector<SecretItem*> items;
    for (GList* each = items_; each != nullptr; each = each->next) items.push_back(SECRET_ITEM(each->data));
    return items;
  }

 private:
  GList* items_ = nullptr;
};

// The text of an unlocked item whose secret was loaded.
std::optional<std::string> SecretText(SecretItem* item) {
  SecretValue* value = secret_item_get_secret(item);
  if (value == nullptr) return std::nullopt;
  const gchar* text = secret_value_get_text(value);
  // Copied before the unref below, because the text belongs to the value.
  std::optional<std::string> found = text != nullptr ? std::optional<std::string>(text) : std::nullopt;
  secret_value_unref(value);
  return found;
}

}  // namespace

StoredPassword LookUpPassword(const KeyringEntry& entry, std::chrono::milliseconds wait) {
  if (Error error = CheckSessionBus()) return {{}, error};
  const CallBound bound(wait);
  GError* error = nullptr;
  const FoundItems found(entry,
                         static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
                         bound, &error);
  if (error != nullptr) return {{}, CallError(error, bound, wait)};
  const std::vector<SecretItem*> items = found.Items();
  if (items.empty()) return {};
  // A search can succeed although the unlocking did not, so the item's own state decides. Without
  // SECRET_SEARCH_ALL there is at most one item to look at.
  if (secret_item_get_locked(items.front()) != FALSE) return {{}, Locked()};
  return {SecretText(items.front()), {}};
}

KeyringError StorePassword(const KeyringEntry& entry, const std::string& password,
                           std::chrono::milliseconds wait) {
  if (Error error = CheckSessionBus()) return error;
  const CallBound bound(wait);
  GError* error = nullptr;
  const std::string label = "mireloui: " + entry.login + " at " + entry.address;
  // An item with the same attributes in the default collection is updated rather than doubled. The
  // label is only for display and plays no part in finding it.
  secret_password_store_sync(&kRouterPassword, SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                             bound.Cancellable(), &error, "address", entry.address.c_str(), "login",
                             entry.login.c_str(), nullptr);
  if (error != nullptr) return CallError(error, bound, wait);
  return {};
}

KeyringError RemovePassword(const KeyringEntry& entry, std::chrono::milliseconds wait) {
  if (Error error = CheckSessionBus()) return error;
  const CallBound bound(wait);
  GError* error = nullptr;
  // SECRET_SEARCH_ALL brings every match, so duplicates go too. The search and all the deletions
  // share one wait.
  const FoundItems found(entry, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                         bound, &error);
  if (error != nullptr) return CallError(error, bound, wait);
  bool lockedLeft = false;
  for (SecretItem* item : found.Items()) {
    if (secret_item_get_locked(item) != FALSE) {
      // A locked item does not stop the rest: with three matches and the second locked, the first
      // and third are deleted and the call then returns Locked().
      lockedLeft = true;
      continue;
    }
    if (secret_item_delete_sync(item, bound.Cancellable(), &error) == FALSE)
      return CallError(error, bound, wait);
  }
  if (lockedLeft) return Locked();
  return {};
}

}  // namespace mirelo::platform
