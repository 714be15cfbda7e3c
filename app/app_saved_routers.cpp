/*
 * Keeps the saved routers in two places: name, address and login in the store file, passwords in
 * the keyring. Each method opens the store first, and those that edit the list do so in one Change
 * before any keyring call. A store error fails the call, while keyring trouble only becomes a note
 * beside a result that still counts as success. Connecting ends in TestRouterConnection, so a
 * saved router is signed in to the same way as a typed one.
 */
#include <algorithm>

#include "app/app.h"

namespace mireloui {
namespace {

using mirelo::Error;
using mirelo::Result;
using mirelo::platform::KeyringEntry;
using mirelo::platform::KeyringError;
using mirelo::routers::RouterList;
using mirelo::routers::SavedRouter;

// The entry has no name in it: two saved routers with the same address and login share one
// password, and renaming a router needs no keyring change.
KeyringEntry KeyringEntryOf(const SavedRouter& router) {
  return {.address = router.address, .login = router.login};
}

// Why the keyring gave or took no password: locked, with what unlocking it is for, or not there or
// silent, with its own error.
std::string KeyringTrouble(const KeyringError& error, std::string_view unlockFor) {
  if (error.Locked()) return "хранилище паролей заблокировано: разблокируйте его, " + std::string(unlockFor);
  return "хранилище паролей недоступно (" + error.Text() + ")";
}

}  // namespace

Result<mirelo::routers::RouterStore> App::SavedRouterStore() const {
  // A path given to App wins over the default one.
  if (!saved_.storePath.empty()) return {mirelo::routers::RouterStore(saved_.storePath), {}};
  Result<std::string> path = mirelo::routers::RouterStore::DefaultPath();
  // The result needs some store even on failure, so callers must check the error before using the
  // value.
  if (path.error) return {mirelo::routers::RouterStore(""), path.error};
  return {mirelo::routers::RouterStore(path.value), {}};
}

Result<SavedRouterList> App::ListSavedRouters() {
  const Result<mirelo::routers::RouterStore> store = SavedRouterStore();
  if (store.error) return {{}, store.error};
  const Result<RouterList> saved = store.value.Load();
  if (saved.error) return {{}, saved.error};
  SavedRouterList list;
  for (const SavedRouter& router : saved.value) {
    SavedRouterInfo info{
        .Name = router.name, .URL = router.address, .Login = router.login, .LastUsed = router.lastUsed};
    // One failure is enough: each further call would wait for the same keyring again.
    if (list.KeyringNote.empty()) {
      // With three routers and a failure on the second, the note is set there and the third is
      // listed without a lookup.
      const mirelo::platform::StoredPassword password = saved_.lookUp(KeyringEntryOf(router));
      if (password.error) {
        list.KeyringNote = KeyringTrouble(password.error, "чтобы подключаться с сохраненным паролем");
      }
      // A lookup can succeed and still find nothing, so both the error and the value are checked.
      info.PasswordStored = !password.error && password.value.has_value();
    }
    list.Routers.push_back(std::move(info));
  }
  return {std::move(list), {}};
}

Result<SavedRouterOutcome> App::SaveRouter(const SaveRouterConfig& config) {
  const Result<mirelo::routers::RouterStore> store = SavedRouterStore();
  if (store.error) return {{}, store.error};
  const SavedRouter router{.name = config.Name, .address = config.URL, .login = config.Login};
  if (Error error = store.value.Change([&router](RouterList& saved) {
        // A refused router ends the change before it is marked, and the keyring is then not
        // touched.
        if (Error refused = mirelo::routers::AddRouter(saved, router)) return refused;
        return mirelo::routers::MarkLastUsed(saved, router.name);
      })) {
    return {{}, error};
  }
  if (!config.RememberPassword || config.Password.empty()) return {};
  // The router is already in the store, so a keyring failure does not undo the save.
  if (const KeyringError error = saved_.store(KeyringEntryOf(router), config.Password)) {
    return {{.Note = "роутер сохранен без пароля: " +
                     KeyringTrouble(error, "чтобы запомнить пароль при следующем сохранении") +
                     "; пароль будет спрошен при подключении"},
            {}};
  }
  return {{.PasswordStored = true}, {}};
}

Error App::RenameSavedRouter(const std::string& name, const std::string& newName) {
  const Result<mirelo::routers::RouterStore> store = SavedRouterStore();
  if (store.error) return store.error;
  return store.value.Change(
      [&](RouterList& saved) { return mirelo::routers::RenameRouter(saved, name, newName); });
}

Result<SavedRouterOutcome> App::ForgetSavedRouter(const std::string& name) {
  const Result<mirelo::routers::RouterStore> store = SavedRouterStore();
  if (store.error) return {{}, store.error};
  SavedRouter forgotten;
  bool passwordShared = false;
  if (Error error = store.value.Change([&](RouterList& saved) {
        // Copied, not pointed to: the address and login are needed for the keyring after the entry
        // has left the list.
        if (const SavedRouter* router = mirelo::routers::FindRouter(saved, name)) forgotten = *router;
        passwordShared = mirelo::routers::SharesPassword(saved, forgotten);
        return mirelo::routers::ForgetRouter(saved, name);
      })) {
    return {{}, error};
  }
  if (passwordShared) return {};
  // Done last, so a failed store change leaves the password where it was.
  if (const KeyringError error = saved_.remove(KeyringEntryOf(forgotten))) {
    return {{.Note = "пароль роутера остался в хранилище паролей: " +
                     KeyringTrouble(error,
                                    "сохраните роутер снова с паролем и удалите его, чтобы убрать пароль")},
            {}};
  }
  return {};
}

Result<SavedRouterOutcome> App::ConnectSavedRouter(const std::string& name) {
  const Result<mirelo::routers::RouterStore> store = SavedRouterStore();
  if (store.error) return {{}, store.error};
  SavedRouter router;
  // The mark is written before the password lookup and the sign-in, so the router stays the one
  // used last even if either fails.
  if (Error error = store.value.Change([&](RouterList& saved) {
        if (const SavedRouter* found = mirelo::routers::FindRouter(saved, name)) router = *found;
        return mirelo::routers::MarkLastUsed(saved, name);
      })) {
    return {{}, error};
  }
  const mirelo::platform::StoredPassword password = saved_.lookUp(KeyringEntryOf(router));
  if (password.error) {
    return {{.Note = KeyringTrouble(password.error, "чтобы пароль брался из него") + "; введите пароль"}, {}};
  }
  // No error and no stored password: the plain outcome lets the page ask for one.
  if (!password.value) return {};
  if (Error error =
          TestRouterConnection({.URL = router.address, .Login = router.login, .Password = *password.value})) {
    return {{}, error};
  }
  return {{.PasswordStored = true}, {}};
}

}  // namespace mireloui
