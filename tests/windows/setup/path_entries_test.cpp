/*
 * Checks how one folder is added to and removed from a Windows PATH value, a list of entries
 * separated by semicolons. Both functions take the old value and the folder and return the new
 * value, so the tests compare plain strings and touch no system setting. Entries other than the
 * folder must come through unchanged.
 */
#include "packaging/windows/user-path/path_entries.h"

#include <gtest/gtest.h>

#include <string>

namespace mireloui::user_path {
namespace {

// The Cyrillic letters make the comparison prove that it ignores case beyond ASCII.
constexpr wchar_t kFolder[] = L"C:\\Users\\Иван\\AppData\\Local\\Programs\\mireloui\\bin";

struct Edit {
  const wchar_t* path;
  const wchar_t* expected;
};

TEST(WithFolder, AddsTheFolderOnceAndKeepsEveryOtherEntry) {
  // An empty value gets no leading semicolon, and a trailing one is reused, not doubled. Empty
  // entries and unexpanded variables stay as written.
  const Edit edits[] = {
      {L"", kFolder},
      {L"C:\\Tools;D:\\bin", L"C:\\Tools;D:\\bin;C:\\Users\\Иван\\AppData\\Local\\Programs\\mireloui\\bin"},
      {L"C:\\Tools;", L"C:\\Tools;C:\\Users\\Иван\\AppData\\Local\\Programs\\mireloui\\bin"},
      {L"%USERPROFILE%\\bin;;D:\\bin",
       L"%USERPROFILE%\\bin;;D:\\bin;C:\\Users\\Иван\\AppData\\Local\\Programs\\mireloui\\bin"},
      // There already, in other letters' case or with a trailing backslash.
      {L"C:\\Tools;c:\\users\\иван\\appdata\\local\\programs\\MIRELOUI\\bin\\;D:\\bin",
       L"C:\\Tools;c:\\users\\иван\\appdata\\local\\programs\\MIRELOUI\\bin\\;D:\\bin"},
  };
  for (const Edit& edit : edits) EXPECT_EQ(WithFolder(edit.path, kFolder), edit.expected) << edit.path;
}

TEST(WithoutFolder, RemovesOnlyEntriesNamingTheFolder) {
  // In the third row the first and last entries name the folder; C:\Tools and the empty entry
  // remain, giving "C:\Tools;".
  const Edit edits[] = {
      {kFolder, L""},
      {L"C:\\Tools;C:\\Users\\Иван\\AppData\\Local\\Programs\\mireloui\\bin;D:\\bin", L"C:\\Tools;D:\\bin"},
      {L"C:\\USERS\\ИВАН\\AppData\\Local\\Programs\\mireloui\\bin\\;C:\\Tools;;"
       L"C:\\Users\\Иван\\AppData\\Local\\Programs\\mireloui\\bin",
       L"C:\\Tools;"},
      // Names that only begin or end like the folder stay.
      {L"C:\\Users\\Иван\\AppData\\Local\\Programs\\mireloui\\bin2;Programs\\mireloui\\bin",
       L"C:\\Users\\Иван\\AppData\\Local\\Programs\\mireloui\\bin2;Programs\\mireloui\\bin"},
      {L"", L""},
  };
  for (const Edit& edit : edits) EXPECT_EQ(WithoutFolder(edit.path, kFolder), edit.expected) << edit.path;
}

TEST(UserPath, ALongValueKeepsEveryCharacterThroughAddAndRemove) {
  std::wstring path;
  for (int entry = 0; path.size() < 40000; ++entry)
    path += L"C:\\Tools\\folder-" + std::to_wstring(entry) + L";";
  // Ends without a semicolon, so adding inserts exactly one and removing restores the same text.
  path += L"D:\\last";
  const std::wstring added = WithFolder(path, kFolder);
  EXPECT_EQ(added, path + L";" + kFolder);
  EXPECT_EQ(WithoutFolder(added, kFolder), path);
}

}  // namespace
}  // namespace mireloui::user_path
