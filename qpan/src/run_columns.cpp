// The columns of a query-technique run: the stored column names handed to
// the data access, the description of each column from its universe
// object, the sort keys and the user dimensions; and the prompts prepared
// before the SQL runs.
#include <algorithm>
#include <memory>
#include <string_view>

#include "dataaccess/dataaccess.h"

#include "fieldset/dpcolumn.h"
#include "fieldset/userdim.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "querymodel/request_parts.h"
#include "rdblink/sqldataaccess.h"
#include "run_steps.h"
#include "stmtforge/gen_select.h"
#include "universe/hierarchy.h"
#include "universe/universe.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "utilkit/batchmode.h"
#include "valuekit/variables.h"

namespace {

// Universe codes of an object (universe_item.h) and the column codes they give.
constexpr int32_t kDataNumber = 1;
constexpr int32_t kDataDate = 3;
constexpr int32_t kKindText = 0;
constexpr int32_t kKindDate = 1;
constexpr int32_t kKindNumber = 2;
constexpr int32_t kSortAscending = 1;
constexpr int32_t kOwnNameForm = 1;
// A user dimension of a hierarchy in this mode is flagged.
constexpr int32_t kFlaggedHierarchyMode = 1;
// Select trees are far shallower; a deeper one is not walked further.
constexpr int kMaxTreeDepth = 64;

// Walks the select tree depth first, so names come out in the order of the leaves. A root over two
// leaves with objects 5, 7 and 5, 9 gives "5", "7", "", "5", "9", "".
void AppendStoredNames(const _QNGenSelect& node, QNStringList& out, int depth) {
  // The root counts as depth 0, so depth 64 is still walked. A subtree below that adds nothing,
  // not even its closing empty entry.
  if (depth > kMaxTreeDepth) return;
  if (node.GetChildCount() == 0) {
    for (int i = 0; i < node.GetColumnCount(); ++i) out.Append(QNString::FromLong(node.GetColumnObject(i)));
    // The empty entry closes each leaf's group, also for a single select and for a leaf without
    // columns, so the groups stay countable.
    out.Append(QNString());
    return;
  }
  for (int i = 0; i < node.GetChildCount(); ++i)
    if (const _QNGenSelect* member = node.GetChild(i)) AppendStoredNames(*member, out, depth + 1);
}

}  // namespace

// The object's data type decides first: 1 gives kind 2 and 3 gives kind 1. For other types the
// kind already on the column matters: a current kind of 1 is kept, while a current kind of 2 falls
// back to 0.
int32_t QNQpanColumnKindCode(int32_t dataType, int32_t currentKind) {
  if (dataType == kDataNumber) return kKindNumber;
  if (dataType == kDataDate) return kKindDate;
  // A column the data access already found to be a date stays one.
  return currentKind == kKindDate ? kKindDate : kKindText;
}

// Only 1 and 2 pass through unchanged; every other value, negative ones included, becomes 0.
int32_t QNQpanColumnQualification(int32_t qualification) {
  return qualification == 1 || qualification == 2 ? qualification : 0;
}

// Codes 1 to 4 move up by one, but 5 jumps to 11, so the mapping cannot be replaced by an
// addition. Anything else, 0 included, gives 8.
int32_t QNQpanColumnTypeCode(int32_t typeCode) {
  switch (typeCode) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    case 5: return 11;
    default: return 8;
  }
}

// The list is emptied first, so names from an earlier call do not pile up in front of the new
// ones.
void QNQpanStoredColumnNames(const _QNGenSelect& root, QNStringList& out) {
  out = QNStringList();
  AppendStoredNames(root, out, 0);
}

// A null access fails here too, because the cast of a null pointer gives null. Run and
// RunConverted ignore the result, so a failure here does not stop them.
QNSuccess QNQpanDataProvider::SetResultColumnNames(_QNGenSelect& root, QNDataAccess* access) {
  auto* sql = dynamic_cast<QNDataAccessBase*>(access);
  if (!sql) return QNSuccess::Fail(kQNQpanNotSQLAccess);
  QNStringList names;
  QNQpanStoredColumnNames(root, names);
  sql->SetStoredColumnNames(names);
  return QNSuccess::Ok();
}

// Works in a fixed order: find the prompts in the SQL, apply the answers already given, obtain the
// rest, hand the variables to the access, then describe the lists of values. Run calls this before
// it executes the statements.
QNSuccess QNQpanDataProvider::PreparePrompts(QNDataAccess* access, const QNString& sql) {
  QNVKVariables* variables = GetVariablesMember();
  if (!variables || !access) return QNSuccess::Fail(kQNQpanNothingToRun);
  std::vector<QNString> found;
  if (QNSuccess s = variables->UseSQL(sql, &found); s.IsFailure()) return s;
  for (const auto& [question, values] : givenAnswers_) {
    // Given answers may belong to questions this SQL does not ask; those are passed over without
    // an error.
    if (std::find(found.begin(), found.end(), question) == found.end()) continue;
    if (QNSuccess s = variables->SetAnswer(question, values); s.IsFailure()) return s;
  }
  if (GetSkipExecution() == 0) {
    // Batch mode does not call ObtainAnswers: the first question without an answer fails the call
    // before the access receives the variables. With execution skipped, neither branch runs and
    // unanswered prompts are accepted.
    if (QNBatchMode::IsOn()) {
      for (const QNString& question : found) {
        const QNVKPrompt* prompt = variables->Find(question);
        if (prompt == nullptr || !prompt->answered) return QNSuccess::Fail(kQNDAPromptsRefused);
      }
    } else if (QNSuccess s = variables->ObtainAnswers(); s.IsFailure()) {
      return s;
    }
  }
  access->SetVariables(variables);

  // What each bound object offers for answering its prompt.
  QNUniverseDictionary* dictionary = universe_ ? universe_->GetDictionary() : nullptr;
  // Without a dictionary only the lists of values are left out; the prompts are already prepared,
  // so this counts as success.
  if (!dictionary) return QNSuccess::Ok();
  for (size_t i = 0; i < variables->PromptCount(); ++i) {
    QNVKPrompt* prompt = variables->Prompt(i);
    if (!prompt || prompt->objectName.IsEmpty()) continue;
    const std::string_view qualified = prompt->objectName.view();
    // Splits at the last backslash, so an object name of the form A\B\C is looked up as object C
    // under A\B. A name without a backslash is skipped.
    const size_t split = qualified.rfind('\\');
    if (split == std::string_view::npos) continue;
    const int32_t id = dictionary->FindObjectId(qualified.substr(0, split), qualified.substr(split + 1));
    const QNUniverseItem* object = id != 0 ? dictionary->GetObject(id) : nullptr;
    if (!object) continue;
    QNVKListOfValues offered;
    offered.offered = object->HasListOfValues() != QNFalse;
    if (offered.offered) {
      offered.description = object->GetDescription();
      offered.valueCode = object->GetId();
    }
    if (QNSuccess s = variables->SetListOfValues(prompt->name, offered); s.IsFailure()) return s;
  }
  return QNSuccess::Ok();
}

// Returns the first question, in listing order, that has no answer. An empty string means that
// none is open, but also that the variables or the resource are absent or the listing failed.
QNString QNQpanDataProvider::FirstUnansweredPrompt() {
  QNVKVariables* variables = GetVariablesMember();
  if (!variables || !qpanResource_) return QNString();
  std::vector<QNString> found;
  // A snapshot keeps the listing from adding prompts to the variables.
  std::vector<QNVKPrompt> snapshot = variables->Snapshot();
  // The outcome is held until the end, so that the snapshot is restored after a failed listing as
  // well.
  const bool listed = variables->ListPrompts(qpanResource_->GetQpanSQLText(), &found).IsSuccess();
  QNString first;
  for (const QNString& question : found) {
    const QNVKPrompt* prompt = variables->Find(question);
    if (prompt == nullptr || !prompt->answered) {
      first = question;
      break;
    }
  }
  variables->Restore(std::move(snapshot));
  return listed ? first : QNString();
}

// nextColumn is a cursor into the resource's columns that the caller owns and this method
// advances. If a select with three columns starts at 0, the cursor ends at 3, and a following leaf
// given the same cursor starts there.
QNSuccess QNQpanDataProvider::FillColumns(_QNGenSelect& select, size_t& nextColumn, QNLDBOwner* owner) {
  if (!qpanResource_ || !query_) return QNSuccess::Fail(kQNQpanNothingToRun);
  QNDPColumnList& columns = qpanResource_->Columns();
  QNUniverseDictionary* dictionary = universe_ ? universe_->GetDictionary() : nullptr;
  QNRequest* first = query_->GetRequestCount() > 0 ? query_->GetRequest(0) : nullptr;
  QNReqSortPart* sorts = first ? first->GetSortPart() : nullptr;

  // Stops at whichever runs out first, the select's columns or the resource's, without reporting a
  // difference.
  for (int i = 0; i < select.GetColumnCount() && nextColumn < columns.size(); ++i) {
    QNDPColumn& column = *columns[nextColumn++];
    const int32_t objectId = select.GetColumnObject(i);
    (void)column.SetObjectId(objectId);
    (void)column.SetUniverseRef(qpanResource_->UniverseRef());
    (void)column.SetHiddenFlag(select.IsColumnVisible(i) ? 0 : 1);

    int sortIndex = -1;
    // The first sort on the object wins, and its zero-based index becomes the column's sort
    // position. A column without a sort keeps the sort settings it had.
    for (int k = 0; sorts && k < sorts->GetSortCount() && sortIndex < 0; ++k)
      if (sorts->GetObjectId(k) == objectId) sortIndex = k;
    bool descending = false;
    if (sortIndex >= 0) {
      const QNReqSort* sort = sorts->GetSort(sortIndex);
      descending = sort && sort->GetOrder() != kSortAscending;
      (void)column.SetSortPosition(sortIndex);
      (void)column.SetDescending(descending ? 1 : 0);
    }

    // An object the universe no longer has keeps the names and codes the data access gave.
    if (const QNUniverseItem* object = dictionary ? dictionary->GetObject(objectId) : nullptr) {
      const QNString name = object->GetName(kOwnNameForm);
      (void)column.SetName(name.view());
      (void)column.SetSecondName(name.view());
      // The column's present kind is read back first because QNQpanColumnKindCode needs it to keep
      // a date the data access found.
      int32_t kind = kKindText;
      (void)column.GetKindCode(kind);
      (void)column.SetKindCode(QNQpanColumnKindCode(object->GetDataType(), kind));
      (void)column.SetQualification(QNQpanColumnQualification(object->GetQualification()));
      (void)column.SetTypeCode(QNQpanColumnTypeCode(object->GetTypeCode()));
    }

    // The local database sorts on its own column names: the universe
    // object's name is no column of the result table.
    if (sortIndex >= 0 && owner && query_->IsInSomeResult(objectId)) {
      QNString table, local;
      (void)column.GetTableName(table);
      (void)column.GetLocalName(local);
      QNLDBTable* result = nullptr;
      if (!local.IsEmpty() && owner->GetTable(table, result).IsSuccess() && result)
        (void)result->AddSortKey(descending ? 'D' : 'A', local);
    }
  }

  _QNUserDimensionAccessor* dimensions = GetUserDimensions();
  // The dimensions are rebuilt from nothing on each call, so filling several leaves of a combined
  // run does not add them repeatedly.
  dimensions->Clear();
  query_->RecomputeScope();
  const QNUniverseHierarchyProvider* hierarchies = query_->GetHierarchyProvider();
  const int32_t mode = query_->GetHierarchyMode();
  for (int h = 0; hierarchies && h < query_->GetHierarchyNumber(); ++h) {
    const QNUniverseHierarchy* hierarchy = hierarchies->GetHierarchyById(mode, query_->GetHierarchy(h));
    // A hierarchy the provider cannot find in this mode is left out; the others still get their
    // dimension.
    if (!hierarchy) continue;
    _QNUserDimension dimension;
    // Level objects are added in level order, whether or not the run has a column for them.
    for (int32_t level = 0; level < hierarchy->GetLevelCount(); ++level)
      (void)dimension.AddColumnId(hierarchy->GetLevelObject(level));
    dimension.SetName(hierarchy->GetName().view());
    (void)dimension.SetSourceId(hierarchy->GetId());
    (void)dimension.SetFlag(mode == kFlaggedHierarchyMode ? 1 : 0);
    (void)dimensions->AddDimension(dimension);
  }
  return QNSuccess::Ok();
}
