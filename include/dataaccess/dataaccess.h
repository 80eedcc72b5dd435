// QNDataAccess: the abstract data access, the object that runs one data
// source for a data provider and hands the rows it fetches to the document's
// local database (the owner).
//
// Every operation is pure here; fetchcore's QNDataAccessBase implements them
// with the fetch engine, and concrete data accesses (the RDBMS data access,
// the data-provider kernel's driver base) derive from it. Statuses are
// QNSuccess values whose upper half carries the data-access result codes
// below; drivers add their own.
#pragma once

#include <cstdint>

#include "dataaccess/status.h"
#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "textpool/resource.h"

class QNLDBOwner;
class QNStorage;

// Result codes of data accesses.
inline constexpr uint16_t kQNDAEndOfData = 100;
inline constexpr uint16_t kQNDAStatementFailed = 101;   // also: preparation cancelled
inline constexpr uint16_t kQNDANotStored = 102;         // result set described, not to be stored
inline constexpr uint16_t kQNDANoMoreResults = 103;     // no further result set
inline constexpr uint16_t kQNDAPromptsRefused = 1000;
inline constexpr uint16_t kQNDAAlreadyReported = 1001;  // failure already shown, or cancelled by the user
inline constexpr uint16_t kQNDALostConnection = 1700;

class QNDataAccess : public QNResource {
 public:
  QNDataAccess() = default;
  QNDataAccess(void* context, void* storage) : QNResource(context, storage) {}
  ~QNDataAccess() override = default;

  using QNResource::OpenResource;
  virtual QNSuccess OpenResource(int32_t value) = 0;
  [[nodiscard]] void* GetResourceObject(void* object) override = 0;
  QNSuccess CloseResource() override = 0;
  virtual QNSuccess Save(QNStorage* storage) = 0;
  // The local database that receives the result sets (not owned).
  virtual QNSuccess SetOwner(QNLDBOwner* owner) = 0;
  virtual QNSuccess GetOwner(QNLDBOwner*& owner) = 0;
  // Runs again with the statements of the last run (on an open run when one is left open).
  virtual QNSuccess Refresh() = 0;
  // Runs under a row limit (0: none); keepOpen asks to leave the run open
  // for a later Refresh (the driver decides, through the drain flag).
  virtual QNSuccess Execute(uint32_t maxRows, int32_t keepOpen) = 0;
  virtual void SetRetrieveData(int32_t flag) = 0;
  virtual QNSuccess GetColumnCount(int16_t& count) = 0;
  virtual QNSuccess GetPacketRowCount(uint32_t& rows) = 0;
  virtual QNSuccess GetLastResultCode(int32_t& code) = 0;
  virtual void GetMaxRows(uint32_t& rows) = 0;
  virtual void SetMaxRows(uint32_t rows) = 0;
  virtual void GetMaxTime(uint32_t& seconds) = 0;
  virtual uint32_t SetMaxTime(uint32_t seconds) = 0;
  virtual void GetRowCount(uint32_t& rows) = 0;
  [[nodiscard]] virtual int32_t IsPartial() = 0;
  virtual void GetSQL(QNString& sql) = 0;
  virtual void GetConnectString(QNString& text) = 0;
  virtual void GetDriverOption(int32_t& option) = 0;
  // The name of result set `index`, or the data access's name when there is none.
  virtual QNSuccess GetResultName(QNString& name, uint32_t index) = 0;
  virtual QNSuccess SetResultName(const QNString& name, uint32_t index) = 0;
  virtual void GetSender(void*& sender) = 0;
  virtual void SetSender(void* sender) = 0;
  [[nodiscard]] virtual uint32_t GetResultCount() = 0;
  virtual void GetTypeName(QNString& key) = 0;
  virtual void SetTypeName(const QNString& key) = 0;
  // Makes the reporter once through the factory; answers the reporter (null when none).
  virtual QNAppDAStatus* CreateStatusReporter(QNDAStatusFactory factory) = 0;
  virtual QNSuccess Load(QNStorage* storage) = 0;
  virtual void SetVariables(void* variables) = 0;
  virtual void SetResultCount(uint32_t count) = 0;
  virtual QNStringList* GetResultNames() = 0;
};
