#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace mireloui::testing {

// The nobody user of Debian, whom no test runs as.
inline constexpr uid_t kNobody = 65534;

// Sends `request` to a loopback port from a child process and returns what the server answered until
// it closed the connection. With `asUser`, the child first becomes that user for good (groups, group
// and user id), which takes root: nothing when the switch could not be made.
std::optional<std::string> AnswerToChild(int port, const std::string& request,
                                         std::optional<uid_t> asUser = std::nullopt);

// Why a test that needs another user cannot run here; empty when it can (the tests run as root).
std::string WhyNoOtherUser();

}  // namespace mireloui::testing
