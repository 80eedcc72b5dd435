// The working tree in memory: storages and streams, names, order, stream
// sides, destroy with open handles, stale handles and limits while building.
#include "vaultlib/vault.h"

#include <gtest/gtest.h>

#include "groundlib/archive.h"
#include "test_support.h"

namespace {

using vault_test::Bytes;
using vault_test::PutStream;

// Builds vault documents in memory and checks both the result codes and the state each call leaves
// in the tree. Every test starts from a fresh document made by NewDoc, takes its root and works
// through shared handles to storages and streams. Bytes enter a stream whole, through
// ReplaceContents or PutStream, or through an output side that is taken, written and then
// committed by giving it back or closing the stream. Several handles may reach one element, so a
// change made through one is checked through another. Handles may outlive their element or the
// document, and then answer stale instead of reaching freed data.
std::unique_ptr<QNVaultDocument> NewDoc(const QNVaultOptions& options = {}) {
  std::unique_ptr<QNVaultDocument> doc;
  EXPECT_TRUE(QNVaultDocument::CreateNew(doc, options).IsSuccess());
  return doc;
}

TEST(VaultTree, OpenCreateExistsAndKinds) {
  auto doc = NewDoc();
  auto root = doc->Root();
  EXPECT_EQ(root->Name(), "Root Entry");
  EXPECT_EQ(doc->State(), kQNVaultStateNew);

  std::shared_ptr<QNStorage> dm, again;
  EXPECT_EQ(root->OpenStorage("DM", dm).Code(), kQNVaultNotFound);
  ASSERT_TRUE(root->CreateStorage("DM", dm).IsSuccess());
  EXPECT_EQ(dm->Name(), "DM");
  EXPECT_EQ(root->CreateStorage("dm", again).Code(), kQNVaultExists) << "names ignore ASCII case";
  ASSERT_TRUE(root->OpenStorage("dM", again).IsSuccess());
  EXPECT_EQ(again->Name(), "DM") << "the stored name, not the asked one";

  std::shared_ptr<QNStream> s;
  // Storages and streams share one set of names within a storage. Opening DM as a stream therefore
  // finds it and reports the wrong kind, not a missing name, and creating a stream of that name
  // reports that it exists.
  EXPECT_EQ(root->OpenStream("DM", s).Code(), kQNVaultWrongKind);
  EXPECT_EQ(root->CreateStream("DM", s).Code(), kQNVaultExists);
  ASSERT_TRUE(dm->CreateStream("DPList", s).IsSuccess());
  EXPECT_EQ(dm->OpenStorage("DPList", again).Code(), kQNVaultWrongKind);

  // Without a kind, Exists accepts either a storage or a stream; with one, the name and the kind
  // must both match.
  EXPECT_TRUE(root->Exists("DM"));
  EXPECT_TRUE(root->Exists("DM", QNVaultKind::kStorage));
  EXPECT_FALSE(root->Exists("DM", QNVaultKind::kStream));
  EXPECT_TRUE(dm->Exists("dplist", QNVaultKind::kStream));
  EXPECT_FALSE(root->Exists("DPList")) << "children are per storage";

  bool created = false;
  std::shared_ptr<QNStorage> ldb;
  ASSERT_TRUE(root->OpenOrCreateStorage("LDB", ldb, &created).IsSuccess());
  EXPECT_TRUE(created);
  // The flag still holds true from the first call, so the check below also proves that opening an
  // existing storage writes false into it.
  ASSERT_TRUE(root->OpenOrCreateStorage("LDB", ldb, &created).IsSuccess());
  EXPECT_FALSE(created);
  std::shared_ptr<QNStream> dmAsStream;
  EXPECT_EQ(root->OpenOrCreateStream("DM", dmAsStream, &created).Code(), kQNVaultWrongKind)
      << "a storage of that name is not replaced by a stream";
}

// All cases create streams in the root of one document, so the accepted names must stay distinct,
// ignoring case. A repeated name would be refused as existing rather than judged by the name
// rules.
TEST(VaultTree, NamesFollowTheFormatRules) {
  struct Case {
    // Names the case in a failure trace, since the name itself may hold a NUL, a control character
    // or broken UTF-8.
    const char* label;
    // The limit counts characters, not bytes: 31 two-byte characters take 62 bytes and pass, while
    // 32 one-byte characters fail. The NUL case gives its length, 3, because a plain literal would
    // end at the NUL and become the valid name "a".
    std::string name;
    bool ok;
  } cases[] = {
      {.label = "plain", .name = "DPG", .ok = true},
      {.label = "data provider", .name = "#DP#12", .ok = true},
      {.label = "31 characters", .name = std::string(31, 'a'), .ok = true},
      {.label = "31 two-byte characters", .name = [] { std::string s; for (int i = 0; i < 31; ++i) s += "\xC3\xA9"; return s; }(), .ok = true},
      {.label = "32 characters", .name = std::string(32, 'a'), .ok = false},
      {.label = "empty", .name = "", .ok = false},
      {.label = "slash", .name = "a/b", .ok = false},
      {.label = "backslash", .name = "a\\b", .ok = false},
      {.label = "colon", .name = "a:b", .ok = false},
      {.label = "bang", .name = "a!b", .ok = false},
      {.label = "NUL", .name = std::string("a\0b", 3), .ok = false},
      {.label = "bad UTF-8", .name = "a\xFF", .ok = false},
      {.label = "control character of property sets", .name = "\x05SummaryInformation", .ok = true},
  };
  auto doc = NewDoc();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::shared_ptr<QNStream> s;
    QNSuccess r = doc->Root()->CreateStream(c.name, s);
    EXPECT_EQ(r.IsSuccess(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(r.Code(), kQNVaultBadName);
      EXPECT_FALSE(QNVaultLastError().IsEmpty());
    }
  }
}

// Entries are created out of order to show that Enumerate sorts them: shorter names first, then by
// letters without regard to case. So #DP#2 (5 characters) precedes #DP#10 (6), and "ab" precedes
// "DM" although a lower-case a has the higher byte value.
TEST(VaultTree, EnumerateListsKindsAndLengthsInFormatOrder) {
  auto doc = NewDoc();
  auto root = doc->Root();
  std::shared_ptr<QNStorage> sub;
  ASSERT_TRUE(root->CreateStorage("LDB", sub).IsSuccess());
  PutStream(*root, "Query", Bytes(10, 1));
  // Reusing the variable drops the handle to LDB but not the storage, which is still listed below.
  ASSERT_TRUE(root->CreateStorage("#DP#10", sub).IsSuccess());
  ASSERT_TRUE(root->CreateStorage("#DP#2", sub).IsSuccess());
  PutStream(*root, "DM", Bytes(3, 1));
  PutStream(*root, "ab", {});

  std::vector<QNVaultEntry> entries;
  ASSERT_TRUE(root->Enumerate(entries).IsSuccess());
  struct Want {
    const char* name;
    QNVaultKind kind;
    // Zero for a storage as well as for an empty stream, so the length alone does not tell the two
    // apart.
    uint64_t length;
  } want[] = {{"ab", QNVaultKind::kStream, 0},   {"DM", QNVaultKind::kStream, 3},
              {"LDB", QNVaultKind::kStorage, 0}, {"#DP#2", QNVaultKind::kStorage, 0},
              {"Query", QNVaultKind::kStream, 10}, {"#DP#10", QNVaultKind::kStorage, 0}};
  // Must stop the test on a mismatch, because the loop below indexes want by the number of entries
  // found.
  ASSERT_EQ(entries.size(), std::size(want));
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(entries[i].name, want[i].name);
    EXPECT_EQ(entries[i].kind, want[i].kind);
    EXPECT_EQ(entries[i].length, want[i].length);
  }
}

// A rename moves the element with its subtree and bytes to the place of its
// new name, refuses a name taken or against the rules, and survives a save.
TEST(VaultTree, RenameKeepsTheSubtreeAndTakesItsNewPlace) {
  auto doc = NewDoc();
  auto root = doc->Root();
  std::shared_ptr<QNStorage> staged, open;
  ASSERT_TRUE(root->CreateStorage("~staged~1", staged).IsSuccess());
  PutStream(*staged, "BLOB", Bytes{1, 2, 3});
  PutStream(*root, "LDB", Bytes(4, 9));
  ASSERT_TRUE(root->CreateStorage("DA#1.NOTE#2", open).IsSuccess());

  // The refused renames come first and must change nothing: the rename that succeeds further down
  // still finds the storage under its old name.
  EXPECT_EQ(root->RenameElement("~staged~1", "DA#1.NOTE#2").Code(), kQNVaultExists);
  // LDB is a stream and the renamed element a storage, so a name clash does not depend on the
  // kind.
  EXPECT_EQ(root->RenameElement("~staged~1", "ldb").Code(), kQNVaultExists) << "names ignore ASCII case";
  EXPECT_EQ(root->RenameElement("~staged~1", "A:B").Code(), kQNVaultBadName);
  EXPECT_EQ(root->RenameElement("~staged~1", std::string(32, 'x')).Code(), kQNVaultBadName);
  EXPECT_EQ(root->RenameElement("none", "other").Code(), kQNVaultNotFound);

  ASSERT_TRUE(root->RenameElement("~STAGED~1", "DA#1.NOTE#1").IsSuccess());
  // The new name equals the old one when case is ignored, so the clash check must leave out the
  // element being renamed.
  ASSERT_TRUE(root->RenameElement("LDB", "ldb").IsSuccess()) << "a change of case only";
  EXPECT_FALSE(root->Exists("~staged~1"));
  // The handle opened before the rename still reaches the storage.
  std::shared_ptr<QNStream> blob;
  ASSERT_TRUE(staged->OpenStream("BLOB", blob).IsSuccess());

  std::vector<QNVaultEntry> entries;
  ASSERT_TRUE(root->Enumerate(entries).IsSuccess());
  ASSERT_EQ(entries.size(), 3u);
  // The 3-character name comes before the 11-character ones, which differ only in their last
  // digit. The renamed storage thus sorts before DA#1.NOTE#2, which already had its name.
  EXPECT_EQ(entries[0].name, "ldb");
  EXPECT_EQ(entries[1].name, "DA#1.NOTE#1");
  EXPECT_EQ(entries[2].name, "DA#1.NOTE#2");

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(doc->SaveToBytes(bytes).IsSuccess());
  std::unique_ptr<QNVaultDocument> reopened;
  ASSERT_TRUE(QNVaultDocument::OpenBytes(bytes, reopened).IsSuccess());
  auto flat = vault_test::Flatten(*reopened->Root());
  // Flatten keys a stream's bytes by its path from the root, so this one lookup checks the new
  // storage name, the child below it and its contents.
  EXPECT_EQ(flat["DA#1.NOTE#1/BLOB"], std::string("\x01\x02\x03"));
  EXPECT_EQ(flat["ldb"], std::string(4, '\x09'));
  EXPECT_EQ(flat.count("~staged~1"), 0u);
}

// One handle writes while a second handle reads the same stream. The length goes from 100 to 3 to
// 2 as output is committed, first by giving the side back and then by closing.
TEST(VaultTree, OutputReplacesContentsWhenGivenBack) {
  auto doc = NewDoc();
  std::shared_ptr<QNStream> s, other;
  ASSERT_TRUE(doc->Root()->CreateStream("DPG", s).IsSuccess());
  ASSERT_TRUE(doc->Root()->OpenStream("DPG", other).IsSuccess());
  ASSERT_TRUE(s->ReplaceContents(Bytes(100, 7)).IsSuccess());

  QNByteStream* in = nullptr;
  // Has to be taken before the output is committed, so that the reader spans the change from 100
  // bytes to 3.
  ASSERT_TRUE(other->TakeInput(in).IsSuccess());
  QNByteStream* out = nullptr;
  ASSERT_TRUE(s->TakeOutput(out).IsSuccess());
  const Bytes shorter = {1, 2, 3};
  ASSERT_TRUE(out->Write(shorter.data(), shorter.size()));
  EXPECT_EQ(s->Length(), 100u) << "pending output is not visible";
  QNByteStream* out2 = nullptr;
  EXPECT_EQ(s->TakeOutput(out2).Code(), kQNVaultSideTaken);
  ASSERT_TRUE(s->GiveBackOutput().IsSuccess());
  EXPECT_EQ(s->Length(), 3u) << "the new bytes replace the old ones, shorter or not";
  EXPECT_EQ(s->GiveBackOutput().Code(), kQNVaultSideNotTaken);
  EXPECT_FALSE(out->Write(shorter.data(), 1)) << "a side given back writes nothing";

  // The reader taken before the commit keeps reading what it started with.
  EXPECT_EQ(in->Remaining(), 100u);
  Bytes got(100);
  EXPECT_EQ(in->Read(got.data(), got.size()), 100u);
  EXPECT_EQ(got, Bytes(100, 7));
  // A reader sees newly committed bytes only after its side is given back and taken again.
  ASSERT_TRUE(other->GiveBackInput().IsSuccess());
  ASSERT_TRUE(other->TakeInput(in).IsSuccess());
  EXPECT_EQ(in->Remaining(), 3u);
  QNByteStream* in2 = nullptr;
  EXPECT_EQ(other->TakeInput(in2).Code(), kQNVaultSideTaken);
  EXPECT_EQ(in->Write(shorter.data(), 1), false) << "the input side does not write";

  // Closing commits a taken output side.
  ASSERT_TRUE(s->TakeOutput(out).IsSuccess());
  ASSERT_TRUE(out->Write("xy", 2));
  // CloseStream also clears the caller's pointer, so the result has to be read through the other
  // handle.
  ASSERT_TRUE(doc->Root()->CloseStream(s).IsSuccess());
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(other->Length(), 2u);
}

TEST(VaultTree, OutputNotGivenBackIsDropped) {
  auto doc = NewDoc();
  PutStream(*doc->Root(), "UserDim", {9, 9});
  {
    // The block ends the only handle while its output side is still taken. Unlike CloseStream,
    // letting go of the handle commits nothing, so "abc" is lost and the two old bytes remain.
    std::shared_ptr<QNStream> s;
    ASSERT_TRUE(doc->Root()->OpenStream("UserDim", s).IsSuccess());
    QNByteStream* out = nullptr;
    ASSERT_TRUE(s->TakeOutput(out).IsSuccess());
    ASSERT_TRUE(out->Write("abc", 3));
  }
  std::shared_ptr<QNStream> s;
  ASSERT_TRUE(doc->Root()->OpenStream("UserDim", s).IsSuccess());
  Bytes b;
  ASSERT_TRUE(s->ReadAll(b).IsSuccess());
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(b, (Bytes{9, 9}));
}

TEST(VaultTree, ArchiveRoundTripOverStreamSides) {
  auto doc = NewDoc();
  std::shared_ptr<QNStream> s;
  ASSERT_TRUE(doc->Root()->CreateStream("UserDim", s).IsSuccess());
  QNByteStream* out = nullptr;
  ASSERT_TRUE(s->TakeOutput(out).IsSuccess());
  {
    // The storing archive refers to the output side, so its block ends before that side is given
    // back.
    QNArchive ar(*out, QNArchive::Direction::Store);
    ar.WriteString("Halcyon");
    ar.WriteLong(-5);
    ASSERT_TRUE(ar.Status().IsSuccess());
  }
  ASSERT_TRUE(s->GiveBackOutput().IsSuccess());
  QNByteStream* in = nullptr;
  ASSERT_TRUE(s->TakeInput(in).IsSuccess());
  QNArchive ar(*in, QNArchive::Direction::Load);
  QNString text;
  int32_t v = 0;
  // Values must be loaded in the order they were stored, the string before the number.
  EXPECT_TRUE(ar.ReadString(text));
  EXPECT_TRUE(ar.ReadLong(v));
  EXPECT_EQ(text, "Halcyon");
  EXPECT_EQ(v, -5);
  // Nothing left over shows that loading consumed exactly the bytes that storing produced.
  EXPECT_EQ(in->Remaining(), 0u);
}

// Destroying the top storage must reach handles two levels down. The side pointers are still
// called afterwards, which relies on the stream handle that gave them being kept alive.
TEST(VaultTree, DestroyWhileHandlesAreOpen) {
  auto doc = NewDoc();
  auto root = doc->Root();
  std::shared_ptr<QNStorage> dp, dac;
  ASSERT_TRUE(root->CreateStorage("#DP#1", dp).IsSuccess());
  ASSERT_TRUE(dp->CreateStorage("DAC1", dac).IsSuccess());
  PutStream(*dac, "RDBLINK", Bytes(50, 1));
  std::shared_ptr<QNStream> link;
  ASSERT_TRUE(dac->OpenStream("RDBLINK", link).IsSuccess());
  QNByteStream* in = nullptr;
  QNByteStream* out = nullptr;
  // One handle can have its input and its output side taken at the same time.
  ASSERT_TRUE(link->TakeInput(in).IsSuccess());
  ASSERT_TRUE(link->TakeOutput(out).IsSuccess());

  ASSERT_TRUE(root->DestroyStorage("#DP#1").IsSuccess());
  EXPECT_FALSE(root->Exists("#DP#1"));
  EXPECT_FALSE(dp->IsValid());
  EXPECT_FALSE(dac->IsValid());
  EXPECT_FALSE(link->IsValid());

  // Every later use of the stale handles fails cleanly.
  std::shared_ptr<QNStorage> st;
  std::shared_ptr<QNStream> sm;
  std::vector<QNVaultEntry> entries;
  EXPECT_EQ(dp->OpenStorage("DAC1", st).Code(), kQNVaultStale);
  EXPECT_EQ(dac->CreateStream("New", sm).Code(), kQNVaultStale);
  EXPECT_EQ(dac->Enumerate(entries).Code(), kQNVaultStale);
  EXPECT_TRUE(entries.empty());
  // Calls that return no result code answer with a neutral value on a stale handle: false here,
  // and 0 for Length, Remaining and Read.
  EXPECT_FALSE(dac->Exists("RDBLINK"));
  EXPECT_EQ(dac->DestroyStream("RDBLINK").Code(), kQNVaultStale);
  EXPECT_EQ(link->Length(), 0u);
  EXPECT_EQ(in->Remaining(), 0u);
  char c;
  EXPECT_EQ(in->Read(&c, 1), 0u);
  EXPECT_FALSE(out->Write("x", 1));
  EXPECT_EQ(link->GiveBackOutput().Code(), kQNVaultStale);
  EXPECT_EQ(link->ReplaceContents(Bytes(2, 2)).Code(), kQNVaultStale);

  // A new storage of the same name is a different one: the old handles stay stale.
  std::shared_ptr<QNStorage> fresh;
  ASSERT_TRUE(root->CreateStorage("#DP#1", fresh).IsSuccess());
  EXPECT_FALSE(dp->IsValid());
  ASSERT_TRUE(fresh->Enumerate(entries).IsSuccess());
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(root->DestroyStorage("Missing").Code(), kQNVaultNotFound);
  // DestroyStorage refuses a stream, while DestroyElement removes it without being told its kind.
  PutStream(*root, "DPG", {});
  EXPECT_EQ(root->DestroyStorage("DPG").Code(), kQNVaultWrongKind);
  EXPECT_TRUE(root->DestroyElement("DPG").IsSuccess());
}

TEST(VaultTree, ClosedHandlesAndDeletedDocumentAreStale) {
  auto doc = NewDoc();
  std::shared_ptr<QNStorage> dm;
  ASSERT_TRUE(doc->Root()->CreateStorage("DM", dm).IsSuccess());
  // Copying the pointer shares one handle instead of opening a second, so closing it through dm
  // makes dmCopy stale too.
  std::shared_ptr<QNStorage> dmCopy = dm;
  ASSERT_TRUE(dm->Close().IsSuccess());
  std::shared_ptr<QNStream> s;
  EXPECT_EQ(dmCopy->CreateStream("DPList", s).Code(), kQNVaultStale);
  EXPECT_EQ(dmCopy->Close().Code(), kQNVaultStale);
  EXPECT_TRUE(doc->Root()->Exists("DM")) << "closing a handle keeps the storage";

  std::shared_ptr<QNStorage> root = doc->Root();
  ASSERT_TRUE(root->OpenStorage("DM", dm).IsSuccess());
  ASSERT_TRUE(dm->CreateStream("DPList", s).IsSuccess());
  QNByteStream* out = nullptr;
  ASSERT_TRUE(s->TakeOutput(out).IsSuccess());
  // Deleting the document makes the root, storage and stream handles stale at once. The output
  // side taken above can no longer be committed, so even closing its stream answers stale.
  doc.reset();
  EXPECT_FALSE(root->IsValid());
  EXPECT_FALSE(dm->IsValid());
  EXPECT_FALSE(out->Write("a", 1));
  EXPECT_EQ(s->Close().Code(), kQNVaultStale);
  EXPECT_EQ(root->OpenStorage("DM", dm).Code(), kQNVaultStale);
}

// The limits hold at each step, not just on saving. A and B fill the depth of 2, A, B, S and T
// fill the 4 entries without counting the root, and 60 + 40 bytes fill the total of 100.
TEST(VaultTree, LimitsBoundTheTreeWhileItIsBuilt) {
  QNVaultOptions options;
  options.limits.maxDepth = 2;
  options.limits.maxEntries = 4;
  options.limits.maxTotalBytes = 100;
  auto doc = NewDoc(options);
  auto root = doc->Root();
  std::shared_ptr<QNStorage> a, b, c;
  ASSERT_TRUE(root->CreateStorage("A", a).IsSuccess());
  ASSERT_TRUE(a->CreateStorage("B", b).IsSuccess());
  EXPECT_EQ(b->CreateStorage("C", c).Code(), kQNVaultLimit);
  PutStream(*b, "S", Bytes(60, 1));  // streams may sit in the deepest storage

  std::shared_ptr<QNStream> t;
  ASSERT_TRUE(root->CreateStream("T", t).IsSuccess());
  QNByteStream* out = nullptr;
  ASSERT_TRUE(t->TakeOutput(out).IsSuccess());
  Bytes forty(40, 2);
  EXPECT_TRUE(out->Write(forty.data(), forty.size()));
  // Pending output counts towards the total before it is committed.
  EXPECT_FALSE(out->Write(forty.data(), 1)) << "60 + 41 bytes exceed the total of 100";
  ASSERT_TRUE(t->GiveBackOutput().IsSuccess());
  // The 40 old bytes do not count against their replacement, but 60 + 41 is still 101. The refused
  // call leaves the old contents in place.
  EXPECT_EQ(t->ReplaceContents(Bytes(41, 3)).Code(), kQNVaultLimit);
  EXPECT_EQ(t->Length(), 40u);

  std::shared_ptr<QNStream> u;
  EXPECT_EQ(root->CreateStream("U", u).Code(), kQNVaultLimit) << "five entries exceed four";
  // Removes A with B and S below it, three entries and 60 bytes. T remains with 40 bytes, so U
  // fits as the second entry and its 60 bytes reach exactly 100.
  ASSERT_TRUE(root->DestroyStorage("A").IsSuccess());
  EXPECT_TRUE(root->CreateStream("U", u).IsSuccess()) << "destroy gives back entries and bytes";
  EXPECT_TRUE(u->ReplaceContents(Bytes(60, 4)).IsSuccess());
}

}  // namespace
