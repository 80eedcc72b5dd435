// The "RDBLINK" stream: version 1.3 round trips through a real compound
// document, hand-built 1.0 to 1.2 fixtures, the enciphered block sizes, and
// clean failures on foreign, newer and cut streams.
#include "rdblink/linkrecord.h"

#include <gtest/gtest.h>

#include "groundlib/bytestream.h"
#include "groundlib/cipher.h"
#include "oldversions.h"
#include "vaultlib/vault.h"

namespace {

// Every field gets a telling value, so a field lost or swapped on the way shows up in the
// comparison with the record read back. sqlText must equal the first statement: when there are
// statements, loading takes the SQL text from the first of them, and any other text would break
// the round trip.
QNRdbLinkRecord Sample() {
  QNRdbLinkRecord r;
  r.resultNames = {"Sales DAC1#1", "Sales DAC1#2"};
  r.name = "Sales DAC1";
  r.connectionId = 7;
  r.firstText = "first";
  r.secondText = "second";
  r.entries = {{"a", "b", "c"}, {"d", "", "f"}};
  r.splitMode = 1;
  // The second statement holds a quote, a semicolon, a line break and a two-byte character, none
  // of which may split or shorten it.
  r.statements = {"SELECT a FROM t", "SELECT b FROM u WHERE x = 'é;\n'", "SELECT 3"};
  r.sqlText = r.statements.At(0);
  r.universe = QNUniverseRef("retail", 3, 4);
  r.longTextLimit = 2000;
  r.configured = 1;
  // Empty names count too, the trailing one included: the list must come back with five entries,
  // not three.
  r.storedColumnNames = {"A", "B", "", "C", ""};
  r.driverOption = 0;
  r.ignoreStoredNames = 1;
  return r;
}

// Hands back the reader's answer unchecked, because some callers expect a failure. The caller
// supplies the record, so it can also see whether a failed read left it alone.
QNSuccess ReadBytes(const std::vector<uint8_t>& bytes, QNRdbLinkRecord& out) {
  QNMemoryStream in(bytes);
  QNArchive ar(in, QNArchive::Direction::Load);
  return QNReadRdbLink(ar, out);
}

std::vector<uint8_t> WriteBytes(const QNRdbLinkRecord& r) {
  QNMemoryStream out;
  QNArchive ar(out, QNArchive::Direction::Store);
  EXPECT_TRUE(QNWriteRdbLink(ar, r).IsSuccess());
  return out.TakeBytes();
}

TEST(RdbLinkStream, RoundTripsThroughADocumentStorage) {
  std::unique_ptr<QNVaultDocument> doc;
  ASSERT_TRUE(QNVaultDocument::CreateNew(doc).IsSuccess());
  std::shared_ptr<QNStorage> dac;
  ASSERT_TRUE(doc->Root()->CreateStorage("DAC1", dac).IsSuccess());
  const QNRdbLinkRecord written = Sample();
  ASSERT_TRUE(QNSaveRdbLink(*dac, written).IsSuccess());
  // Saved twice: the stream is replaced, not appended to.
  ASSERT_TRUE(QNSaveRdbLink(*dac, written).IsSuccess());

  // Going through the file's bytes makes the record come from a reopened document, not from
  // storage still held in memory.
  std::vector<uint8_t> file;
  ASSERT_TRUE(doc->SaveToBytes(file).IsSuccess());
  std::unique_ptr<QNVaultDocument> reopened;
  ASSERT_TRUE(QNVaultDocument::OpenBytes(file, reopened).IsSuccess());
  std::shared_ptr<QNStorage> again;
  ASSERT_TRUE(reopened->Root()->OpenStorage("DAC1", again).IsSuccess());
  QNRdbLinkRecord read;
  ASSERT_TRUE(QNLoadRdbLink(*again, read).IsSuccess());
  EXPECT_EQ(read, written);
  EXPECT_EQ(read.sqlText, "SELECT a FROM t");
  ASSERT_EQ(read.statements.Count(), 3);
  EXPECT_EQ(read.statements.At(1), "SELECT b FROM u WHERE x = 'é;\n'");
}

// Without statements the SQL text is what the block carries. Reading must not turn that block into
// a list of one statement.
TEST(RdbLinkStream, SqlTextAloneTravelsInOneBlockAndKeepsTheStatementsEmpty) {
  QNRdbLinkRecord r = Sample();
  r.statements.Clear();
  r.sqlText = "select * from @variable('Which table?')";
  QNRdbLinkRecord read;
  ASSERT_TRUE(ReadBytes(WriteBytes(r), read).IsSuccess());
  EXPECT_EQ(read.sqlText, r.sqlText);
  EXPECT_TRUE(read.statements.IsEmpty());
}

TEST(RdbLinkStream, TheSqlTextIsNeverStoredInTheClear) {
  QNRdbLinkRecord r = Sample();
  // Clearing the statements makes sqlText the text that is written; otherwise the search below
  // could pass only because the secret was never stored.
  r.statements.Clear();
  r.sqlText = "SELECT secret_column FROM payroll";
  const std::vector<uint8_t> bytes = WriteBytes(r);
  const std::string all(bytes.begin(), bytes.end());
  EXPECT_EQ(all.find("secret_column"), std::string::npos);
}

TEST(RdbLinkStream, EncipheredBlockGrowsToTheNextWholeEightBytes) {
  struct Case {
    size_t length;
    size_t block;
  };
  // The block is (length / 8 + 1) * 8 bytes, so at least one byte of padding follows the text: 7
  // gives 8, but 8 already gives 16, and an empty text still takes 8.
  const Case cases[] = {{0, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}, {17, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    QNMemoryStream out;
    QNArchive ar(out, QNArchive::Direction::Store);
    QNWriteEnciphered(ar, std::string(c.length, 'x'));
    // Four bytes come on top of the block, so a text of 17 takes 4 + 24 = 28.
    ASSERT_EQ(out.Bytes().size(), 4 + c.block);
    out.Rewind();
    QNArchive in(out, QNArchive::Direction::Load);
    QNString text;
    ASSERT_TRUE(QNReadEnciphered(in, text));
    EXPECT_EQ(text, std::string(c.length, 'x'));
  }
}

TEST(RdbLinkStream, ReadsTheOlderVersions) {
  QNRdbLinkRecord source = Sample();
  // Now unlike the first statement, so the text read back tells which of the two the reader used
  // for each version.
  source.sqlText = "SELECT plain FROM old";
  struct Case {
    double version;
    const char* sql;
    int statements;
    int storedNames;
    int driverOption;
    int ignoreStoredNames;
  };
  const Case cases[] = {
      // Before 1.2 the SQL text is field 5 and the statements a plain list.
      {1.0, "SELECT plain FROM old", 3, 0, 1, 1},
      {1.1, "SELECT plain FROM old", 3, 5, 0, 1},
      // From 1.2 the statements are enciphered blocks and the SQL text the first one.
      {1.2, "SELECT a FROM t", 3, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    QNRdbLinkRecord read;
    ASSERT_TRUE(ReadBytes(QNTestWriteOldRdbLink(source, c.version), read).IsSuccess());
    EXPECT_EQ(read.sqlText, c.sql);
    EXPECT_EQ(read.statements, source.statements);
    EXPECT_EQ(read.storedColumnNames.Count(), c.storedNames);
    EXPECT_EQ(read.driverOption, c.driverOption);
    EXPECT_EQ(read.ignoreStoredNames, c.ignoreStoredNames);
    EXPECT_EQ(read.resultNames, source.resultNames);
    EXPECT_EQ(read.entries, source.entries);
    EXPECT_EQ(read.universe, source.universe);
    EXPECT_EQ(read.longTextLimit, 2000);
    EXPECT_EQ(read.configured, 1);
    // A record read from any of the old versions reports the current one, 1300 for 1.3, not the
    // version it came from.
    EXPECT_EQ(read.version, 1300);
  }
}

TEST(RdbLinkStream, RefusesNewerForeignAndCutStreamsAndKeepsTheRecord) {
  const QNRdbLinkRecord keep = Sample();
  {
    QNMemoryStream out;
    QNArchive ar(out, QNArchive::Direction::Store);
    // Only a header is written, so the refusal has to come from the version itself, before any
    // field is read.
    ar.WriteHeader({"V1.4", "RDBLINK Format V1.4", 1.4});
    QNRdbLinkRecord read = keep;
    EXPECT_EQ(ReadBytes(out.TakeBytes(), read), QNSuccess::Fail(kQNArchiveNewerVersion));
    EXPECT_EQ(read, keep);
  }
  {
    QNMemoryStream out;
    QNArchive ar(out, QNArchive::Direction::Store);
    // The version is the current one, leaving the format name as the only reason to refuse.
    ar.WriteHeader({"V1.3", "PFLINK Format V1.3", 1.3});
    QNRdbLinkRecord read = keep;
    EXPECT_EQ(ReadBytes(out.TakeBytes(), read), QNSuccess::Fail(kQNArchiveWrongFormat));
    EXPECT_EQ(read, keep);
  }
  // Every cut of a valid stream fails without touching the record.
  const std::vector<uint8_t> whole = WriteBytes(Sample());
  // Starts with an empty stream and stops one byte short of the whole, which would load.
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    QNRdbLinkRecord read = keep;
    // The cut streams carry Sample's own name, so a partly loaded record would look unchanged
    // without this different one.
    read.name = "untouched";
    EXPECT_TRUE(ReadBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)), read).IsFailure());
    EXPECT_EQ(read.name, "untouched");
  }
}

TEST(RdbLinkStream, ABlockThatDoesNotDecipherFails) {
  QNRdbLinkRecord r = Sample();
  std::vector<uint8_t> bytes = WriteBytes(r);
  // Corrupt the last byte of the first statement's block (its padding check).
  QNMemoryStream probe;
  QNArchive ar(probe, QNArchive::Direction::Store);
  ar.WriteHeader({kQNRdbLinkVersionText, kQNRdbLinkFormatName, kQNRdbLinkVersion});
  // Enciphering the same text again gives the bytes to search for, which relies on the cipher
  // giving equal output for equal input. The 15 characters of the statement fill a block of 16, so
  // its last byte is the only padding.
  const std::vector<uint8_t> block = QNCipher::Encode(r.statements.At(0).view());
  const std::string all(bytes.begin(), bytes.end());
  const size_t at = all.find(std::string(block.begin(), block.end()));
  // Must stop the test here: with no match, the index below would lie outside the bytes.
  ASSERT_NE(at, std::string::npos);
  // XOR with a nonzero value is sure to change the byte, whatever it held.
  bytes[at + block.size() - 1] ^= 0x5A;
  QNRdbLinkRecord read;
  EXPECT_TRUE(ReadBytes(bytes, read).IsFailure());
}

// A new document's root has no such stream, and loading must say so instead of passing off a
// default record as a loaded one.
TEST(RdbLinkStream, MissingStreamFails) {
  std::unique_ptr<QNVaultDocument> doc;
  ASSERT_TRUE(QNVaultDocument::CreateNew(doc).IsSuccess());
  QNRdbLinkRecord read;
  EXPECT_TRUE(QNLoadRdbLink(*doc->Root(), read).IsFailure());
}

}  // namespace
