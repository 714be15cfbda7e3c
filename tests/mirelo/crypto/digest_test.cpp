#include "mirelo/crypto/digest.h"

#include <gtest/gtest.h>

namespace {

// Published test vectors: RFC 1321 (MD5), FIPS 180-2 (SHA-256), RFC 4231 case 2 (HMAC-SHA-256) and
// RFC 4648 (base64).
TEST(Digest, MatchesThePublishedVectors) {
  EXPECT_EQ(mirelo::crypto::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(mirelo::crypto::Sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(mirelo::crypto::HmacSha256Hex("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(mirelo::crypto::Base64("foob"), "Zm9vYg==");
  EXPECT_EQ(mirelo::crypto::HexText(std::string("\x00\xff\x10", 3)), "00ff10");
}

}  // namespace
