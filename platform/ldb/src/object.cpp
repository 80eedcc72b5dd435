// Tables, results and variables of the local database, and their columns.
#include "object.h"

#include "valuekit/names.h"
#include "valuekit/tableformulas.h"

// Keeps the rows of one table together with its formula attributes, and gives access to its
// columns through views made on demand. A formula is written as an attribute text first and takes
// effect on CommitAttribute or Commit, which hand the object to the document's Recompute. Objects
// with a committed formula or a combined stem refuse stored packets and are recomputed at the end
// of a refresh instead. Views hold an owner and a position rather than a column, so they follow
// the current table when ReplaceData swaps it.
QNLDBObject::QNLDBObject(QNLDBDocument& d, QNString name) : doc(d), data(std::make_unique<QNLSTable>(std::move(name))) {}

// Views fill the list up to the index, so asking for column 3 first creates views 0 to 3. They are
// heap-allocated, so pointers handed out earlier survive growth of the list. The bound is the
// current column count: after the table shrinks, a higher index gives null even if its view
// exists.
QNLDBColumn* QNLDBObject::GetColumn(uint32_t index) {
  if (index >= data->ColumnCount()) return nullptr;
  while (views.size() <= index) views.push_back(std::make_unique<QNLDBColumnView>(*this, views.size()));
  return views[index].get();
}

QNLDBColumn* QNLDBObject::GetColumnByName(const QNString& name) {
  // The match is turned into a position here. If a later recompute reorders the columns, the
  // returned view shows whatever column then stands at that position.
  const int i = data->FindColumn(name.view());
  return i < 0 ? nullptr : GetColumn(static_cast<uint32_t>(i));
}

QNLDBAttributeImpl* QNLDBObject::FindAttribute(const QNString& name) {
  for (auto& a : attributes)
    if (a->name == name) return a.get();
  return nullptr;
}

QNSuccess QNLDBObject::GetAttribute(const QNString& name, QNLDBAttribute*& out, int32_t create) {
  out = FindAttribute(name);
  if (!out && create) {
    // An empty formulaName means that no formula is committed, so an attribute with an empty name
    // could not be told apart from that state. The caller's pointer is null on this failure.
    if (name.IsEmpty()) return QNSuccess::Fail(kQNLDBBadArgument);
    attributes.push_back(std::make_unique<QNLDBAttributeImpl>(name));
    out = attributes.back().get();
  }
  return out ? QNSuccess::Ok() : QNSuccess::Fail(kQNLDBNotFound);
}

const QNLDBAttributeImpl* QNLDBObject::FormulaAttribute() const {
  if (formulaName.IsEmpty()) return nullptr;
  for (auto& a : attributes)
    if (a->name == formulaName) return a.get();
  return nullptr;
}

void QNLDBObject::ReplaceData(std::unique_ptr<QNLSTable> computed) {
  // Name and sort keys must be copied before the move below, which destroys the old table and
  // every raw QNLSColumn pointer taken from it.
  computed->SetName(data->Name());
  computed->SortKeys() = data->SortKeys();
  data = std::move(computed);
}

QNSuccess QNLDBObject::CommitAttribute(const QNString& name) {
  if (!FindAttribute(name)) return QNSuccess::Fail(kQNLDBNotFound);
  const QNString before = formulaName;
  // The name is switched before the recompute so that the new formula is the committed one while
  // it runs. On failure only the name goes back, for example from "projection" to "__formula"; the
  // attribute's text stays as the caller set it.
  formulaName = name;
  std::set<QNLDBObject*> visiting;
  QNSuccess s = doc.Recompute(*this, visiting);
  if (s.IsFailure()) formulaName = before;
  return s;
}

QNSuccess QNLDBObject::Commit() {
  // The search runs only while no formula is committed. With both "__formula" and "projection"
  // present, "__formula" wins; once one has succeeded, later calls recompute that one, whatever
  // attributes were added since.
  if (formulaName.IsEmpty()) {
    // The formula attributes the system writes, in the order they are looked for.
    for (const char* n : {"__formula", "__Formula", "projection"})
      if (FindAttribute(n)) return CommitAttribute(n);
    return QNSuccess::Ok();  // nothing to compute
  }
  std::set<QNLDBObject*> visiting;
  return doc.Recompute(*this, visiting);
}

QNSuccess QNLDBObject::AddSortKey(char order, const QNString& columnName) {
  if ((order != 'A' && order != 'D') || columnName.IsEmpty()) return QNSuccess::Fail(kQNLDBBadArgument);
  data->AddSortKey(order, columnName);
  return QNSuccess::Ok();
}

QNSuccess QNLDBObject::StorePacket(std::span<const QNLSPacketColumn> packet, uint32_t rows) {
  // Rows of a computed object come from its formula or its parts, so packets are accepted for
  // plain data tables only.
  if (FormulaAttribute() || !combinedStem.IsEmpty()) return QNSuccess::Fail(kQNLDBWrongKind);
  return data->StorePacket(packet, rows);
}

QNSuccess QNLDBObject::EndRefresh() {
  // A plain table already has its rows from StorePacket. An attribute that was set but not
  // committed does not count as a formula here.
  if (!FormulaAttribute() && combinedStem.IsEmpty()) return QNSuccess::Ok();
  std::set<QNLDBObject*> visiting;
  return doc.Recompute(*this, visiting);
}

QNSuccess QNLDBObject::AddColumn(const QNDAColumn& column) {
  // Load refuses a stream holding a column name that fails this same check, so a bad name must not
  // get into the table.
  if (QNVKCheckName(column.name.view()).IsFailure()) return QNSuccess::Fail(kQNLDBBadName);
  QNLSColumn* col = nullptr;
  if (QNSuccess s = data->AddColumn(column.name, column.type, &col); s.IsFailure()) return s;
  col->kind = column.kind;
  col->number = column.number;
  col->documentDefined = column.documentDefined != 0;
  col->active = true;
  return QNSuccess::Ok();
}

QNSuccess QNLDBObject::VisitColumns(const std::function<QNSuccess(QNLDBColumn&)>& visitor) {
  QNSuccess s = QNSuccess::Ok();
  // The count is read again on each pass, so columns added by the visitor are visited too. The
  // first failure ends the walk and is returned; a table without columns gives Ok.
  for (uint32_t i = 0; i < GetColumnCount() && s.IsSuccess(); ++i) s = visitor(*GetColumn(i));
  return s;
}

// Column views resolve their column on every call, so that a view stays
// valid (answering failure) after the table was recomputed with fewer columns.
QNLSColumn* QNLDBColumnView::Column() const { return owner_.data->Column(index_); }

QNSuccess QNLDBColumnView::GetName(QNString& out) const {
  const QNLSColumn* c = Column();
  if (!c) return QNSuccess::Fail(kQNLDBNotFound);
  out = c->Name();
  return QNSuccess::Ok();
}
// When the column is gone, the type and the kind answer -1, while the number and the flags answer
// 0.
int32_t QNLDBColumnView::GetValueType() const { const QNLSColumn* c = Column(); return c ? c->Type() : -1; }
QNSuccess QNLDBColumnView::SetValueType(int32_t type) {
  QNLSColumn* c = Column();
  return c ? c->Retype(type) : QNSuccess::Fail(kQNLDBNotFound);
}
int32_t QNLDBColumnView::IsExcluded() const { const QNLSColumn* c = Column(); return c && c->excluded; }
void QNLDBColumnView::SetExcluded(int32_t flag) { if (QNLSColumn* c = Column()) c->excluded = flag != 0; }
int32_t QNLDBColumnView::IsDocumentDefined() const { const QNLSColumn* c = Column(); return c && c->documentDefined; }
int32_t QNLDBColumnView::IsActive() const { const QNLSColumn* c = Column(); return c && c->active; }
int32_t QNLDBColumnView::IsHidden() const { const QNLSColumn* c = Column(); return c && c->hidden; }
void QNLDBColumnView::SetHidden(int32_t flag) { if (QNLSColumn* c = Column()) c->hidden = flag != 0; }
int32_t QNLDBColumnView::GetKind() const { const QNLSColumn* c = Column(); return c ? c->kind : -1; }
int32_t QNLDBColumnView::GetNumber() const { const QNLSColumn* c = Column(); return c ? c->number : 0; }
QNSuccess QNLDBColumnView::GetFormula(QNString& out) const {
  const QNLSColumn* c = Column();
  if (!c) return QNSuccess::Fail(kQNLDBNotFound);
  out = c->formula;
  return QNSuccess::Ok();
}
QNSuccess QNLDBColumnView::SetFormula(const QNString& text) {
  QNLSColumn* c = Column();
  if (!c) return QNSuccess::Fail(kQNLDBNotFound);
  // Only the text is stored; nothing is recomputed by this call.
  c->formula = text;
  return QNSuccess::Ok();
}
QNSuccess QNLDBColumnView::MarkCell(uint32_t row, int32_t flag) {
  QNLSColumn* c = Column();
  // Flag 1 marks the cell unavailable and 0 marks it null; other values are refused rather than
  // treated as true.
  if (!c || (flag != 0 && flag != 1)) return QNSuccess::Fail(kQNLDBBadArgument);
  return c->MarkCell(row, flag ? kQNLSCellUnavailable : kQNLSCellNull) ? QNSuccess::Ok()
                                                                       : QNSuccess::Fail(kQNLDBBadArgument);
}
QNSuccess QNLDBColumnView::GetValue(uint32_t row, QNLSValue& out) const {
  const QNLSColumn* c = Column();
  // With 5 rows, 0 to 4 are valid. A vanished column gives the same bad-argument code as a row out
  // of range.
  if (!c || row >= c->RowCount()) return QNSuccess::Fail(kQNLDBBadArgument);
  out = c->Value(row);
  return QNSuccess::Ok();
}
QNSuccess QNLDBColumnView::GetCellText(uint32_t row, QNString& out) const {
  const QNLSColumn* c = Column();
  if (!c) return QNSuccess::Fail(kQNLDBNotFound);
  return c->CellText(row, out);
}
