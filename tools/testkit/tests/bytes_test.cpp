// The byte builder that layout tests spell their expected bytes with.
#include "testkit/bytes.h"

#include <gtest/gtest.h>

// Compares what chained builder calls produce with bytes spelled out by hand, one table row per
// case, the last mixing fields to pin their order.
TEST(TestBytes, FieldsAreLittleEndianAndTextsCarryTheirLength) {
  struct Case {
    const char* what;
    QNTestBytes built;
    // Low byte first: -2 in 16 bits is 0xFFFE, hence 0xFE, 0xFF. A text's length takes four bytes,
    // so "x" fills five.
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"byte", QNTestBytes().U8(0xAB), {0xAB}},
      {"negative short", QNTestBytes().I16(-2), {0xFE, 0xFF}},
      {"long", QNTestBytes().I32(0x01020304), {0x04, 0x03, 0x02, 0x01}},
      {"negative long", QNTestBytes().I32(-3), {0xFD, 0xFF, 0xFF, 0xFF}},
      {"double 1.0", QNTestBytes().F64(1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"text", QNTestBytes().Text("ab"), {2, 0, 0, 0, 'a', 'b'}},
      {"empty text", QNTestBytes().Text(""), {0, 0, 0, 0}},
      {"raw bytes keep no length", QNTestBytes().Raw("ab"), {'a', 'b'}},
      {"fields in order", QNTestBytes().I16(1).Text("x").U8(7), {1, 0, 1, 0, 0, 0, 'x', 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.built.Bytes(), c.bytes);
  }
}
