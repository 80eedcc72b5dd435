// The "LDB" stream: the saved form of a local document database.
//
// Layout (little-endian, QNArchive forms):
//   | field                | form                                          |
//   |----------------------|-----------------------------------------------|
//   | format header        | string version text, string "LDB Format V1.0",|
//   |                      |   double 1.0                                  |
//   | object count         | long                                          |
//   | per object:          |                                               |
//   |   flags              | long: 1 document variable, 2 combined result  |
//   |   mark               | long                                          |
//   |   variable values    | 4 longs (first, second, persistent, fourth)   |
//   |   formula attribute  | string (empty: a table holding its own rows)  |
//   |   previous name      | string                                        |
//   |   combined stem      | string                                        |
//   |   attribute count    | long, then per attribute: string name,        |
//   |                      |   string text                                 |
//   |   table              | the table form of localstore/tablestream.h    |
//   | registered names     | long count, then strings                      |
//   | item count           | long, then per item: long kind, string text   |
// Only objects reachable by a name are saved, temporary variables never.
// A stream is refused (and the document left as it was) on any short read,
// a count beyond the bytes left, a name the formula language could misread,
// a name given twice, or a newer format version.
#include <algorithm>

#include "groundlib/archive.h"
#include "ldb_store/document.h"
#include "localstore/tablestream.h"
#include "object.h"
#include "valuekit/names.h"

namespace {
constexpr const char* kFormatName = "LDB Format V1.0";
constexpr double kFormatVersion = 1.0;
constexpr int32_t kFlagVariable = 1, kFlagCombined = 2;
}  // namespace

void QNLDBDocument::Clear() {
  handles_.clear();
  names_.clear();
  objects_.clear();
  registered_.clear();
  items_.clear();
}

QNSuccess QNLDBDocument::Save(QNByteStream& stream) const {
  QNArchive ar(stream, QNArchive::Direction::Store);
  ar.WriteHeader(QNFormatHeader{"qn local document database", kFormatName, kFormatVersion});
  std::vector<const QNLDBObject*> saved;
  for (const auto& o : objects_)
    if (o->bound && !(o->isVariable && !o->spec.persistent)) saved.push_back(o.get());
  std::sort(saved.begin(), saved.end(), [](auto* a, auto* b) { return a->sequence < b->sequence; });
  ar.WriteULong(static_cast<uint32_t>(saved.size()));
  for (const QNLDBObject* o : saved) {
    ar.WriteLong((o->isVariable ? kFlagVariable : 0) | (o->combinedStem.IsEmpty() ? 0 : kFlagCombined));
    ar.WriteLong(o->mark);
    ar.WriteLong(o->spec.firstValue);
    ar.WriteLong(o->spec.secondValue);
    ar.WriteLong(o->spec.persistent);
    ar.WriteLong(o->spec.fourthValue);
    ar.WriteString(o->formulaName);
    ar.WriteString(o->previousName);
    ar.WriteString(o->combinedStem);
    ar.WriteULong(static_cast<uint32_t>(o->attributes.size()));
    for (const auto& a : o->attributes) {
      ar.WriteString(a->name);
      ar.WriteString(a->text);
    }
    QNLSWriteTable(ar, *o->data);
  }
  ar.WriteULong(static_cast<uint32_t>(registered_.size()));
  for (const QNString& n : registered_) ar.WriteString(n);
  ar.WriteULong(static_cast<uint32_t>(items_.size()));
  for (const QNLDBItem& i : items_) {
    ar.WriteLong(i.kind);
    ar.WriteString(i.text);
  }
  return ar.Status();
}

QNSuccess QNLDBDocument::Load(QNByteStream& stream) {
  QNArchive ar(stream, QNArchive::Direction::Load);
  QNFormatHeader header;
  if (QNSuccess s = ar.ReadHeader(kFormatName, kFormatVersion, header); s.IsFailure()) return s;
  QNLDBDocument loaded;
  auto bad = [&] {
    ar.SetError(kQNArchiveBadValue);
    return ar.Status();
  };
  auto nameOk = [](const QNString& n) { return QNVKCheckName(n.view()).IsSuccess(); };
  uint32_t count = 0;
  ar.ReadCount(count, 6 * 4 + 3 * 4 + 4);
  for (uint32_t i = 0; i < count && !ar.HasError(); ++i) {
    int32_t flags = 0;
    auto o = std::make_unique<QNLDBObject>(loaded, QNString());
    ar.ReadLong(flags);
    ar.ReadLong(o->mark);
    ar.ReadLong(o->spec.firstValue);
    ar.ReadLong(o->spec.secondValue);
    ar.ReadLong(o->spec.persistent);
    ar.ReadLong(o->spec.fourthValue);
    ar.ReadString(o->formulaName);
    ar.ReadString(o->previousName);
    ar.ReadString(o->combinedStem);
    uint32_t attrs = 0;
    ar.ReadCount(attrs, 8);
    for (uint32_t a = 0; a < attrs && !ar.HasError(); ++a) {
      auto attr = std::make_unique<QNLDBAttributeImpl>(QNString());
      ar.ReadString(attr->name);
      ar.ReadString(attr->text);
      o->attributes.push_back(std::move(attr));
    }
    if (ar.HasError()) break;
    if ((flags & ~(kFlagVariable | kFlagCombined)) != 0) return bad();
    o->isVariable = flags & kFlagVariable;
    if (((flags & kFlagCombined) != 0) == o->combinedStem.IsEmpty()) return bad();
    if (!o->formulaName.IsEmpty() && !o->FindAttribute(o->formulaName)) return bad();
    std::unique_ptr<QNLSTable> table;
    if (QNLSReadTable(ar, table).IsFailure()) break;
    if (!nameOk(table->Name()) || loaded.Lookup(table->Name())) return bad();
    for (size_t c = 0; c < table->ColumnCount(); ++c)
      if (!nameOk(table->Column(c)->Name())) return bad();
    const QNString name = table->Name();
    o->data = std::move(table);
    QNLDBObject* adopted = loaded.Adopt(std::move(o));
    loaded.names_[name] = adopted;
    adopted->bound = true;
  }
  uint32_t names = 0;
  ar.ReadCount(names, 4);
  for (uint32_t i = 0; i < names && !ar.HasError(); ++i) {
    QNString n;
    if (ar.ReadString(n) && !nameOk(n)) return bad();
    loaded.registered_.insert(n);
  }
  uint32_t items = 0;
  ar.ReadCount(items, 8);
  for (uint32_t i = 0; i < items && !ar.HasError(); ++i) {
    QNLDBItem item;
    ar.ReadLong(item.kind);
    ar.ReadString(item.text);
    loaded.items_.push_back(std::move(item));
  }
  if (ar.HasError()) return ar.Status();
  // Move the loaded content in; the objects keep pointing at this document.
  Clear();
  names_ = std::move(loaded.names_);
  registered_ = std::move(loaded.registered_);
  items_ = std::move(loaded.items_);
  sequence_ = loaded.sequence_;
  objects_.reserve(loaded.objects_.size());
  for (auto& o : loaded.objects_) {
    auto moved = std::make_unique<QNLDBObject>(*this, QNString());
    moved->data = std::move(o->data);
    moved->attributes = std::move(o->attributes);
    moved->formulaName = std::move(o->formulaName);
    moved->previousName = std::move(o->previousName);
    moved->combinedStem = std::move(o->combinedStem);
    moved->spec = o->spec;
    moved->isVariable = o->isVariable;
    moved->bound = true;
    moved->mark = o->mark;
    moved->sequence = o->sequence;
    names_[moved->data->Name()] = moved.get();
    objects_.push_back(std::move(moved));
  }
  loaded.objects_.clear();
  loaded.names_.clear();
  return QNSuccess::Ok();
}
