// Connection definitions: secrets never shown, stored form, the store by id.
#include <gtest/gtest.h>

#include <algorithm>

#include "groundlib/archive.h"
#include "pagekit/connection.h"

namespace {
QNConnectionDefinition Sample() {
  return QNConnectionDefinition("Sales", "ODBC", "DSN=sales;UID=qn;PWD=s3cret;", "PostgreSQL",
                                "AutoCommit=1", 77);
}

bool Contains(const std::vector<uint8_t>& bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}
}  // namespace

TEST(ConnectionTest, RedactionMasksPasswordsInEveryConnectStringForm) {
  struct Case {
    const char* connect;
    const char* shown;
  } cases[] = {
      {"DSN=sales;UID=qn;PWD=s3cret;", "DSN=sales;UID=qn;PWD=***;"},
      {"DSN=sales;UID=qn;pwd={a;b}}c};Port=1", "DSN=sales;UID=qn;pwd=***;Port=1"},
      {"UID=qn;PWD={unterminated", "UID=qn;PWD=***"},
      {"host=localhost port=5432 dbname=qn_test user=qn password=qn",
       "host=localhost port=5432 dbname=qn_test user=qn password=***"},
      {"host=h password='a b c' user=u", "host=h password=*** user=u"},
      {"Password = hidden ; User=u", "Password = ***; User=u"},
      {"scott/tiger@orcl", "scott/***@orcl"},
      {"scott/tiger", "scott/***"},
      {"postgresql://qn:secret@localhost/qn_test", "postgresql://qn:***@localhost/qn_test"},
      {"DSN=nopassword;UID=qn", "DSN=nopassword;UID=qn"},
      {"PWD=", "PWD="},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect);
    EXPECT_EQ(QNConnectionDefinition::RedactConnectString(c.connect), c.shown);
  }
}

TEST(ConnectionTest, DisplayTextNeverHoldsThePassword) {
  QNString shown = Sample().DisplayText();
  EXPECT_EQ(shown.Find("s3cret"), QNString::npos);
  EXPECT_NE(shown.Find("Sales"), QNString::npos);
  EXPECT_NE(shown.Find("PostgreSQL"), QNString::npos);
}

TEST(ConnectionTest, StoredFormRoundTripsWithoutTheConnectStringInClear) {
  const QNConnectionDefinition definition = Sample();
  QNMemoryStream stream;
  QNArchive out(stream, QNArchive::Direction::Store);
  ASSERT_TRUE(definition.Write(out));
  EXPECT_FALSE(Contains(stream.Bytes(), "s3cret"));
  EXPECT_TRUE(Contains(stream.Bytes(), "Sales"));
  QNArchive in(stream, QNArchive::Direction::Load);
  QNConnectionDefinition read;
  ASSERT_TRUE(read.Read(in));
  EXPECT_EQ(read, definition);
}

TEST(ConnectionTest, DamagedStoredFormFailsAndKeepsTheValue) {
  QNMemoryStream stream;
  QNArchive out(stream, QNArchive::Direction::Store);
  ASSERT_TRUE(Sample().Write(out));
  std::vector<uint8_t> bytes = stream.Bytes();
  const QNConnectionDefinition kept("kept", "SQLite", "file.db", "SQLite", "", 1);
  for (size_t cut = 0; cut < bytes.size(); cut += 3) {
    SCOPED_TRACE(cut);
    QNMemoryStream shortStream(bytes.data(), cut);
    QNArchive in(shortStream, QNArchive::Direction::Load);
    QNConnectionDefinition read = kept;
    EXPECT_TRUE(read.Read(in).IsFailure());
    EXPECT_EQ(read, kept);
  }
  // A scrambled block that does not decode (a changed key, a damaged byte).
  const size_t blockStart = 4 + 5 + 4 + 4;  // after "Sales" and "ODBC"
  bytes[blockStart + 4 + 2] ^= 0x5A;
  bytes[blockStart + 4 + 30] ^= 0x5A;
  QNMemoryStream damaged(bytes);
  QNArchive in(damaged, QNArchive::Direction::Load);
  QNConnectionDefinition read = kept;
  EXPECT_TRUE(read.Read(in).IsFailure());
  EXPECT_EQ(read, kept);
}

TEST(ConnectionStoreTest, KeepsDefinitionsById) {
  QNConnectionStore store;
  QNConnectionDefinition out = Sample();
  QNSuccess missing = store.Load(3, out);
  EXPECT_EQ(missing.Code(), kQNPageNoConnection);
  EXPECT_EQ(out, Sample());  // untouched
  store.Store(3, Sample());
  QNConnectionDefinition other("Other", "SQLite", "file.db", "SQLite", "", 0);
  store.Store(9, other);
  store.Store(3, other);  // replaces
  ASSERT_TRUE(store.Load(3, out));
  EXPECT_EQ(out, other);
  store.Remove(3);
  EXPECT_FALSE(store.Contains(3));
  EXPECT_TRUE(store.Contains(9));
}

TEST(ConnectionStoreTest, StoreRoundTripsAndRefusesBadStreams) {
  QNConnectionStore store;
  store.Store(1, Sample());
  store.Store(0xFFFF, QNConnectionDefinition("Last", "SQLite", "x.db", "SQLite", "", -5));
  QNMemoryStream stream;
  QNArchive out(stream, QNArchive::Direction::Store);
  ASSERT_TRUE(store.Save(out));

  QNConnectionStore read;
  QNArchive in(stream, QNArchive::Direction::Load);
  ASSERT_TRUE(read.Restore(in));
  ASSERT_EQ(read.Count(), 2u);
  QNConnectionDefinition def;
  ASSERT_TRUE(read.Load(0xFFFF, def));
  EXPECT_EQ(def.GetValue(), -5);
  ASSERT_TRUE(read.Load(1, def));
  EXPECT_EQ(def, Sample());

  // Every truncation fails and leaves the previous contents.
  const std::vector<uint8_t>& bytes = stream.Bytes();
  for (size_t cut = 0; cut < bytes.size(); cut += 5) {
    SCOPED_TRACE(cut);
    QNConnectionStore target;
    target.Store(4, Sample());
    QNMemoryStream shortStream(bytes.data(), cut);
    QNArchive shortIn(shortStream, QNArchive::Direction::Load);
    EXPECT_TRUE(target.Restore(shortIn).IsFailure());
    EXPECT_EQ(target.Count(), 1u);
    EXPECT_TRUE(target.Contains(4));
  }

  // A newer version is refused.
  QNMemoryStream newer;
  QNArchive newerOut(newer, QNArchive::Direction::Store);
  newerOut.WriteHeader(QNFormatHeader{"V2.0", "pagekit Connections V2.0", 2.0});
  newerOut.WriteLong(0);
  QNArchive newerIn(newer, QNArchive::Direction::Load);
  EXPECT_EQ(read.Restore(newerIn).Code(), kQNArchiveNewerVersion);
  EXPECT_EQ(read.Count(), 2u);
}
