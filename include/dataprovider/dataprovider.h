// QNDataProvider: the data provider as documents, the document managers, the
// agents and the query panel see it. provcore's QNDataProviderImpl is the
// base every concrete data provider derives from; a plain QNDataProviderImpl
// stands for a stored data provider whose type module is absent.
//
// Every operation answers a QNSuccess unless it is marked plain (it answers
// its value, or nothing). A "resource operation" works on the provider's
// persistent resource: without one it fails (a plain getter leaves its output
// untouched) and does nothing else.
//
// Operations, in the order below:
//   | group                | operations                                       |
//   |----------------------|--------------------------------------------------|
//   | setup                | GetUniverseRef ... GetNextColumnId               |
//   | cube and forwarding  | BuildCubeFormulas, ForwardIfColumns              |
//   | cached texts         | GetStateFlag ... GetUniverseName                 |
//   | runs                 | RefreshWith, Refresh                             |
//   | creation             | CreateInWizard, Create, CreateFromObjects        |
//   | columns and results  | GetFirstColumnName ... GetResultName             |
//   | creation phases      | PrepareCreate, EditAndRun                        |
//   | properties           | IsPartialResult ... SetAutoRefreshTime            |
//   | stamp, state, save   | GetUniverseStamp ... SaveResource                |
//   | type operations      | ShowListOfValues, GetLimit                       |
//   | hierarchies          | DetectHierarchies, Is/SetHierarchyDetection      |
// All are pure except ShowListOfValues, which fails unless a type offers a
// list of values.
//
// Names used by the document managers, beside ours (same operation):
//   | document managers     | this interface                      |
//   |-----------------------|-------------------------------------|
//   | GetColumnContainer    | GetUserDimensions                   |
//   | the no-fetch marker   | Get/SetSkipExecution (provcore)     |
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dataaccess/status.h"
#include "dataprovider/columnlist.h"
#include "dataprovider/panel_callback.h"
#include "dataprovider/wizardinfo.h"
#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "pagekit/universeref.h"
#include "querymodel/fwd.h"
#include "switchboard/busclient.h"
#include "utilkit/datetime.h"

class QNDPAutoRefresh;
class QNLDBOwner;
class QNStorage;
class QNVKCalculationContext;
class QNVKVariables;
class _QNUserDimensionAccessor;

// One refresh of the history: the start's date ("%u/%u/%u": day, month,
// year) and time ("%u:%u:%u": hours, minutes, seconds), the rows fetched and
// the whole seconds the run took, each as decimal text without leading zeros.
struct QNDPHistoryEntry {
  QNString date;
  QNString time;
  QNString rows;
  QNString seconds;
  friend bool operator==(const QNDPHistoryEntry&, const QNDPHistoryEntry&) = default;
};
// Newest first, at most kQNDPHistoryLimit entries (stored "DPG"s keep this
// order); a view that lists the oldest first reads it backwards.
using QNDPHistory = std::vector<QNDPHistoryEntry>;
inline constexpr size_t kQNDPHistoryLimit = 5;

// The universe's change time at the provider's last run; empty until a
// derived provider records one.
using QNDPUniverseStamp = std::optional<QNDateTime>;


// The object ForwardIfColumns hands its value to. Its callers live outside
// the kernel; none exists yet.
class QNDPColumnForwardTarget {
 public:
  virtual ~QNDPColumnForwardTarget() = default;
  virtual QNSuccess ForwardColumnValue(int32_t value) = 0;
};

class QNDataProvider : public QNBusClient {
 public:
  QNDataProvider() = default;
  explicit QNDataProvider(QNBusClient* owner) : QNBusClient(owner) {}
  ~QNDataProvider() override = default;

  // Setup.
  virtual QNSuccess GetUniverseRef(QNUniverseRef& out) = 0;
  virtual QNSuccess AttachResource(QNStorage* storage, int32_t value, int32_t extra) = 0;
  [[nodiscard]] virtual QNQuery* GetQuery() = 0;
  virtual void SetStatusFactory(QNDAStatusFactory factory) = 0;
  virtual void SetPanelCallback(QNPanelCallback callback) = 0;
  [[nodiscard]] virtual int32_t IsNewDA() = 0;
  virtual void SetRetrieveData(int32_t flag) = 0;
  virtual void GetRetrieveData(int32_t& flag) = 0;
  // The next free column id; 0xFFFF (-1) without resource.
  [[nodiscard]] virtual int16_t GetNextColumnId() = 0;

  // Cube formulas of one column group, and the forwarding of a value.
  virtual QNSuccess BuildCubeFormulas(QNLDBOwner* owner, int16_t group, int32_t kind) = 0;
  virtual QNSuccess ForwardIfColumns(QNDPColumnForwardTarget* target, int32_t value) = 0;

  // Cached texts and the newest refresh.
  [[nodiscard]] virtual int32_t GetStateFlag() = 0;
  virtual QNSuccess GetConnectString(QNString& out) = 0;
  virtual QNSuccess GetLastRefreshRows(int32_t& out) = 0;
  virtual QNSuccess GetLastRefreshDate(QNDate& out) = 0;
  virtual QNSuccess GetLastRefreshTime(QNTime& out) = 0;
  virtual QNSuccess GetSQLText(QNString& out) = 0;
  virtual QNSuccess GetSourceName(QNString& out) = 0;
  virtual QNSuccess GetTypeTexts(QNString& first, QNString& second) = 0;
  virtual QNSuccess GetUniverseName(QNString& out) = 0;

  // Runs into the document's local database.
  virtual QNSuccess RefreshWith(QNLDBOwner* owner, int32_t flag) = 0;
  virtual QNSuccess Refresh(QNLDBOwner* owner) = 0;

  // Creation (a concrete type's).
  virtual QNSuccess CreateInWizard(QNStorage* storage, QNLDBOwner* owner,
                                   const QNDPParameterList& parameters) = 0;
  virtual QNSuccess Create(QNStorage* storage, QNLDBOwner* owner, int32_t panelSwitch,
                           QNDPWizardInfo* record) = 0;
  virtual QNSuccess CreateFromObjects(QNStorage* storage, QNLDBOwner* owner,
                                      const std::vector<int32_t>& objectIds) = 0;

  // Columns, user dimensions and results.
  virtual QNSuccess GetFirstColumnName(QNString& out) = 0;
  virtual QNSuccess GetColumns(QNDPColumnList*& out) = 0;
  [[nodiscard]] virtual _QNUserDimensionAccessor* GetUserDimensions() = 0;
  virtual QNSuccess GetResultNames(QNStringList& names) = 0;
  virtual QNSuccess GetResultName(QNString& out, uint32_t index) = 0;

  // The two creation phases of a concrete type.
  virtual QNSuccess PrepareCreate(QNStorage* storage, QNLDBOwner* owner, QNDPWizardInfo& record) = 0;
  virtual QNSuccess EditAndRun() = 0;

  // Properties (resource operations).
  virtual QNSuccess IsPartialResult(int32_t& out) = 0;
  virtual QNSuccess GetName(QNString& out) = 0;
  virtual QNSuccess SetName(const QNString& name) = 0;
  virtual QNSuccess GetResourceName(QNString& out) = 0;
  // The smaller of the user and universe limits, compared as unsigned 32-bit values.
  virtual QNSuccess GetMaxRows(int32_t& out) = 0;
  virtual QNSuccess SetMaxRows(int32_t rows) = 0;
  virtual QNSuccess GetUniverseMaxRows(int32_t& out) = 0;
  virtual QNSuccess SetUniverseMaxRows(int32_t rows) = 0;
  virtual QNSuccess GetMaxDuration(int32_t& seconds) = 0;
  virtual QNSuccess SetMaxDuration(int32_t seconds) = 0;
  virtual QNSuccess GetDuplicateRows(int32_t& out) = 0;
  virtual QNSuccess SetDuplicateRows(int32_t keep) = 0;
  virtual QNSuccess GetVariables(QNVKVariables*& out) = 0;
  // The document's calculation context (null detaches); kept by the
  // provider and applied again at every refresh.
  virtual QNSuccess SetVariableContext(QNVKCalculationContext* context) = 0;
  virtual QNSuccess GetHistory(QNDPHistory*& out) = 0;
  virtual QNSuccess IsAutoRefreshOn(int32_t& out) = 0;
  virtual QNSuccess SetAutoRefreshOn(int32_t on) = 0;
  virtual QNSuccess GetAutoRefreshMode(int32_t& out) = 0;
  virtual QNSuccess SetAutoRefreshMode(int32_t mode) = 0;
  virtual QNSuccess GetAutoRefreshPeriod(int32_t& out) = 0;
  virtual QNSuccess SetAutoRefreshPeriod(int32_t period) = 0;
  virtual QNSuccess GetAutoRefreshUnit(int32_t& out) = 0;
  virtual QNSuccess SetAutoRefreshUnit(int32_t unit) = 0;
  virtual QNSuccess GetAutoRefreshExtra(int32_t& out) = 0;
  virtual QNSuccess SetAutoRefreshExtra(int32_t extra) = 0;
  virtual QNSuccess IsRefreshable(int32_t& out) = 0;
  virtual QNSuccess SetRefreshable(int32_t on) = 0;
  virtual QNSuccess IsEditable(int32_t& out) = 0;
  virtual QNSuccess SetEditable(int32_t on) = 0;
  virtual QNSuccess GetAutoRefreshDate(QNDate& out) = 0;
  virtual QNSuccess SetAutoRefreshDate(QNDate date) = 0;
  virtual QNSuccess GetAutoRefreshTime(QNTime& out) = 0;
  virtual QNSuccess SetAutoRefreshTime(QNTime time) = 0;

  // Stamp, state and save.
  [[nodiscard]] virtual const QNDPUniverseStamp* GetUniverseStamp() = 0;
  virtual void SetUniverseStamp(const QNDPUniverseStamp& stamp) = 0;
  virtual QNSuccess GetAutoRefresh(QNDPAutoRefresh*& out) = 0;
  virtual QNSuccess RefreshAndGetState(QNLDBOwner* owner, int32_t& refreshed) = 0;
  virtual QNSuccess SetModified() = 0;
  [[nodiscard]] virtual int32_t GetBaseFlag() = 0;
  virtual QNSuccess SaveResource() = 0;

  // Operations of a concrete type.
  virtual QNSuccess ShowListOfValues(QNStorage* /*storage*/, QNLDBOwner* /*owner*/,
                                     const std::vector<int32_t>* /*objectIds*/,
                                     const QNStringList* /*values*/) {
    return QNSuccess::Fail();
  }
  virtual QNSuccess GetLimit(int32_t kind, int32_t& value) = 0;

  // Hierarchies found in the data.
  virtual QNSuccess DetectHierarchies(QNLDBOwner* owner) = 0;
  [[nodiscard]] virtual int32_t IsHierarchyDetection() = 0;
  virtual void SetHierarchyDetection(int32_t on) = 0;

  // The document managers' name for GetUserDimensions.
  [[nodiscard]] _QNUserDimensionAccessor* GetColumnContainer() { return GetUserDimensions(); }
};
