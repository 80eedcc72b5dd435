// Construction and teardown of the generator: the RDBMS parameters that
// choose the outer-join style, the universe's contexts and tables, the dense
// table index of the path search and the table text map with one
// "Table__n" alias per derived table.
#include "stmtforge/sql_generator.h"

#include "query/query.h"

namespace {

struct StyleEntry {
  std::string_view value;
  int32_t style;
  int32_t variant;
};

constexpr StyleEntry kStyles[] = {
    {"ODBC", kQNOuterOdbcFamily, kQNOuterPlain}, {"INFORMIX", kQNOuterInformix, kQNOuterPlain},
    {"USUAL", kQNOuterUsual, kQNOuterPlain},     {"DB2", kQNOuterOdbcFamily, kQNOuterDb2},
    {"RDB", kQNOuterOdbcFamily, kQNOuterDb2},    {"INGRES", kQNOuterOdbcFamily, kQNOuterIngres},
    {"RDB-II", kQNOuterOdbcFamily, kQNOuterRdb2},
};

}  // namespace

_QNSqlGenerator::_QNSqlGenerator(QNUniverse* universe) : universe_(universe) { Init(); }

_QNSqlGenerator::_QNSqlGenerator(_QNQuery* query)
    : query_(query), universe_(query != nullptr ? query->GetUniverse() : nullptr) {
  if (query_ != nullptr) queryName_ = *query_->GetName();
  Init();
}

void _QNSqlGenerator::Init() {
  if (universe_ == nullptr) return;
  parameters_ = universe_->GetParameters();
  if (parameters_ != nullptr) {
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
  for (int i = 0; i < count; ++i) {
    const QNUniverseTable* table = tableList_->At(i);
    if (table != nullptr) tableIndex_.emplace(table->GetId(), i);
  }
  distance_.assign(static_cast<size_t>(count), 32000);
  predecessor_.assign(static_cast<size_t>(count), 32000);
  predecessorRecord_.assign(static_cast<size_t>(count), 32000);
  stamp_.assign(static_cast<size_t>(count), 0);
  inWork_.assign(static_cast<size_t>(count), 0);
  onPath_.assign(static_cast<size_t>(count), 0);
  adjacency_.assign(static_cast<size_t>(count), {});
  workList_.reserve(static_cast<size_t>(count));
  pathStack_.reserve(static_cast<size_t>(2 * count + 2));
  if (tables_ != nullptr) {
    tableTexts_ = tables_->GetTableTextMap();
    for (int i = 0; i < count; ++i) {
      const QNUniverseTable* table = tableList_->At(i);
      if (table == nullptr || tableTexts_.Has(table->GetId())) continue;
      if (table->GetSqlName(1).StartsWith("`")) {
        derivedTables_.emplace(table->GetId(), table->GetId());
        tableTexts_.Set(table->GetId(), "Table__" + QNString::FromLong(table->GetId()));
      }
    }
  }
}

_QNSqlGenerator::~_QNSqlGenerator() {
  tree_.reset();
  records_.clear();
  if (contexts_ != nullptr) contextsInterface_->ReleaseList(contexts_);
  if (tableList_ != nullptr) tables_->ReleaseList(tableList_);
}

_QNGenSelect* _QNSqlGenerator::GetSelectTree() const {
  return status_ == kQNGenDone ? tree_.get() : nullptr;
}

void _QNSqlGenerator::SetTree(std::unique_ptr<_QNGenSelect> root) {
  tree_ = std::move(root);
  status_ = tree_ ? kQNGenDone : kQNGenNew;
}

int _QNSqlGenerator::TableIndex(int32_t table) const {
  auto it = tableIndex_.find(table);
  return it == tableIndex_.end() ? -1 : it->second;
}

int _QNSqlGenerator::IntParameter(std::string_view key, int32_t fallback) const {
  int32_t value = fallback;
  if (parameters_ == nullptr) return fallback;
  if (!parameters_->GetInt(kQNRdbmsSection, kQNGeneralSection, key, value)) return fallback;
  return value;
}

bool _QNSqlGenerator::IsDerivedTable(int32_t table) const { return derivedTables_.count(table) != 0; }

int32_t _QNSqlGenerator::GetPlacedMark(int32_t table) const {
  auto it = placedMarks_.find(table);
  return it == placedMarks_.end() ? 0 : it->second;
}
