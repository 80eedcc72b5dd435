// _QNUserDimension: one named drill path, its column-id list and its stored
// form.
#include "fieldset/userdim.h"

// Edits a list of column ids by position or by value and carries it, with a name, a source id, a
// flag and an id, to and from an archive. A position outside the list is tolerated: reading it
// gives 0, writing to it changes nothing and inserting there appends. Save and Restore must keep
// the same field order, since the bytes do not mark which field comes next.
QN_IMPLEMENT_CLASS(_QNUserDimension, QNObject::classQNObject)

_QNUserDimension::_QNUserDimension(const _QNUserDimension& other)
    : QNUserDimension(),
      name_(other.name_),
      sourceId_(other.sourceId_),
      columnIds_(other.columnIds_),
      id_(other.id_),
      flag_(other.flag_) {}

uint32_t _QNUserDimension::GetColumnIdCount() const {
  return static_cast<uint32_t>(columnIds_.Count());
}

int32_t _QNUserDimension::GetColumnIdAt(uint32_t index) const {
  return index < GetColumnIdCount() ? columnIds_.At(static_cast<int>(index)) : 0;
}

void _QNUserDimension::SetColumnIdAt(int32_t value, uint32_t index) {
  if (index < GetColumnIdCount()) columnIds_[static_cast<int>(index)] = value;
}

uint32_t _QNUserDimension::InsertColumnId(int32_t value, uint32_t position) {
  // An unsigned position: a negative one from a caller appends.
  const uint32_t at = std::min(position, GetColumnIdCount());
  columnIds_.Insert(static_cast<int>(at), value);
  return at;
}

uint32_t _QNUserDimension::AddColumnId(int32_t value) {
  columnIds_.Append(value);
  return GetColumnIdCount() - 1;
}

int32_t _QNUserDimension::RemoveColumnId(int32_t value) {
  // Only the first match goes: removing 7 from {7, -2, 7} leaves {-2, 7}.
  const int index = columnIds_.IndexOf(value);
  if (index < 0) return 0;
  columnIds_.RemoveAt(index);
  return 1;
}

QNSuccess _QNUserDimension::Save(QNArchive& ar) const {
  ar.WriteString(name_);
  ar.WriteLong(sourceId_);
  ar.WriteLong(flag_);
  ar.WriteLong(id_);
  ar.WriteLong(columnIds_.Count());
  for (int32_t id : columnIds_) ar.WriteLong(id);
  return ar.Status();
}

QNSuccess _QNUserDimension::Restore(QNArchive& ar) {
  QNString name;
  int32_t sourceId = 0;
  int32_t flag = 0;
  int32_t id = 0;
  uint32_t count = 0;
  ar.ReadString(name);
  ar.ReadLong(sourceId);
  ar.ReadLong(flag);
  ar.ReadLong(id);
  // The size of one stored id goes in with the count, so that a count the remaining bytes cannot
  // hold is refused before the loop starts.
  if (!ar.ReadCount(count, sizeof(int32_t))) return ar.Status();
  QNIntArray columnIds = columnIds_;  // the read ids are appended to what it holds
  for (uint32_t i = 0; i < count; ++i) {
    int32_t columnId = 0;
    if (!ar.ReadLong(columnId)) return ar.Status();
    columnIds.Append(columnId);
  }
  // The members change only from here on, so a return above leaves the dimension as it was.
  name_ = std::move(name);
  sourceId_ = sourceId;
  flag_ = flag;
  id_ = id;
  columnIds_ = std::move(columnIds);
  return QNSuccess::Ok();
}

QNSuccess QNReadUserDimension(QNArchive& ar, std::unique_ptr<_QNUserDimension>& out) {
  return QNReadObjectAs(ar, out);
}
