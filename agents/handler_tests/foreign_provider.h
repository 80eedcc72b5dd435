// A data provider of a class no component handler makes, standing for a
// type library's own provider: a handler that deletes only its own class
// must leave it alone. Every operation fails or answers nothing.
#pragma once

#include <vector>

#include "dataprovider/dataprovider.h"

// Implements the whole data-provider interface without state or effect: an operation with a status
// answers failure, a plain getter answers zero or null, and a void method does nothing. Output
// arguments are left unwritten, so a caller has to look at the status before it reads them. The
// constructors are the base's, which lets a test build one with an owner just as it builds a plain
// provider. Because the class is final and derives directly from QNDataProvider, a dynamic_cast to
// QNDataProviderImpl gives null, and that is how a handler can tell it from its own class.
class QNForeignDataProvider final : public QNDataProvider {
 public:
  using QNDataProvider::QNDataProvider;

  // The reference parameter has no name because it is not written: after the failure the caller's
  // object still holds what it held before the call.
  QNSuccess GetUniverseRef(QNUniverseRef&) override { return QNSuccess::Fail(); }
  QNSuccess AttachResource(QNStorage*, int32_t, int32_t) override { return QNSuccess::Fail(); }
  // There is no status in this signature, so null is the way to say that there is no query.
  QNQuery* GetQuery() override { return nullptr; }
  void SetStatusFactory(QNDAStatusFactory) override {}
  void SetPanelCallback(QNPanelCallback) override {}
  int32_t IsNewDA() override { return 0; }
  void SetRetrieveData(int32_t) override {}
  // Neither a status nor a value comes back here. A caller that passes an uninitialised variable
  // still has an uninitialised variable afterwards, so it should set a default first.
  void GetRetrieveData(int32_t&) override {}
  int16_t GetNextColumnId() override { return 0; }
  QNSuccess BuildCubeFormulas(QNLDBOwner*, int16_t, int32_t) override { return QNSuccess::Fail(); }
  QNSuccess ForwardIfColumns(QNDPColumnForwardTarget*, int32_t) override { return QNSuccess::Fail(); }
  int32_t GetStateFlag() override { return 0; }
  QNSuccess GetConnectString(QNString&) override { return QNSuccess::Fail(); }
  QNSuccess GetLastRefreshRows(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess GetLastRefreshDate(QNDate&) override { return QNSuccess::Fail(); }
  QNSuccess GetLastRefreshTime(QNTime&) override { return QNSuccess::Fail(); }
  QNSuccess GetSQLText(QNString&) override { return QNSuccess::Fail(); }
  QNSuccess GetSourceName(QNString&) override { return QNSuccess::Fail(); }
  QNSuccess GetTypeTexts(QNString&, QNString&) override { return QNSuccess::Fail(); }
  QNSuccess GetUniverseName(QNString&) override { return QNSuccess::Fail(); }
  QNSuccess RefreshWith(QNLDBOwner*, int32_t) override { return QNSuccess::Fail(); }
  QNSuccess Refresh(QNLDBOwner*) override { return QNSuccess::Fail(); }
  QNSuccess CreateInWizard(QNStorage*, QNLDBOwner*, const QNDPParameterList&) override { return QNSuccess::Fail(); }
  QNSuccess Create(QNStorage*, QNLDBOwner*, int32_t, QNDPWizardInfo*) override { return QNSuccess::Fail(); }
  QNSuccess CreateFromObjects(QNStorage*, QNLDBOwner*, const std::vector<int32_t>&) override { return QNSuccess::Fail(); }
  QNSuccess GetFirstColumnName(QNString&) override { return QNSuccess::Fail(); }
  // The caller's pointer is not reset to null on failure. Code that tests the pointer instead of
  // the status would see its old value; the same holds for GetVariables, GetHistory and
  // GetAutoRefresh.
  QNSuccess GetColumns(QNDPColumnList*&) override { return QNSuccess::Fail(); }
  _QNUserDimensionAccessor* GetUserDimensions() override { return nullptr; }
  QNSuccess GetResultNames(QNStringList&) override { return QNSuccess::Fail(); }
  QNSuccess GetResultName(QNString&, uint32_t) override { return QNSuccess::Fail(); }
  QNSuccess PrepareCreate(QNStorage*, QNLDBOwner*, QNDPWizardInfo&) override { return QNSuccess::Fail(); }
  QNSuccess EditAndRun() override { return QNSuccess::Fail(); }
  // A failure here means that the question is not answered, which differs from answering zero for
  // no. The other yes-or-no queries that return a status behave the same way.
  QNSuccess IsPartialResult(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess GetName(QNString&) override { return QNSuccess::Fail(); }
  QNSuccess SetName(const QNString&) override { return QNSuccess::Fail(); }
  QNSuccess GetResourceName(QNString&) override { return QNSuccess::Fail(); }
  QNSuccess GetMaxRows(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetMaxRows(int32_t) override { return QNSuccess::Fail(); }
  QNSuccess GetUniverseMaxRows(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetUniverseMaxRows(int32_t) override { return QNSuccess::Fail(); }
  QNSuccess GetMaxDuration(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetMaxDuration(int32_t) override { return QNSuccess::Fail(); }
  QNSuccess GetDuplicateRows(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetDuplicateRows(int32_t) override { return QNSuccess::Fail(); }
  QNSuccess GetVariables(QNVKVariables*&) override { return QNSuccess::Fail(); }
  QNSuccess SetVariableContext(QNVKCalculationContext*) override { return QNSuccess::Fail(); }
  QNSuccess GetHistory(QNDPHistory*&) override { return QNSuccess::Fail(); }
  QNSuccess IsAutoRefreshOn(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetAutoRefreshOn(int32_t) override { return QNSuccess::Fail(); }
  QNSuccess GetAutoRefreshMode(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetAutoRefreshMode(int32_t) override { return QNSuccess::Fail(); }
  QNSuccess GetAutoRefreshPeriod(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetAutoRefreshPeriod(int32_t) override { return QNSuccess::Fail(); }
  QNSuccess GetAutoRefreshUnit(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetAutoRefreshUnit(int32_t) override { return QNSuccess::Fail(); }
  QNSuccess GetAutoRefreshExtra(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetAutoRefreshExtra(int32_t) override { return QNSuccess::Fail(); }
  QNSuccess IsRefreshable(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetRefreshable(int32_t) override { return QNSuccess::Fail(); }
  QNSuccess IsEditable(int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetEditable(int32_t) override { return QNSuccess::Fail(); }
  QNSuccess GetAutoRefreshDate(QNDate&) override { return QNSuccess::Fail(); }
  QNSuccess SetAutoRefreshDate(QNDate) override { return QNSuccess::Fail(); }
  QNSuccess GetAutoRefreshTime(QNTime&) override { return QNSuccess::Fail(); }
  QNSuccess SetAutoRefreshTime(QNTime) override { return QNSuccess::Fail(); }
  const QNDPUniverseStamp* GetUniverseStamp() override { return nullptr; }
  void SetUniverseStamp(const QNDPUniverseStamp&) override {}
  QNSuccess GetAutoRefresh(QNDPAutoRefresh*&) override { return QNSuccess::Fail(); }
  // Fails without running a refresh, and the state argument keeps the caller's value.
  QNSuccess RefreshAndGetState(QNLDBOwner*, int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess SetModified() override { return QNSuccess::Fail(); }
  int32_t GetBaseFlag() override { return 0; }
  // Nothing is written to any storage, so the failure leaves stored data as it was.
  QNSuccess SaveResource() override { return QNSuccess::Fail(); }
  QNSuccess GetLimit(int32_t, int32_t&) override { return QNSuccess::Fail(); }
  QNSuccess DetectHierarchies(QNLDBOwner*) override { return QNSuccess::Fail(); }
  int32_t IsHierarchyDetection() override { return 0; }
  // The value is dropped: after SetHierarchyDetection(1), IsHierarchyDetection still answers 0.
  void SetHierarchyDetection(int32_t) override {}
};
