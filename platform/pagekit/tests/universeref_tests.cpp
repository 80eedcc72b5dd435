// The universe reference value: validity, equality, copies, stored form.
#include <gtest/gtest.h>

#include "groundlib/archive.h"
#include "pagekit/universeref.h"

TEST(UniverseRefTest, ValidityAndEquality) {
  QNUniverseRef empty;
  EXPECT_FALSE(empty.IsValid());
  QNUniverseRef ref("efashion", 3, 17);
  EXPECT_TRUE(ref.IsValid());
  QNUniverseRef copy = ref;
  EXPECT_EQ(copy, ref);
  // Each of the first three entries changes exactly one field of ref, so an equality that skipped
  // a field fails under that field's name.
  struct Case {
    const char* name;
    QNUniverseRef other;
  } differing[] = {
      {"text", QNUniverseRef("efashion2", 3, 17)},
      {"first number", QNUniverseRef("efashion", 4, 17)},
      {"second number", QNUniverseRef("efashion", 3, 18)},
      {"empty", QNUniverseRef()},
  };
  for (const Case& c : differing) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.other == ref);
  }
  copy.Clear();
  EXPECT_EQ(copy, empty);
  EXPECT_EQ(ref.GetText(), "efashion");  // the copy was independent
}

TEST(UniverseRefTest, StoredFormRoundTripsAndHasItsLayout) {
  // The numbers cover a negative value and the largest signed 32-bit one; the last text has
  // two-byte UTF-8 characters.
  const QNUniverseRef cases[] = {QNUniverseRef(), QNUniverseRef("u", -1, 0x7FFFFFFF),
                                 QNUniverseRef("Ventes \xc3\xa9t\xc3\xa9", 12, 34)};
  for (const QNUniverseRef& ref : cases) {
    SCOPED_TRACE(ref.GetText().view());
    QNMemoryStream stream;
    QNArchive out(stream, QNArchive::Direction::Store);
    ASSERT_TRUE(ref.Write(out));
    // The empty reference takes 12 bytes and "u" takes 13.
    EXPECT_EQ(stream.Bytes().size(), 4 + ref.GetText().Length() + 4 + 4);
    QNArchive in(stream, QNArchive::Direction::Load);
    // Starting from other values shows that Read replaces all three fields, even when the stored
    // reference is empty.
    QNUniverseRef read("previous", 1, 2);
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read, ref);
  }
}

TEST(UniverseRefTest, ShortStreamFailsAndKeepsTheValue) {
  QNMemoryStream full;
  QNArchive out(full, QNArchive::Direction::Store);
  ASSERT_TRUE(QNUniverseRef("universe", 5, 6).Write(out));
  const std::vector<uint8_t>& bytes = full.Bytes();
  // "universe" stores as 4 + 8 + 4 + 4 = 20 bytes, so the cuts run from 0 to 19 and the complete
  // form is left out.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    QNMemoryStream shortStream(bytes.data(), cut);
    QNArchive in(shortStream, QNArchive::Direction::Load);
    QNUniverseRef read("kept", 7, 8);
    EXPECT_TRUE(read.Read(in).IsFailure());
    // Holds even with one byte missing, so Read may not change the object before everything has
    // loaded.
    EXPECT_EQ(read, QNUniverseRef("kept", 7, 8));
  }
}
