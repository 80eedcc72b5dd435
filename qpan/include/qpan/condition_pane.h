// The conditions pane of the query panel (pane 102): the saved condition
// tree of the current request, one condition item per leaf (object,
// operator, operands as one sentence) and, for every operator node with
// several children, one connector item (AND or OR) in each gap between
// neighbouring children, with a bracket at the left of each inner node's
// connectors spanning its leaves.
//
// The pane places, draws and hit-tests its items, edits operand values in
// place and converts dates and numbers between their stored and displayed
// forms; what a click, a drop or a command does to the query is the
// controller's (QNQueryPanel). The controller and the pane set are borrowed:
// both outlive the pane.
//
// Stored forms: a date is kept in the object's date format (the universe's
// when the object has none), a number with "." as its decimal point; the
// pane shows both in the user's regional settings. A value the pane cannot
// convert is shown as it is stored and is never rewritten.
//
// Failure channel: nothing is reported to the user; an operation that lacks
// its element, condition, operand or item answers 0, null or false and
// changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "panelbase/geometry.h"
#include "panelbase/item.h"
#include "panelbase/layout.h"
#include "panelbase/painter.h"
#include "panelbase/pane.h"
#include "querymodel/fwd.h"
#include "viewkit/popup_menu.h"

class QNConditionLayout;
class QNConditionPane;
class QNQueryPanel;
class QNQueryPaneSet;
class QNUniverseItem;
class _QNReqCondition;
class _QNReqConditionElement;

// One item of the conditions pane: a condition item (a leaf element) or a
// connector item (an operator node; one per gap between its children, in
// pane order). Its label is the sentence or the connector word.
class QNConditionPaneItem : public QNPanelItem {
 public:
  // The four parts a condition's sentence is measured in.
  static constexpr int kPartCount = 4;
  // Index of each part's width in PartWidths.
  enum PartIndex : int { kObjectPart = 0, kOperatorPart = 1, kFirstOperandPart = 2, kSecondOperandPart = 3 };

  // An item of `width` x `height` showing `element` (not owned); the label
  // is computed at once (UpdateLabel).
  QNConditionPaneItem(QNConditionLayout* layout, _QNReqConditionElement* element, int width, int height);
  ~QNConditionPaneItem() override = default;

  // Fill by qualification, then the sentence whole or part by part by the
  // edit mark.
  void Draw(QNPainter& painter) override;

  // The element shown (null once it is gone).
  [[nodiscard]] _QNReqConditionElement* GetElement() const { return element_; }
  void SetElement(_QNReqConditionElement* element) { element_ = element; }

  // Neighbours in the tree, as pane items: the parent node's first connector
  // item (null for the root or when not shown).
  [[nodiscard]] QNConditionPaneItem* GetParentItem() const;
  // Child i's item (a leaf's condition item, a node's first connector item);
  // null outside the children.
  [[nodiscard]] QNConditionPaneItem* GetChildItem(int index) const;
  [[nodiscard]] QNConditionPaneItem* GetFirstChildItem() const;
  [[nodiscard]] QNConditionPaneItem* GetLastChildItem() const;
  // First / last children down to a leaf; null without children.
  [[nodiscard]] QNConditionPaneItem* GetFirstLeafItem() const;
  [[nodiscard]] QNConditionPaneItem* GetLastLeafItem() const;
  // A connector's position among its node's connector items; -1 when the
  // item is no connector or not in its layout.
  [[nodiscard]] int GetConnectorIndex() const;
  // The item of the child right of this connector (child k + 1).
  [[nodiscard]] QNConditionPaneItem* GetItemAfterConnector() const;

  // The part under `point` (QNConditionPart: 0 none, 1 object, 2 operator,
  // 3 operand with `operand` set to 0 or 1; -1 otherwise).
  [[nodiscard]] int HitTest(QNPoint point, int& operand) const;
  // A point inside `part` (and operand), for scripted clicks; false when
  // the item has no such part.
  [[nodiscard]] bool PartPoint(int part, int operand, QNPoint& out) const override;

  // The edit mark (QNEditMark bits) from a part and operand, redrawn when it
  // changed; GetMark answers the part and sets the operand (-1 for none).
  void SetMark(int part, int operand);
  [[nodiscard]] int GetMark(int& operand) const;
  [[nodiscard]] int MarkBits() const { return mark_; }

  // The condition's object name (empty without condition).
  [[nodiscard]] QNString GetObjectText() const;
  // The operator's text (25024 + operator; 25024 for "no operator").
  [[nodiscard]] QNString GetOperatorText() const;
  // Operand i's values as shown, joined by the list separator; with
  // `format` an empty text gives the placeholder and a value its format.
  [[nodiscard]] QNString GetOperandText(int index, bool format) const;
  // Recomputes the label and the part widths; a condition item is fitted
  // to its label.
  void UpdateLabel();
  // The widths measured by UpdateLabel (object, operator, operands; 0 for a
  // part the condition does not have).
  [[nodiscard]] const std::array<int, kPartCount>& PartWidths() const { return partWidths_; }

  // Operand i takes one value (a prompt's text is normalised first) or a
  // list of values, then Refresh. False when the operand is missing.
  bool SetOperandValue(int index, std::string_view text);
  bool SetOperandValues(int index, const QNStringList& values);
  // UpdateLabel, then the pane lays out again and redraws.
  void Refresh();

  // In-place edit of operand i; true when a value was stored.
  bool EditOperand(int index);
  // In-place edit of a host-list value, offered to the host (callback code 4)
  // before it is stored; true when stored.
  bool EditHostValue(int index);
  // True while a value is edited in place.
  [[nodiscard]] bool IsEditing() const { return editing_; }

  // Stored date to displayed date (FormatDate) and back (ParseDate), in
  // `object`'s date format or the universe's; false, with `text` unchanged,
  // when the text cannot be read or written.
  bool FormatDate(QNString& text, const QNUniverseItem* object) const;
  bool ParseDate(QNString& text, const QNUniverseItem* object) const;

  // The leaf's row in the layout (-1 until laid out).
  [[nodiscard]] int GetRow() const { return row_; }
  void SetRow(int row) { row_ = row; }

  // The condition of a condition item (null for a connector).
  [[nodiscard]] _QNReqCondition* GetCondition() const;
  // The condition's universe object (null for a predefined condition or an
  // object the universe lacks).
  [[nodiscard]] QNUniverseItem* GetObject() const;
  // The condition's operator (0 without condition).
  [[nodiscard]] int32_t GetOperator() const;
  // The type of operand i (0 when missing).
  [[nodiscard]] int32_t GetOperandType(int index) const;
  [[nodiscard]] bool IsConditionItem() const;
  [[nodiscard]] bool IsConnectorItem() const;
  [[nodiscard]] bool IsPredefinedCondition() const;

  // The layout that holds the item, as a conditions layout.
  [[nodiscard]] QNConditionLayout* ConditionLayout() const;

 private:
  // The sentence of a condition on an object, measuring its parts.
  [[nodiscard]] QNString ComposeSentence(const QNPainter& painter);
  // A value of an operand of type `type` as shown.
  [[nodiscard]] QNString DisplayValue(int32_t type, const QNString& value) const;
  // The left edge of each part from the text origin (x of object, operator,
  // first and second operand), from the stored widths.
  [[nodiscard]] std::array<int, kPartCount> PartLefts(const QNPainter& painter) const;
  // Runs the in-place editor over operand i and reads what was typed back
  // in stored form (dates parsed, numbers with "."); nothing is stored.
  // False when the edit was cancelled or left no value to store.
  bool RunEditor(int index, QNStringList& values, QNString& entered);

  _QNReqConditionElement* element_ = nullptr;
  int mark_ = 0;
  std::array<int, kPartCount> partWidths_{};
  QNString operandText_;
  QNString operatorText_;
  int row_ = -1;
  bool editing_ = false;
  // The parts measured (2 object and operator, plus one per operand shown).
  int partCount_ = 0;
};

// A bracket at the left of an inner node's connectors: a vertical line from
// top to bottom with short ticks towards the leaves.
struct QNConditionBracket {
  QNPoint top;
  QNPoint bottom;
  bool operator==(const QNConditionBracket&) const = default;
};

// The layout of the conditions pane: items placed by tree depth and row,
// brackets drawn after the items.
class QNConditionLayout : public QNPanelLayout {
 public:
  // Left and top margins of the tree.
  static constexpr int kMargin = 4;
  // The narrowest client in which the tree is laid out.
  static constexpr int kMinClientWidth = 8;

  QNConditionLayout(QNQueryPanel* panel, QNConditionPane* pane);
  ~QNConditionLayout() override = default;

  // Places every item of the current request's tree from `origin` and sets
  // the scroll extent; nothing without controller, tree or width.
  void Arrange(QNPoint origin) override;
  // The items, then the brackets.
  void Draw(QNPainter& painter) override;
  // Every item and bracket goes.
  void Clear() override;

  // An item for `element` (a condition item for a leaf, a connector item
  // for an operator node) appended to the pane; null for another kind.
  QNConditionPaneItem* CreateItem(_QNReqConditionElement* element);
  // The leaf's condition item and, with a connector element, one connector
  // item after it; both or neither. Answers the condition item.
  QNConditionPaneItem* CreateConditionItems(_QNReqConditionElement* connector, _QNReqConditionElement* leaf);
  // Removes the item's part of the saved tree and every item showing a
  // removed element; nested sub-requests keyed by them go too. False when
  // the controller has no root or the item no element.
  bool RemoveItem(int index, QNConditionPaneItem* item);

  // The item at `index` as a condition pane item (null outside).
  [[nodiscard]] QNConditionPaneItem* ConditionItem(int index) const;
  // The first item showing the element of id `id` (-1 / null for none).
  [[nodiscard]] int IndexOfElement(QNNodeId id) const;
  [[nodiscard]] QNConditionPaneItem* ItemOfElement(QNNodeId id) const;

  [[nodiscard]] QNQueryPanel* Panel() const { return panel_; }
  [[nodiscard]] QNConditionPane* ConditionPane() const { return pane_; }
  [[nodiscard]] const std::vector<QNConditionBracket>& Brackets() const { return brackets_; }
  // The metrics last taken from the controller (cleared with the tree).
  [[nodiscard]] int ConnectorWidth() const { return connectorWidth_; }
  [[nodiscard]] int RowHeight() const { return rowHeight_; }
  [[nodiscard]] int BracketStyle() const { return bracketStyle_; }

 private:
  // Takes the items out of the pane; the controller's current item and the
  // pane set's selection let go of them first.
  void RemoveItems(const std::unordered_set<const QNPanelItem*>& going);

  QNQueryPanel* panel_ = nullptr;
  QNConditionPane* pane_ = nullptr;
  std::vector<QNConditionBracket> brackets_;
  int connectorWidth_ = 0;
  int rowHeight_ = 0;
  int bracketStyle_ = 0;
};

// The pane window: title 25356, a conditions layout, and the events it
// handles itself (a click on no item, the context menu, clicks while a value
// is edited in place).
class QNConditionPane : public QNPane {
 public:
  // The pane's id, its drag owner.
  static constexpr int kId = 102;
  // Context menu commands.
  static constexpr int kDeleteCommand = 25316;
  static constexpr int kGroupCommand = 25318;
  static constexpr int kCollapseCommand = 25319;

  QNConditionPane(QNQueryPaneSet* paneSet, QNQueryPanel* panel);
  ~QNConditionPane() override = default;

  // Removes every item (the pane is rebuilt).
  void Clear();
  // Forward to the layout.
  QNConditionPaneItem* CreateItem(_QNReqConditionElement* element);
  QNConditionPaneItem* CreateConditionItems(_QNReqConditionElement* connector, _QNReqConditionElement* leaf);
  bool RemoveItem(int index, QNConditionPaneItem* item);

  [[nodiscard]] QNConditionLayout* ConditionLayout() const;
  [[nodiscard]] QNQueryPanel* Panel() const { return panel_; }
  // The context menu for a point: delete, separator, group, ungroup, each
  // enabled by what the point hits.
  [[nodiscard]] QNPopupMenu BuildContextMenu(QNPoint point) const;
  [[nodiscard]] QNQueryPaneSet* PaneSet() const { return paneSet_; }

  // While the current condition item edits in place, a point is the pane
  // set's click and hits no item.
  [[nodiscard]] QNDragDescriptor DescribeAt(QNPoint point) const override;
  // A click on no item ends the condition edit and returns to mode 1.
  bool OnClick(QNPoint point) override;
  // Delete, group and collapse, when the query may be edited.
  bool OnContextMenu(QNPoint point) override;

 private:
  QNQueryPaneSet* paneSet_ = nullptr;
  QNQueryPanel* panel_ = nullptr;
};
