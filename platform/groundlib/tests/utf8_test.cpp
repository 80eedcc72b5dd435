// QNEncodeUtf8: each sequence length at its bounds, and the code points
// UTF-8 cannot carry.
#include "groundlib/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(Utf8, EncodesEachLengthAndReplacesWhatUtf8CannotCarry) {
  struct Case {
    char32_t cp;
    std::string want;
  };
  const Case cases[] = {
      {0x00, std::string(1, '\0')}, {U'A', "A"}, {0x7F, "\x7F"},
      {0x80, "\xC2\x80"}, {0xE9, "\xC3\xA9"}, {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"}, {0x20AC, "\xE2\x82\xAC"}, {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      // Surrogates and values past U+10FFFF become U+FFFD.
      {0xD800, "\xEF\xBF\xBD"}, {0xDFFF, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"}, {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.cp));
    EXPECT_EQ(QNEncodeUtf8(c.cp), c.want);
  }
}

}  // namespace
