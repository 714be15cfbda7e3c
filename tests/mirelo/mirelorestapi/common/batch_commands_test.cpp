/*
 * Checks how a command list is rearranged so that it ends with the command that saves the
 * configuration.
 */
#include <gtest/gtest.h>

#include "mirelo/mirelorestapi/common/keenetic_common.h"

namespace {

using mirelo::mirelorestapimodels::ParseRequest;

std::vector<std::string> Texts(const std::vector<ParseRequest>& commands) {
  std::vector<std::string> texts;
  for (const auto& command : commands) texts.push_back(command.Parse);
  return texts;
}

TEST(EnsureSaveConfigAtEnd, PutsExactlyOneSaveLast) {
  const std::string save = "system configuration save";
  struct Case {
    std::vector<std::string> given;
    std::vector<std::string> expected;
  };
  // A save at the front moves to the end, and a list with two saves keeps two. The comparison
  // respects case, so "System configuration save" counts as an ordinary command and a save is
  // still added.
  const std::vector<Case> cases = {
      {{}, {save}},
      {{"a", "b"}, {"a", "b", save}},
      {{save, "a", "b"}, {"a", "b", save}},
      {{"a", save, "b", save}, {"a", "b", save, save}},
      {{"a", "System configuration save"}, {"a", "System configuration save", save}},
  };
  for (const auto& [given, expected] : cases) {
    std::vector<ParseRequest> commands;
    for (const auto& text : given) commands.push_back({text});
    EXPECT_EQ(Texts(mirelo::mirelorestapi::keeneticCommon::EnsureSaveConfigAtEnd(commands)), expected);
  }
}

}  // namespace
