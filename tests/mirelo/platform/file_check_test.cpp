// The command line's look at a file before it runs: the same answers on every system, Cyrillic
// names included.
#include <gtest/gtest.h>

#include "mirelo/platform/files.h"
#include "tests/support/temp_directory.h"

namespace {

TEST(CheckIsFile, TakesAFileAndNamesWhatIsThereInstead) {
  const mirelo::testing::TempDirectory folder;
  const std::string file = folder.WriteFile("Мой VPN.conf", "[Interface]\n");
  // The file is there only to bring its folder into being.
  folder.WriteFile("папка/x", "");
  const std::string subfolder = folder.Path() + "/папка";
  const std::string missing = folder.Path() + "/Нет такого.conf";
  const std::string belowMissing = folder.Path() + "/нет/Мой VPN.conf";
  // Here a regular file stands where a folder is needed. POSIX systems report that as ENOTDIR and
  // not ENOENT, yet the answer expected is the same "no such file".
  const std::string belowFile = file + "/внутри.conf";

  EXPECT_FALSE(mirelo::platform::CheckIsFile(file)) << mirelo::platform::CheckIsFile(file).Text();
  const struct {
    std::string path;
    std::string says;
  } refused[] = {
      {missing, "no such file: " + missing},
      {belowMissing, "no such file: " + belowMissing},
      {belowFile, "no such file: " + belowFile},
      {subfolder, subfolder + " is a folder, not a file"},
  };
  // The texts are compared whole, so the path must come back exactly as it was given, Cyrillic
  // letters included.
  for (const auto& [path, says] : refused) EXPECT_EQ(mirelo::platform::CheckIsFile(path).Text(), says);
}

}  // namespace
