// QNQueryPanel: the controller of one modal editing of a query-technique
// data provider's query. The provider's panel-and-run loop builds it (through
// the factory QNRegisterQueryPanel installs), hands it the keep-SQL flag and
// the generator, runs it modally and reads back how it ended.
//
// The controller owns a working copy of the provider's query and every window
// object of the panel: the frame (registered with the panel base), the pane
// set with the result-objects pane (101) and the conditions pane (102), the
// condition-editor pane beside them, the lists it shows and the outline root.
// Every editing action reaches the query model through the operations below,
// then the panes are asked to show the change. The working copy is the
// controller's until an accept or a run commits it to the provider; any
// other end deletes it, so a cancelled panel leaves the provider's query as
// it was.
//
// The lists need the panel's window (their tree control lives in the
// window's state): CreateLists makes them when the window is made (the
// condition-editor pane's initial update) and ReleaseLists drops them when
// the window goes.
//
// Operations answer 1 when done and 0 when a request, part, item or list
// they need is missing; they then leave the query unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "dataprovider/panel_callback.h"
#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "panelbase/drag.h"
#include "panelbase/panel.h"
#include "qpan/panel.h"
#include "qpan/panel_list_host.h"
#include "querymodel/fwd.h"

class CQPFrameWnd;
class CQPOperandTreeList;
class CQPOperatorTreeList;
class QNCOTreeList;
class QNConditionEditorPane;
class QNConditionPane;
class QNConditionPaneItem;
class QNDataProvider;
class QNDialogState;
class QNOutlineNode;
class QNQpanDataProvider;
class QNQueryPanel;
class QNQueryPaneSet;
class QNReqCondition;
class QNReqConditionElement;
class QNResultPane;
class QNTreeControl;
class QNUniverse;
class QNUniverseItem;
class _QNQuery;
class _QNReqCondition;
class _QNReqConditionPart;
class _QNReqResultPart;
class _QNReqSortPart;
class _QNRequest;
class _QNSqlGenerator;

// Editor modes: what the condition-editor pane's list control shows.
enum QNEditorMode : int {
  kQNEditorModeObjects = 1,     // classes and objects
  kQNEditorModeConditions = 2,  // classes and predefined conditions
  kQNEditorModeOperators = 3,
  kQNEditorModeOperands = 4,
  kQNEditorModeHostList = 5,
};

// Edit steps of the current condition.
enum QNEditStep : int {
  kQNEditStepNone = 0,
  kQNEditStepObject = 1,         // the object is being replaced
  kQNEditStepOperator = 2,       // the operator was chosen
  kQNEditStepFirstOperand = 3,   // the first operand's kind was chosen
  kQNEditStepSecondOperand = 4,  // the second operand's kind was chosen
};

// Edit marks of a condition item (low four bits).
enum QNEditMark : int {
  kQNMarkNone = 0,
  kQNMarkObject = 1,
  kQNMarkOperator = 2,
  kQNMarkFirstOperand = 4,
  kQNMarkSecondOperand = 8,
};

// Parts of a condition item a point can hit.
enum QNConditionPart : int {
  kQNPartNone = 0,
  kQNPartObject = 1,
  kQNPartOperator = 2,
  kQNPartOperand = 3,
};

// Permission codes the controller asks the provider's owner about.
enum QNPanelRight : int32_t {
  kQNRightViewSQL = 18,
  kQNRightEditQuery = 19,
  kQNRightEditSQL = 20,
  kQNRightRefreshUniverse = 23,
  kQNRightListsOfValues = 35,
};

// At most this many tabs (requests and nested sub-requests).
inline constexpr int kQNMaxRequestTabs = 8;

// The metrics of the conditions pane, measured once.
struct QNConditionLayoutMetrics {
  bool computed = false;
  int indent = 0;           // the width of a condition item
  int rowHeight = 0;        // the height of a connector item and of a row
  int connectorWidth = 0;   // the width of a connector item
  int secondRowHeight = 0;  // the height of a condition item
};

// The walk over the saved condition tree (FirstLeaf, NextLeaf).
struct QNConditionTreeCursor {
  QNReqConditionElement* root = nullptr;
  QNReqConditionElement* current = nullptr;
  int depth = 0;
  int remainingChildren = 0;
  int leafCount = 0;
  // The child position of each element on the path from the root down to
  // the current one: the step to a next sibling costs no scan of siblings.
  std::vector<int> positions;
};

// What the panel hands the host with callback code 2 to open its chooser:
// the host answers a value later through `reply`.
struct QNHostChooserRequest {
  QNQueryPanel* panel = nullptr;
  int (*reply)(QNQueryPanel* panel, const QNString& value, int16_t chooserNumber) = nullptr;
};

class QNQueryPanel : public QNPanelBase, public QNHostListPanel {
 public:
  // ---- construction, run, session ---------------------------------------
  // The provider must hold a query with a universe (else the panel stays
  // closed: RunModal answers 0). The loop passes kQNPanelPrefix and
  // kQNPanelTitle.
  QNQueryPanel(QNQpanDataProvider* provider, std::string_view prefix, std::string_view title, int32_t mode,
               QNPanelCallback callback, std::optional<int32_t> excludedObject);
  ~QNQueryPanel() override;

  // Opens the panel and returns when it closes: its end code, 0 when it did
  // not open (mode -1, no key-9 text, no query or universe).
  int32_t RunModal();

  // The session contract (before and after RunModal).
  void SetKeepSQL(int32_t flag) { keepSQL_ = flag; }
  [[nodiscard]] int32_t GetKeepSQL() const { return keepSQL_; }
  void ClearKeepSQL() { keepSQL_ = 0; }
  void SetGenerator(std::unique_ptr<_QNSqlGenerator> generator);
  std::unique_ptr<_QNSqlGenerator> TakeGenerator();
  [[nodiscard]] _QNSqlGenerator* GetGenerator() const { return generator_.get(); }
  // Stores 2, 41783 or 42116 and answers 1; any other value stores 0 and
  // answers 0.
  int SetExitCode(int32_t code);
  [[nodiscard]] int32_t GetExitCode() const { return exitCode_; }
  // Hands the working query to the provider (which frees the query it held).
  void CommitQuery();
  [[nodiscard]] bool IsCommitted() const { return committed_; }
  // Accept and run: the completeness check holds; run first tells the
  // callback that the panel ends; both apply the scope of analysis, commit,
  // store the exit code and end the modal loop with it. 0 when incomplete.
  int Finish(int32_t exitCode);
  // Cancel and the close box: the callback told, exit code 2, loop ended.
  void Cancel();

  // Sends the panel callback (a record with the provider filled in when
  // empty); -1 without callback.
  int CallPanelCallback(int32_t code, QNPanelCallbackRecord& record, void* extra = nullptr) const;
  // Code 2 with an empty record: close any host chooser.
  void TellPanelCallbackEditEnds() const;

  // The lists on the window's state (the condition-editor pane calls it
  // when the window is made); ReleaseLists when the window goes.
  bool CreateLists(QNDialogState& state);
  void ReleaseLists();

  // ---- accessors ----------------------------------------------------------
  [[nodiscard]] QNQpanDataProvider* GetQpanProvider() const { return provider_; }
  [[nodiscard]] int32_t GetMode() const { return mode_; }
  [[nodiscard]] QNUniverse* GetUniverse() const;
  // The query under edit; after the commit the provider's, which outlives
  // the panel.
  [[nodiscard]] _QNQuery* GetWorkingQuery() const { return query_; }
  [[nodiscard]] _QNRequest* GetCurrentRequest() const { return currentRequest_; }
  [[nodiscard]] _QNReqResultPart* GetResultPart() const { return resultPart_; }
  [[nodiscard]] _QNReqSortPart* GetSortPart() const { return sortPart_; }
  [[nodiscard]] _QNReqConditionPart* GetConditionPart() const { return conditionPart_; }
  [[nodiscard]] QNConditionPaneItem* GetCurrentItem() const { return currentItem_; }
  [[nodiscard]] int GetEditorMode() const { return editorMode_; }
  [[nodiscard]] int GetEditStep() const { return editStep_; }
  void SetEditStep(int step) { editStep_ = step; }
  [[nodiscard]] int GetWrap() const { return wrap_; }
  [[nodiscard]] std::optional<int32_t> GetExcludedObject() const { return excludedObject_; }
  [[nodiscard]] const QNString& GetUniverseText() const { return universeText_; }
  // QNHostListPanel.
  [[nodiscard]] QNPanelCallback GetPanelCallback() const override { return callback_; }
  [[nodiscard]] QNDataProvider* GetDataProvider() const override;

  // Permission switches (read at construction).
  [[nodiscard]] int CanViewSQL() const { return rightViewSQL_; }
  [[nodiscard]] int CanEditSQL() const { return rightEditSQL_; }
  [[nodiscard]] int CanEditQuery() const { return rightEditQuery_; }
  [[nodiscard]] int CanUseListsOfValues() const { return rightListsOfValues_; }
  [[nodiscard]] int CanRefreshUniverse() const { return rightRefreshUniverse_; }

  // Windows and lists (owned by the controller, the frame by the base).
  [[nodiscard]] CQPFrameWnd* GetFrame() const;
  [[nodiscard]] QNQueryPaneSet* GetPaneSet() const { return paneSet_.get(); }
  [[nodiscard]] QNResultPane* GetResultPane() const;
  [[nodiscard]] QNConditionPane* GetConditionPane() const;
  [[nodiscard]] QNConditionEditorPane* GetEditorPane() const { return editorPane_.get(); }
  [[nodiscard]] QNOutlineNode* GetOutlineRoot() const { return outlineRoot_.get(); }
  [[nodiscard]] QNCOTreeList* GetTree() const { return tree_.get(); }
  [[nodiscard]] CQPOperatorTreeList* GetOperatorList() const { return operatorList_.get(); }
  [[nodiscard]] CQPOperandTreeList* GetOperandList() const { return operandList_.get(); }
  [[nodiscard]] CQPHostTreeList* GetHostList() const { return hostList_.get(); }
  // The list control 1001 of the condition-editor pane (set by that pane).
  void SetListControl(QNTreeControl* control) { listControl_ = control; }
  [[nodiscard]] QNTreeControl* GetListControl() const { return listControl_; }

  // ---- completeness, tabs, tree cursor, metrics --------------------------
  [[nodiscard]] int IsQueryComplete() const;
  // Requests plus their nested sub-requests at every depth; -1 when a
  // request cannot be read.
  [[nodiscard]] int GetTabCount() const;
  // The request of tab i (the list rebuilt first when its length is off);
  // null outside.
  _QNRequest* GetRequestOfTab(int tab);
  [[nodiscard]] int GetTabOfRequest(const _QNRequest* request) const;
  [[nodiscard]] int GetCurrentTab() const;
  // The number of tabs of the request's nested sub-requests (all depths).
  [[nodiscard]] int GetNestedTabCount(int tab) const;
  [[nodiscard]] bool IsSubRequestTab(int tab) const;
  // The request that holds a nested sub-request; null for a top-level one.
  [[nodiscard]] _QNRequest* GetParentRequest(const _QNRequest* request) const;
  // Makes tab i's request current with its parts; 1 when it already is.
  int SelectRequest(int tab);
  void RebuildTabList();
  [[nodiscard]] const std::vector<_QNRequest*>& GetTabList() const { return tabList_; }

  QNReqConditionElement* FirstLeaf(QNReqConditionElement* root);
  QNReqConditionElement* NextLeaf();
  [[nodiscard]] int GetCursorDepth() const;
  [[nodiscard]] const QNConditionTreeCursor& GetCursor() const { return cursor_; }

  // Measures once (needs the conditions pane); 0 without pane.
  int MeasureLayoutMetrics();
  [[nodiscard]] const QNConditionLayoutMetrics& GetLayoutMetrics() const { return metrics_; }

  // ---- request tabs ------------------------------------------------------
  // Each answers the current request, null when refused.
  _QNRequest* AddCombinedRequest();
  _QNRequest* InsertCombinedRequest(int tab, int nestedCount);
  _QNRequest* AddSubQueryRequest(int tab, QNNodeId elementId);
  // Deletes tab t's request with its nested sub-requests; `removed` gets t
  // and the tabs of the nested ones; the tab list is rebuilt. With
  // reselect, the tab before it is selected and both panes rebuilt.
  int DeleteRequestTab(int tab, std::vector<int>& removed, bool reselect);
  // The condition's operand was a sub-query: its request and tabs go.
  int RemoveOperandSubQuery(QNReqCondition* condition);
  // Every nested sub-request of the current request keyed by one of the
  // removed element ids goes, with its tabs (through DeleteRequestTab).
  int DeleteOrphanSubRequests(const QNNodeIdList& removedElements);
  int CopyResultObjects(int fromTab, int toTab);
  [[nodiscard]] QNString GetTabLabelPath(const _QNRequest* request) const;
  void RefreshTabData();
  void SelectTab(int tab);

  // The SQL viewer (command 42174).
  int ShowSql();

  // ---- result objects and sorts ------------------------------------------
  int RefreshResultPane(int tab);
  int AddSelectedObject();
  int AppendTreeObjects(const QNDragDescriptor& source, const QNDragDescriptor& target);
  int InsertTreeObjects(const QNDragDescriptor& source, const QNDragDescriptor& target);
  int MoveResultObject(const QNDragDescriptor& source, const QNDragDescriptor& target);
  int SwapResultObjects(const QNDragDescriptor& source, const QNDragDescriptor& target);
  int DeleteResultObject(int index);
  int ApplySort(const QNDragDescriptor& source, const QNDragDescriptor& target);
  int RemoveSort(const QNDragDescriptor& source);
  int ExchangeSorts(const QNDragDescriptor& source, const QNDragDescriptor& target);
  int CopySort(const QNDragDescriptor& source, const QNDragDescriptor& target);
  int MoveSort(const QNDragDescriptor& source, const QNDragDescriptor& target);
  int ToggleSortOrder(const QNDragDescriptor& target);
  // order: 1 ascending, 2 descending.
  int SetSortOrder(int32_t objectId, int order);
  int RefreshSortMarks();
  // A tree node's universe item (a derived object for a node nested under
  // its object); null for other nodes.
  [[nodiscard]] QNUniverseItem* ResolveTreeNode(int32_t node) const;
  [[nodiscard]] int IsVisibleResultObject(int32_t objectId) const;

  // ---- conditions --------------------------------------------------------
  int RefreshConditionPane(int tab);
  int AddCondition();
  int InsertCondition(const QNDragDescriptor& target);
  int AddPredefinedCondition(int32_t conditionId);
  int AddConditionWithValues(int32_t objectId, int operatorIndex, int operandKind, const QNStringList& values);
  // By the item's index in the conditions pane.
  int DeleteCondition(int itemIndex);
  int DeleteConditionNode(int itemIndex);
  int MoveCondition(const QNDragDescriptor& source, const QNDragDescriptor& target, bool exchange, bool copy);
  int RegroupConditions(const QNDragDescriptor& source, const QNDragDescriptor& target);

  // ---- condition editing steps and operand handlers -----------------------
  // The step machine, read from the current item's edit mark: the object
  // part leads to the operators (mode 3), the operator to the operand kinds
  // (mode 4, first operand marked), an operand to the handler of the kind
  // selected in the operand list. The edit ends (mode 1) once the last value
  // is given; a handler that gave no value (cancelled, refused) leaves the
  // edit open where it was. Of BETWEEN and NOT BETWEEN the second operand is
  // marked once the first has its value.
  void ContinueEdit();
  // Clears the current item's mark, forgets the item, step 0, callback code
  // 2. Whatever removes the current item's pane item (the conditions pane
  // emptied or rebuilt, the item deleted) calls it first.
  void EndEdit();
  // Makes `item` current; the previous current item loses its mark.
  void SetCurrentItem(QNConditionPaneItem* item);
  // The list actions of modes 1 (step 1), 3 and 4. Each carries the step
  // machine on itself (ContinueEdit, and the host chooser for kind 9): the
  // condition-editor pane calls only the action. 0 when there is no current
  // condition, no list or no valid choice.
  int ChangeConditionObject();
  int SetOperatorFromList();
  int SetOperandKindFromList();
  // Operand handlers (operand: 0 first, 1 second). Each answers 1 when the
  // operand got its value or its value is on its way (an object from the
  // tree, the host list, a sub-query tab), 0 when nothing was given.
  int EditConstant(QNConditionPaneItem& item, int operand);
  int ChooseFromListOfValues(QNConditionPaneItem& item, int operand);
  int CreatePrompt(QNConditionPaneItem& item, int operand);
  int ChooseExistingPrompt(QNConditionPaneItem& item, int operand);
  int PickObjectOperand(QNConditionPaneItem& item, int operand);
  int OpenSubQuery(QNConditionPaneItem& item, int operand);
  int RunConditionWizard(QNConditionPaneItem& item, int operand);
  int ShowHostList(QNConditionPaneItem& item, int operand);
  // The item's EditHostValue edits into a scratch text, offers it to the
  // host (code 4) and stores it only when accepted (then code 3).
  int EditHostValue(QNConditionPaneItem& item, int operand);
  // The tree's selected object becomes the operand's value (an object
  // reference); then the step moves on by itself: at step 3 the edit ends
  // for a condition of one operand, else step 4 with the second operand
  // marked; at step 4 the edit ends. The pane calls it with operand 0 at
  // step 3 and 1 at step 4.
  int SetObjectOperand(int operand);
  // The host list's entry becomes operand 0's value; with a callback, code
  // 3, then the edit ends in mode 1 (done here) and the answer is 1.
  int SetHostListValue(int operand);
  int OpenHostChooser();
  // The host chooser's answer: the marked operand takes the value.
  static int ReceiveHostValue(QNQueryPanel* panel, const QNString& value, int16_t chooserNumber);

  // ---- editor modes, selection help, wrapping -----------------------------
  // Enters an editor mode: the mode's list in control 1001, the caption and
  // the mode buttons. Modes 3 and 4 need a current condition on an object
  // and change nothing without one (answer 0); preselection is the operator
  // list index mode 4 fills the operand kinds for. 1 when entered.
  int SetEditorMode(int mode, int preselection);
  // The tree (modes 1, 2) or the list of the mode; null otherwise.
  [[nodiscard]] QNObject* GetModeList() const;
  // Modes 3 and 4: the list's selection is an entry (not the placeholder);
  // 1 in the other modes.
  [[nodiscard]] int IsListChoiceValid() const;
  void ShowTreeHelp();
  void ShowObjectHelp(int32_t objectId);
  void SetWrap();
  void ClearWrap();

 private:
  // ---- construction, permissions, tabs: helpers and state ------------------
  // The switches of the provider's owner, or all but refresh in mode 4.
  void ReadPermissions();
  // Makes the request current with its result, sort and condition parts
  // (null: none).
  void TakeRequest(_QNRequest* request);
  // Ends the edit and shows the current request in both panes.
  void ShowCurrentRequest();
  // Fewer than kQNMaxRequestTabs tabs.
  [[nodiscard]] bool HasRoomForTab() const;
  // The frame's tabs of the removed requests go, the bar follows the count.
  void RemoveFrameTabs(const std::vector<int>& removed);

  QNQpanDataProvider* provider_ = nullptr;
  int32_t mode_ = -1;
  QNPanelCallback callback_ = nullptr;
  std::optional<int32_t> excludedObject_;
  std::unique_ptr<_QNQuery> workingQuery_;  // owned until the commit
  _QNQuery* query_ = nullptr;               // the query under edit, committed or not
  bool committed_ = false;
  _QNRequest* currentRequest_ = nullptr;
  _QNReqResultPart* resultPart_ = nullptr;
  _QNReqSortPart* sortPart_ = nullptr;
  _QNReqConditionPart* conditionPart_ = nullptr;
  std::vector<_QNRequest*> tabList_;
  std::unique_ptr<QNOutlineNode> outlineRoot_;
  std::unique_ptr<QNQueryPaneSet> paneSet_;
  std::unique_ptr<QNConditionEditorPane> editorPane_;
  std::unique_ptr<QNCOTreeList> tree_;
  std::unique_ptr<CQPOperatorTreeList> operatorList_;
  std::unique_ptr<CQPOperandTreeList> operandList_;
  std::unique_ptr<CQPHostTreeList> hostList_;
  QNTreeControl* listControl_ = nullptr;
  int32_t exitCode_ = 0;
  int32_t keepSQL_ = 0;
  std::unique_ptr<_QNSqlGenerator> generator_;
  QNConditionTreeCursor cursor_;
  QNConditionLayoutMetrics metrics_;
  int rightViewSQL_ = 0;
  int rightEditSQL_ = 0;
  int rightEditQuery_ = 0;
  int rightListsOfValues_ = 0;
  int rightRefreshUniverse_ = 0;
  QNString universeText_;

  // ---- result objects and conditions: helpers -----------------------------
  // The result-objects pane shows the visible result objects in order: item
  // i is the i-th visible object (hidden ones have no item).
  [[nodiscard]] class QNItemList* ResultList() const;
  [[nodiscard]] int ResultIndexOfItem(int itemIndex) const;
  [[nodiscard]] class _QNReqObject* ResultObjectOfItem(int itemIndex) const;
  // An object, not yet a visible result object, that may be one.
  [[nodiscard]] bool QualifiesAsResult(const QNUniverseItem* item) const;
  // Rebuilds the pane's items from the current request, with their marks.
  void ShowResultObjects();
  // Adds the object at `position` (-1: the end) and, for a detail, its
  // dimension after it; answers how many were added.
  int PlaceResultObject(QNUniverseItem* item, int position, bool withAssociated);
  // The tree's selected classes and objects, appended or inserted at
  // `position`; 0 when nothing was added or a class's object is unknown.
  int AddTreeSelection(int position, bool inserting);
  [[nodiscard]] class _QNReqSort* SortOfObject(int32_t objectId) const;

  [[nodiscard]] class QNConditionLayout* ConditionItems() const;
  [[nodiscard]] QNConditionPaneItem* ConditionItemAt(int itemIndex) const;
  // Rebuilds the conditions pane from the current request's saved tree.
  int ShowConditions();
  // The tree's single selected object when it may be used in a condition.
  [[nodiscard]] QNUniverseItem* SelectedConditionObject() const;
  QNConditionPaneItem* ShowNewLeaf(class _QNReqConditionElement* parent, bool parentHadChildren,
                                   _QNReqConditionElement* leaf);
  void DropNewLeaf(_QNReqConditionElement* parent, _QNReqConditionElement* leaf);
  // A new condition becomes current with its object part marked, and the
  // step machine goes on.
  void BeginNewConditionEdit(QNConditionPaneItem* item);
  // Ends any edit, then the pane removes the item with its elements.
  int RemoveConditionItem(int itemIndex, QNConditionPaneItem* item);

  // ---- editing steps and host values: helpers -----------------------------
  // The current item's condition (null without one, or for a connector).
  [[nodiscard]] _QNReqCondition* CurrentCondition() const;
  // Ends the edit and goes back to the classes and objects.
  void EndEditInObjectsMode();
  // The handler of an operand kind (0 for a kind without one).
  int RunOperandHandler(int32_t kind, QNConditionPaneItem& item, int operand);
  // A host record for the current condition: value, chooser number, origin,
  // the several-values flag and data-type code of the condition, provider.
  [[nodiscard]] QNPanelCallbackRecord HostRecord(const QNString& value, int16_t chooserNumber, int16_t origin) const;
  // Mode 4's list for the current condition: its object offers a list of
  // values the panel may show, and the universe's two switches.
  int FillOperandList(int preselection);
  // The first value of a condition's operand; empty when it has none.
  [[nodiscard]] static QNString FirstOperandValue(const _QNReqCondition& condition, int operand);

  QNConditionPaneItem* currentItem_ = nullptr;
  int editorMode_ = kQNEditorModeObjects;
  int editStep_ = kQNEditStepNone;
  int wrap_ = 0;
  // Handed to the host with callback code 2: it may answer while the panel
  // lives, so it lives with the panel.
  QNHostChooserRequest hostChooser_;
  // The tree's selected item (type and id) when the editor left the tree's
  // modes, selected again when it comes back.
  int32_t treeChoiceType_ = 0;
  int32_t treeChoiceId_ = 0;
};

// Installs the factory of qpan/panel.h that builds this panel; answers the
// factory it replaced.
QNQpanPanelFactory QNRegisterQueryPanel();
