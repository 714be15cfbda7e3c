#include "tests/support/test_keyring.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <string>

namespace mirelo::testing {
namespace {

// The GError's text, freeing it.
std::string Taken(GError* error) {
  std::string text = error->message;
  g_error_free(error);
  return text;
}

}  // namespace

void LockTheKeyring() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_EQ(error, nullptr) << Taken(error);
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &error);
  GList objects{.data = collection, .next = nullptr, .prev = nullptr};
  const gint locked =
      collection != nullptr ? secret_service_lock_sync(service, &objects, nullptr, nullptr, &error) : 0;
  if (collection != nullptr) g_object_unref(collection);
  g_object_unref(service);
  ASSERT_EQ(error, nullptr) << Taken(error);
  ASSERT_EQ(locked, 1) << "the keyring has no default collection to lock";
}

}  // namespace mirelo::testing
