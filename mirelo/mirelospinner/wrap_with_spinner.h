#pragma once

#include <functional>
#include <string_view>

#include "mirelo/errors/error.h"

namespace mirelo::mirelospinner {

// Runs a long router operation between a start line and a completed or failed line with the elapsed
// time. On a terminal the start line is an animated spinner that the final line replaces.
Error WrapWithSpinner(std::string_view title, const std::function<Error()>& operation);

}  // namespace mirelo::mirelospinner
