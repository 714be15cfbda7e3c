#include "mirelo/platform/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_directory.h"

namespace {

using mirelo::platform::ReadWholeFile;
using ::testing::HasSubstr;

TEST(ReadWholeFile, ReadsBytesAndRefusesWhatIsNotAFile) {
  mirelo::testing::TempDirectory directory;
  const std::string bytes("a\0b\r\n\xff", 6);
  EXPECT_EQ(ReadWholeFile(directory.WriteFile("f.bin", bytes)).value, bytes);
  EXPECT_THAT(ReadWholeFile(directory.Path()).error.Text(), HasSubstr("Is a directory"));
  EXPECT_THAT(ReadWholeFile(directory.Path() + "/missing").error.Text(), HasSubstr("No such file"));
}

TEST(AbsolutePath, ResolvesDotsAndTheEmptyPath) {
  const std::string current = std::filesystem::current_path().string();
  const std::vector<std::pair<std::string, std::string>> cases = {{"", current},
                                                                  {".", current},
                                                                  {"/a/b/../c/./d", "/a/c/d"},
                                                                  {"/a//b/", "/a/b"},
                                                                  {"x/../y", current + "/y"}};
  for (const auto& [given, expected] : cases)
    EXPECT_EQ(mirelo::platform::AbsolutePath(given).value, expected) << given;
}

}  // namespace
