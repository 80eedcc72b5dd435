// QNDataAccessBase: what every data access has in common (its name and the
// names of its result sets, row and time limits, the counters of a run, the
// status reporter, the owner that receives the result sets) and the fetch
// engine that runs it through a fixed set of driver operations.
//
// A run: Execute or Refresh resets the counters, opens the run (the
// driver's Open, which calls the base Open first), and runs the driver's
// passes. Each pass fetches every result set of the pass: the driver's
// GetStatement makes the statement record, ExecuteStatement executes it and
// sets the column count, the engine names the result set "<name>#<n>"
// (n from 1 within the run), describes its columns to the owner with
// unique, cleaned names, binds one packet of buffers per column, and fetches
// packets (FetchPacket, then GetPacketRowCount) into the owner's result
// until the end of the data (code 100), a row or time limit, or the user's
// interruption. "<name>#0" is the owner's combined result of all result sets.
//
// Packets reach the owner as they are bound: ConvertType(column, type, 0)
// answers the binding code of the column's buffer, and the buffer holds that
// form (QNLSPacketForm::Binding). A driver that sets the convert-columns flag
// converts each column of each packet in ConvertColumn into the stored form
// whose code ConvertType(column, type, 0) answers (QNLSPacketForm::Stored),
// except for the columns it hands over in their binding form
// (KeepsBindingForm), which the owner's store converts as it appends them.
// ConvertType(column, type, 1) answers the owner's value type of the column.
//
// Limits. The row limit of a run is spread over its passes: each pass
// stores at most max rows / passes rows, and a packet is clipped to what is
// left, so the row count always equals the rows stored. The time limit of a
// pass (max time / passes seconds) is measured from the pass's own start on
// utilkit's clock; the packet that reaches a limit is kept. A run that stops
// before the end of its data is partial. Whenever the engine stops filling a
// result that stays in the owner, the result gets its end-of-rows notice.
//
// Interruption. Between packets the engine asks the reporter whether the
// user cancelled; if so it runs the interrupt dialog (QNDAInterruptChoice):
// go on, stop and keep the rows fetched so far, stop and drop the result
// sets of this run, or stop and put back the result sets this run replaced.
// Every answer but the first ends the whole run (no further result set or
// pass is fetched).
//
// Results the owner cannot keep. A result set whose description the owner
// refuses is still fetched, without storing; a packet the owner's result
// cannot store, mark or end ends the run. Either way the run answers
// kQNDANotStored and leaves the owner's results as they were before it: the
// results it replaced are put back and the ones it added are dropped. Only
// a user who chose to drop or put back the run's results gets the answer of
// that choice.
//
// Status: every operation answers a QNSuccess with the codes of
// dataaccess/dataaccess.h; the driver operations below answer failure until
// a driver overrides them. One thread only; not re-entrant for one data access.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dataaccess/dataaccess.h"
#include "dataaccess/statement.h"
#include "groundlib/collections.h"
#include "ldb/interfaces.h"
#include "pagekit/universeref.h"

class QNDataAccessBase : public QNDataAccess {
 public:
  // No row or time limit.
  QNDataAccessBase();
  // 500 rows and 1000 seconds.
  QNDataAccessBase(void* context, void* storage);
  ~QNDataAccessBase() override;
  QNDataAccessBase(const QNDataAccessBase&) = delete;
  QNDataAccessBase& operator=(const QNDataAccessBase&) = delete;

  // The operations of QNDataAccess.
  QNSuccess OpenResource(int32_t) override { return QNSuccess::Ok(); }
  [[nodiscard]] void* GetResourceObject(void* object) override { return object; }
  QNSuccess CloseResource() override { return QNSuccess::Ok(); }
  QNSuccess Save(QNStorage*) override { return QNSuccess::Fail(); }
  QNSuccess SetOwner(QNLDBOwner* owner) override;
  QNSuccess GetOwner(QNLDBOwner*& owner) override;
  QNSuccess Refresh() override;
  QNSuccess Execute(uint32_t maxRows, int32_t keepOpen) override;
  void SetRetrieveData(int32_t flag) override { retrieveData_ = flag != 0; }
  QNSuccess GetColumnCount(int16_t& count) override;
  QNSuccess GetPacketRowCount(uint32_t& rows) override;
  QNSuccess GetLastResultCode(int32_t& code) override;
  void GetMaxRows(uint32_t& rows) override { rows = maxRows_; }
  void SetMaxRows(uint32_t rows) override { maxRows_ = rows; }
  void GetMaxTime(uint32_t& seconds) override { seconds = maxTime_; }
  uint32_t SetMaxTime(uint32_t seconds) override { return maxTime_ = seconds; }
  void GetRowCount(uint32_t& rows) override { rows = rowCount_; }
  [[nodiscard]] int32_t IsPartial() override { return partial_ ? 1 : 0; }
  void GetSQL(QNString&) override {}
  void GetConnectString(QNString&) override {}
  void GetDriverOption(int32_t&) override {}
  QNSuccess GetResultName(QNString& name, uint32_t index) override;
  QNSuccess SetResultName(const QNString& name, uint32_t index) override;
  void GetSender(void*& sender) override { sender = sender_; }
  void SetSender(void* sender) override { sender_ = sender; }
  [[nodiscard]] uint32_t GetResultCount() override { return resultCount_; }
  void GetTypeName(QNString& key) override { key = typeKey_; }
  void SetTypeName(const QNString& key) override { typeKey_ = key; }
  QNAppDAStatus* CreateStatusReporter(QNDAStatusFactory factory) override;
  QNSuccess Load(QNStorage*) override { return QNSuccess::Fail(); }
  void SetVariables(void*) override {}
  void SetResultCount(uint32_t count) override { resultCount_ = count; }
  QNStringList* GetResultNames() override { return &resultNames_; }

  // The operations added by the base.
  virtual QNSuccess GetPacketSize(uint32_t& rows);
  virtual void GetConnectionName(QNString&) {}

  // Driver operations: failure (or no passes) until a driver overrides them.
  // `flag`s of ReportError: show the failure, and whether it comes from the open.
  virtual QNSuccess ReportError(QNSuccess status, int32_t flag1, int32_t flag2);
  // Bytes per row of the column's buffer (0: the column gets no buffer).
  virtual QNSuccess GetColumnBufferSize(int column, uint32_t& bytes);
  virtual QNSuccess BindColumn(int column, void* buffer, int32_t* indicators);
  // flag 0: the code of the column's packet buffer; 1: the owner's value type.
  virtual QNSuccess ConvertType(int column, int32_t& type, int32_t flag);
  virtual QNSuccess GetColumnName(QNString& name, int column);
  virtual QNSuccess SetPacketSize(uint32_t rows);
  // Makes the record of the next result set (the engine deletes it); code
  // 103 when there is none.
  virtual QNSuccess GetStatement(QNDAResultInfo*& statement);
  virtual QNSuccess ExecuteStatement(QNDAResultInfo* statement);
  // Fills the bound buffers (one per column, null for a column without a
  // buffer) and sets the packet row count; code 100 with the last packet.
  virtual QNSuccess FetchPacket(const QNPtrList<void>& values, const QNPtrList<int32_t>& indicators);
  virtual QNSuccess ConvertColumn(int column, void* buffer);
  // Whether the column's packets reach the owner as the middleware filled
  // them (binding code `code`, one cell every `stride` bytes) rather than
  // converted: the owner's store then makes the one conversion of each cell,
  // and ConvertColumns leaves the column alone. False by default.
  virtual bool KeepsBindingForm(int column, int32_t& code, uint32_t& stride);
  virtual void PreparePasses(int32_t& count) { count = 0; }
  virtual QNSuccess NextPass();
  [[nodiscard]] virtual int32_t GetPassCount() { return 0; }
  // Drivers call these first from their own Open and Close.
  virtual QNSuccess Open();
  virtual QNSuccess Close();

  // Plain members.
  // Seconds since the start of the run, stored as the elapsed time.
  uint32_t UpdateElapsedTime();
  void SetUniverseRef(const QNUniverseRef& ref) { universe_ = ref; }
  void GetUniverseRef(QNUniverseRef& ref) const { ref = universe_; }
  [[nodiscard]] int32_t GetRetrieveData() const { return retrieveData_ ? 1 : 0; }
  void SetConvertColumns(int32_t flag) { convertColumns_ = flag != 0; }
  // Calls ConvertColumn for each column while the status stays successful,
  // except for the columns that keep their binding form.
  QNSuccess ConvertColumns(const QNPtrList<void>& values);

  // Inspection and configuration used by data providers and drivers.
  [[nodiscard]] QNAppDAStatus* StatusReporter() const { return reporter_; }
  [[nodiscard]] const QNString& Name() const { return name_; }
  [[nodiscard]] bool IsOpen() const { return open_; }
  [[nodiscard]] uint32_t ElapsedTime() const { return elapsed_; }
  [[nodiscard]] bool RestoreChoiceDisabled() const { return restoreDisabled_; }
  void SetConfigured(bool on) { configured_ = on; }
  [[nodiscard]] bool IsConfigured() const { return configured_; }
  void SetNoRowsMessageOff(bool off) { noRowsMessageOff_ = off; }
  void SetIgnoreStoredNames(bool on) { ignoreStoredNames_ = on; }
  [[nodiscard]] bool IgnoreStoredNames() const { return ignoreStoredNames_; }
  // The column names stored with the data access (its result objects' identities).
  [[nodiscard]] const QNStringList& GetStoredColumnNames() const { return storedColumnNames_; }
  // Set by the data provider before a run: per result set, the names of its
  // columns, then one empty text.
  void SetStoredColumnNames(const QNStringList& names) { storedColumnNames_ = names; }
  // Whether the rows of result set `index` (from 0) of the run go to the
  // owner; false for a set the owner or the driver would not have stored.
  [[nodiscard]] bool StoresResultSet(uint32_t index) const {
    return index < resultSets_.size() && resultSets_[index].store;
  }
  // After a run, until the next one starts: the owner's result the run
  // defined for result set `index` and left in place; null when the run put
  // the replaced result back, dropped its own, or the owner took none.
  [[nodiscard]] QNLDBResult* RunResult(uint32_t index) const {
    return index < resultSets_.size() ? resultSets_[index].defined : nullptr;
  }

 protected:
  // For drivers: the fields they set while they run.
  void SetPacketRowCount(uint32_t rows) { packetRowCount_ = rows; }
  void SetDriverPacketSize(uint32_t rows) { packetSize_ = rows; }
  void SetColumnCountField(int16_t count) { columnCount_ = count; }
  void SetLastResultCode(int32_t code) { lastResultCode_ = code; }
  void SetStatementRunning(bool on) { statementRunning_ = on; }
  [[nodiscard]] bool StatementRunning() const { return statementRunning_; }
  void SetDrain(bool on) { drain_ = on; }
  void SetSingleRowBuffers(bool on) { singleRowBuffers_ = on; }
  [[nodiscard]] int32_t ResetMarker() const { return resetMarker_; }
  [[nodiscard]] QNStringList& StoredColumnNames() { return storedColumnNames_; }
  [[nodiscard]] QNLDBOwner* Owner() const { return owner_; }

 private:
  struct ColumnRecord;
  struct RunState;
  // The engine's record of one result set of the run. Its name is the entry
  // of the same index in the result-set name list, which stays a list of its
  // own because the data-access interface hands it out for drivers to fill.
  struct ResultSet {
    bool store = true;               // false: fetched without storing
    QNLDBResult* defined = nullptr;  // the owner's result the run defined for it
    QNLDBResult* previous = nullptr; // the result of that name it replaced
    QNLDBResult* backup = nullptr;   // the handle that keeps `previous` alive until the run ends
  };

  // The engine (fetch_*.cpp).
  void Reset();
  void ApplyReporterRanges();
  QNSuccess EnsureOpen();
  QNSuccess RunPasses(uint32_t maxRows, RunState& run);
  QNSuccess FetchAll(uint32_t maxRows, RunState& run);
  QNSuccess NextStatement(RunState& run);
  QNSuccess DescribeColumns(bool previousExists, bool& ownerRefused);
  void AddResultSet(uint32_t index, const QNString& name);
  void RemoveResultSet(uint32_t index);
  QNSuccess FetchResultSet(uint32_t maxRows, uint32_t effectiveMax, uint32_t rowsPerPacket, RunState& run);
  QNSuccess FetchLoop(uint32_t effectiveMax, uint32_t rowsPerPacket, std::vector<ColumnRecord>& columns,
                      RunState& run);
  void HandleInterrupt(int answer, RunState& run);
  QNSuccess FinishReplaced(QNSuccess status, RunState& run);
  void PutBack(ResultSet& set, QNSuccess& status);
  void CopyDocumentColumns(QNLDBResult& previous, QNLDBResult& current);
  QNSuccess MarkCells(const std::vector<ColumnRecord>& columns, uint32_t firstRow, uint32_t rows);
  [[nodiscard]] QNString ResultSetName(uint32_t number) const;
  void Message(int32_t textNumber, const QNString& argument = {}) const;

  QNString name_;
  uint32_t packetRowCount_ = 0;
  uint32_t packetSize_ = 0;
  int16_t columnCount_ = 0;
  int32_t lastResultCode_ = 0;
  uint32_t maxRows_ = 0;
  uint32_t maxTime_ = 0;
  uint32_t elapsed_ = 0;
  int64_t startTime_ = 0;
  uint32_t rowCount_ = 0;
  int32_t resetMarker_ = 0;
  bool open_ = false;
  bool statementRunning_ = false;
  uint32_t resultCount_ = 0;
  std::vector<ResultSet> resultSets_;
  QNStringList resultNames_;
  bool drain_ = false;
  std::unique_ptr<QNDAResultInfo> statement_;
  bool singleRowBuffers_ = false;
  bool storeIntoOwner_ = true;
  QNUniverseRef universe_;
  QNPtrList<int32_t> indicatorBuffers_;
  QNPtrList<void> valueBuffers_;
  bool configured_ = false;
  QNStringList storedColumnNames_;
  bool noRowsMessageOff_ = true;
  bool ignoreStoredNames_ = false;
  void* sender_ = nullptr;
  QNString typeKey_;
  bool convertColumns_ = false;
  std::vector<bool> keepsBindingForm_;  // by column, for the result set being fetched
  bool partial_ = false;
  bool restoreDisabled_ = true;
  bool restoreChosen_ = false;
  QNLDBResult* previous_ = nullptr;
  QNLDBResult* backup_ = nullptr;
  QNLDBResult* current_ = nullptr;
  bool retrieveData_ = true;
  QNLDBOwner* owner_ = nullptr;
  QNAppDAStatus* reporter_ = nullptr;
};

// Lets the user interface breathe during a long wait: on the user-interface
// thread pumps the windows' events (QNUI::PumpEvents: repaints, presses on
// the progress window's stop button); on any other thread hands control to
// utilkit's service for other threads.
void QNDAPumpMessages();
