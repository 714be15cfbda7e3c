/*
 * Decides which addresses may be handed to the default browser by comparing their beginning with
 * two allowed schemes, whatever the letter case.
 */
#include "shell/web_address.h"

#include <algorithm>
#include <cctype>

namespace mireloui::shell {

namespace {

// Only the text is lowered, so the prefix has to be given in lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char expected, char actual) {
           return expected == std::tolower(static_cast<unsigned char>(actual));
         });
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  return StartsWithIgnoringCase(url, "http://") || StartsWithIgnoringCase(url, "https://");
}

mirelo::Error CheckWebAddress(const std::string& url) {
  if (IsWebAddress(url)) return {};
  return mirelo::Error::Format("refusing to open \"{}\": only http and https addresses are opened", url);
}

}  // namespace mireloui::shell
