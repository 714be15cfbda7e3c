#pragma once

#include <string>
#include <string_view>

#include "mirelo/errors/error.h"
#include "mirelo/routers/router_list.h"

// The saved-router file's text: one JSON object with the format's version and the routers.
//
//   {"format": 1, "routers": [{"name": "home", "address": "http://192.168.1.1", "login": "admin"}]}
//
// The router the desktop program used last carries "lastUsed": true; older readers of format 1 pass
// over the member.
namespace mirelo::routers {

// The format this program writes and the newest it reads.
inline constexpr unsigned kRoutersFileFormat = 1;

// Why a file's text is not a router list this program may read and write back.
enum class FileRefusal {
  None,
  Damaged,      // not the format's JSON, or entries breaking the list's rules
  NewerFormat,  // written by a newer program
};

struct [[nodiscard]] ParsedRoutersFile {
  RouterList routers;
  FileRefusal refusal = FileRefusal::None;
  std::string reason;  // what is wrong, when refused
};

ParsedRoutersFile ParseRoutersFile(std::string_view text);

std::string RoutersFileText(const RouterList& routers);

}  // namespace mirelo::routers
