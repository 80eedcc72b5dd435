// The sections qnhost show prints of a data provider (document_report.h).
#include "document_report.h"

#include <memory>
#include <string_view>
#include <vector>

#include "document_session.h"
#include "fieldset/dpcolumn.h"
#include "fieldset/userdim.h"
#include "ldb/interfaces.h"
#include "long_value_blob.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "universe/universe.h"
#include "universe/universe_item.h"
#include "rdblink/longvaluename.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "table_printer.h"
#include "vaultlib/vault.h"

namespace {

// Prints a data provider as text sections, each a count line from Section followed by a table. The
// section writers share one pattern: fetch the data, turn a failed or null list into zero rows,
// write the count line, then fill a QNHostTableWriter cell by cell and return its Flush.
// QNHostWriteDataProviderReport runs the general sections and then the result tables, while
// QNHostWriteQpanReport needs a provider that has its resource. Result rows come from the local
// database, and their long values are looked up through ReadLongValue. QNHostWriteFinalResult
// prints one table with no section line.
bool Section(std::FILE* out, const QNHostDataProvider& entry, std::string_view section, std::string_view result,
             uint64_t rows) {
  // For provider "#DP#1", section "result", result "Sales" and 12 rows this gives "## #DP#1 result
  // Sales 12". An empty result name leaves out its field together with the space before it.
  std::string line = "## " + entry.name.str() + " " + std::string(section);
  if (!result.empty()) line += " " + std::string(result);
  line += " " + std::to_string(rows) + "\n";
  // The item size is 1, so fwrite returns the bytes it took and a short write shows up as false.
  return std::fwrite(line.data(), 1, line.size(), out) == line.size();
}

// The argument may be a temporary, such as the name ColumnNameOfId returns: it lives until the
// whole call has ended, so the view stays valid inside Cell.
void Text(QNHostTableWriter& writer, const QNString& text) { writer.Cell(text.view()); }

// Writes one row whose cells must follow the header's order, since the writer receives values
// without column names.
bool WriteLimits(std::FILE* out, const QNHostDataProvider& entry, const QNHostReportOptions& options) {
  QNDataProviderImpl& provider = *entry.provider;
  QNDPResourceImpl* resource = provider.GetResource();
  int32_t maxRows = 0, universeMaxRows = 0, maxSeconds = 0, duplicates = 0, partial = 0, refreshed = 0;
  (void)provider.GetMaxRows(maxRows);  // a loaded provider has its resource: these answer success
  (void)provider.GetUniverseMaxRows(universeMaxRows);
  (void)provider.GetMaxDuration(maxSeconds);
  (void)provider.GetDuplicateRows(duplicates);
  (void)provider.IsPartialResult(partial);
  (void)provider.GetRefreshed(refreshed);
  if (!Section(out, entry, "limits", {}, 1)) return false;
  QNHostTableWriter writer(out, options.format);
  writer.Header({"max_rows", "universe_max_rows", "user_max_rows", "max_seconds", "duplicate_rows", "partial",
                 "refreshed"});
  writer.Integer(maxRows);
  writer.Integer(universeMaxRows);
  // The user limit is read from the resource itself, unlike the other values, which the provider
  // answers; without a resource the cell is 0.
  writer.Integer(resource ? resource->GetUserMaxRows() : 0);
  writer.Integer(maxSeconds);
  writer.Integer(duplicates);
  writer.Integer(partial);
  writer.Integer(refreshed);
  writer.EndRow();
  return writer.Flush();
}

bool WriteHistory(std::FILE* out, const QNHostDataProvider& entry, const QNHostReportOptions& options) {
  QNDPHistory* history = nullptr;
  // A failed call and a null list are treated alike: the section is still printed, with count 0
  // and only its header, and the report goes on.
  if (entry.provider->GetHistory(history).IsFailure() || history == nullptr) history = nullptr;
  if (!Section(out, entry, "history", {}, history ? history->size() : 0)) return false;
  QNHostTableWriter writer(out, options.format);
  writer.Header({"date", "time", "rows", "seconds"});
  if (history) {
    for (const QNDPHistoryEntry& e : *history) {
      // All four values are text already and are passed on as stored, so nothing is parsed or
      // reformatted here.
      Text(writer, e.date);
      Text(writer, e.time);
      Text(writer, e.rows);
      Text(writer, e.seconds);
      writer.EndRow();
    }
  }
  return writer.Flush();
}

// Prints the columns in list order; the position cell is the column's own value and takes no part
// in the ordering.
bool WriteColumns(std::FILE* out, const QNHostDataProvider& entry, const QNHostReportOptions& options) {
  QNDPColumnList* columns = nullptr;
  // After a failure the pointer is reset, so the count and the loop below both see "no columns"
  // and agree.
  if (entry.provider->GetColumns(columns).IsFailure()) columns = nullptr;
  if (!Section(out, entry, "columns", {}, columns ? columns->size() : 0)) return false;
  QNHostTableWriter writer(out, options.format);
  writer.Header({"position", "name", "table", "local_name", "number", "kind", "qualification", "object_id"});
  if (columns) {
    for (const auto& column : *columns) {
      QNString name, table, local;
      int32_t position = 0, number = 0, kind = 0, qualification = 0;
      (void)column->GetPosition(position);  // the column getters always answer success
      (void)column->GetName(name);
      (void)column->GetTableName(table);
      (void)column->GetLocalName(local);
      (void)column->GetNumber(number);
      (void)column->GetKindCode(kind);
      (void)column->GetQualification(qualification);
      writer.Integer(position);
      Text(writer, name);
      Text(writer, table);
      Text(writer, local);
      writer.Integer(number);
      writer.Integer(kind);
      writer.Integer(qualification);
      // This is the id that the column_id cells of the dimensions section refer to, so a reader
      // can join the two sections on it.
      writer.Integer(column->GetObjectId());
      writer.EndRow();
    }
  }
  return writer.Flush();
}

// The name of the column with that object id, empty when none has it.
QNString ColumnNameOfId(QNDPColumnList* columns, int32_t id) {
  if (columns == nullptr) return {};
  for (const auto& column : *columns) {
    // The search is linear and stops at the first match, so if two columns shared an id the
    // earlier one would give the name.
    if (column->GetObjectId() != id) continue;
    QNString name;
    (void)column->GetName(name);  // always success
    return name;
  }
  return {};
}

// Goes over the dimensions twice, because the count line has to be written before the first row.
// Both passes must skip the same entries, or the count would not match the rows.
bool WriteDimensions(std::FILE* out, const QNHostDataProvider& entry, const QNHostReportOptions& options) {
  _QNUserDimensionAccessor* dimensions = entry.provider->GetUserDimensions();
  QNDPColumnList* columns = nullptr;
  if (entry.provider->GetColumns(columns).IsFailure()) columns = nullptr;
  // One row is printed per level, not per dimension: two dimensions with 3 and 2 column ids make a
  // count of 5.
  uint64_t levels = 0;
  for (uint32_t d = 0; dimensions && d < dimensions->GetCount(); ++d)
    if (const _QNUserDimension* dimension = dimensions->GetAt(d)) levels += dimension->GetColumnIdCount();
  if (!Section(out, entry, "dimensions", {}, levels)) return false;
  QNHostTableWriter writer(out, options.format);
  writer.Header({"dimension", "name", "level", "column_id", "column"});
  for (uint32_t d = 0; dimensions && d < dimensions->GetCount(); ++d) {
    const _QNUserDimension* dimension = dimensions->GetAt(d);
    // The counting loop passes over null dimensions too; dropping either check alone would break
    // the count or dereference null.
    if (dimension == nullptr) continue;
    for (uint32_t level = 0; level < dimension->GetColumnIdCount(); ++level) {
      const int32_t id = dimension->GetColumnIdAt(level);
      writer.Integer(dimension->GetId());
      Text(writer, dimension->GetName());
      // Levels are numbered from 1 in the output, while GetColumnIdAt takes an index from 0.
      writer.Integer(level + 1);
      writer.Integer(id);
      // An id that matches no column leaves this cell empty; the row is kept and still shows the
      // id.
      Text(writer, ColumnNameOfId(columns, id));
      writer.EndRow();
    }
  }
  return writer.Flush();
}

// The data access keeps each long value in a sub-storage of its owner's
// storage, the document's "LDB" (long_value_blob.h); a data access that ran
// without one kept them in its own "DAC"+n storage.
bool ReadLongValue(const QNHostDataProvider& entry, QNLDBOwner& database, const QNString& column, uint32_t row,
                   std::string& out) {
  // Rows are counted from 0 here and from 1 in the storage names, so row 0 looks for the name
  // built with 1.
  const QNString name = rdblink::LongValueStorageName(column.view(), row + 1);
  if (QNStorage* storage = database.GetStorage()) {
    const QNHostLongValueRead read = QNHostReadLongValue(*storage, name.view(), out);
    // Only Absent lets the search go on. A value that is found but cannot be read ends it with
    // false, so no other storage's value is returned in its place.
    if (read != QNHostLongValueRead::Absent) return read == QNHostLongValueRead::Read;
  }
  QNDPResourceImpl* resource = entry.provider->GetResource();
  if (resource == nullptr) return false;
  // The name is tried in each data access that has a sub-storage, in list order, and the first one
  // that holds it decides the outcome.
  for (const QNDPDataAccessEntry& access : resource->DataAccesses()) {
    if (!access.subStorage) continue;
    const QNHostLongValueRead read = QNHostReadLongValue(*access.subStorage, name.view(), out);
    if (read != QNHostLongValueRead::Absent) return read == QNHostLongValueRead::Read;
  }
  return false;
}

// Two kinds of failure leave here as false: with a text in error when names or tables cannot be
// had, and with error untouched when the output refused bytes. The caller tells them apart by
// that.
bool WriteResults(std::FILE* out, const QNHostDataProvider& entry, QNLDBOwner& database,
                  const QNHostReportOptions& options, std::string& error) {
  QNStringList names;
  if (QNSuccess s = entry.provider->GetResultNames(names); s.IsFailure()) {
    error = "the result names of the data provider " + entry.name.str() + " cannot be read: " +
            QNHostDescribeStatus(s);
    return false;
  }
  // The lambda holds references to this function's parameters, so it must not be kept beyond this
  // call.
  const QNHostLongValueReader longValues = [&entry, &database](const QNString& column, uint32_t row,
                                                               std::string& text) {
    return ReadLongValue(entry, database, column, row, text);
  };
  for (int i = 0; i < names.Count(); ++i) {
    const QNString& name = names.At(i);
    QNLDBTable* table = nullptr;
    // A name without its table stops the report at once; the sections of the results before it
    // have already been written.
    if (database.GetTable(name, table).IsFailure() || table == nullptr) {
      error = "the result " + name.str() + " of the data provider " + entry.name.str() +
              " is missing from the local database";
      return false;
    }
    // The count states the rows that follow, not the size of the table: a table of 500 rows
    // printed without rows gets 0 here.
    if (!Section(out, entry, "result", name.view(), options.rows ? table->GetRowCount() : 0)) return false;
    QNHostTableWriter writer(out, options.format);
    const std::vector<std::string> columns = QNHostColumnNames(*table);
    if (options.rows) {
      QNHostPrintTable(*table, columns, true, longValues, writer);
    } else {
      // Without rows the table is not walked and no long value is read; the header alone still
      // shows the result's columns.
      writer.Header(columns);
    }
    if (!writer.Flush()) return false;
  }
  return true;
}

}  // namespace

bool QNHostWriteDataProviderReport(std::FILE* out, const QNHostDataProvider& entry, QNLDBOwner& database,
                                   const QNHostReportOptions& options, std::string& error) {
  // The section writers dereference the provider without a check of their own, so this test has to
  // come first.
  if (entry.provider == nullptr || entry.provider->GetResource() == nullptr) {
    error = "the data provider " + entry.name.str() + " has no resource";
    return false;
  }
  // The && chain fixes the order of the sections and stops at the first one that fails, so nothing
  // is written after a refused write.
  const bool written = WriteLimits(out, entry, options) && WriteHistory(out, entry, options) &&
                       WriteColumns(out, entry, options) && WriteDimensions(out, entry, options);
  if (!written) {
    error = "the report cannot be written to standard output";
    return false;
  }
  if (!WriteResults(out, entry, database, options, error)) {
    // An empty error means that the output failed. WriteResults does not clear the string, so the
    // caller has to pass it in empty for this test to work.
    if (error.empty()) error = "the report cannot be written to standard output";
    return false;
  }
  return true;
}

namespace {

// The universe item name form "<class>\\<object>".
constexpr int32_t kQualifiedNameForm = 2;

// Uses entry.qpan unchecked, as do the other query-technique writers that need it;
// QNHostWriteQpanReport tests it before calling them.
bool WriteQpanUniverse(std::FILE* out, const QNHostDataProvider& entry, const QNHostReportOptions& options) {
  QNQpanResource* resource = entry.qpan->GetQpanResource();
  QNString name;
  (void)entry.qpan->GetUniverseName(name);  // empty when the repository has no name for it
  if (!Section(out, entry, "universe", {}, 1)) return false;
  QNHostTableWriter writer(out, options.format);
  writer.Header({"reference", "name"});
  writer.Cell(resource != nullptr ? resource->UniverseRef().GetText().view() : std::string_view());
  Text(writer, name);
  writer.EndRow();
  return writer.Flush();
}

bool WriteQpanQuery(std::FILE* out, const QNHostDataProvider& entry, const QNHostReportOptions& options) {
  struct Row {
    int request;
    std::string className, objectName;
  };
  // The rows are collected first because their number is known only after all requests have been
  // walked, and the count line precedes them.
  std::vector<Row> rows;
  if (_QNQuery* query = entry.qpan->GetQpanQuery()) {
    for (int r = 0; r < query->GetRequestCount(); ++r) {
      QNRequest* request = query->GetRequest(r);
      // A null request or one without a result part adds no rows, but it still uses up its number:
      // if request 1 is null, the next one is printed as 2.
      QNReqResultPart* results = request != nullptr ? request->GetResultPart() : nullptr;
      for (int i = 0; results != nullptr && i < results->GetObjectCount(); ++i) {
        const QNUniverseItem* object = request->GetObject(results->GetObjectId(i));
        // An object id that cannot be resolved still makes a row, with class and object both
        // empty, so the gap stays visible in the output.
        const std::string qualified = object != nullptr ? object->GetName(kQualifiedNameForm).str() : std::string();
        // The last backslash separates the two parts, so "Sales\Region\City" gives class
        // "Sales\Region" and object "City". A name without a backslash goes whole into the object
        // cell and leaves the class empty.
        const size_t split = qualified.rfind('\\');
        rows.push_back({r + 1, split == std::string::npos ? std::string() : qualified.substr(0, split),
                        split == std::string::npos ? qualified : qualified.substr(split + 1)});
      }
    }
  }
  if (!Section(out, entry, "query", {}, rows.size())) return false;
  QNHostTableWriter writer(out, options.format);
  writer.Header({"request", "class", "object"});
  for (const Row& row : rows) {
    writer.Integer(row.request);
    writer.Cell(row.className);
    writer.Cell(row.objectName);
    writer.EndRow();
  }
  return writer.Flush();
}

// The leaf selects' statements, in tree order (the tree is never deeper
// than the generator builds; the bound keeps a damaged one from recursing
// without end).
constexpr int kMaxTreeDepth = 64;

void CollectLeaves(_QNGenSelect& node, int depth, std::vector<std::string>& out) {
  // The root is at depth 0, so nodes down to depth 64 are visited; anything below adds no
  // statement and raises no error.
  if (depth > kMaxTreeDepth) return;
  // Only nodes without children add their SQL. A root without children is itself a leaf and gives
  // a single statement; the SQL of inner nodes is not printed.
  if (node.GetChildCount() == 0) {
    out.push_back(node.GetSQL().str());
    return;
  }
  for (int i = 0; i < node.GetChildCount(); ++i)
    if (_QNGenSelect* member = node.GetChild(i)) CollectLeaves(*member, depth + 1, out);
}

// The statements of the last generation: the list a run made, else those
// of the select tree read back from "SQL_Tree". The stored SQL text is not
// split: its statements end their lines with the same "\r\n" that
// separates them.
std::vector<std::string> Statements(const QNQpanDataProvider& provider) {
  std::vector<std::string> statements;
  if (const QNQpanResource* resource = provider.GetQpanResource())
    for (int i = 0; i < resource->Statements().Count(); ++i) statements.push_back(resource->Statements().At(i).str());
  // The tree is consulted only when the run's list is empty, so the two sources are never mixed
  // and no statement is listed twice.
  if (!statements.empty()) return statements;
  if (const _QNSqlGenerator* generator = provider.GetGenerator())
    if (_QNGenSelect* root = generator->GetSelectTree()) CollectLeaves(*root, 0, statements);
  return statements;
}

bool WriteQpanSql(std::FILE* out, const QNHostDataProvider& entry, const QNHostReportOptions& options) {
  const std::vector<std::string> statements = Statements(*entry.qpan);
  if (!Section(out, entry, "sql", {}, statements.size())) return false;
  QNHostTableWriter writer(out, options.format);
  writer.Header({"statement"});
  for (const std::string& statement : statements) {
    writer.Cell(statement);
    writer.EndRow();
  }
  return writer.Flush();
}

// Takes the same column list as the columns section but prints other fields, among them the type
// code, and leaves out position and object id.
bool WriteQpanColumns(std::FILE* out, const QNHostDataProvider& entry, const QNHostReportOptions& options) {
  QNDPColumnList* columns = nullptr;
  if (entry.provider->GetColumns(columns).IsFailure()) columns = nullptr;
  if (!Section(out, entry, "query_columns", {}, columns ? columns->size() : 0)) return false;
  QNHostTableWriter writer(out, options.format);
  writer.Header({"name", "kind", "qualification", "type_code", "table", "local_name"});
  for (size_t i = 0; columns != nullptr && i < columns->size(); ++i) {
    const auto& column = (*columns)[i];
    QNString name, table, local;
    int32_t kind = 0, qualification = 0, typeCode = 0;
    (void)column->GetName(name);  // the column getters always answer success
    (void)column->GetKindCode(kind);
    (void)column->GetQualification(qualification);
    (void)column->GetTypeCode(typeCode);
    (void)column->GetTableName(table);
    (void)column->GetLocalName(local);
    Text(writer, name);
    writer.Integer(kind);
    writer.Integer(qualification);
    writer.Integer(typeCode);
    Text(writer, table);
    Text(writer, local);
    writer.EndRow();
  }
  return writer.Flush();
}

}  // namespace

bool QNHostWriteQpanReport(std::FILE* out, const QNHostDataProvider& entry, const QNHostReportOptions& options,
                           std::string& error) {
  // Also turns away a provider that has been made but has no resource yet; the sections below
  // would have nothing to show for it.
  if (entry.qpan == nullptr || entry.qpan->GetQpanResource() == nullptr) {
    error = "the data provider " + entry.name.str() + " is not an opened query-technique provider";
    return false;
  }
  // The sections are written in this order and the first failure ends the chain. Missing data only
  // makes a section empty, so a false here means refused output.
  if (WriteQpanUniverse(out, entry, options) && WriteQpanQuery(out, entry, options) &&
      WriteQpanSql(out, entry, options) && WriteQpanColumns(out, entry, options))
    return true;
  error = "the report cannot be written to standard output";
  return false;
}

bool QNHostWriteFinalResult(std::FILE* out, const QNHostDataProvider& entry, QNLDBOwner& database, QNHostFormat format,
                            std::string& error, const std::vector<std::string>* names) {
  // The conditional yields a temporary, which the const reference keeps alive to the end of the
  // function.
  const QNString& name = entry.qpan != nullptr ? entry.qpan->GetLastResultTable() : QNString();
  QNLDBTable* table = nullptr;
  // The empty name is tested first, so a provider without a last result table never reaches the
  // database lookup.
  if (name.IsEmpty() || database.GetTable(name, table).IsFailure() || table == nullptr) {
    error = "the final result of the data provider " + entry.name.str() + " is missing from the local database";
    return false;
  }
  const QNHostLongValueReader longValues = [&entry, &database](const QNString& column, uint32_t row,
                                                               std::string& text) {
    return ReadLongValue(entry, database, column, row, text);
  };
  QNHostTableWriter writer(out, format);
  // Given names are used only when there is exactly one per column: 3 names for a table of 4
  // columns are ignored and the table's own names are printed.
  const bool named = names != nullptr && names->size() == table->GetColumnCount();
  QNHostPrintTable(*table, named ? *names : QNHostColumnNames(*table), true, longValues, writer);
  if (writer.Flush()) return true;
  error = "the rows cannot be written to standard output";
  return false;
}
