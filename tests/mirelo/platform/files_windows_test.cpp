/*
 * Checks the file functions against Windows access lists, paths and process tokens, mostly with
 * Cyrillic names. Names pass between the UTF-8 of the platform functions and the UTF-16 of the
 * system calls, so that conversion is tested too. The refusal tests make a file or folder private
 * through the platform functions, then widen its access list with a helper and ask again, so that
 * the added grant alone explains the new answer. The last tests compare known folders with the
 * environment and ask whom a process runs as.
 */
#include <aclapi.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include "mirelo/platform/files.h"
#include "mirelo/platform/home.h"
#include "mirelo/platform/owner_only_windows.h"
#include "mirelo/platform/support_windows.h"
#include "tests/mirelo/platform/windows_folder.h"

namespace {

using mirelo::platform::Utf16;
using mirelo::platform::Utf8;
using mirelo::testing::WindowsFolder;
using ::testing::HasSubstr;

// Gives Everyone the rights on the file or folder, beside what it had.
void OpenToEveryone(const std::string& path, DWORD rights) {
  const std::wstring wide = Utf16(path);
  ACL* current = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The list returned in current lies inside descriptor, so descriptor may be freed only after the
  // lists have been merged, and current is not freed by itself.
  ASSERT_EQ(::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &current, nullptr, &descriptor),
            ERROR_SUCCESS);
  // The entry built here keeps a pointer to name and no copy, so name must live until
  // SetEntriesInAclW has used it. NO_INHERITANCE limits the grant to this one object.
  EXPLICIT_ACCESSW everyone{};
  wchar_t name[] = L"Everyone";
  ::BuildExplicitAccessWithNameW(&everyone, name, rights, GRANT_ACCESS, NO_INHERITANCE);
  ACL* widened = nullptr;
  // Merges the new entry with the old ones into a newly allocated list, so the user keeps the
  // access the later reads depend on.
  ASSERT_EQ(::SetEntriesInAclW(1, &everyone, current, &widened), ERROR_SUCCESS);
  ASSERT_EQ(::SetNamedSecurityInfoW(const_cast<wchar_t*>(wide.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION, nullptr, nullptr, widened, nullptr),
            ERROR_SUCCESS);
  ::LocalFree(widened);
  ::LocalFree(descriptor);
}

TEST(Utf16, CarriesCyrillicBothWays) {
  const std::string name = "Пользователь\\Документы\\маршруты.bat";
  EXPECT_EQ(Utf16(name), L"Пользователь\\Документы\\маршруты.bat");
  EXPECT_EQ(Utf8(Utf16(name)), name);
  EXPECT_EQ(Utf16(""), L"");
  // Bytes that are no UTF-8 are replaced, not dropped or passed through.
  EXPECT_EQ(Utf16("a\xff"), L"a\xfffd");
}

TEST(PrivateFiles, LiveInCyrillicFoldersForTheUserAlone) {
  const WindowsFolder base;
  const std::string folder = base.Path(L"Иван\\настройки");
  ASSERT_FALSE(mirelo::platform::MakePrivateFolder(folder));
  const std::string file = folder + "\\роутеры.json";

  const auto created = mirelo::platform::CreatePrivateFileIfMissing(file, "первый");
  ASSERT_FALSE(created.error) << created.error.Text();
  EXPECT_TRUE(created.value);
  EXPECT_FALSE(mirelo::platform::CreatePrivateFileIfMissing(file, "второй").value);
  // Still the first text: the second creation reported false and wrote nothing.
  EXPECT_EQ(mirelo::platform::ReadWholeFile(file, {.ownerOnly = true}).value, "первый");

  ASSERT_FALSE(mirelo::platform::ReplacePrivateFile(file, "третий"));
  // ownerOnly is asked again because the replacement must be as private as the file it took the
  // place of.
  const auto read = mirelo::platform::ReadWholeFile(file, {.followLinks = false, .ownerOnly = true});
  ASSERT_FALSE(read.error) << read.error.Text();
  EXPECT_EQ(read.value, "третий");
  // Only the file itself is left: nothing written aside stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Utf16(folder)), {}), 1);
}

TEST(PrivateFiles, AFileOrFolderOpenToOthersIsRefused) {
  const WindowsFolder base;
  const std::string file = base.Path(L"ключ");
  // There is no such file yet, so this also shows that replacing creates one. It starts out
  // private.
  ASSERT_FALSE(mirelo::platform::ReplacePrivateFile(file, "secret"));
  OpenToEveryone(file, GENERIC_READ);
  const auto read = mirelo::platform::ReadWholeFile(file, {.ownerOnly = true});
  EXPECT_THAT(read.error.Text(), HasSubstr("is open to other users"));
  EXPECT_THAT(read.error.Text(), HasSubstr("icacls"));
  // Without the rule the same file reads.
  EXPECT_EQ(mirelo::platform::ReadWholeFile(file).value, "secret");

  const std::string folder = base.Path(L"общая");
  ASSERT_FALSE(mirelo::platform::MakePrivateFolder(folder));
  // Only the access list changes between the two calls, so a folder accepted a moment ago must be
  // checked anew each time.
  OpenToEveryone(folder, GENERIC_WRITE);
  EXPECT_THAT(mirelo::platform::MakePrivateFolder(folder).Text(), HasSubstr("may be written by other users"));
}

TEST(ReadWholeFile, RefusesWhatIsNoRegularFile) {
  const WindowsFolder base;
  EXPECT_THAT(mirelo::platform::ReadWholeFile(base.Path()).error.Text(), HasSubstr("Is a directory"));
  // The device opens without trouble, so the refusal has to come from looking at what kind of file
  // it is.
  EXPECT_THAT(mirelo::platform::ReadWholeFile("NUL").error.Text(), HasSubstr("not a regular file"));
  EXPECT_THAT(mirelo::platform::ReadWholeFile(base.Path(L"нет")).error.Text(), HasSubstr("open "));
  ASSERT_FALSE(mirelo::platform::ReplacePrivateFile(base.Path(L"большой"), std::string(100, 'x')));
  EXPECT_THAT(mirelo::platform::ReadWholeFile(base.Path(L"большой"), {.maxBytes = 10}).error.Text(),
              HasSubstr("larger than 10 bytes"));
}

TEST(AbsolutePath, FollowsTheSystemsFullPathRule) {
  const WindowsFolder base;
  // Relative paths start from the process's current directory, so this gives the cases below a
  // known base.
  ASSERT_TRUE(::SetCurrentDirectoryW(Utf16(base.Path()).c_str()));
  for (const auto& [given, expected] : {
           std::pair{std::string("маршруты/список.bat"), base.Path(L"маршруты\\список.bat")},
           std::pair{std::string("a\\..\\b\\.\\c\\"), base.Path(L"b\\c")},
           std::pair{std::string(""), base.Path()},
           std::pair{std::string("C:/"), std::string("C:\\")},
       }) {
    const auto absolute = mirelo::platform::AbsolutePath(given);
    ASSERT_FALSE(absolute.error) << given;
    EXPECT_EQ(absolute.value, expected) << given;
  }
}

TEST(KnownFolders, AreTheProfileAndRoamingApplicationDataInUtf8) {
  for (const auto& [folder, variable] : {std::pair{mirelo::platform::HomeDirectory(), L"USERPROFILE"},
                                         std::pair{mirelo::platform::ConfigDirectory(), L"APPDATA"}}) {
    ASSERT_FALSE(folder.error) << folder.error.Text();
    // Windows sets these variables for the user's session, which gives a value to compare with
    // that does not come from the functions under test.
    const wchar_t* expected = _wgetenv(variable);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(folder.value, Utf8(expected));
  }
}

// Whom a process runs as: this program's processes are the user's; one that cannot be asked is an
// error naming it, never taken for the user's.
TEST(ProcessUser, TellsTheUsersOwnProcessesAndNamesOneThatCannotBeAsked) {
  const auto self = mirelo::platform::RunsAsUser(::GetCurrentProcessId());
  ASSERT_FALSE(self.error) << self.error.Text();
  EXPECT_TRUE(self.value);

  wchar_t program[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  // The quotes keep a program path with spaces in one piece. The string must be writable because
  // CreateProcessW may change the command line in place.
  std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --gtest_list_tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // Started suspended, the child runs none of its code and cannot exit before it is asked about.
  ASSERT_TRUE(::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                               nullptr, nullptr, &startup, &child));
  // The answer is kept and checked only after the child has been ended and its handles closed: a
  // failing ASSERT returns at once and would leave a suspended process behind.
  const auto running = mirelo::platform::RunsAsUser(child.dwProcessId);
  ::TerminateProcess(child.hProcess, 0);
  ::WaitForSingleObject(child.hProcess, INFINITE);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  ASSERT_FALSE(running.error) << running.error.Text();
  EXPECT_TRUE(running.value);

  // Process 0, the system's idle process, opens to no one.
  const auto closed = mirelo::platform::RunsAsUser(0);
  ASSERT_TRUE(closed.error);
  EXPECT_THAT(closed.error.Text(), HasSubstr("cannot tell who runs process 0"));
}

}  // namespace
