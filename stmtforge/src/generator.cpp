// Construction and teardown of the generator: the RDBMS parameters that
// choose the outer-join style, the universe's contexts and tables, the dense
// table index of the join graph and the table text map with one
// "Table__n" alias per derived table; the allocation point of select nodes
// and request copies.
#include "stmtforge/sql_generator.h"

#include "generator_private.h"
#include "query/query.h"
#include "query/request.h"

namespace {

// One row maps a configured outer-join value to the style and variant that Init stores. The match
// is exact, so a value in another case or with extra blanks selects no row.
struct StyleEntry {
  std::string_view value;
  int32_t style;
  int32_t variant;
};

// Several values share the ODBC family and differ only in the variant: "DB2" and "RDB" both give
// kQNOuterDb2, while "RDB-II" gives kQNOuterRdb2.
constexpr StyleEntry kStyles[] = {
    {"ODBC", kQNOuterOdbcFamily, kQNOuterPlain}, {"INFORMIX", kQNOuterInformix, kQNOuterPlain},
    {"USUAL", kQNOuterUsual, kQNOuterPlain},     {"DB2", kQNOuterOdbcFamily, kQNOuterDb2},
    {"RDB", kQNOuterOdbcFamily, kQNOuterDb2},    {"INGRES", kQNOuterOdbcFamily, kQNOuterIngres},
    {"RDB-II", kQNOuterOdbcFamily, kQNOuterRdb2},
};

thread_local uint32_t allocationsToFault = 0;
thread_local bool allocationFaultFired = false;

}  // namespace

namespace stmtforge_internal {

void FailAllocationAt(uint32_t n) {
  allocationsToFault = n;
  allocationFaultFired = false;
}

bool AllocationFaultTriggered() { return allocationFaultFired; }

bool AllocationFaultDue() {
  // Armed with 3, the counter goes to 2, then 1, then 0, and the third call answers true. At 0 the
  // first test returns before the decrement, so the fault fires once and the unsigned counter does
  // not wrap.
  if (allocationsToFault == 0 || --allocationsToFault != 0) return false;
  allocationFaultFired = true;
  return true;
}

}  // namespace stmtforge_internal

_QNSqlGenerator::_QNSqlGenerator(QNUniverse* universe) : universe_(universe), graph_(std::make_unique<_QNJoinGraph>()) {
  Init();
}

// A null query leaves the universe null as well, which Init accepts. Both constructors end in the
// same Init.
_QNSqlGenerator::_QNSqlGenerator(_QNQuery* query)
    : query_(query),
      universe_(query != nullptr ? query->GetUniverse() : nullptr),
      graph_(std::make_unique<_QNJoinGraph>()) {
  if (query_ != nullptr) queryName_ = *query_->GetName();
  Init();
}

void _QNSqlGenerator::Init() {
  // Without a universe no table, context or parameter is loaded, and the graph stays without
  // tables.
  if (universe_ == nullptr) return;
  parameters_ = universe_->GetParameters();
  if (parameters_ != nullptr) {
    // Only the variant is reset here. When the parameter is absent or matches no row, outerStyle_
    // keeps the value it had.
    outerVariant_ = kQNOuterPlain;
    QNString value;
    if (parameters_->GetString(kQNRdbmsSection, kQNGeneralSection, "OUTERJOINS_GENERATION", value)) {
      for (const StyleEntry& entry : kStyles) {
        if (value == entry.value) {
          outerStyle_ = entry.style;
          outerVariant_ = entry.variant;
          break;
        }
      }
    }
  }
  contextsInterface_ = universe_->GetContexts();
  if (contextsInterface_ != nullptr) contexts_ = contextsInterface_->GetContextList(0, 2);
  tables_ = universe_->GetTables();
  if (tables_ != nullptr) tableList_ = tables_->GetTableList(kQNTablesAll);
  const int count = tableList_ != nullptr ? tableList_->Count() : 0;
  // A missing table keeps its place in the dense index, unnamed.
  std::vector<int32_t> tableIds;
  for (int i = 0; i < count; ++i) {
    const QNUniverseTable* table = tableList_->At(i);
    tableIds.push_back(table != nullptr ? table->GetId() : _QNJoinGraph::kNoTable);
  }
  // The tables must be set before BuildJoinGraph runs: SetTables drops every record, and Build
  // needs the table index to lay the edges.
  graph_->SetTables(tableIds);
  if (tables_ != nullptr) {
    tableTexts_ = tables_->GetTableTextMap();
    for (int i = 0; i < count; ++i) {
      const QNUniverseTable* table = tableList_->At(i);
      // A text already in the map wins, so such a table gets no alias here and is not registered
      // as derived.
      if (table == nullptr || tableTexts_.Has(table->GetId())) continue;
      // A leading backquote in the SQL name marks a derived table. Table 12 then gets the text
      // "Table__12".
      if (table->GetSqlName(1).StartsWith("`")) {
        derivedTables_.emplace(table->GetId(), table->GetId());
        tableTexts_.Set(table->GetId(), "Table__" + QNString::FromLong(table->GetId()));
      }
    }
  }
}

// The tree and graph go first, then the lists return to the interfaces that handed them out. Init
// fills each list only through a non-null interface, so testing the list is enough.
_QNSqlGenerator::~_QNSqlGenerator() {
  tree_.reset();
  graph_.reset();
  if (contexts_ != nullptr) contextsInterface_->ReleaseList(contexts_);
  if (tableList_ != nullptr) tables_->ReleaseList(tableList_);
}

_QNGenSelect* _QNSqlGenerator::GetSelectTree() const {
  // The generator keeps ownership, and callers get null in every status but kQNGenDone.
  return status_ == kQNGenDone ? tree_.get() : nullptr;
}

void _QNSqlGenerator::SetTree(std::unique_ptr<_QNGenSelect> root) {
  // Any earlier tree is destroyed here. Passing null puts the status back to kQNGenNew.
  tree_ = std::move(root);
  status_ = tree_ ? kQNGenDone : kQNGenNew;
}

int _QNSqlGenerator::BuildJoinGraph() {
  graph_->Build(universe_ != nullptr ? universe_->GetJoins() : nullptr);
  return 1;
}

std::unique_ptr<_QNGenSelect> _QNSqlGenerator::NewLeafCopy(const _QNRequest& request) {
  std::unique_ptr<_QNRequest> copy = Allocate<_QNRequest>(request);
  if (!copy) return nullptr;
  // The node takes the copy over only once it exists.
  std::unique_ptr<_QNGenSelect> leaf = Allocate<_QNGenSelect>(copy.get(), universe_);
  // From here the node is responsible for the request, so the local pointer must let go or the
  // request would be destroyed on return. If the node could not be made, the local pointer still
  // frees the copy.
  if (leaf) copy.release();
  return leaf;
}

int _QNSqlGenerator::IntParameter(std::string_view key, int32_t fallback) const {
  int32_t value = fallback;
  if (parameters_ == nullptr) return fallback;
  // The fallback is returned by name because a failed GetInt might have written to value.
  if (!parameters_->GetInt(kQNRdbmsSection, kQNGeneralSection, key, value)) return fallback;
  return value;
}

bool _QNSqlGenerator::IsDerivedTable(int32_t table) const { return derivedTables_.count(table) != 0; }
