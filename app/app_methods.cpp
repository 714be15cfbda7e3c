/*
 * Builds the table through which the page reaches App: each entry ties a name the page sends to a
 * method of the one App given here. The table's calls land in that object, so it has to outlive
 * the table's use. The way a method is bound depends on whether it can wait and whether its last
 * argument may be missing.
 */
#include "app/app_methods.h"

#include "mirelo/router/route_job_json.h"

namespace mireloui {

shell::MethodTable BindApp(App& app) {
  shell::MethodTable methods;
  // Instant binding is for the calls that touch no router and never wait.
  methods.BindInstant("App.ValidateRouterConfig", app, &App::ValidateRouterConfig);
  methods.Bind("App.TestRouterConnection", app, &App::TestRouterConnection);
  methods.BindInstant("App.GetRouterWebURL", app, &App::GetRouterWebURL);
  methods.BindInstant("App.ValidateRouteConfig", app, &App::ValidateRouteConfig);
  methods.Bind("App.AddRoutes", app, &App::AddRoutes);
  methods.Bind("App.DeleteRoutes", app, &App::DeleteRoutes);
  methods.Bind("App.OpenBatFileDialog", app, &App::OpenBatFileDialog);
  methods.Bind("App.ListSavedRouters", app, &App::ListSavedRouters);
  methods.Bind("App.SaveRouter", app, &App::SaveRouter);
  methods.Bind("App.RenameSavedRouter", app, &App::RenameSavedRouter);
  methods.Bind("App.ForgetSavedRouter", app, &App::ForgetSavedRouter);
  methods.Bind("App.ConnectSavedRouter", app, &App::ConnectSavedRouter);
  // Unlike the other two validations this one signs in to the router, so it is not bound as
  // instant.
  methods.Bind("App.ValidateAWGConfig", app, &App::ValidateAWGConfig);
  methods.Bind("App.CreateAWGInterface", app, &App::CreateAWGInterface);
  methods.Bind("App.ConfigureAWGInterface", app, &App::ConfigureAWGInterface);
  methods.Bind("App.ActivateAWGInterface", app, &App::ActivateAWGInterface);
  methods.Bind("App.ShowWgInterfaces", app, &App::ShowWgInterfaces);
  methods.Bind("App.OpenFileDialog", app, &App::OpenFileDialog);
  methods.Bind("App.DescribeAWGFile", app, &App::DescribeAWGFile);
  // A pointer to a method carries no default arguments, so the optional settings need this
  // binding.
  methods.BindOptionalLast("App.PreviewRoutes", app, &App::PreviewRoutes);
  methods.BindOptionalLast("App.PreviewSyncRoutes", app, &App::PreviewSyncRoutes);
  methods.BindOptionalLast("App.AddRouteList", app, &App::AddRouteList);
  methods.BindOptionalLast("App.SyncRoutes", app, &App::SyncRoutes);
  methods.Bind("App.StopRouteJob", app, &App::StopRouteJob);
  methods.Bind("App.StopRouteJobOn", app, &App::StopRouteJobOn);
  return methods;
}

}  // namespace mireloui
