// QNDPResourceImpl: a data provider's persistent resource, the "DP"
// component that the resource agent creates, loads, saves and deletes. It
// holds the data accesses, the columns, the limits, the refresh schedule and
// history, the provider's variables and its texts, and keeps them in the
// stream "DPG" of the data provider's storage ("#DP#"+number).
//
// "DPG" (version 2.0, header "V2.0" / "provcore Format V2.0" / 2.0):
//   | #  | field                                   | form                   |
//   |----|-----------------------------------------|------------------------|
//   | 1  | name                                    | string                 |
//   | 2  | user-visible name                       | string                 |
//   | 3  | user row limit                          | long                   |
//   | 4  | universe row limit                      | long                   |
//   | 5  | maximum duration (seconds)              | long                   |
//   | 6  | partial result                          | long                   |
//   | 7  | schedule (QNDPAutoRefresh)              | its stored form        |
//   | 8  | column count, then each QNDPColumn      | long, stored forms     |
//   | 9  | data-access count, then per data access | long, string pairs     |
//   |    | its first result name and type key      |                        |
//   | 10 | history count, then per entry date,     | long, strings          |
//   |    | time, rows, seconds                     |                        |
//   | 11 | modified                                | long                   |
//   | 12 | duplicate rows                          | long                   |
//   | 13 | variables (the prompts' stored form)    | valuekit's form        |
//   | 14 | universe name                           | string                 |
//   | 15 | source name                             | string                 |
//   | 16 | type text 1                             | string                 |
//   | 17 | type text 2                             | string                 |
//   | 18 | retrieve data                           | long                   |
//   | 19 | refreshed                               | long                   |
// Older streams, all read: up to 1.0 a user row limit of 0 means none
// (INT_MAX); before 1.2 the SQL text, source name and connect string stand
// at field 15; type texts from 1.3, retrieve data from 1.8, refreshed from
// 1.9 (1 before). Columns hold their extra value only above 1.7. A newer
// stream is refused. The SQL text and the connect string are the data
// accesses' own and are never written here.
//
// Error channel: QNSuccess; archive failures carry groundlib's codes,
// storage failures vaultlib's.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "dataprovider/dataprovider.h"
#include "provcore/column_list.h"
#include "provcore/resource.h"
#include "reloadtimer/autorefresh.h"

class QNBusClient;
class QNVKVariables;

inline constexpr const char kQNDPGStreamName[] = "DPG";
inline constexpr int32_t kQNDPNoRowLimit = INT_MAX;

// Result code of Load on a resource that already lists data accesses.
inline constexpr uint16_t kQNDPResourceInUse = 0x0601;

class QNDPResourceImpl : public QNDPResource {
  QN_DECLARE_CLASS(QNDPResourceImpl)

 public:
  // Limits INT_MAX, INT_MAX, 0; partial 1; duplicate rows 1; retrieve data
  // 1; next column id -1; a new variables object; the schedule Editable,
  // Refreshable, off, mode 1, period 0, extra 0, unit 2, today, now.
  QNDPResourceImpl();
  QNDPResourceImpl(void* context, void* storage);
  QNDPResourceImpl(const QNDPResourceImpl&) = delete;
  QNDPResourceImpl& operator=(const QNDPResourceImpl&) = delete;
  // Deletes the data accesses still listed and the columns.
  ~QNDPResourceImpl() override;

  // The resource protocol: success, the given object, success.
  QNSuccess OpenResource() override { return QNSuccess::Ok(); }
  [[nodiscard]] void* GetResourceObject(void* object) override { return object; }
  QNSuccess CloseResource() override { return QNSuccess::Ok(); }

  // "DPG": Save replaces the stream only when it was written whole; Load
  // fills the resource only when the stream was read whole (see above).
  QNSuccess Save(QNStorage* storage) override;
  QNSuccess Load(QNStorage* storage) override;
  QNSuccess GetDAList(QNDPDataAccessList*& out) override { out = &dataAccesses_; return QNSuccess::Ok(); }
  QNSuccess GetColumnList(QNDPColumnList*& out) override { out = &columns_; return QNSuccess::Ok(); }
  QNSuccess SetName(const QNString& name) override { name_ = name; return QNSuccess::Ok(); }
  QNSuccess GetName(QNString& out) override { out = name_; return QNSuccess::Ok(); }
  QNSuccess CheckDAs() override;
  QNSuccess GetDACount(uint32_t& out) override;

  // Rebuilds the columns from the data access's result sets; flag 1 keeps
  // a matched column's local name, table name and number, 0 renews them.
  virtual QNSuccess BuildColumns(QNDataAccess* access, int32_t flag);
  // Removes the data access's entry (not the data access); success also when absent.
  virtual QNSuccess RemoveDA(QNDataAccess* access);
  // Empties the list without deleting the data accesses.
  virtual QNSuccess ClearDAs();

  // Data accesses by result name; when several hold the name, the last one.
  QNSuccess FindDAByResultName(const QNString& name, QNDataAccess*& out) const;
  // Adds a sort key to the local database's table of the named result
  // (order 'A' or 'D'). No caller exists yet; kept for the result viewer.
  QNSuccess ForwardToResultTable(const QNString& resultName, char order, const QNString& columnName);

  // Column building helpers: the local database's column types from the
  // columns' kind codes; old columns by universe object id and by name
  // (skipping those already matched in this build); the two type maps.
  QNSuccess RetypeResultColumns();
  [[nodiscard]] bool FindColumnById(const QNString& idText, QNDPColumn*& out) const;
  QNSuccess FindColumnByName(const QNString& name, QNDPColumn*& out) const;
  static QNSuccess ConvertColumnType(int32_t kindCode, int32_t& localType);
  static QNSuccess ColumnTypeOfLocalType(int32_t localType, int32_t& kindCode);

  // The history: inserts the entry first and keeps the newest
  // kQNDPHistoryLimit.
  void AddHistoryEntry(QNDPHistoryEntry entry);

  // The highest column number + 1, in 16 bits; 0 when that is not positive.
  void RecomputeNextColumnId();

  // Accessors.
  [[nodiscard]] QNDPColumn* GetFirstColumn() const { return columns_.empty() ? nullptr : columns_.front().get(); }
  [[nodiscard]] QNDPColumnList& Columns() { return columns_; }
  [[nodiscard]] QNDPDataAccessList& DataAccesses() { return dataAccesses_; }
  [[nodiscard]] const QNDPDataAccessList& DataAccesses() const { return dataAccesses_; }
  void AppendDA(QNDataAccess* access, std::shared_ptr<QNStorage> subStorage = {}) {
    dataAccesses_.push_back(QNDPDataAccessEntry{access, {}, {}, std::move(subStorage)});
  }
  [[nodiscard]] std::vector<QNDPColumn*>& UsedColumns() { return usedColumns_; }
  [[nodiscard]] QNDPHistory& History() { return history_; }
  [[nodiscard]] const QNString& Name() const { return name_; }
  [[nodiscard]] const QNString& GetDisplayName() const { return displayName_; }
  void SetDisplayName(const QNString& name) { displayName_ = name; }
  [[nodiscard]] int32_t GetUserMaxRows() const { return userMaxRows_; }
  void SetUserMaxRows(int32_t rows) { userMaxRows_ = rows; }
  [[nodiscard]] int32_t GetUniverseMaxRows() const { return universeMaxRows_; }
  void SetUniverseMaxRows(int32_t rows) { universeMaxRows_ = rows; }
  [[nodiscard]] int32_t GetMaxDuration() const { return maxDuration_; }
  void SetMaxDuration(int32_t seconds) { maxDuration_ = seconds; }
  [[nodiscard]] int32_t GetPartial() const { return partial_; }
  void SetPartial(int32_t partial) { partial_ = partial; }
  [[nodiscard]] QNDPAutoRefresh& Schedule() { return schedule_; }
  [[nodiscard]] QNBusClient* GetOwningProvider() const { return owningProvider_; }
  void SetOwningProvider(QNBusClient* provider) { owningProvider_ = provider; }
  [[nodiscard]] int32_t GetModified() const { return modified_; }
  void SetModified(int32_t modified) { modified_ = modified; }
  [[nodiscard]] int32_t GetDuplicateRows() const { return duplicateRows_; }
  void SetDuplicateRows(int32_t keep) { duplicateRows_ = keep; }
  [[nodiscard]] int16_t GetNextColumnId() const { return nextColumnId_; }
  [[nodiscard]] int32_t GetRefreshed() const { return refreshed_; }
  void SetRefreshed(int32_t refreshed) { refreshed_ = refreshed; }
  [[nodiscard]] QNVKVariables* GetVariables() const { return variables_.get(); }
  [[nodiscard]] const QNString& GetUniverseName() const { return universeName_; }
  void SetUniverseName(const QNString& name) { universeName_ = name; }
  [[nodiscard]] const QNString& GetSQLText() const { return sqlText_; }
  void SetSQLText(const QNString& sql) { sqlText_ = sql; }
  [[nodiscard]] const QNString& GetSourceName() const { return sourceName_; }
  void SetSourceName(const QNString& name) { sourceName_ = name; }
  // May hold a password: never shown nor logged.
  [[nodiscard]] const QNString& GetConnectString() const { return connectString_; }
  void SetConnectString(const QNString& text);
  [[nodiscard]] const QNString& GetTypeText1() const { return typeText1_; }
  [[nodiscard]] const QNString& GetTypeText2() const { return typeText2_; }
  void SetTypeTexts(const QNString& first, const QNString& second) { typeText1_ = first; typeText2_ = second; }
  [[nodiscard]] int32_t GetRetrieveData() const { return retrieveData_; }
  void SetRetrieveData(int32_t flag) { retrieveData_ = flag; }

 private:
  struct StoredForm;
  void WriteFields(QNArchive& ar, QNSuccess& status) const;
  void LoadDataAccesses(QNStorage& storage, StoredForm& stored) const;
  void TakeStoredForm(StoredForm& stored);
  void WipeConnectString();

  QNString name_;
  QNDPDataAccessList dataAccesses_;
  QNDPColumnList columns_;
  QNDPHistory history_;
  int32_t userMaxRows_ = kQNDPNoRowLimit;
  int32_t universeMaxRows_ = kQNDPNoRowLimit;
  int32_t maxDuration_ = 0;
  int32_t partial_ = 1;
  QNDPAutoRefresh schedule_;
  QNString displayName_;
  QNBusClient* owningProvider_ = nullptr;
  int32_t modified_ = 0;
  int32_t duplicateRows_ = 1;
  std::vector<QNDPColumn*> usedColumns_;  // matched during BuildColumns, empty between calls
  int16_t nextColumnId_ = -1;
  int32_t refreshed_ = 0;
  std::unique_ptr<QNVKVariables> variables_;
  QNString universeName_;
  QNString sqlText_;
  QNString sourceName_;
  QNString connectString_;
  // The connect string came from a stream older than 1.2; such a stream is
  // the only place it was ever stored, and the next save drops it.
  bool connectStringFromOldStream_ = false;
  QNString typeText1_;
  QNString typeText2_;
  int32_t retrieveData_ = 1;
};
