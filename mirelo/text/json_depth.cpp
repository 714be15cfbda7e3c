/*
 * Tracks bracket depth in one pass without recursion, so deeper input needs no more stack here;
 * with a limit of 2, the third open bracket in "[[[" ends the scan.
 */
#include "mirelo/text/json_depth.h"

namespace mirelo::text {

bool JsonNestedDeeperThan(std::string_view json, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char byte : json) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (byte == '\\') {
        escaped = true;
      } else if (byte == '"') {
        inString = false;
      }
    } else if (byte == '"') {
      inString = true;
    } else if (byte == '[' || byte == '{') {
      if (++depth > limit) return true;
    } else if ((byte == ']' || byte == '}') && depth > 0) {
      // Reached only above depth 0: a stray closing bracket would wrap the unsigned counter.
      --depth;
    }
  }
  return false;
}

}  // namespace mirelo::text
