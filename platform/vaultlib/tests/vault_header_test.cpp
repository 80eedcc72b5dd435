// Hostile and damaged files: our header check, libgsf's structure errors
// turned into clean failures, and the limits on size, depth and entries.
// Cases patch the byte-built fixture, whose layout make_sample.py documents.
#include "vaultlib/vault.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "test_support.h"

namespace {

using vault_test::Bytes;

// A sector n starts at 512 * (n + 1), since the 512-byte header comes first, which puts sector 1
// at 1024. The cases patch by absolute offset, so they hit the wrong bytes if the fixture's layout
// moves.
constexpr size_t kDirEntry0 = 1024;  // directory sector 1
// A directory entry takes 128 bytes and four fill a sector: entry 4 is at 1024 + 512 = 1536,
// already in the next sector. The plain sum works because the fixture's directory sectors lie one
// after the other.
constexpr size_t EntryAt(int i) { return kDirEntry0 + 128 * static_cast<size_t>(i); }
// Indexes of directory entries, used to find an entry's bytes and also as link values: kDM written
// into its own child field makes that storage its own child.
constexpr int kDM = 1, kBigData = 4, kLDB = 5;

// The size is checked here because the fixed offsets, and the limits 8191 and 8192 tested further
// down, fit just a file of 8192 bytes.
Bytes Sample() {
  Bytes b = vault_test::ReadFile(vault_test::FixturePath("sample.bin"));
  EXPECT_EQ(b.size(), 8192u);
  return b;
}

// Stores the low byte first, as the format does: 0xFEFF becomes FF FE, the reverse of the valid
// byte order mark. There is no bounds check, so b must reach past at + 1.
void Put16(Bytes& b, size_t at, uint16_t v) { b[at] = v & 0xFF; b[at + 1] = v >> 8; }
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Clears the whole 64-byte name field first, so that no tail of a longer old name remains. The
// length field counts bytes and includes the terminating zero: "D/" gives 2 * (2 + 1) = 6. A name
// may have at most 31 units, or it runs into the terminator and the length field.
void PutName(Bytes& b, int entry, const std::u16string& name) {
  const size_t at = EntryAt(entry);
  std::memset(&b[at], 0, 64);
  for (size_t i = 0; i < name.size(); ++i) Put16(b, at + 2 * i, name[i]);
  Put16(b, at + 64, static_cast<uint16_t>(2 * (name.size() + 1)));
}

struct Case {
  const char* label;
  std::function<void(Bytes&)> patch;
  uint16_t code;
};

TEST(VaultHeader, RefusesFilesThatAreNotSaneCompoundFiles) {
  // The expected code tells how far the file got. A wrong fixed header field, or a file too short
  // for a header, is not a compound file; a valid header whose counts, chains or names do not hold
  // up is corrupt. The case with 110 FAT sectors first grows the file to 120 sectors, so that the
  // count fits the file and what is wrong is the missing DIFAT: the header itself has room for
  // 109.
  const Case cases[] = {
      {.label = "empty", .patch = [](Bytes& b) { b.clear(); }, .code = kQNVaultNotCompound},
      {.label = "shorter than a header", .patch = [](Bytes& b) { b.resize(511); }, .code = kQNVaultNotCompound},
      {.label = "text file", .patch = [](Bytes& b) { b.assign(1000, 'x'); }, .code = kQNVaultNotCompound},
      {.label = "signature", .patch = [](Bytes& b) { b[7] = 0xE0; }, .code = kQNVaultNotCompound},
      {.label = "byte order", .patch = [](Bytes& b) { Put16(b, 0x1C, 0xFEFF); }, .code = kQNVaultNotCompound},
      {.label = "major version 5", .patch = [](Bytes& b) { Put16(b, 0x1A, 5); }, .code = kQNVaultNotCompound},
      {.label = "sector shift 10", .patch = [](Bytes& b) { Put16(b, 0x1E, 10); }, .code = kQNVaultNotCompound},
      {.label = "mini sector shift 7", .patch = [](Bytes& b) { Put16(b, 0x20, 7); }, .code = kQNVaultNotCompound},
      {.label = "mini cutoff 8192", .patch = [](Bytes& b) { Put32(b, 0x38, 8192); }, .code = kQNVaultNotCompound},
      {.label = "truncated before the directory", .patch = [](Bytes& b) { b.resize(1000); }, .code = kQNVaultCorrupt},
      {.label = "header only", .patch = [](Bytes& b) { b.resize(512); }, .code = kQNVaultCorrupt},
      {.label = "no FAT sector", .patch = [](Bytes& b) { Put32(b, 0x2C, 0); }, .code = kQNVaultCorrupt},
      {.label = "huge FAT count", .patch = [](Bytes& b) { Put32(b, 0x2C, 0x7FFFFFFF); }, .code = kQNVaultCorrupt},
      {.label = "FAT beyond 109 without DIFAT", .patch = [](Bytes& b) { b.resize(512 * 120); Put32(b, 0x2C, 110); }, .code = kQNVaultCorrupt},
      {.label = "directory count with 512-byte sectors", .patch = [](Bytes& b) { Put32(b, 0x28, 1); }, .code = kQNVaultCorrupt},
      {.label = "directory beyond the file", .patch = [](Bytes& b) { Put32(b, 0x30, 0xFFFFFF00); }, .code = kQNVaultCorrupt},
      {.label = "FAT sector id beyond the file", .patch = [](Bytes& b) { Put32(b, 0x4C, 99); }, .code = kQNVaultCorrupt},
      {.label = "mini FAT count beyond the file", .patch = [](Bytes& b) { Put32(b, 0x40, 1000); }, .code = kQNVaultCorrupt},
      {.label = "first DIFAT sector beyond the file", .patch = [](Bytes& b) { Put32(b, 0x48, 1); Put32(b, 0x44, 500); }, .code = kQNVaultCorrupt},
      {.label = "truncated inside a stream", .patch = [](Bytes& b) { b.resize(3000); }, .code = kQNVaultCorrupt},
      {.label = "stream longer than the file", .patch = [](Bytes& b) { Put32(b, EntryAt(kBigData) + 120, 0x7FFFFFFF); }, .code = kQNVaultCorrupt},
      {.label = "name with a slash", .patch = [](Bytes& b) { PutName(b, kDM, u"D/"); }, .code = kQNVaultCorrupt},
      {.label = "two names equal but for case", .patch = [](Bytes& b) { PutName(b, kLDB, u"dm"); }, .code = kQNVaultCorrupt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh copy for each case keeps one case's damage out of the next.
    Bytes b = Sample();
    c.patch(b);
    std::unique_ptr<QNVaultDocument> doc;
    QNSuccess s = QNVaultDocument::OpenBytes(b, doc);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), c.code) << QNVaultLastError().str();
    // A failure must leave a message as well as a code, and no half-open document in doc.
    EXPECT_FALSE(QNVaultLastError().IsEmpty());
    EXPECT_EQ(doc, nullptr);
  }
}

// Damage that libgsf may repair or refuse: either way nothing crashes or
// loops, and what opens is a finite, usable tree.
TEST(VaultHeader, SurvivesBrokenDirectoryLinks) {
  // Offsets inside an entry: 68 is the left sibling, 76 the child, 116 the first sector and 120
  // the size. The code stays 0 here because the loop below accepts more than one outcome.
  const Case cases[] = {
      {.label = "storage is its own child", .patch = [](Bytes& b) { Put32(b, EntryAt(kDM) + 76, kDM); }, .code = 0},
      {.label = "sibling cycle", .patch = [](Bytes& b) { Put32(b, EntryAt(kLDB) + 68, kLDB); }, .code = 0},
      {.label = "child index beyond the directory", .patch = [](Bytes& b) { Put32(b, EntryAt(0) + 76, 1000); }, .code = 0},
      {.label = "stream chain into the FAT", .patch = [](Bytes& b) { Put32(b, EntryAt(kBigData) + 116, 0); }, .code = 0},
      {.label = "garbage directory", .patch = [](Bytes& b) { std::memset(&b[1024], 0xAB, 1024); }, .code = 0},
      {.label = "garbage FAT", .patch = [](Bytes& b) { std::memset(&b[512], 0x01, 512); }, .code = 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes b = Sample();
    c.patch(b);
    std::unique_ptr<QNVaultDocument> doc;
    QNSuccess s = QNVaultDocument::OpenBytes(b, doc);
    if (s.IsFailure()) {
      EXPECT_TRUE(s.Code() == kQNVaultCorrupt || s.Code() == kQNVaultLibraryError) << s.Code();
      EXPECT_EQ(doc, nullptr);
    } else {
      ASSERT_NE(doc, nullptr);
      // The intact sample has five entries, so a larger tree would mean that a broken link made
      // some entry appear more than once.
      EXPECT_LE(vault_test::Flatten(*doc->Root()).size(), 5u);
      std::vector<uint8_t> again;
      // Saving takes the opened tree as its source, so a tree that opens but cannot be written
      // again fails here.
      EXPECT_TRUE(doc->SaveToBytes(again).IsSuccess());
    }
  }
}

TEST(VaultHeader, LimitsBoundWhatOpens) {
  // Each case sets one limit and leaves the others at their defaults. The pairs sit on both sides
  // of the sample's real figures (8192 bytes, 5150 bytes of streams, 5 entries, one nested level)
  // and show that a limit is inclusive: the exact figure still opens.
  struct LimitCase {
    const char* label;
    QNVaultLimits limits;
    bool ok;
  } cases[] = {
      {.label = "file size below the file", .limits = {.maxFileBytes = 8191}, .ok = false},
      {.label = "file size at the file", .limits = {.maxFileBytes = 8192}, .ok = true},
      {.label = "total below the streams", .limits = {.maxTotalBytes = 5149}, .ok = false},
      {.label = "total at the streams", .limits = {.maxTotalBytes = 5150}, .ok = true},
      {.label = "entries below the count", .limits = {.maxEntries = 4}, .ok = false},
      {.label = "entries at the count", .limits = {.maxEntries = 5}, .ok = true},
      {.label = "no nested storage allowed", .limits = {.maxDepth = 0}, .ok = false},
      {.label = "one level", .limits = {.maxDepth = 1}, .ok = true},
  };
  const Bytes sample = Sample();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QNVaultOptions options;
    options.limits = c.limits;
    std::unique_ptr<QNVaultDocument> doc;
    QNSuccess s = QNVaultDocument::OpenBytes(sample, doc, options);
    EXPECT_EQ(s.IsSuccess(), c.ok) << QNVaultLastError().str();
    if (!c.ok) {
      EXPECT_EQ(s.Code(), kQNVaultLimit);
    }
  }
  // The file-size limit holds before a file is read at all.
  QNVaultOptions small;
  // Half of the fixture's 8192 bytes, so the size alone decides.
  small.limits.maxFileBytes = 4096;
  std::unique_ptr<QNVaultDocument> doc;
  EXPECT_EQ(QNVaultDocument::Open(vault_test::FixturePath("sample.bin"), kQNVaultModeRead,
                                  kQNVaultAccessShared, doc, small).Code(),
            kQNVaultLimit);
}

TEST(VaultHeader, DeepTreesAreRefusedOnWriteAndOnRead) {
  // A tree built under generous limits does not open under tight ones.
  QNVaultOptions generous;
  generous.limits.maxDepth = 40;
  std::unique_ptr<QNVaultDocument> doc;
  ASSERT_TRUE(QNVaultDocument::CreateNew(doc, generous).IsSuccess());
  std::shared_ptr<QNStorage> s = doc->Root();
  // Nests L0 to L39, each inside the one before. That is 40 levels, exactly the generous limit, as
  // a depth of 1 allows one nested storage.
  for (int i = 0; i < 40; ++i) {
    std::shared_ptr<QNStorage> sub;
    ASSERT_TRUE(s->CreateStorage("L" + std::to_string(i), sub).IsSuccess());
    s = sub;
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(doc->SaveToBytes(bytes).IsSuccess());
  std::unique_ptr<QNVaultDocument> copy;
  EXPECT_EQ(QNVaultDocument::OpenBytes(bytes, copy).Code(), kQNVaultLimit) << "default depth 32";
  // The same bytes open under the wider limit, which shows that the refusal above came from the
  // depth and not from a badly written file.
  EXPECT_TRUE(QNVaultDocument::OpenBytes(bytes, copy, generous).IsSuccess());
}

}  // namespace
