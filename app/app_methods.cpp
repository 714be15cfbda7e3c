#include "app/app_methods.h"

namespace mireloui {

shell::MethodTable BindApp(App& app) {
  shell::MethodTable methods;
  methods.Bind("App.ValidateRouterConfig", app, &App::ValidateRouterConfig);
  methods.Bind("App.TestRouterConnection", app, &App::TestRouterConnection);
  methods.Bind("App.GetRouterWebURL", app, &App::GetRouterWebURL);
  methods.Bind("App.ValidateRouteConfig", app, &App::ValidateRouteConfig);
  methods.Bind("App.AddRoutes", app, &App::AddRoutes);
  methods.Bind("App.DeleteRoutes", app, &App::DeleteRoutes);
  methods.Bind("App.OpenBatFileDialog", app, &App::OpenBatFileDialog);
  methods.Bind("App.ValidateAWGConfig", app, &App::ValidateAWGConfig);
  methods.Bind("App.CreateAWGInterface", app, &App::CreateAWGInterface);
  methods.Bind("App.ConfigureAWGInterface", app, &App::ConfigureAWGInterface);
  methods.Bind("App.ActivateAWGInterface", app, &App::ActivateAWGInterface);
  methods.Bind("App.ShowWgInterfaces", app, &App::ShowWgInterfaces);
  methods.Bind("App.OpenFileDialog", app, &App::OpenFileDialog);
  return methods;
}

}  // namespace mireloui
