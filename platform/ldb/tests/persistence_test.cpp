// The "LDB" stream: a saved database loads back identical; damaged or
// foreign streams are refused and leave the database untouched.
#include "fixture.h"
#include "vaultlib/vault.h"

namespace {
// The ASSERT macros leave only this function, so after a failure here the calling test goes on
// with a partly filled document; look at the first failure reported.
void Fill(QNLDBDocument& doc) {
  QNLDBResult* r = Define(doc, "#DP#1DAC1#1", {{"city", 6}, {"n", 0}, {"x", 2}, {"d", 4}, {"t", 3}, {"ts", 5}});
  const int32_t n[3] = {1, 2, 3};
  const double x[3] = {0.5, -1, 1e-300};
  const int32_t d[3] = {1, 2, 3};
  const int32_t t[3] = {4, 5, 6};
  // Each date-time cell is a pair of int32, days then seconds, so three rows need six numbers and
  // a stride of 8: row 0 is day 7, second 8, and row 2 is day 11, second 12.
  const int32_t ts[6] = {7, 8, 9, 10, 11, 12};
  char city[3][8] = {"Lyon", "", "Nice"};
  // Row 0 holds a value, row 1 is null and row 2 is not available. The 0 is no length that matters
  // here, since a text cell ends at its first zero byte. "Nice" and 1e-300 sit in the buffers but
  // are never readable as cells.
  const int32_t ind[3] = {0, kQNLSIndicatorNull, kQNLSIndicatorUnavailable};
  // Buffers are matched to columns by position, so the entries must stay in the order given to
  // Define.
  const QNLSPacketColumn packet[] = {{city, ind, 8, kQNLSStoredText, QNLSPacketForm::Stored},
                                     {n, nullptr, 4, kQNLSStoredInt32, QNLSPacketForm::Stored},
                                     {x, ind, 8, kQNLSStoredDouble, QNLSPacketForm::Stored},
                                     {d, nullptr, 4, kQNLSStoredDate, QNLSPacketForm::Stored},
                                     {t, nullptr, 4, kQNLSStoredTime, QNLSPacketForm::Stored},
                                     {ts, nullptr, 8, kQNLSStoredDateTime, QNLSPacketForm::Stored}};
  ASSERT_TRUE(r->StorePacket(packet, 3).IsSuccess());
  ASSERT_TRUE(r->AddSortKey('D', "city").IsSuccess());
  // The two flags go on different columns, n hidden and x excluded, so a load that swapped them
  // would be noticed.
  r->GetColumn(1)->SetHidden(1);
  r->GetColumn(2)->SetExcluded(1);
  QNLDBTable* v = nullptr;
  ASSERT_TRUE(doc.CreateVariable(QNDPVariableSpec("#DP#1DAC1#0"), v).IsSuccess());
  QNLDBAttribute* a = nullptr;
  ASSERT_TRUE(v->GetAttribute("__formula", a, 1).IsSuccess());
  // n holds 1, 2, 3 without nulls, so the projection has three rows.
  ASSERT_TRUE(a->SetText("PROJECTION(#DP#1DAC1#1,#DP#1DAC1#1/#DP#1DAC1#1.n)").IsSuccess());
  ASSERT_TRUE(v->Commit().IsSuccess());
  ASSERT_TRUE(v->Mark(1).IsSuccess());
  QNDPVariableSpec temp("__countDistinct");
  // This variable counts in Names() but is left out of a save, which is why the comparison below
  // allows for one name more.
  temp.persistent = 0;
  QNLDBTable* tv = nullptr;
  ASSERT_TRUE(doc.CreateVariable(temp, tv).IsSuccess());
  ASSERT_TRUE(doc.RegisterName("#DP#1DAC1#1").IsSuccess());
  ASSERT_TRUE(doc.AddItem({kQNLDBItemExternalFunction, "double Twice(double)"}).IsSuccess());
}

// Uses EXPECT because an ASSERT macro cannot be used in a function that returns a value; after a
// failed save the bytes written so far are still returned.
std::vector<uint8_t> SaveBytes(const QNLDBDocument& doc) {
  QNMemoryStream s;
  EXPECT_TRUE(doc.Save(s).IsSuccess());
  return s.TakeBytes();
}

// The argument order matters: a is the filled document and b the loaded one. The size check
// together with the lookup of each of b's names in a leaves exactly one name of a unmatched. Only
// tables are compared, not registered names or items.
void ExpectSame(QNLDBDocument& a, QNLDBDocument& b) {
  // `a` also holds its temporary variable, which is never saved.
  ASSERT_EQ(a.Names().size(), b.Names().size() + 1);
  for (const QNString& n : b.Names()) {
    SCOPED_TRACE(n.str());
    QNLDBTable *x = nullptr, *y = nullptr;
    ASSERT_TRUE(a.GetTable(n, x).IsSuccess());
    ASSERT_TRUE(b.GetTable(n, y).IsSuccess());
    // The loop below uses one column index for both tables, so unequal counts have to end the
    // comparison here.
    ASSERT_EQ(x->GetColumnCount(), y->GetColumnCount());
    EXPECT_EQ(RowsOf(*x), RowsOf(*y));
    EXPECT_EQ(x->GetMark(), y->GetMark());
    for (uint32_t c = 0; c < x->GetColumnCount(); ++c) {
      EXPECT_EQ(x->GetColumn(c)->GetValueType(), y->GetColumn(c)->GetValueType());
      EXPECT_EQ(x->GetColumn(c)->IsHidden(), y->GetColumn(c)->IsHidden());
      EXPECT_EQ(x->GetColumn(c)->IsExcluded(), y->GetColumn(c)->IsExcluded());
      for (uint32_t r = 0; r < x->GetRowCount(); ++r) {
        QNLSValue vx, vy;
        // The read must succeed for null and unavailable cells too, as the filled table contains
        // both.
        ASSERT_TRUE(x->GetColumn(c)->GetValue(r, vx).IsSuccess());
        ASSERT_TRUE(y->GetColumn(c)->GetValue(r, vy).IsSuccess());
        EXPECT_EQ(vx, vy);
        QNString tx, ty;
        // Compares the outcomes of the reads: a null cell fails with code 0, an unavailable one
        // with kQNLSCodeUnavailable, so a load that mixed up the two states shows here.
        EXPECT_EQ(x->GetColumn(c)->GetCellText(r, tx), y->GetColumn(c)->GetCellText(r, ty));
      }
    }
  }
}
}  // namespace

TEST(LdbPersistence, SavedDatabaseLoadsBackIdentical) {
  QNLDBDocument doc;
  Fill(doc);
  const std::vector<uint8_t> bytes = SaveBytes(doc);
  QNLDBDocument back;
  QNMemoryStream in(bytes);
  ASSERT_TRUE(back.Load(in).IsSuccess());
  // Bytes left over would mean that loading and saving disagree about the layout.
  EXPECT_EQ(in.Remaining(), 0u);
  ExpectSame(doc, back);
  QNLDBTable* gone = nullptr;
  EXPECT_TRUE(back.GetTable("__countDistinct", gone).IsFailure());  // temporary: not saved
  EXPECT_TRUE(back.IsRegistered("#DP#1DAC1#1"));
  std::vector<std::string> items;
  ASSERT_TRUE(back.EnumerateItems([](QNSuccess& s, const QNLDBItem* i, void* c) {
    static_cast<std::vector<std::string>*>(c)->push_back(i->text.str());
    s = QNSuccess::Ok();
  }, &items, kQNLDBItemExternalFunction).IsSuccess());
  EXPECT_EQ(items, (std::vector<std::string>{"double Twice(double)"}));
  // The loaded formula still computes, and a second save gives the same bytes.
  QNLDBTable* v = nullptr;
  ASSERT_TRUE(back.GetTable("#DP#1DAC1#0", v).IsSuccess());
  // Computing again needs both the formula text and its source result to have come back.
  ASSERT_TRUE(v->Commit().IsSuccess());
  EXPECT_EQ(v->GetRowCount(), 3u);
  // This also covers what ExpectSame does not compare, provided a save writes it. It needs output
  // that depends on the contents alone, so a time stamp or an unstable order in the stream would
  // break it.
  EXPECT_EQ(SaveBytes(back), bytes);
}

TEST(LdbPersistence, DamagedStreamsAreRefusedAndChangeNothing) {
  QNLDBDocument source;
  Fill(source);
  const std::vector<uint8_t> good = SaveBytes(source);
  QNLDBDocument doc;
  // The document starts with a table of its own, because an empty one could not show that a failed
  // load had cleared it.
  Define(doc, "Kept", {{"a", 6}});
  // Tries the prefixes of 0, 5, 10 and so on bytes, always shorter than the full stream. The same
  // document is used throughout, so anything a refused load left behind would stay visible.
  for (size_t n = 0; n < good.size(); n += 5) {
    SCOPED_TRACE(n);
    QNMemoryStream in(good.data(), n);
    EXPECT_TRUE(doc.Load(in).IsFailure());
    EXPECT_EQ(doc.Names(), (std::vector<QNString>{"Kept"}));
  }
  // Another format's header.
  QNMemoryStream foreign;
  {
    QNArchive ar(foreign, QNArchive::Direction::Store);
    ar.WriteHeader(QNFormatHeader{"x", "DPG Format V1.0", 1.0});
  }
  EXPECT_EQ(doc.Load(foreign).Code(), kQNArchiveWrongFormat);
  // A newer version of this format.
  QNMemoryStream newer;
  {
    QNArchive ar(newer, QNArchive::Direction::Store);
    ar.WriteHeader(QNFormatHeader{"x", "LDB Format V2.0", 2.0});
  }
  EXPECT_EQ(doc.Load(newer).Code(), kQNArchiveNewerVersion);
  // A saved name the formula language would misread.
  std::vector<uint8_t> hostile = good;
  // Overwriting the character at offset 3 turns the first match into "#DP,1DAC1#1". The length
  // stays the same, so the layout remains intact and the comma is the only thing wrong.
  const std::string needle = "#DP#1DAC1#1";
  auto at = std::search(hostile.begin(), hostile.end(), needle.begin(), needle.end());
  // Guards the write through the iterator that follows.
  ASSERT_NE(at, hostile.end());
  *(at + 3) = ',';
  QNMemoryStream in(hostile);
  EXPECT_TRUE(doc.Load(in).IsFailure());
  EXPECT_EQ(doc.Names(), (std::vector<QNString>{"Kept"}));
}

TEST(LdbPersistence, TheDatabaseTravelsInTheDocumentsLdbStorage) {
  std::unique_ptr<QNVaultDocument> file;
  ASSERT_TRUE(QNVaultDocument::CreateNew(file).IsSuccess());
  std::shared_ptr<QNStorage> ldb;
  ASSERT_TRUE(file->Root()->CreateStorage("LDB", ldb).IsSuccess());
  QNLDBDocument doc;
  ASSERT_TRUE(doc.LoadFromStorage(ldb.get()).IsSuccess());  // a new document: empty
  EXPECT_TRUE(doc.Names().empty());
  // The document keeps the pointer it was given. The shared pointer ldb is declared before doc and
  // so outlives it.
  EXPECT_EQ(doc.GetStorage(), ldb.get());
  Fill(doc);
  // Has to come before SaveToBytes, or the file's bytes would not contain the filled database.
  ASSERT_TRUE(doc.SaveToStorage(ldb.get()).IsSuccess());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(file->SaveToBytes(bytes).IsSuccess());

  // The document reopened from its compound-file bytes.
  std::unique_ptr<QNVaultDocument> reopened;
  ASSERT_TRUE(QNVaultDocument::OpenBytes(bytes, reopened).IsSuccess());
  std::shared_ptr<QNStorage> again;
  ASSERT_TRUE(reopened->Root()->OpenStorage("LDB", again).IsSuccess());
  QNLDBDocument back;
  ASSERT_TRUE(back.LoadFromStorage(again.get()).IsSuccess());
  ExpectSame(doc, back);

  // A damaged stream in the storage is refused and the database stays.
  std::shared_ptr<QNStream> stream;
  ASSERT_TRUE(again->OpenStream(kQNLDBStreamName, stream).IsSuccess());
  const uint8_t junk[] = {1, 2, 3};
  ASSERT_TRUE(stream->ReplaceContents(junk).IsSuccess());
  ASSERT_TRUE(stream->Close().IsSuccess());
  EXPECT_TRUE(back.LoadFromStorage(again.get()).IsFailure());
  // The two names are the result and the persistent variable; the temporary one was already absent
  // from the first load.
  EXPECT_EQ(back.Names().size(), 2u);
  EXPECT_TRUE(back.SaveToStorage(nullptr).IsFailure());
}
