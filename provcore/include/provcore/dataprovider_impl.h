// QNDataProviderImpl: the base of every data provider, and the plain data
// provider of a stored provider whose type module is absent.
//
// It keeps the link to its persistent resource (QNDPResourceImpl, a "DP"
// component owned through the bus), forwards every property to it, drives
// the data accesses ("DA" messages, sub-storages "DAC"+n), refreshes them
// into the document's local database, keeps the provider's user dimensions,
// writes the projection and cube formulas and detects hierarchies. The
// operations only a concrete type can perform (creation, editing, the type's
// data access) answer failure here, so that a plain provider can be loaded,
// refreshed, saved and deleted but not created or edited.
//
// Members and defaults:
//   | member                 | default                | meaning                                  |
//   |------------------------|------------------------|------------------------------------------|
//   | resource               | none                   | the resource, deleted by "DP" code 2      |
//   | user dimensions        | empty                  | GetUserDimensions                        |
//   | status factory         | QNMakeDAStatusReporter | handed to each data access before a run  |
//   | variables              | null                   | the resource's, fetched before each run  |
//   | variable context       | null                   | SetVariableContext; applied each refresh |
//   | refresh scope          | 0                      | derived providers; Refresh clears it     |
//   | creation parameters    | none                   | derived providers; never read here       |
//   | base flag              | 1                      | GetBaseFlag                              |
//   | data-access counter    | 0                      | the highest n of "DAC"+n in use          |
//   | modified               | 0                      | SetModified; cleared by a refresh        |
//   | hierarchy detection    | 0                      | switch of DetectHierarchies              |
//   | universe stamp         | empty                  | derived providers                        |
//   | driver option          | 1                      | GetStateFlag                             |
//   | new data access        | 0                      | 1 when CreateDA made its sub-storage     |
//   | panel callback         | null                   | SetPanelCallback                         |
//   | mode text              | empty                  | derived providers                        |
//   | pending retrieve data  | 0                      | SetRetrieveData without resource         |
//   | skip execution         | 0                      | the no-fetch marker: RunDA does not run  |
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "dataprovider/dataprovider.h"
#include "fieldset/userdim.h"
#include "provcore/resource_impl.h"

class QNDAMessage;
class QNDataAccess;
class QNStorage;
struct QNUniverseDescriptor;

// A (distinct count, candidate position) pair of hierarchy detection.
struct QNDPCountEntry {
  uint32_t count = 0;
  int32_t position = 0;
};
// Larger counts first; equal counts put the larger position first.
// Answers -1 when `first` goes before `second`, 1 after, 0 for equal pairs.
int QNCompareCountEntries(const QNDPCountEntry& first, const QNDPCountEntry& second);

class QNDataProviderImpl : public QNDataProvider {
 public:
  QNDataProviderImpl();
  explicit QNDataProviderImpl(QNBusClient* owner);
  QNDataProviderImpl(const QNDataProviderImpl&) = delete;
  QNDataProviderImpl& operator=(const QNDataProviderImpl&) = delete;
  // Deletes the data accesses and then the resource ("DP" code 2; the
  // resource is deleted here when the bus does not answer the delete).
  ~QNDataProviderImpl() override;

  // Setup.
  QNSuccess GetUniverseRef(QNUniverseRef& out) override;
  QNSuccess AttachResource(QNStorage* storage, int32_t value, int32_t extra) override;
  [[nodiscard]] QNQuery* GetQuery() override { return nullptr; }
  void SetStatusFactory(QNDAStatusFactory factory) override { statusFactory_ = factory; }
  void SetPanelCallback(QNPanelCallback callback) override { panelCallback_ = callback; }
  [[nodiscard]] int32_t IsNewDA() override { return newDA_; }
  void SetRetrieveData(int32_t flag) override;
  void GetRetrieveData(int32_t& flag) override;
  [[nodiscard]] int16_t GetNextColumnId() override;

  QNSuccess BuildCubeFormulas(QNLDBOwner* owner, int16_t group, int32_t kind) override;
  QNSuccess ForwardIfColumns(QNDPColumnForwardTarget* target, int32_t value) override;

  [[nodiscard]] int32_t GetStateFlag() override { return driverOption_; }
  QNSuccess GetConnectString(QNString& out) override;
  QNSuccess GetLastRefreshRows(int32_t& out) override;
  QNSuccess GetLastRefreshDate(QNDate& out) override;
  QNSuccess GetLastRefreshTime(QNTime& out) override;
  QNSuccess GetSQLText(QNString& out) override;
  QNSuccess GetSourceName(QNString& out) override;
  QNSuccess GetTypeTexts(QNString& first, QNString& second) override;
  QNSuccess GetUniverseName(QNString& out) override;

  QNSuccess RefreshWith(QNLDBOwner* owner, int32_t flag) override;
  QNSuccess Refresh(QNLDBOwner* owner) override;

  QNSuccess CreateInWizard(QNStorage* storage, QNLDBOwner* owner,
                           const QNDPParameterList& parameters) override;
  QNSuccess Create(QNStorage* storage, QNLDBOwner* owner, int32_t panelSwitch,
                   QNDPWizardInfo* record) override;
  QNSuccess CreateFromObjects(QNStorage* storage, QNLDBOwner* owner,
                              const std::vector<int32_t>& objectIds) override;

  QNSuccess GetFirstColumnName(QNString& out) override;
  QNSuccess GetColumns(QNDPColumnList*& out) override;
  [[nodiscard]] _QNUserDimensionAccessor* GetUserDimensions() override { return &userDimensions_; }
  QNSuccess GetResultNames(QNStringList& names) override;
  QNSuccess GetResultName(QNString& out, uint32_t index) override;

  QNSuccess PrepareCreate(QNStorage* storage, QNLDBOwner* owner, QNDPWizardInfo& record) override;
  QNSuccess EditAndRun() override;

  QNSuccess IsPartialResult(int32_t& out) override;
  QNSuccess GetName(QNString& out) override;
  QNSuccess SetName(const QNString& name) override;
  QNSuccess GetResourceName(QNString& out) override;
  QNSuccess GetMaxRows(int32_t& out) override;
  QNSuccess SetMaxRows(int32_t rows) override;
  QNSuccess GetUniverseMaxRows(int32_t& out) override;
  QNSuccess SetUniverseMaxRows(int32_t rows) override;
  QNSuccess GetMaxDuration(int32_t& seconds) override;
  QNSuccess SetMaxDuration(int32_t seconds) override;
  QNSuccess GetDuplicateRows(int32_t& out) override;
  QNSuccess SetDuplicateRows(int32_t keep) override;
  QNSuccess GetVariables(QNVKVariables*& out) override;
  QNSuccess SetVariableContext(QNVKCalculationContext* context) override;
  QNSuccess GetHistory(QNDPHistory*& out) override;
  QNSuccess IsAutoRefreshOn(int32_t& out) override;
  QNSuccess SetAutoRefreshOn(int32_t on) override;
  QNSuccess GetAutoRefreshMode(int32_t& out) override;
  QNSuccess SetAutoRefreshMode(int32_t mode) override;
  QNSuccess GetAutoRefreshPeriod(int32_t& out) override;
  QNSuccess SetAutoRefreshPeriod(int32_t period) override;
  QNSuccess GetAutoRefreshUnit(int32_t& out) override;
  QNSuccess SetAutoRefreshUnit(int32_t unit) override;
  QNSuccess GetAutoRefreshExtra(int32_t& out) override;
  QNSuccess SetAutoRefreshExtra(int32_t extra) override;
  QNSuccess IsRefreshable(int32_t& out) override;
  QNSuccess SetRefreshable(int32_t on) override;
  QNSuccess IsEditable(int32_t& out) override;
  QNSuccess SetEditable(int32_t on) override;
  QNSuccess GetAutoRefreshDate(QNDate& out) override;
  QNSuccess SetAutoRefreshDate(QNDate date) override;
  QNSuccess GetAutoRefreshTime(QNTime& out) override;
  QNSuccess SetAutoRefreshTime(QNTime time) override;

  [[nodiscard]] const QNDPUniverseStamp* GetUniverseStamp() override { return &universeStamp_; }
  void SetUniverseStamp(const QNDPUniverseStamp& stamp) override { universeStamp_ = stamp; }
  QNSuccess GetAutoRefresh(QNDPAutoRefresh*& out) override;
  QNSuccess RefreshAndGetState(QNLDBOwner* owner, int32_t& refreshed) override;
  QNSuccess SetModified() override;
  [[nodiscard]] int32_t GetBaseFlag() override { return baseFlag_; }
  QNSuccess SaveResource() override;

  QNSuccess GetLimit(int32_t kind, int32_t& value) override;

  QNSuccess DetectHierarchies(QNLDBOwner* owner) override;
  [[nodiscard]] int32_t IsHierarchyDetection() override { return hierarchyDetection_; }
  void SetHierarchyDetection(int32_t on) override { hierarchyDetection_ = on; }

  // Operations added by the base class.
  // The sum of the data accesses' result-set counts (0 without resource).
  [[nodiscard]] virtual uint16_t GetResultCount();
  // A concrete type writes its data-access type key into the message.
  virtual QNSuccess GetDataAccessName(QNDAMessage& message);
  // A concrete type hands the data access its statements and connection.
  virtual QNSuccess SetUpDataAccess(QNDataAccess* access);

  // Data accesses ("DA" messages into the sub-storages "DAC"+n of `storage`).
  QNSuccess CreateDA(QNDataAccess*& out, QNStorage* storage, std::shared_ptr<QNStorage>& subStorage);
  QNSuccess LoadDA(QNDataAccess*& out, QNStorage* storage);
  QNSuccess CreateDAOfType(QNDataAccess*& out, QNStorage* storage, std::shared_ptr<QNStorage>& subStorage,
                           std::string_view typeKey);
  QNSuccess SaveDA(QNDataAccess* access, QNStorage* storage);
  QNSuccess DeleteAllDAs();
  QNSuccess DeleteDA(QNDataAccess* access);
  QNSuccess GetFirstDA(QNDataAccess*& out);
  // Reads a personal file through a temporary "PFLINK" data access, then
  // creates the real data access of `typeKey` over its result.
  QNSuccess LoadFromFileDA(QNDataAccess*& out, QNStorage* storage, std::shared_ptr<QNStorage>& subStorage,
                           std::string_view typeKey, QNQuery* query, QNLDBOwner* owner,
                           const QNString& filePath);

  // Runs one data access (the query technique's run); the three values are
  // not read. A null storage means the data access's own "DAC"+n.
  QNSuccess RunDA(QNDataAccess* access, QNStorage* storage, int32_t value1, int32_t value2,
                  int32_t value3, QNLDBOwner* owner);
  QNSuccess GetRefreshed(int32_t& out);
  QNSuccess SetRefreshed(int32_t refreshed);

  // Projection formulas of every result (when distinct rows are asked for),
  // the projection of one result, and the distinct count of one column or
  // one pair of columns of a table (hierarchy detection).
  QNSuccess BuildProjections(QNLDBOwner* owner);
  QNSuccess BuildProjection(QNLDBOwner* owner, const QNString& resultName);
  QNSuccess CountDistinct(QNLDBOwner* owner, const QNString& tableName, const QNString& firstColumn,
                          const QNString* secondColumn, uint32_t& count);

  // The universe stamp of a repository's description (its change time);
  // empty when the description has none.
  [[nodiscard]] static QNDPUniverseStamp UniverseStampOf(const QNUniverseDescriptor& descriptor);

  // Accessors of the members above, for derived providers and the kernel's parts.
  [[nodiscard]] QNDPResourceImpl* GetResource() const { return resource_; }
  // The agent stores the resource it created or loaded for this provider.
  void SetResource(QNDPResourceImpl* resource) { resource_ = resource; }
  [[nodiscard]] QNDAStatusFactory GetStatusFactory() const { return statusFactory_; }
  [[nodiscard]] QNVKVariables* GetVariablesMember() const { return variables_; }
  void SetVariablesMember(QNVKVariables* variables) { variables_ = variables; }
  [[nodiscard]] QNVKCalculationContext* GetVariableContext() const { return variableContext_; }
  [[nodiscard]] int32_t GetRefreshScope() const { return refreshScope_; }
  void SetRefreshScope(int32_t value) { refreshScope_ = value; }
  [[nodiscard]] const std::optional<QNDPParameterList>& GetCreationParameters() const { return creationParameters_; }
  void SetCreationParameters(std::optional<QNDPParameterList> parameters) { creationParameters_ = std::move(parameters); }
  void SetBaseFlag(int32_t flag) { baseFlag_ = flag; }
  [[nodiscard]] uint16_t GetDataAccessCounter() const { return dataAccessCounter_; }
  void SetDataAccessCounter(uint16_t counter) { dataAccessCounter_ = counter; }
  [[nodiscard]] int32_t GetModifiedMember() const { return modified_; }
  void SetModifiedMember(int32_t modified) { modified_ = modified; }
  void SetDriverOption(int32_t option) { driverOption_ = option; }
  void SetNewDA(int32_t isNew) { newDA_ = isNew; }
  [[nodiscard]] QNPanelCallback GetPanelCallback() const { return panelCallback_; }
  [[nodiscard]] const QNString& GetMode() const { return mode_; }
  void SetMode(const QNString& mode) { mode_ = mode; }
  [[nodiscard]] int32_t GetPendingRetrieveData() const { return pendingRetrieveData_; }
  // The no-fetch marker of the document managers.
  [[nodiscard]] int32_t GetSkipExecution() const { return skipExecution_; }
  void SetSkipExecution(int32_t skip) { skipExecution_ = skip; }

 private:
  // Applies the kept calculation context to the resource's variables object.
  void ApplyVariableContext();

  QNDPResourceImpl* resource_ = nullptr;  // owned through the bus ("DP" code 2)
  _QNUserDimensionAccessor userDimensions_;
  QNDAStatusFactory statusFactory_;
  QNVKVariables* variables_ = nullptr;
  QNVKCalculationContext* variableContext_ = nullptr;
  int32_t refreshScope_ = 0;
  std::optional<QNDPParameterList> creationParameters_;
  int32_t baseFlag_ = 1;
  uint16_t dataAccessCounter_ = 0;
  int32_t modified_ = 0;
  int32_t hierarchyDetection_ = 0;
  QNDPUniverseStamp universeStamp_;
  int32_t driverOption_ = 1;
  int32_t newDA_ = 0;
  QNPanelCallback panelCallback_ = nullptr;
  QNString mode_;
  int32_t pendingRetrieveData_ = 0;
  int32_t skipExecution_ = 0;
};
