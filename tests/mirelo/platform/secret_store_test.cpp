// The keyring seam against a real keyring: the test command runs this program inside a private D-Bus
// session with its own unlocked keyring (tests/cli/with_keyring.sh).
#include "mirelo/platform/secret_store.h"

#include <gtest/gtest.h>

#include "tests/support/test_keyring.h"

namespace {

using mirelo::platform::KeyringEntry;
using mirelo::platform::LookUpPassword;
using mirelo::platform::RemovePassword;
using mirelo::platform::StorePassword;

const KeyringEntry kEntry{.address = "http://127.0.0.1:1", .login = "admin"};
const KeyringEntry kOther{.address = "http://127.0.0.1:2", .login = "admin"};

TEST(SecretStore, StoresReplacesFindsAndRemovesAPassword) {
  const KeyringEntry& entry = kEntry;
  ASSERT_FALSE(StorePassword(entry, "пароль-1"));
  ASSERT_FALSE(StorePassword(entry, "пароль-2"));
  EXPECT_EQ(LookUpPassword(entry).value, "пароль-2");
  ASSERT_FALSE(RemovePassword(entry));
  const mirelo::platform::StoredPassword removed = LookUpPassword(entry);
  EXPECT_FALSE(removed.error) << removed.error.Text();
  EXPECT_EQ(removed.value, std::nullopt);
  EXPECT_FALSE(RemovePassword(entry));
  EXPECT_EQ(LookUpPassword(kOther).value, std::nullopt);
}

// With the keyring locked, a stored password is told apart from none: looking it up, removing it or
// storing another fails naming the lock, and it stays. (Runs in a keyring of its own.)
TEST(SecretStore, LockedKeyringIsNamedAndKeepsThePassword) {
  const KeyringEntry& entry = kEntry;
  const KeyringEntry& other = kOther;
  ASSERT_FALSE(StorePassword(entry, "пароль-3"));
  mirelo::testing::LockTheKeyring();
  const mirelo::platform::StoredPassword locked = LookUpPassword(entry);
  EXPECT_EQ(locked.value, std::nullopt);
  EXPECT_TRUE(locked.error.Locked());
  EXPECT_EQ(locked.error.Text(), "the keyring is locked");
  const mirelo::platform::StoredPassword none = LookUpPassword(other);
  EXPECT_FALSE(none.error) << none.error.Text();
  EXPECT_EQ(none.value, std::nullopt);

  const mirelo::platform::KeyringError kept = RemovePassword(entry);
  EXPECT_TRUE(kept.Locked()) << kept.Text();
  EXPECT_TRUE(LookUpPassword(entry).error.Locked());
  const mirelo::platform::KeyringError refused = StorePassword(other, "пароль-4");
  EXPECT_TRUE(refused.Locked()) << refused.Text();
}

}  // namespace
