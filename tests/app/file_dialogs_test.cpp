/*
 * Runs App's two file dialog calls against a fake run context and checks the request they make,
 * the answer they hand back and the error they give before startup. The cases sit in one table
 * that each test loops over, with a new App per case, so nothing recorded for one method can count
 * for the next. A context has to reach startup before a dialog can open.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/app.h"
#include "tests/app/fake_run_context.h"

namespace mireloui::testing {
namespace {

struct DialogCase {
  const char* method;
  std::function<mirelo::Result<std::string>(App&)> open;
  std::string title;
  std::string typeName;
  std::string typePattern;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<DialogCase>& Dialogs() {
  static const std::vector<DialogCase> dialogs = {
      {"OpenFileDialog", [](App& app) { return app.OpenFileDialog(); }, "Выбор AWG конфиг файла",
       "Config Files (*.conf)", "*.conf"},
      {"OpenBatFileDialog", [](App& app) { return app.OpenBatFileDialog(); }, "Выбор BAT файла с маршрутами",
       "BAT Files (*.bat)", "*.bat"},
  };
  return dialogs;
}

TEST(FileDialogs, AskTheRunContextWithTitleAndFilters) {
  for (const DialogCase& dialog : Dialogs()) {
    App app;
    FakeRunContext ctx;
    ctx.dialogAnswer = {"/home/user/chosen", {}};
    app.startup(&ctx);

    const mirelo::Result<std::string> chosen = dialog.open(app);

    EXPECT_EQ(chosen.value, "/home/user/chosen") << dialog.method;
    // ASSERT rather than EXPECT: with no recorded dialog, the index below would read past the end.
    ASSERT_EQ(ctx.dialogs.size(), 1u) << dialog.method;
    EXPECT_EQ(ctx.dialogs[0].title, dialog.title);
    ASSERT_EQ(ctx.dialogs[0].filters.size(), 2u) << dialog.method;
    EXPECT_EQ(ctx.dialogs[0].filters[0].displayName, dialog.typeName);
    EXPECT_EQ(ctx.dialogs[0].filters[0].pattern, dialog.typePattern);
    EXPECT_EQ(ctx.dialogs[0].filters[1].displayName, "All Files (*.*)");
    EXPECT_EQ(ctx.dialogs[0].filters[1].pattern, "*.*");
  }
}

TEST(FileDialogs, PassCancelAndFailureOnUnchanged) {
  for (const DialogCase& dialog : Dialogs()) {
    App app;
    FakeRunContext ctx;
    app.startup(&ctx);
    // dialogAnswer is still default-built here, an empty value with no error, which plays a
    // cancelled dialog.
    const mirelo::Result<std::string> cancelled = dialog.open(app);
    EXPECT_EQ(cancelled.value, "") << dialog.method;
    EXPECT_FALSE(cancelled.error) << dialog.method;

    ctx.dialogAnswer = {{}, mirelo::Error::New("portal went away")};
    EXPECT_EQ(dialog.open(app).error.Text(), "portal went away") << dialog.method;
  }
}

TEST(FileDialogs, FailBeforeStartup) {
  for (const DialogCase& dialog : Dialogs()) {
    App app;
    EXPECT_EQ(dialog.open(app).error.Text(), "the window is not ready for a file dialog yet")
        << dialog.method;
  }
}

}  // namespace
}  // namespace mireloui::testing
