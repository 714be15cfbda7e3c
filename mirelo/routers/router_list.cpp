/*
 * Looks up and changes saved routers in a plain vector, finding them by name through Named. Each
 * change makes its checks before it touches the list, so an error means nothing was altered.
 * CheckRouterList reuses AddRouter, so a list read from elsewhere meets the same rules as one
 * built entry by entry.
 */
#include "mirelo/routers/router_list.h"

#include <algorithm>

namespace mirelo::routers {
namespace {

// The entry of that name in a list or a constant list, or its end.
template <typename List>
auto Named(List& routers, std::string_view name) {
  // A template so that one search serves both uses: a constant list gives a constant iterator, a
  // changeable one an iterator to edit or erase through.
  return std::find_if(routers.begin(), routers.end(),
                      [name](const SavedRouter& router) { return SameRouterName(router.name, name); });
}

Error NotSaved(std::string_view name) {
  return Error::Format("no router named \"{}\" is saved", name);
}

Error NameTaken(std::string_view name) {
  return Error::Format("a router named \"{}\" is saved already", name);
}

}  // namespace

// The pointer leads into the vector, so adding or forgetting a router can leave it dangling.
const SavedRouter* FindRouter(const RouterList& routers, std::string_view name) {
  const auto found = Named(routers, name);
  return found == routers.end() ? nullptr : &*found;
}

Error AddRouter(RouterList& routers, const SavedRouter& router) {
  if (Error error = CheckSavedRouter(router)) return error;
  if (FindRouter(routers, router.name) != nullptr) return NameTaken(router.name);
  routers.push_back(router);
  return {};
}

Error RenameRouter(RouterList& routers, std::string_view name, std::string_view newName) {
  if (Error error = CheckRouterName(newName)) return error;
  const auto renamed = Named(routers, name);
  if (renamed == routers.end()) return NotSaved(name);
  const auto holder = Named(routers, newName);
  // The holder may be the renamed entry itself: "home" to "Home" finds its own entry and passes,
  // while a name held by another entry is refused.
  if (holder != routers.end() && holder != renamed) return NameTaken(newName);
  renamed->name = newName;
  return {};
}

Error ForgetRouter(RouterList& routers, std::string_view name) {
  const auto forgotten = Named(routers, name);
  if (forgotten == routers.end()) return NotSaved(name);
  routers.erase(forgotten);
  return {};
}

Error MarkLastUsed(RouterList& routers, std::string_view name) {
  const auto used = Named(routers, name);
  if (used == routers.end()) return NotSaved(name);
  // Clearing every flag first leaves one router marked even if several were; changing flags keeps
  // the iterator valid.
  for (SavedRouter& router : routers) router.lastUsed = false;
  used->lastUsed = true;
  return {};
}

// The entry with the router's own name is passed over, so the answer is the same whether or not
// the router is still in the list. Address and login must match exactly.
bool SharesPassword(const RouterList& routers, const SavedRouter& router) {
  return std::any_of(routers.begin(), routers.end(), [&router](const SavedRouter& other) {
    return !SameRouterName(other.name, router.name) && other.address == router.address &&
           other.login == router.login;
  });
}

Error CheckRouterList(const RouterList& routers) {
  // Grows entry by entry, so the second of two equal names is the one refused.
  RouterList checked;
  for (const SavedRouter& router : routers) {
    if (Error error = AddRouter(checked, router)) return error;
  }
  return {};
}

}  // namespace mirelo::routers
