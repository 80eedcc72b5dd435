// The stored-text cipher: round trips, block lengths, key changes, refusals.
#include "groundlib/cipher.h"

#include <gtest/gtest.h>

namespace {

// Lengths 0 to 17 cross the eight-byte block boundary twice, which covers texts just below, at and
// just above a whole block.
TEST(Cipher, RoundTripsWithWholeBlocks) {
  for (size_t len = 0; len <= 17; ++len) {
    SCOPED_TRACE(len);
    std::string plain;
    for (size_t i = 0; i < len; ++i) plain.push_back(static_cast<char>('a' + i));
    auto coded = QNCipher::Encode(plain);
    // There is always some padding, so a text that fills its block gains another one: 7 bytes give
    // 8, 8 give 16 and 17 give 24.
    EXPECT_EQ(coded.size(), (len / 8) * 8 + 8);
    EXPECT_EQ(coded.size(), QNCipher::EncodedLength(len));
    // Very short texts are skipped: an empty one is found in anything, and one or two bytes could
    // match by chance.
    if (len >= 4) {
      EXPECT_EQ(std::string(coded.begin(), coded.end()).find(plain.substr(0, 4)), std::string::npos);
    }
    QNString back;
    ASSERT_TRUE(QNCipher::Decode(coded, back).IsSuccess());
    EXPECT_EQ(back, plain);
  }
  QNString back;
  auto utf8 = QNCipher::Encode("p\xC3\xA4ss\xE2\x82\xAC");
  ASSERT_TRUE(QNCipher::Decode(utf8, back).IsSuccess());
  EXPECT_EQ(back, "p\xC3\xA4ss\xE2\x82\xAC");
}

TEST(Cipher, RefusesBadLengthsAndAnotherKey) {
  QNString out;
  EXPECT_TRUE(QNCipher::Decode({}, out).IsFailure());
  const uint8_t seven[7] = {};
  EXPECT_TRUE(QNCipher::Decode(seven, out).IsFailure());
  auto coded = QNCipher::Encode("secret");
  QNCipher::SetKey("another key");
  EXPECT_NE(QNCipher::Encode("secret"), coded);
  QNString back;
  QNSuccess r = QNCipher::Decode(coded, back);
  // The key is shared static state, so it is restored before the ASSERT below could leave the test
  // early.
  QNCipher::ResetKey();
  // A wrong key almost surely breaks the padding; when it does not, the text differs.
  if (r.IsSuccess()) {
    EXPECT_NE(back, "secret");
  }
  ASSERT_TRUE(QNCipher::Decode(coded, back).IsSuccess());
  EXPECT_EQ(back, "secret");
}

}  // namespace
