#pragma once

namespace mirelo::testing {

// Locks the test's own keyring (the one tests/cli/with_keyring.sh starts) through the Secret
// Service, as a user locks theirs; nothing can unlock it again in that session, since nobody is
// there to answer the unlock prompt. Fails the test when the keyring cannot be locked.
void LockTheKeyring();

}  // namespace mirelo::testing
