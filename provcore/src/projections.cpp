// Projection, cube and selection formulas written into the local database
// (projections.h), and the data provider's members that read what they
// need of the provider and call them.
#include "projections.h"

#include "dataaccess/dataaccess.h"
#include "provcore/dataprovider_impl.h"
#include "valuekit/names.h"

namespace {

// The call heads include the opening parenthesis, and the argument its leading comma, so the
// builders below only append names and the closing ")".
inline constexpr const char kProjectionCall[] = "PROJECTION(";
inline constexpr const char kSelectionNotEmptyCall[] = "SELECTION_NOT_EMPTY(";
inline constexpr const char kNoAggregationArgument[] = ",\"NO_AGGREGATION\"";

QNSuccess CheckName(const QNString& name) {
  return QNVKCheckName(name.view()).IsSuccess() ? QNSuccess::Ok() : QNSuccess::Fail(kQNVKBadName);
}

// Whether the object is already the projection variable over `raw`.
bool IsProjectionOf(QNLDBTable& object, const QNString& raw) {
  // A missing or unreadable attribute answers false: the object is then taken for a plain table
  // that still has to be projected.
  QNLDBAttribute* attribute = nullptr;
  if (object.GetAttribute(kQNDPProjectionAttribute, attribute, 0).IsFailure() || !attribute) return false;
  QNString text;
  if (attribute->GetText(text).IsFailure()) return false;
  const QNString head = QNString(kProjectionCall) + raw;
  // The character after the head must end the table name. With raw "__Sales",
  // "PROJECTION(__Sales,__Sales/City)" matches, but "PROJECTION(__Sales2,__Sales2/City)" does not,
  // because a "2" follows. The length test comes first so that the index stays inside the text.
  return text.StartsWith(head.view()) && text.Length() > head.Length() &&
         (text[head.Length()] == ',' || text[head.Length()] == ')');
}

// Appends the names in column order. On a failure `out` may hold only the first few, so the caller
// must not use it then.
QNSuccess ColumnNames(QNLDBTable& table, QNStringList& out) {
  const uint32_t count = table.GetColumnCount();
  for (uint32_t i = 0; i < count; ++i) {
    QNLDBColumn* column = table.GetColumn(i);
    if (!column) return QNSuccess::Fail(kQNLDBNotFound);
    QNString name;
    if (QNSuccess s = column->GetName(name); s.IsFailure()) return s;
    out.Append(std::move(name));
  }
  return QNSuccess::Ok();
}

// Creates a variable and commits the formula text written into its attribute.
QNSuccess CreateFormulaVariable(QNLDBOwner& owner, const QNDPVariableSpec& spec, const char* attributeName,
                                const QNString& text, QNLDBTable*& variable) {
  // Set to null first and left pointing at the new variable when a later step fails: the callers'
  // undo code tells from it whether there is something to release.
  variable = nullptr;
  if (QNSuccess s = owner.CreateVariable(spec, variable); s.IsFailure()) return s;
  if (!variable) return QNSuccess::Fail(kQNLDBBadArgument);
  QNLDBAttribute* attribute = nullptr;
  if (QNSuccess s = variable->GetAttribute(attributeName, attribute, 1); s.IsFailure()) return s;
  if (!attribute) return QNSuccess::Fail(kQNLDBBadArgument);
  if (QNSuccess s = attribute->SetText(text); s.IsFailure()) return s;
  return variable->CommitAttribute(attributeName);
}

// The cube and selection variables take this spec; the projection variable keeps the spec's
// defaults, since it has to stay with the document.
QNDPVariableSpec TemporarySpec(const QNString& name) {
  QNDPVariableSpec spec(name);
  spec.firstValue = 0;
  spec.secondValue = 0;
  spec.persistent = 0;
  return spec;
}

}  // namespace

QNSuccess QNDPProjectionText(const QNString& table, const QNStringList& columns, bool noAggregation, QNString& out) {
  if (QNSuccess s = CheckName(table); s.IsFailure()) return s;
  // Built in a local text, so `out` is untouched when a name is refused. Table T with columns A
  // and B and no aggregation gives PROJECTION(T,T/A,T/B,"NO_AGGREGATION"); without columns or that
  // flag it is PROJECTION(T), which is why IsProjectionOf accepts ")" as well as a comma.
  QNString text(kProjectionCall);
  text += table.view();
  for (const QNString& column : columns) {
    if (QNSuccess s = CheckName(column); s.IsFailure()) return s;
    text += ',';
    text += table.view();
    text += '/';
    text += column.view();
  }
  if (noAggregation) text += kNoAggregationArgument;
  text += ')';
  out = std::move(text);
  return QNSuccess::Ok();
}

bool QNDPWantsProjection(QNSuccess optionRead, int32_t duplicateRows, const QNString& sourceName) {
  return optionRead.IsSuccess() && duplicateRows == 0 && sourceName.IsEmpty();
}

QNSuccess QNDPBuildProjection(QNLDBOwner& owner, const QNString& resultName) {
  const QNString raw = kQNDPRawTablePrefix + resultName;
  // Both names are checked before the database is touched, so a refused one needs no undo.
  if (QNSuccess s = CheckName(resultName); s.IsFailure()) return s;
  if (QNSuccess s = CheckName(raw); s.IsFailure()) return s;
  QNLDBTable* table = nullptr;
  QNLDBTable* object = nullptr;
  // A find that succeeds without an object returns that success: there is no result table to
  // project.
  if (QNSuccess s = owner.Find(resultName, kQNLDBKindTable, table); s.IsFailure() || !table) return s;
  if (QNSuccess s = owner.Find(resultName, kQNLDBKindAny, object); s.IsFailure() || !object) return s;
  if (IsProjectionOf(*table, raw)) return QNSuccess::Ok();

  // From here each step runs only while `status` is a success, and `renamed` and `variable` record
  // how far it got. `object`, the reference from the second find, is released only after the last
  // use of `table`, both on success and in the undo.
  QNSuccess status = owner.Release(table);
  bool renamed = false;
  if (status.IsSuccess()) {
    status = owner.Rename(table, raw);
    renamed = status.IsSuccess();
  }
  QNLDBTable* variable = nullptr;
  QNStringList columns;
  QNString text;
  // The columns are read from the renamed table and written under its raw name. A result Sales
  // with columns City and Year becomes "__Sales", and the new variable Sales holds
  // PROJECTION(__Sales,__Sales/City,__Sales/Year).
  if (status.IsSuccess()) status = ColumnNames(*table, columns);
  if (status.IsSuccess()) status = QNDPProjectionText(raw, columns, false, text);
  if (status.IsSuccess()) status = CreateFormulaVariable(owner, QNDPVariableSpec(resultName), kQNDPProjectionAttribute,
                                                         text, variable);
  if (status.IsSuccess()) {
    status = owner.Release(object);
    if (status.IsSuccess()) status = owner.RegisterName(raw);
    return status;
  }
  // Undo whatever was done, each step whatever the one before answered, so
  // that the result keeps its name and its rows. Giving the table its name
  // back also replaces the variable created under that name.
  if (variable) (void)owner.Release(variable);
  if (renamed) (void)owner.Rename(table, QNString());
  (void)owner.Release(object);
  // The failure that started the undo, not the answer of an undo step.
  return status;
}

QNSuccess QNDPBuildProjections(QNLDBOwner& owner, const QNStringList& resultNames) {
  // An empty list is a success. After a failure the results already projected stay so; a later
  // call passes over them through IsProjectionOf.
  QNSuccess status = QNSuccess::Ok();
  for (const QNString& name : resultNames) {
    status = QNDPBuildProjection(owner, name);
    if (status.IsFailure()) break;
  }
  return status;
}

// Table Sales and group 3 give "__PSales.Cube3", and the selection's name below gives
// "__SSales.Cube3".
QNString QNDPCubeVariableName(const QNString& table, int16_t group) {
  return "__P" + table + ".Cube" + QNString::FromLong(group);
}

QNString QNDPSelectionVariableName(const QNString& table, int16_t group) {
  return "__S" + table + ".Cube" + QNString::FromLong(group);
}

QNSuccess QNDPBuildCubeFormulas(QNLDBOwner& owner, const QNDPCubeRequest& request) {
  // Here only the answer of the find counts; the object found is not handed back.
  if (request.nextColumnId <= 0) {
    if (!request.firstResultName) return QNSuccess::Fail(kQNLDBNotFound);
    QNLDBTable* found = nullptr;
    return owner.Find(*request.firstResultName, request.kind, found);
  }
  if (!request.columns) return QNSuccess::Fail(kQNLDBNotFound);
  const int32_t group = request.group;  // widened: numbers are 32-bit
  QNString table;
  QNStringList members;
  for (const auto& column : *request.columns) {
    // A column that gives no number keeps -1, which matches no group from 0 up.
    int32_t number = -1;
    (void)column->GetNumber(number);
    if (number != group) continue;
    // The table name comes from the group's first column only, and the formula writes all the
    // members under it, so the columns of one group must belong to one table.
    if (members.IsEmpty()) (void)column->GetTableName(table);
    QNString local;
    (void)column->GetLocalName(local);
    members.Append(std::move(local));
  }
  if (members.IsEmpty()) return QNSuccess::Fail(kQNLDBNotFound);  // no column of that group

  const QNString cubeName = QNDPCubeVariableName(table, request.group);
  const QNString selectionName = QNDPSelectionVariableName(table, request.group);
  QNString cubeText;
  // The text and both variable names are settled before anything is created, so a refused name can
  // return at once without a release.
  if (QNSuccess s = QNDPProjectionText(table, members, true, cubeText); s.IsFailure()) return s;
  if (QNSuccess s = CheckName(cubeName); s.IsFailure()) return s;
  if (QNSuccess s = CheckName(selectionName); s.IsFailure()) return s;

  QNLDBTable* cube = nullptr;
  QNLDBTable* selection = nullptr;
  // The cube comes first because the selection's formula names both the cube and its first column,
  // which is read from the cube once its formula is committed.
  QNSuccess status = CreateFormulaVariable(owner, TemporarySpec(cubeName), kQNDPCubeAttribute, cubeText, cube);
  QNString firstColumn;
  if (status.IsSuccess()) {
    QNLDBColumn* column = cube->GetColumn(0);
    status = column ? column->GetName(firstColumn) : QNSuccess::Fail(kQNLDBNotFound);
  }
  if (status.IsSuccess()) status = CheckName(firstColumn);
  if (status.IsSuccess()) {
    // For cube "__PSales.Cube3" with first column City this is
    // SELECTION_NOT_EMPTY(__PSales.Cube3,City).
    const QNString selectionText = kSelectionNotEmptyCall + cubeName + "," + firstColumn + ")";
    status = CreateFormulaVariable(owner, TemporarySpec(selectionName), kQNDPCubeAttribute, selectionText, selection);
  }
  if (status.IsSuccess()) status = owner.RegisterName(cubeName);
  if (status.IsSuccess()) return status;
  // Reached also when only the registration failed, with both variables made. The selection goes
  // first, as its formula refers to the cube.
  if (selection) (void)owner.Release(selection);
  if (cube) (void)owner.Release(cube);
  return status;
}

// ---- the data provider's members ----

QNSuccess QNDataProviderImpl::BuildProjections(QNLDBOwner* owner) {
  int32_t duplicateRows = 1;
  const QNSuccess read = GetDuplicateRows(duplicateRows);
  QNString sourceName;
  (void)GetSourceName(sourceName);  // no resource: the option could not be read either
  // Returns the option's own reading: a failure without resource, a success when the rows are to
  // stay as they are. The owner is tested only afterwards, so it may be null when no projection is
  // wanted.
  if (!QNDPWantsProjection(read, duplicateRows, sourceName)) return read;
  if (!owner) return QNSuccess::Fail();
  QNStringList resultNames;
  if (QNSuccess s = GetResultNames(resultNames); s.IsFailure()) return s;
  return QNDPBuildProjections(*owner, resultNames);
}

// Does not ask QNDPWantsProjection: a caller that names a single result has to decide that itself.
QNSuccess QNDataProviderImpl::BuildProjection(QNLDBOwner* owner, const QNString& resultName) {
  return owner ? QNDPBuildProjection(*owner, resultName) : QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::BuildCubeFormulas(QNLDBOwner* owner, int16_t group, int32_t kind) {
  if (!owner) return QNSuccess::Fail();
  QNDPCubeRequest request;
  request.nextColumnId = GetNextColumnId();
  request.group = group;
  request.kind = kind;
  // Declared outside the branch because the request keeps a pointer to it until the call at the
  // end.
  QNString firstResultName;
  if (request.nextColumnId <= 0) {
    QNDataAccess* first = nullptr;
    if (GetFirstDA(first).IsSuccess() && first && first->GetResultName(firstResultName, 0).IsSuccess())
      request.firstResultName = &firstResultName;
  } else {
    // When the columns cannot be had the pointer in the request stays null, and
    // QNDPBuildCubeFormulas answers kQNLDBNotFound.
    QNDPColumnList* columns = nullptr;
    if (GetColumns(columns).IsSuccess()) request.columns = columns;
  }
  return QNDPBuildCubeFormulas(*owner, request);
}
