/*
 * Checks a router entry field by field and reports the first rule it breaks, so an empty error
 * means the whole entry passed. Names and addresses share one test, the presence of "://": a name
 * has to fail it and an address has to pass it, which keeps the two apart.
 */
#include "mirelo/routers/saved_router.h"

#include "mirelo/text/case_folding.h"
#include "mirelo/text/utf8.h"

namespace mirelo::routers {
namespace {

bool HasControlCharacter(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const text::CodePoint point = text::DecodeFront(text.substr(at));
    // Works on code points, not bytes: the byte 0x85 inside "Å" (C3 85) is no control character,
    // while C2 85 decodes to U+0085, which is one.
    if (point.value < 0x20 || (point.value >= 0x7f && point.value < 0xa0)) return true;
    at += point.length;
  }
  return false;
}

// Empty when the text may be a saved router's field.
Error CheckField(std::string_view what, std::string_view value) {
  if (value.empty()) return Error::Format("the {} is empty", what);
  // Comes before the control character test, which reads invalid bytes as U+FFFD and would let
  // them pass.
  if (text::FirstInvalidByte(value) != value.size()) return Error::Format("the {} is not valid UTF-8", what);
  if (HasControlCharacter(value)) return Error::Format("the {} holds a control character", what);
  return {};
}

}  // namespace

bool IsRouterAddress(std::string_view value) {
  return value.find("://") != std::string_view::npos;
}

bool SameRouterName(std::string_view left, std::string_view right) {
  return text::EqualFold(left, right);
}

Error CheckRouterName(std::string_view name) {
  if (Error error = CheckField("router name", name)) return error;
  if (IsRouterAddress(name))
    return Error::New("a router name may not hold \"://\": that makes it an address");
  return {};
}

Error CheckSavedRouter(const SavedRouter& router) {
  if (Error error = CheckRouterName(router.name)) return error;
  if (Error error = CheckField("router address", router.address)) return error;
  if (!IsRouterAddress(router.address)) {
    return Error::New("the router address lacks \"://\" (such as http://192.168.1.1)");
  }
  return CheckField("login", router.login);
}

}  // namespace mirelo::routers
