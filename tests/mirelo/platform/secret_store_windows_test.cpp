/*
 * Tests password storage against the real Windows Credential Manager, whose entries outlive the
 * process; the tests therefore remove what they store, so that the next one starts without it.
 * Besides storing, finding and removing, they check that routers with similar addresses and logins
 * never share an entry. The later tests write entries in the old form straight through the system
 * call, then check that the platform functions move them, leave them alone or take them away,
 * depending on the login they hold.
 */
#include <windows.h>
// wincred.h needs the types of windows.h.
#include <gtest/gtest.h>
#include <wincred.h>

#include <string>

#include "mirelo/platform/secret_store.h"
#include "mirelo/platform/support_windows.h"

namespace {

using mirelo::platform::KeyringEntry;
using mirelo::platform::Utf16;

TEST(CredentialManager, KeepsOnePasswordPerAddressAndLogin) {
  // The two entries share the address and differ only in the login, so finding nothing for the
  // second shows that the login is part of the key.
  const KeyringEntry entry{"http://192.0.2.1", "администратор"};
  const KeyringEntry other{"http://192.0.2.1", "admin"};
  ASSERT_FALSE(mirelo::platform::StorePassword(entry, "пароль-1"));
  ASSERT_FALSE(mirelo::platform::StorePassword(entry, "пароль-2"));
  const auto found = mirelo::platform::LookUpPassword(entry);
  ASSERT_FALSE(found.error) << found.error.Text();
  EXPECT_EQ(found.value, "пароль-2");
  EXPECT_EQ(mirelo::platform::LookUpPassword(other).value, std::nullopt);

  ASSERT_FALSE(mirelo::platform::RemovePassword(entry));
  EXPECT_EQ(mirelo::platform::LookUpPassword(entry).value, std::nullopt);
  // Removing what is not there is no error.
  EXPECT_FALSE(mirelo::platform::RemovePassword(entry));
}

// Pairs that differ, yet are alike once joined with a space or once percent signs, "@" or letters
// outside ASCII are taken as they stand.
TEST(CredentialManager, RoutersWhoseTargetsLookAlikeKeepTheirOwnPasswords) {
  const KeyringEntry alike[][2] = {
      {{"http://192.0.2.1 admin", "x"}, {"http://192.0.2.1", "admin x"}},
      {{"http://192.0.2.1", "a%40b"}, {"http://192.0.2.1", "a@b"}},
      {{"b@http://192.0.2.1", "a"}, {"http://192.0.2.1", "a@b"}},
      {{"http://роутер", "admin"}, {"http://%D1%80%D0%BE%D1%83%D1%82%D0%B5%D1%80", "admin"}},
  };
  for (const auto& [one, two] : alike) {
    SCOPED_TRACE(one.address + " " + one.login);
    ASSERT_FALSE(mirelo::platform::StorePassword(one, "first"));
    // Both passwords are stored before either is read, so a shared entry would show up as "second"
    // in the first look-up.
    ASSERT_FALSE(mirelo::platform::StorePassword(two, "second"));
    EXPECT_EQ(mirelo::platform::LookUpPassword(one).value, "first");
    EXPECT_EQ(mirelo::platform::LookUpPassword(two).value, "second");
    ASSERT_FALSE(mirelo::platform::RemovePassword(one));
    // Removing one must not take the other with it.
    EXPECT_EQ(mirelo::platform::LookUpPassword(two).value, "second");
    ASSERT_FALSE(mirelo::platform::RemovePassword(two));
  }
}

// Writes a password as earlier versions did: under "mireloui:<address> <login>", with the login.
void WriteOldEntry(const std::string& target, const std::string& login, const std::string& password) {
  // The structure holds plain pointers to writable text, so these strings must live until
  // CredWriteW returns.
  std::wstring name = Utf16(target);
  std::wstring user = Utf16(login);
  std::wstring secret = Utf16(password);
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = name.data();
  credential.UserName = user.data();
  // The size is in bytes and leaves out the terminating zero: a six-letter password takes 12 bytes
  // in UTF-16.
  credential.CredentialBlobSize = static_cast<DWORD>(secret.size() * sizeof(wchar_t));
  credential.CredentialBlob = reinterpret_cast<BYTE*>(secret.data());
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  ASSERT_TRUE(::CredWriteW(&credential, 0)) << mirelo::platform::SystemMessage(::GetLastError());
}

bool Exists(const std::string& target) {
  CREDENTIALW* found = nullptr;
  // Any failure to read counts as absent. An entry that is found is allocated by the system and
  // must go back through CredFree.
  if (::CredReadW(Utf16(target).c_str(), CRED_TYPE_GENERIC, 0, &found) == FALSE) return false;
  ::CredFree(found);
  return true;
}

TEST(CredentialManager, MovesAPasswordOfTheOldTargetOnItsFirstLookUp) {
  const KeyringEntry entry{"http://192.0.2.1", "admin"};
  const std::string oldTarget = "mireloui:http://192.0.2.1 admin";
  WriteOldEntry(oldTarget, entry.login, "старый");

  const auto moved = mirelo::platform::LookUpPassword(entry);
  ASSERT_FALSE(moved.error) << moved.error.Text();
  EXPECT_EQ(moved.value, "старый");
  EXPECT_FALSE(Exists(oldTarget));
  // The old entry is gone by now, so this second look-up can succeed only from the place the
  // password was moved to.
  EXPECT_EQ(mirelo::platform::LookUpPassword(entry).value, "старый");
  ASSERT_FALSE(mirelo::platform::RemovePassword(entry));
  EXPECT_EQ(mirelo::platform::LookUpPassword(entry).value, std::nullopt);
}

// The old target "mireloui:http://192.0.2.1 admin x" was shared by two routers; the login it was
// stored with tells whose it is.
TEST(CredentialManager, LeavesAnOldEntryToTheRouterWhoseLoginItHolds) {
  // Address and login joined with a space give the same old target for both routers. The entry is
  // written with the login "admin x", which matches this router and not the one with "x".
  const KeyringEntry owner{"http://192.0.2.1", "admin x"};
  const KeyringEntry other{"http://192.0.2.1 admin", "x"};
  const std::string oldTarget = "mireloui:http://192.0.2.1 admin x";
  WriteOldEntry(oldTarget, owner.login, "его");

  EXPECT_EQ(mirelo::platform::LookUpPassword(other).value, std::nullopt);
  ASSERT_FALSE(mirelo::platform::StorePassword(other, "свой"));
  // Neither the look-up nor the store for the other router may take away an entry that is not its
  // own.
  EXPECT_TRUE(Exists(oldTarget));
  EXPECT_EQ(mirelo::platform::LookUpPassword(owner).value, "его");
  EXPECT_EQ(mirelo::platform::LookUpPassword(other).value, "свой");
  for (const KeyringEntry& entry : {owner, other}) ASSERT_FALSE(mirelo::platform::RemovePassword(entry));
}

// Storing or removing a password leaves no copy under the old target.
TEST(CredentialManager, StoringOrRemovingTakesTheOldEntryAway) {
  const KeyringEntry entry{"http://192.0.2.1", "admin"};
  const std::string oldTarget = "mireloui:http://192.0.2.1 admin";
  WriteOldEntry(oldTarget, entry.login, "старый");
  ASSERT_FALSE(mirelo::platform::StorePassword(entry, "новый"));
  EXPECT_FALSE(Exists(oldTarget));

  // The password stored above is still there under the new target, so the removal now has two
  // copies to take away. The final look-up would find whichever one was left.
  WriteOldEntry(oldTarget, entry.login, "старый");
  ASSERT_FALSE(mirelo::platform::RemovePassword(entry));
  EXPECT_FALSE(Exists(oldTarget));
  EXPECT_EQ(mirelo::platform::LookUpPassword(entry).value, std::nullopt);
}

}  // namespace
