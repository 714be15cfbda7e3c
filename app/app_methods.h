#pragma once

#include "app/app.h"
#include "shell/method_table.h"

namespace mireloui {

// The methods of App by the names the page calls: "App.<Method>".
shell::MethodTable BindApp(App& app);

}  // namespace mireloui
