#pragma once

#include <sys/types.h>

#include "mirelo/errors/error.h"

// Who besides the user running the program may use a file: the owners and groups the user and group
// databases know. Root is no other user here: it can reach every file anyway.
namespace mirelo::platform {

// Whether the owner is the user running the program or root.
bool IsUserOrRoot(uid_t owner);

// Whether the group holds a user other than these two: a member the group database lists, or a user
// whose primary group it is. A member whose name the user database does not know counts as another
// user. An error when a database cannot be read.
[[nodiscard]] Result<bool> GroupHoldsAnotherUser(gid_t group);

}  // namespace mirelo::platform
