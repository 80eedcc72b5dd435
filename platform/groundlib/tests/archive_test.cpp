// Archive transfers, the format header and the refusals of bad input.
#include "groundlib/archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Takes ints, so numbers and characters mix in one list; each keeps only its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// Reads must repeat the order of the writes, because the stored bytes carry no type marks. The
// values sit at the edges of their types: the smallest long, the largest unsigned long and the
// smallest denormal double, which must come back exactly.
TEST(Archive, RoundTripsEveryForm) {
  QNMemoryStream s;
  {
    QNArchive out(s, QNArchive::Direction::Store);
    out.WriteByte(0xAB);
    out.WriteShort(-12345);
    out.WriteLong(INT32_MIN);
    out.WriteULong(0xFFFFFFFFu);
    out.WriteDouble(-1.5e300);
    out.WriteDouble(std::numeric_limits<double>::denorm_min());
    out.WriteString("");
    // The length is passed because a plain C string would end at the NUL. The eight bytes are h,
    // two for the accented letter, l, l, o, the NUL and x.
    out.WriteString(std::string_view("h\xC3\xA9llo\0x", 8));  // an embedded NUL stays
    const uint8_t block[] = {0, 1, 2, 255};
    out.WriteBlock(block);
    ASSERT_TRUE(out.Status().IsSuccess());
  }
  s.Rewind();
  QNArchive in(s, QNArchive::Direction::Load);
  uint8_t b = 0;
  int16_t sh = 0;
  int32_t l = 0;
  uint32_t ul = 0;
  double d1 = 0, d2 = 0;
  QNString e, str;
  std::vector<uint8_t> block;
  EXPECT_TRUE(in.ReadByte(b));
  EXPECT_TRUE(in.ReadShort(sh));
  EXPECT_TRUE(in.ReadLong(l));
  EXPECT_TRUE(in.ReadULong(ul));
  EXPECT_TRUE(in.ReadDouble(d1));
  EXPECT_TRUE(in.ReadDouble(d2));
  EXPECT_TRUE(in.ReadString(e));
  EXPECT_TRUE(in.ReadString(str));
  EXPECT_TRUE(in.ReadBlock(block));
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(sh, -12345);
  EXPECT_EQ(l, INT32_MIN);
  EXPECT_EQ(ul, 0xFFFFFFFFu);
  EXPECT_EQ(d1, -1.5e300);
  EXPECT_EQ(d2, std::numeric_limits<double>::denorm_min());
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_EQ(str, std::string_view("h\xC3\xA9llo\0x", 8));
  EXPECT_EQ(block, Bytes({0, 1, 2, 255}));
  // Nothing left over shows that the reads consumed exactly what the writes produced.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_TRUE(in.Status().IsSuccess());
}

TEST(Archive, BytesAreLittleEndian) {
  QNMemoryStream s;
  QNArchive out(s, QNArchive::Direction::Store);
  out.WriteShort(0x0102);
  out.WriteLong(0x03040506);
  out.WriteString("ab");
  // The short 0x0102 is stored as 02 01. The string is a four-byte length, here 2, followed by its
  // bytes with no terminator.
  EXPECT_EQ(s.Bytes(), Bytes({0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 2, 0, 0, 0, 'a', 'b'}));
}

// Three bytes are too few for a four-byte long. The failed read must overwrite the 77 with 0, so
// that a caller who ignores the result does not go on with a stale value.
TEST(Archive, ShortReadIsStickyAndZeroesOutputs) {
  QNMemoryStream s(Bytes({1, 2, 3}));
  QNArchive in(s, QNArchive::Direction::Load);
  int32_t l = 77;
  EXPECT_FALSE(in.ReadLong(l));
  EXPECT_EQ(l, 0);
  EXPECT_EQ(in.ErrorCode(), kQNArchiveTruncated);
  uint8_t b = 9;
  EXPECT_FALSE(in.ReadByte(b));  // sticky, although a byte would be there
  EXPECT_EQ(b, 0);
  EXPECT_TRUE(in.Status().IsFailure());
  EXPECT_EQ(in.Status().Code(), kQNArchiveTruncated);
}

// A length or count is checked against the bytes that are left. The first case claims 0x7FFFFFFF
// bytes with one present; the third claims 3 items of 8 bytes, 24 in all, with nine present. Four
// FF bytes are -1 when read as a signed length.
TEST(Archive, HostileLengthsAndCountsFailWithoutAllocating) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int which;  // 0 string, 1 block, 2 count of 8-byte items, 3 negative string length
  };
  const Case cases[] = {
      {.name = "string longer than stream", .bytes = Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a'}), .which = 0},
      {.name = "block longer than stream", .bytes = Bytes({10, 0, 0, 0, 1, 2}), .which = 1},
      {.name = "count beyond bytes", .bytes = Bytes({3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), .which = 2},
      {.name = "negative length", .bytes = Bytes({0xFF, 0xFF, 0xFF, 0xFF}), .which = 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNMemoryStream s(c.bytes);
    QNArchive in(s, QNArchive::Direction::Load);
    QNString str;
    std::vector<uint8_t> block;
    uint32_t n = 99;
    switch (c.which) {
      // Both string cases go through the same call and differ only in the stored length.
      case 0: case 3: EXPECT_FALSE(in.ReadString(str)); EXPECT_TRUE(str.IsEmpty()); break;
      case 1: EXPECT_FALSE(in.ReadBlock(block)); EXPECT_TRUE(block.empty()); break;
      case 2: EXPECT_FALSE(in.ReadCount(n, 8)); EXPECT_EQ(n, 0u); break;
    }
    EXPECT_EQ(in.ErrorCode(), kQNArchiveBadCount);
  }
}

TEST(Archive, CountsThatFitAreAccepted) {
  QNMemoryStream s(Bytes({2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  QNArchive in(s, QNArchive::Direction::Load);
  uint32_t n = 0;
  // Two items of 4 bytes need exactly the 8 bytes that follow the count, so this is the largest
  // count that passes.
  EXPECT_TRUE(in.ReadCount(n, 4));
  EXPECT_EQ(n, 2u);
  // A count of zero-size items is still bounded by the bytes left.
  EXPECT_TRUE(in.CheckCount(8, 0));
  // Eight bytes are still unread, since ReadCount consumed only the count itself. Nine items are
  // refused although their stated size is zero.
  EXPECT_FALSE(in.CheckCount(9, 0));
}

TEST(Archive, FailedWriteIsSticky) {
  QNMemoryStream s;
  s.FailWritesAfter(2);
  QNArchive out(s, QNArchive::Direction::Store);
  out.WriteLong(1);
  out.WriteLong(2);  // refused
  out.WriteLong(3);
  EXPECT_EQ(out.Status().Code(), kQNArchiveWriteFailed);
  // Four bytes are the first long alone: neither the refused second write nor the third one after
  // it adds anything.
  EXPECT_EQ(s.Bytes().size(), 4u);
}

// Builds a stream holding nothing but a header, rewound so that the caller can load it from the
// first byte.
QNMemoryStream HeaderStream(const char* name, double version) {
  QNMemoryStream s;
  QNArchive out(s, QNArchive::Direction::Store);
  out.WriteHeader({.versionText = "written by a test", .formatName = name, .version = version});
  s.Rewind();
  return s;
}

// The format name is compared without its version mark, so a stored V1.1 matches an expected V1.3,
// while "VX" is not taken for a mark and makes the name differ. The version number is judged on
// its own in thousandths: 1.3001 becomes 1300 and passes against 1.3, but 1.3006 rounds to 1301
// and counts as newer.
TEST(FormatHeader, AcceptsKnownVersionsAndRefusesOthers) {
  struct Case {
    const char* stored;
    double storedVersion;
    const char* expected;
    double current;
    uint16_t code;  // 0: accepted
  };
  const Case cases[] = {
      {"RDBLINK Format V1.3", 1.3, "RDBLINK Format V1.3", 1.3, 0},
      {"RDBLINK Format V1.1", 1.1, "RDBLINK Format V1.3", 1.3, 0},   // older accepted
      {"RDBLINK Format V1.4", 1.4, "RDBLINK Format V1.3", 1.3, kQNArchiveNewerVersion},
      {"RDBLINK Format V1.3", 1.3001, "RDBLINK Format V1.3", 1.3, 0},  // same thousandth
      {"RDBLINK Format V1.3", 1.3006, "RDBLINK Format V1.3", 1.3, kQNArchiveNewerVersion},
      {"DPG Format V1.3", 1.3, "RDBLINK Format V1.3", 1.3, kQNArchiveWrongFormat},
      {"RDBLINK Format", 1.0, "RDBLINK Format V1.3", 1.3, 0},  // name without a version mark
      {"RDBLINK Format VX", 1.0, "RDBLINK Format V1.3", 1.3, kQNArchiveWrongFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    QNMemoryStream s = HeaderStream(c.stored, c.storedVersion);
    QNArchive in(s, QNArchive::Direction::Load);
    QNFormatHeader h;
    QNSuccess r = in.ReadHeader(c.expected, c.current, h);
    if (c.code == 0) {
      EXPECT_TRUE(r.IsSuccess());
      EXPECT_EQ(h.formatName, c.stored);
      // After a good header the archive reports the stored version, not the current one: 1100 for
      // the V1.1 case, though the reader is at 1.3.
      EXPECT_EQ(in.CurrentVersion(), QNVersionThousandths(c.storedVersion));
    } else {
      EXPECT_TRUE(r.IsFailure());
      EXPECT_EQ(r.Code(), c.code);
    }
  }
}

TEST(FormatHeader, TruncatedAndNonFiniteHeadersFail) {
  QNMemoryStream whole = HeaderStream("UserDim", 1.0);
  // Tries each length from zero to one byte short of the whole header. The full length is left out
  // because that header is valid.
  for (size_t cut = 0; cut < whole.Bytes().size(); ++cut) {
    SCOPED_TRACE(cut);
    QNMemoryStream s(whole.Bytes().data(), cut);
    QNArchive in(s, QNArchive::Direction::Load);
    QNFormatHeader h;
    EXPECT_TRUE(in.ReadHeader("UserDim", 1.0, h).IsFailure());
  }
  // The NaN is written without complaint and refused on loading, as a bad value and not as a
  // version mismatch.
  QNMemoryStream nan = HeaderStream("UserDim", std::nan(""));
  QNArchive in(nan, QNArchive::Direction::Load);
  QNFormatHeader h;
  EXPECT_EQ(in.ReadHeader("UserDim", 1.0, h).Code(), kQNArchiveBadValue);
}

TEST(FormatHeader, VersionsCompareAsThousandths) {
  EXPECT_EQ(QNVersionThousandths(1.1), 1100);
  EXPECT_EQ(QNVersionThousandths(1.10), QNVersionThousandths(1.1));
  // 999.999 thousandths round to 1000; cutting off the fraction would give 999. Infinity has no
  // thousandths and answers INT32_MIN.
  EXPECT_EQ(QNVersionThousandths(0.999999), 1000);
  EXPECT_EQ(QNVersionThousandths(std::numeric_limits<double>::infinity()), INT32_MIN);
}

}  // namespace
