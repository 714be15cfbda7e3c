#pragma once

#include "mirelo/mirelorestapimodels/version.h"

namespace mirelo::config {

struct RouterInfo {
  mirelorestapimodels::Version Version;
};

// Facts learnt from the router; kept in memory only.
struct Runtime {
  config::RouterInfo RouterInfo;
};

}  // namespace mirelo::config
