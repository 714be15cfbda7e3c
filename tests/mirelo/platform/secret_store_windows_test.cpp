#include <gtest/gtest.h>

#include "mirelo/platform/secret_store.h"

namespace {

using mirelo::platform::KeyringEntry;

TEST(CredentialManager, KeepsOnePasswordPerAddressAndLogin) {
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

}  // namespace
