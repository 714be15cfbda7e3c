/*
 * Joins the texts in one pass; no texts give an empty string.
 */
#include "mirelo/text/join.h"

namespace mirelo::text {

std::string Join(const std::vector<std::string>& texts, std::string_view separator) {
  std::string joined;
  for (const std::string& text : texts) {
    // Compared by address, so a later text equal to the first still gets its separator.
    if (&text != &texts.front()) joined += separator;
    joined += text;
  }
  return joined;
}

}  // namespace mirelo::text
