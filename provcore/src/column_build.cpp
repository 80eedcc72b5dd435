// Column building: the resource's columns from a data access's result sets,
// matched with the previous columns, the two type maps, and the retyping of
// the local database's columns. The rules are free functions over explicit
// inputs (column_build.h); the resource's members hand them its lists.
#include "column_build.h"

#include <algorithm>

#include "fetchcore/dataaccessbase.h"
#include "provcore/resource_impl.h"

namespace {

// Local value types of the local database (localstore's column types).
enum LocalType : int32_t {
  kLocalInteger = 0,
  kLocalBoolean = 1,
  kLocalNumber = 2,
  kLocalTime = 3,
  kLocalDate = 4,
  kLocalDateTime = 5,
  kLocalText = 6,
  kLocalLongText = 7,
  kLocalBytes = 8,
  kLocalDecimal = 9,
};

bool IsUsed(const QNDPUsedColumns& used, const QNDPColumn* column) {
  return std::find(used.begin(), used.end(), column) != used.end();
}

// The text without its first k characters; a text shorter than k stays whole.
std::string_view WithoutPrefix(std::string_view text, size_t k) {
  return text.size() < k ? text : text.substr(k);
}

// The previous columns as a build looks them up: names and ids read once,
// so that matching n new columns against n old ones compares texts in place
// instead of copying them n * n times. Only faster: the answers are those of
// a scan of the list in order.
class OldColumnIndex {
 public:
  explicit OldColumnIndex(const QNDPColumnList& columns) {
    entries_.reserve(columns.size());
    for (const auto& column : columns) {
      Entry e;
      e.column = column.get();
      (void)column->GetLocalName(e.local);
      QNString table;
      (void)column->GetTableName(table);
      e.tableLength = table.Length();
      e.objectId = column->GetObjectId();
      entries_.push_back(std::move(e));
    }
  }

  // An id text matches when it is the id written in decimal: so only the
  // canonical form of a number (no sign but "-", no leading zero or blank).
  [[nodiscard]] QNDPColumn* ById(std::string_view idText, const QNDPUsedColumns& used) const {
    int32_t id = 0;
    const QNString text(idText);
    if (!text.ToInt(id) || QNString::FromLong(id) != text) return nullptr;
    for (const Entry& e : entries_)
      if (e.objectId == id && !IsUsed(used, e.column)) return e.column;
    return nullptr;
  }

  [[nodiscard]] QNDPColumn* ByName(std::string_view name, const QNDPUsedColumns& used) const {
    for (const Entry& e : entries_) {
      const bool same = e.local.view() == name ||
                        WithoutPrefix(e.local.view(), e.tableLength) == WithoutPrefix(name, e.tableLength);
      if (same && !IsUsed(used, e.column)) return e.column;
    }
    return nullptr;
  }

 private:
  struct Entry {
    QNDPColumn* column = nullptr;
    QNString local;
    size_t tableLength = 0;
    int32_t objectId = -1;
  };
  std::vector<Entry> entries_;
};

// The table column's name with every "<result>." taken out: the name the
// user first sees.
QNString DisplayName(const QNString& columnName, const QNString& resultName) {
  QNString shown = columnName;
  (void)shown.Replace((resultName + ".").view(), "");
  return shown;
}

// The identities of one statement: the entries of segment `index` of the
// list, the segments being separated by empty texts.
std::vector<QNString> IdentitySegment(const QNStringList* identities, uint32_t index) {
  std::vector<QNString> segment;
  if (!identities) return segment;
  uint32_t current = 0;
  for (const QNString& text : *identities) {
    if (text.IsEmpty()) {
      if (current++ == index) break;
      continue;
    }
    if (current == index) segment.push_back(text);
    if (current > index) break;
  }
  return segment;
}

// A new column for a table column no old column matches.
std::unique_ptr<QNDPColumn> FreshColumn(const QNString& resourceName, const QNString& resultName,
                                        const QNString& columnName, int32_t localType, uint32_t position) {
  auto column = std::make_unique<QNDPColumn>();
  column->SetDataProviderName(resourceName.view());
  (void)column->SetTableName(resultName.view());
  (void)column->SetLocalName(columnName.view());
  const QNString shown = DisplayName(columnName, resultName);
  (void)column->SetName(shown.view());
  (void)column->SetSecondName(shown.view());
  int32_t kind = kQNDPKindCharacter;
  (void)QNDPColumnTypeOfLocalType(localType, kind);
  (void)column->SetKindCode(kind);
  if (kind == kQNDPKindNumber) {
    (void)column->SetQualification(kQNDPQualificationMeasure);
    (void)column->SetTypeCode(kQNDPTypeCodeNewNumber);
  }
  (void)column->SetPosition(static_cast<int32_t>(position));
  return column;
}

// A copy of a matched old column; with keepOrigin 0 it points at the new table column.
std::unique_ptr<QNDPColumn> MatchedColumn(const QNDPColumn& old, int32_t keepOrigin, const QNString& resultName,
                                          const QNString& columnName) {
  auto column = std::make_unique<QNDPColumn>(old);
  if (keepOrigin) return column;
  QNString oldTable;
  int32_t oldNumber = 0;
  (void)old.GetTableName(oldTable);
  (void)old.GetNumber(oldNumber);
  (void)column->SetLocalName(columnName.view());
  (void)column->SetTableName(resultName.view());
  (void)column->SetNumber(-1);
  // The cube id is cached from the cube name (table name and number): a
  // copy in another cube must not answer the old cube's id.
  if (oldTable != resultName || oldNumber != -1) (void)column->SetCubeIdCache(0);
  return column;
}

// Whether the column the new data-provider column refers to still stands,
// visible, in the local database.
bool StillVisible(QNLDBOwner& owner, const QNDPColumn& column) {
  QNString table, local;
  (void)column.GetTableName(table);
  (void)column.GetLocalName(local);
  QNLDBTable* t = nullptr;
  if (owner.GetTable(table, t).IsFailure() || !t) return false;
  QNLDBColumn* c = t->GetColumnByName(local);
  return c && !c->IsExcluded();
}

// Builds the new columns of one result set, matching them against the old list.
QNSuccess BuildResultSet(QNLDBOwner& owner, const QNDPColumnSource& source, uint32_t index, int32_t keepOrigin,
                         const OldColumnIndex& old, QNDPUsedColumns& used, QNDPColumnList& built) {
  QNString resultName;
  if (QNSuccess s = source.access->GetResultName(resultName, index); s.IsFailure()) return s;
  QNLDBTable* table = nullptr;
  if (QNSuccess s = owner.GetTable(resultName, table); s.IsFailure()) return s;
  if (!table) return QNSuccess::Fail(kQNLDBNotFound);
  const std::vector<QNString> identities = IdentitySegment(source.identities, index);
  size_t nextIdentity = 0;
  const uint32_t count = table->GetColumnCount();
  for (uint32_t j = 0; j < count; ++j) {
    QNLDBColumn* tableColumn = table->GetColumn(j);
    if (!tableColumn) return QNSuccess::Fail(kQNLDBNotFound);
    if (tableColumn->IsExcluded()) continue;
    QNString columnName;
    if (QNSuccess s = tableColumn->GetName(columnName); s.IsFailure()) return s;
    QNDPColumn* match = nullptr;
    if (nextIdentity < identities.size()) match = old.ById(identities[nextIdentity++].view(), used);
    if (!match) match = old.ByName(columnName.view(), used);
    if (match) {
      built.push_back(MatchedColumn(*match, keepOrigin, resultName, columnName));
      used.push_back(match);
    } else {
      built.push_back(FreshColumn(source.resourceName, resultName, columnName, tableColumn->GetValueType(), j));
    }
  }
  return QNSuccess::Ok();
}

}  // namespace

QNSuccess QNDPColumnTypeOfLocalType(int32_t localType, int32_t& kindCode) {
  switch (localType) {
    case kLocalInteger:
    case kLocalBoolean:
    case kLocalNumber:
    case kLocalDecimal:
      kindCode = kQNDPKindNumber;
      break;
    case kLocalTime:
    case kLocalDate:
    case kLocalDateTime:
      kindCode = kQNDPKindDate;
      break;
    case kLocalText:
    case kLocalLongText:
    case kLocalBytes:
      kindCode = kQNDPKindCharacter;
      break;
    default:
      break;
  }
  return QNSuccess::Ok();
}

QNSuccess QNDPConvertColumnType(int32_t kindCode, int32_t& localType) {
  switch (kindCode) {
    case kQNDPKindCharacter:
      localType = kLocalText;
      return QNSuccess::Ok();
    case kQNDPKindDate:
      localType = kLocalDate;
      return QNSuccess::Ok();
    case kQNDPKindNumber:
      switch (localType) {
        case kLocalTime:
        case kLocalDate:
        case kLocalDateTime:
        case kLocalDecimal:
          localType = kLocalInteger;
          return QNSuccess::Ok();
        case kLocalText:
          localType = kLocalNumber;
          return QNSuccess::Ok();
        case kLocalLongText:
        case kLocalBytes:
          return QNSuccess::Fail();  // no number form
        default:
          return QNSuccess::Ok();
      }
    default:
      return QNSuccess::Ok();
  }
}

QNDPColumn* QNDPFindColumnById(const QNDPColumnList& columns, const QNDPUsedColumns& used, std::string_view idText) {
  return OldColumnIndex(columns).ById(idText, used);
}

QNDPColumn* QNDPFindColumnByName(const QNDPColumnList& columns, const QNDPUsedColumns& used, std::string_view name) {
  return OldColumnIndex(columns).ByName(name, used);
}

QNSuccess QNDPBuildColumns(const QNDPColumnSource& source, int32_t keepOrigin, QNDPColumnList& columns,
                           QNDPUsedColumns& used) {
  used.clear();
  QNLDBOwner* owner = nullptr;
  if (!source.access || source.access->GetOwner(owner).IsFailure() || !owner) return QNSuccess::Fail();
  QNDPColumnList built;
  const OldColumnIndex old(columns);
  QNSuccess status = QNSuccess::Ok();
  const uint32_t results = source.access->GetResultCount();
  for (uint32_t i = 0; i < results && status.IsSuccess(); ++i)
    status = BuildResultSet(*owner, source, i, keepOrigin, old, used, built);
  used.clear();
  // An incomplete build would lose the user's settings on every column it
  // did not reach: the old list stays.
  if (status.IsFailure()) return status;
  columns.clear();
  for (auto& column : built)
    if (StillVisible(*owner, *column)) columns.push_back(std::move(column));
  return status;
}

QNSuccess QNDPRetypeResultColumns(const QNDPColumnList& columns,
                                  const std::function<QNDataAccess*(const QNString& tableName)>& findAccess) {
  QNSuccess status = QNSuccess::Ok();
  for (const auto& column : columns) {
    QNString tableName, localName;
    int32_t position = -1, kind = 0;
    (void)column->GetTableName(tableName);
    (void)column->GetLocalName(localName);
    (void)column->GetPosition(position);
    (void)column->GetKindCode(kind);
    QNDataAccess* access = findAccess ? findAccess(tableName) : nullptr;
    QNLDBOwner* owner = nullptr;
    if (!access || access->GetOwner(owner).IsFailure() || !owner) continue;
    QNLDBTable* table = nullptr;
    if (owner->GetTable(tableName, table).IsFailure() || !table) continue;
    // The position was taken when the column was first built; a table whose
    // columns moved since must not have another column retyped (retyping
    // turns cells without a form in the new type into nulls).
    QNLDBColumn* target = position >= 0 ? table->GetColumn(static_cast<uint32_t>(position)) : nullptr;
    QNString targetName;
    if (target && (target->GetName(targetName).IsFailure() || targetName != localName)) target = nullptr;
    if (!target) target = table->GetColumnByName(localName);
    if (!target) continue;
    int32_t localType = target->GetValueType();
    status = QNDPConvertColumnType(kind, localType);
    if (status.IsSuccess() && localType != target->GetValueType()) status = target->SetValueType(localType);
  }
  return status;
}

// ---- the resource's members ----
namespace {

// The data access's result-object identities: the stored column names
// that the fetch engine's base keeps for its statements; null for a data
// access of another kind.
const QNStringList* IdentitiesOf(QNDataAccess* access) {
  const auto* base = dynamic_cast<const QNDataAccessBase*>(access);
  return base ? &base->GetStoredColumnNames() : nullptr;
}

}  // namespace

QNSuccess QNDPResourceImpl::BuildColumns(QNDataAccess* access, int32_t flag) {
  const QNDPColumnSource source{access, IdentitiesOf(access), name_};
  return QNDPBuildColumns(source, flag, columns_, usedColumns_);
}

bool QNDPResourceImpl::FindColumnById(const QNString& idText, QNDPColumn*& out) const {
  out = QNDPFindColumnById(columns_, usedColumns_, idText.view());
  return out != nullptr;
}

QNSuccess QNDPResourceImpl::FindColumnByName(const QNString& name, QNDPColumn*& out) const {
  out = QNDPFindColumnByName(columns_, usedColumns_, name.view());
  return out ? QNSuccess::Ok() : QNSuccess::Fail();
}

QNSuccess QNDPResourceImpl::ConvertColumnType(int32_t kindCode, int32_t& localType) {
  return QNDPConvertColumnType(kindCode, localType);
}

QNSuccess QNDPResourceImpl::ColumnTypeOfLocalType(int32_t localType, int32_t& kindCode) {
  return QNDPColumnTypeOfLocalType(localType, kindCode);
}

QNSuccess QNDPResourceImpl::RetypeResultColumns() {
  return QNDPRetypeResultColumns(columns_, [this](const QNString& tableName) {
    QNDataAccess* access = nullptr;
    return FindDAByResultName(tableName, access).IsSuccess() ? access : nullptr;
  });
}
