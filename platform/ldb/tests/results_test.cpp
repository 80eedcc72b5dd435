// Results as the fetch engine uses them: definition, packets, marks,
// handles on previous results, the combined "#0" result, names and items.
#include "fixture.h"

TEST(LdbResults, PacketsOfEveryStoredFormReadBackThroughTheColumns) {
  QNLDBDocument doc;
  QNLDBResult* r = Define(doc, "#DP#1DAC1#1", {{"id", 0}, {"price", 2}, {"day", 4}, {"at", 3}, {"stamp", 5}, {"name", 6}});
  ASSERT_NE(r, nullptr);
  const int32_t ids[2] = {7, 8};
  const double prices[2] = {1.25, -3};
  const int32_t days[2] = {45000, 45001};
  const int32_t times[2] = {3600, 0};
  // Days and seconds alternate: row 0 is (45000, 60), row 1 is (45001, 120).
  const int32_t stamps[4] = {45000, 60, 45001, 120};
  char names[2][8] = {"anna", "bob"};
  // Makes the second name unavailable although "bob" is in the buffer.
  const int32_t ind[2] = {0, kQNLSIndicatorUnavailable};
  const QNLSPacketColumn packet[] = {
      {ids, nullptr, 4, kQNLSStoredInt32, QNLSPacketForm::Stored},
      {prices, nullptr, 8, kQNLSStoredDouble, QNLSPacketForm::Stored},
      {days, nullptr, 4, kQNLSStoredDate, QNLSPacketForm::Stored},
      {times, nullptr, 4, kQNLSStoredTime, QNLSPacketForm::Stored},
      {stamps, nullptr, 8, kQNLSStoredDateTime, QNLSPacketForm::Stored},
      {names, ind, 8, kQNLSStoredText, QNLSPacketForm::Stored},
  };
  ASSERT_TRUE(r->StorePacket(packet, 2).IsSuccess());
  // A second packet is appended, not written over the first: rows 0 and 1 come from the first
  // call, rows 2 and 3 from this one.
  ASSERT_TRUE(r->StorePacket(packet, 2).IsSuccess());
  ASSERT_TRUE(r->EndOfRows().IsSuccess());
  EXPECT_EQ(r->GetRowCount(), 4u);
  EXPECT_EQ(r->GetColumnCount(), 6u);
  // The values of row 3, the second row of the second packet. Its time of 0 is midnight and must
  // read back as a value, not as null.
  const QNLSValue expected[] = {QNLSValue::Integer(8), QNLSValue::Number(-3), QNLSValue::Date(45001),
                                QNLSValue::Time(0), QNLSValue::DateTime(45001, 120)};
  // Stops before the text column, whose cell in row 3 is unavailable and is covered by the text
  // reads below.
  for (uint32_t c = 0; c < 5; ++c) {
    SCOPED_TRACE(c);
    QNLSValue v;
    ASSERT_TRUE(r->GetColumn(c)->GetValue(3, v).IsSuccess());
    EXPECT_EQ(v, expected[c]);
  }
  QNString text;
  EXPECT_EQ(r->GetColumn(5)->GetCellText(1, text).Code(), kQNLSCodeUnavailable);
  ASSERT_TRUE(r->GetColumn(5)->GetCellText(2, text).IsSuccess());
  EXPECT_EQ(text, "anna");
  // The engine marks cells from the indicators: 0 null, 1 not available.
  ASSERT_TRUE(r->GetColumn(0)->MarkCell(2, 0).IsSuccess());
  EXPECT_TRUE(r->GetColumn(0)->GetCellText(2, text).IsFailure());
  // Code 0 identifies the cell as null; an unavailable one would give 1. The state passed to
  // MarkCell is numbered differently from QNLSCellState, where 0 is a value and 1 is null.
  EXPECT_EQ(r->GetColumn(0)->GetCellText(2, text).Code(), 0);
  // The rows are 0 to 3, so 4 is the first index out of range.
  EXPECT_TRUE(r->GetColumn(0)->MarkCell(4, 0).IsFailure());
  QNString name;
  ASSERT_TRUE(r->GetColumn(1)->GetName(name).IsSuccess());
  EXPECT_EQ(name, "#DP#1DAC1#1.price");
  // Lookup takes the full name with the result's prefix and is case-sensitive, as the next line
  // shows.
  EXPECT_EQ(r->GetColumnByName("#DP#1DAC1#1.name"), r->GetColumn(5));
  EXPECT_EQ(r->GetColumnByName("#dp#1dac1#1.name"), nullptr);
  // Retyping the number column as text keeps the values readable.
  ASSERT_TRUE(r->GetColumn(1)->SetValueType(6).IsSuccess());
  ASSERT_TRUE(r->GetColumn(1)->GetCellText(0, text).IsSuccess());
  EXPECT_EQ(text, "1.25");
}

TEST(LdbResults, ARerunCanBeRestoredFromItsBackupHandle) {
  QNLDBDocument doc;
  QNLDBResult* old = Define(doc, "R#1", {{"a", 6}});
  StoreTexts(*old, {{"old"}});
  // The run looks up the previous result and takes a second handle on it.
  QNLDBResult *previous = nullptr, *backup = nullptr;
  // With 0 as the last argument the call gives the result itself; with 1, as in the next call, it
  // gives a separate handle that must be released on its own.
  ASSERT_TRUE(doc.GetResult("R#1", previous, 0).IsSuccess());
  ASSERT_TRUE(doc.GetResult("R#1", backup, 1).IsSuccess());
  EXPECT_EQ(previous, old);
  EXPECT_NE(backup, previous);  // a handle of its own
  ASSERT_TRUE(doc.Release(previous).IsSuccess());
  // Defining a name that is in use puts the new result in its place, so the name now leads to
  // current while the old rows live on through backup.
  QNLDBResult* current = Define(doc, "R#1", {{"a", 6}});
  StoreTexts(*current, {{"new"}});
  QNLDBTable* found = nullptr;
  ASSERT_TRUE(doc.GetTable("R#1", found).IsSuccess());
  EXPECT_EQ(found, current);
  EXPECT_EQ(doc.LiveObjectCount(), 2u);  // the backup keeps the old rows alive
  // The user chose to restore: release current, take back previous, release backup.
  ASSERT_TRUE(doc.Release(current).IsSuccess());
  // Must come before backup is released: until the document has the old result again, that handle
  // is what keeps it alive.
  ASSERT_TRUE(doc.TakeBack(previous, "").IsSuccess());
  ASSERT_TRUE(doc.Release(backup).IsSuccess());
  ASSERT_TRUE(doc.GetTable("R#1", found).IsSuccess());
  EXPECT_EQ(RowsOf(*found), (std::vector<std::string>{"old"}));
  EXPECT_EQ(doc.LiveObjectCount(), 1u);
  // The restored result belongs to the document itself, so no handle is left over.
  EXPECT_EQ(doc.HandleCount(), 0u);

  // Without a restore, releasing the backup frees the replaced result.
  ASSERT_TRUE(doc.GetResult("R#1", backup, 1).IsSuccess());
  QNLDBResult* rerun = Define(doc, "R#1", {{"a", 6}});
  ASSERT_TRUE(doc.Release(backup).IsSuccess());
  // Only the rerun is left: the result it replaced went with its last handle.
  EXPECT_EQ(doc.LiveObjectCount(), 1u);
  ASSERT_TRUE(doc.GetTable("R#1", found).IsSuccess());
  EXPECT_EQ(found, rerun);
  // An address that is not one of the document's tables must be refused without being used as a
  // table.
  EXPECT_TRUE(doc.Release(reinterpret_cast<QNLDBTable*>(&doc)).IsFailure());
}

TEST(LdbResults, DocumentDefinedColumnsAreAdded) {
  QNLDBDocument doc;
  QNLDBResult* r = Define(doc, "R#1", {{"a", 6}});
  StoreTexts(*r, {{"x"}, {"y"}});
  // Type 2 is a number column and kind 0 a formula column.
  QNDAColumn extra(2, 0);
  extra.name = "R#1.Margin";
  ASSERT_TRUE(r->AddColumn(extra).IsSuccess());
  QNLDBColumn* c = r->GetColumn(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->IsDocumentDefined(), 1);
  EXPECT_EQ(c->IsActive(), 1);
  EXPECT_EQ(c->GetKind(), 0);
  ASSERT_TRUE(c->SetFormula("=<a>*2").IsSuccess());
  QNString f;
  ASSERT_TRUE(c->GetFormula(f).IsSuccess());
  EXPECT_EQ(f, "=<a>*2");
  EXPECT_EQ(r->GetColumn(0)->IsDocumentDefined(), 0);
  // The rows stored before the column was added have no value in it, shown as "~". Setting the
  // formula text does not fill them.
  EXPECT_EQ(RowsOf(*r), (std::vector<std::string>{"x|~", "y|~"}));
  int visited = 0;
  // The visitor's status is returned for each column; document-defined columns are visited as
  // well.
  ASSERT_TRUE(r->VisitColumns([&](QNLDBColumn&) { ++visited; return QNSuccess::Ok(); }).IsSuccess());
  EXPECT_EQ(visited, 2);
  extra.name = "R#1.Margin";
  EXPECT_TRUE(r->AddColumn(extra).IsFailure());  // twice the same name
}

TEST(LdbResults, TheCombinedResultOfADataAccess) {
  QNLDBDocument doc;
  QNLDBResult* only = Define(doc, "Q#1", {{"a", 6}});
  QNLDBResult* zero = nullptr;
  ASSERT_TRUE(doc.GetResult("Q#0", zero, 0).IsSuccess());
  EXPECT_EQ(zero, only);  // one result set: "#0" is that result
  // No result named Z exists, so there is nothing to combine.
  EXPECT_TRUE(doc.GetResult("Z#0", zero, 0).IsFailure());

  QNLDBResult* first = Define(doc, "S#1", {{"a", 6}});
  QNLDBResult* second = Define(doc, "S#2", {{"a", 6}});
  StoreTexts(*first, {{"1"}, {"2"}});
  StoreTexts(*second, {{"3"}});
  ASSERT_TRUE(doc.GetResult("S#0", zero, 0).IsSuccess());
  // The rows follow the order of the results, S#1 before S#2.
  EXPECT_EQ(RowsOf(*zero), (std::vector<std::string>{"1", "2", "3"}));
  // Appends to S#2, which now holds 3 and 4.
  StoreTexts(*second, {{"4"}});
  ASSERT_TRUE(zero->BeginRefresh().IsSuccess());
  ASSERT_TRUE(zero->EndRefresh().IsSuccess());
  // The refresh rebuilds the rows instead of adding to them; otherwise 1, 2, 3 would appear twice.
  EXPECT_EQ(RowsOf(*zero), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_TRUE(zero->StorePacket({}, 0).IsFailure());  // a computed result takes no packets
}

TEST(LdbResults, HostileNamesAreRefusedAndEngineNamesPass) {
  QNLDBDocument doc;
  // Commas, parentheses, slashes, quotes and brackets would break up a name inside a formula such
  // as PROJECTION(a,b/c). The empty name and the "$" form are refused as whole names.
  const char* hostile[] = {"a,b", "x)", "T/c", "it's", "q\"", "[x]", "", "$CONST1$"};
  for (const char* n : hostile) {
    SCOPED_TRACE(n);
    QNDAResultInfo info;
    info.resultName = n;
    EXPECT_EQ(doc.DefineResult(info).Code(), kQNLDBBadName);
    EXPECT_EQ(doc.RegisterName(n).Code(), kQNLDBBadName);
    QNLDBTable* t = nullptr;
    EXPECT_EQ(doc.CreateVariable(QNDPVariableSpec(n), t).Code(), kQNLDBBadName);
    // A hostile column name in an otherwise good result.
    QNDAColumn col(6, 3);
    col.name = QNString("R.") + n;
    QNDAResultInfo withColumn;
    withColumn.resultName = "R#1";
    withColumn.columnCount = 1;
    // The info only points at col, which therefore has to live until DefineResult returns.
    withColumn.columns = &col;
    // Behind the "R." prefix these two entries are no longer empty and no longer start with "$",
    // so no refusal is expected of them here.
    if (*n && *n != '$') {
      EXPECT_EQ(doc.DefineResult(withColumn).Code(), kQNLDBBadName);
    }
  }
  EXPECT_TRUE(doc.Names().empty());
  // Registering needs no table of that name: the document is still empty at this point. The "#" is
  // allowed, and so is the space in the column name below.
  EXPECT_TRUE(doc.RegisterName("#DP#1DAC1#0").IsSuccess());
  EXPECT_TRUE(doc.IsRegistered("#DP#1DAC1#0"));
  ASSERT_NE(Define(doc, "DAC1#0", {{"Sales Revenue", 2}}), nullptr);
  QNLDBTable* t = nullptr;
  ASSERT_TRUE(doc.GetTable("DAC1#0", t).IsSuccess());
  QNLDBTable* renamed = t;
  // The comma is what makes this name bad, not the leading underscores.
  EXPECT_EQ(doc.Rename(renamed, "__x,y").Code(), kQNLDBBadName);
}

TEST(LdbResults, FindKindsSortKeysMarksAndItems) {
  QNLDBDocument doc;
  QNLDBResult* r = Define(doc, "R#1", {{"a", 6}});
  QNLDBTable* v = nullptr;
  ASSERT_TRUE(doc.CreateVariable(QNDPVariableSpec("V"), v).IsSuccess());
  QNLDBTable* found = nullptr;
  EXPECT_TRUE(doc.Find("R#1", kQNLDBKindTable, found).IsSuccess());
  EXPECT_EQ(doc.Find("V", kQNLDBKindTable, found).Code(), kQNLDBWrongKind);  // no formula computed yet
  EXPECT_TRUE(doc.Find("V", kQNLDBKindAny, found).IsSuccess());
  // R#1 or V exists here, but 7 is no known kind, so the answer is wrong kind; a missing name
  // gives not found instead.
  EXPECT_EQ(doc.Find("V", 7, found).Code(), kQNLDBWrongKind);
  EXPECT_EQ(doc.Find("W", kQNLDBKindAny, found).Code(), kQNLDBNotFound);

  EXPECT_TRUE(r->AddSortKey('D', "a").IsSuccess());
  // Refused at this level, whereas QNLSTable::AddSortKey would turn any order other than 'D' into
  // ascending.
  EXPECT_TRUE(r->AddSortKey('X', "a").IsFailure());
  ASSERT_TRUE(r->Mark(1).IsSuccess());
  EXPECT_EQ(r->GetMark(), 1);

  ASSERT_TRUE(doc.AddItem({kQNLDBItemExternalFunction, "double Twice(double)"}).IsSuccess());
  ASSERT_TRUE(doc.AddItem({5, "note"}).IsSuccess());
  ASSERT_TRUE(doc.AddItem({kQNLDBItemExternalFunction, "long Len(string)"}).IsSuccess());
  std::vector<std::string> seen;
  // Captures nothing; the vector arrives through ctx. The callback has to set status to success
  // for the enumeration to go on.
  auto collect = [](QNSuccess& status, const QNLDBItem* item, void* ctx) {
    static_cast<std::vector<std::string>*>(ctx)->push_back(std::to_string(item->kind) + ":" + item->text.str());
    status = QNSuccess::Ok();
  };
  // A kind of -1 lists items of every kind, in the order they were added.
  ASSERT_TRUE(doc.EnumerateItems(collect, &seen, -1).IsSuccess());
  EXPECT_EQ(seen, (std::vector<std::string>{"2:double Twice(double)", "5:note", "2:long Len(string)"}));
  seen.clear();
  ASSERT_TRUE(doc.EnumerateItems(collect, &seen, kQNLDBItemExternalFunction).IsSuccess());
  EXPECT_EQ(seen.size(), 2u);
  auto stop = [](QNSuccess& status, const QNLDBItem*, void* ctx) {
    ++*static_cast<int*>(ctx);
    status = QNSuccess::Fail();
  };
  int calls = 0;
  EXPECT_TRUE(doc.EnumerateItems(stop, &calls, -1).IsFailure());
  // Three items are stored, but the first failing status ends the enumeration and becomes its
  // result.
  EXPECT_EQ(calls, 1);
}
