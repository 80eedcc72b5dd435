// The complex-condition wizard: turns the first operand of a condition into
// an aggregate sub-query value. The condition's object is compared with a
// function (average, count, count distinct, maximum, minimum, sum) of a
// chosen object, computed per some objects (GROUP BY), correlated with some
// of the request's result objects, for all or any of the values.
//
// The sheet has up to five pages, each on a template of qpan/templates.tsv:
// the object (25021), the function (25022, skipped for an aggregate object,
// which gives the operand type 14), the per-objects page (25023, absent when
// the connection groups by column position), the compare-objects page
// (25024, absent without candidate objects) and the quantifier (25025).
// Finishing writes the choice into the operand; cancelling, or a wizard that
// cannot open, leaves it untouched. Reopening the wizard on an operand it
// made pre-selects every choice. Nodes and functions that cannot be used
// with the chosen object carry style 16 (unavailable).
#pragma once

#include <cstdint>
#include <memory>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "objpick/cls_obj_tree_list.h"
#include "viewkit/wizard.h"

class QNReqCondition;
class _QNReqConditionOperand;
class CQPComplexConditionWizard;

// Templates of the pages.
inline constexpr int32_t kQPWizardObjectTemplate = 25021;
inline constexpr int32_t kQPWizardFunctionTemplate = 25022;
inline constexpr int32_t kQPWizardPerObjectsTemplate = 25023;
inline constexpr int32_t kQPWizardCompareTemplate = 25024;
inline constexpr int32_t kQPWizardQuantifierTemplate = 25025;

// Controls of the pages.
inline constexpr int32_t kQPWizardText1 = 25026;
inline constexpr int32_t kQPWizardText2 = 25027;
inline constexpr int32_t kQPWizardText3 = 25028;
inline constexpr int32_t kQPWizardObjectName = 25029;  // the function page's name of the chosen object
inline constexpr int32_t kQPWizardRadioFirst = 25030;
inline constexpr int32_t kQPWizardRadioSecond = 25031;
inline constexpr int32_t kQPWizardTree = 25032;  // the object trees and the function list

// The style of a node or function that cannot be used.
inline constexpr uint32_t kQPWizardUnavailable = 16;

// The function list's positions and the operand types they give.
inline constexpr int kQPWizardFunctionCount = 6;
inline constexpr int kQPWizardCountDistinctPosition = 2;
inline constexpr int kQPWizardSumPosition = 5;
[[nodiscard]] int32_t QPWizardOperandTypeOfPosition(int position);
// The position that shows an operand type (0 for a type of no function).
[[nodiscard]] int QPWizardPositionOfOperandType(int32_t type);

// The wizard's object trees: the objects a user may aggregate, group by or
// correlate on. An object is shown when the universe shows it and the user's
// access level reaches it (unsigned 16-bit comparison); with a candidate list
// it must also be a non-aggregate, correlatable dimension whose id is in the
// list; else, dimensions-only, a non-aggregate dimension. Predefined
// conditions are shown when they exist and are shown.
class WIZCOTreeList : public QNClsObjTreeList {
  QN_DECLARE_CLASS(WIZCOTreeList)

 public:
  // candidates: not owned, null for none.
  WIZCOTreeList(QNDialogState* owner, QNUniverse* universe, int dimensionsOnly, const QNIntArray* candidates);
  ~WIZCOTreeList() override;

  int AcceptAllObjectClasses() override;
  int AcceptAllConditionClasses() override;
  int PrepareObjectFilter(int16_t& index) override;
  int AcceptAllConditions() override;
  int AcceptObject(int32_t objectId) override;
  int AcceptCondition(int32_t conditionId) override;

 private:
  const QNIntArray* candidates_ = nullptr;
  int dimensionsOnly_ = 0;
};

// What every page of the wizard shares: its template, the sheet it belongs
// to and, on the pages with two radio buttons, the used flag.
class CQPWizardPage : public QNWizardPage {
 public:
  CQPWizardPage(CQPComplexConditionWizard& sheet, int32_t templateId) : sheet_(sheet), templateId_(templateId) {}
  [[nodiscard]] int TemplateId() const override { return templateId_; }
  [[nodiscard]] int32_t IsUsed() const { return used_; }
  // The page's tree list (null for the function and quantifier pages, and
  // before the page is initialised).
  [[nodiscard]] WIZCOTreeList* TreeList() const { return list_.get(); }

 protected:
  // Creates the tree list on control 25032; false when it cannot be made.
  bool CreateTree(QNDialogState& state, int dimensionsOnly, const QNIntArray* candidates, int multiple);
  [[nodiscard]] CQPComplexConditionWizard& Sheet() const { return sheet_; }

  int32_t used_ = 0;
  std::unique_ptr<WIZCOTreeList> list_;

 private:
  CQPComplexConditionWizard& sheet_;
  int32_t templateId_;
};

class CQPWizardObjectPage : public CQPWizardPage {
 public:
  explicit CQPWizardObjectPage(CQPComplexConditionWizard& sheet) : CQPWizardPage(sheet, kQPWizardObjectTemplate) {}
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  void OnActivate(QNDialogState& state, int kind) override;
  QNWizardPage* OnNext(QNDialogState& state, QNWizardPage* following) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;
  // The first selected object of the tree; null when none.
  [[nodiscard]] QNUniverseItem* ChosenObject() const;
};

class CQPWizardFunctionPage : public CQPWizardPage {
 public:
  explicit CQPWizardFunctionPage(CQPComplexConditionWizard& sheet)
      : CQPWizardPage(sheet, kQPWizardFunctionTemplate) {}
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  void OnActivate(QNDialogState& state, int kind) override;
  QNWizardPage* OnNext(QNDialogState& state, QNWizardPage* following) override;
  // The selected position, -1 for none.
  [[nodiscard]] int SelectedPosition() const;

 private:
  QNDialogState* state_ = nullptr;
};

// The per-objects page (the operand's GROUP BY list) and the
// compare-objects page (its correlated objects) behave alike.
class CQPWizardObjectsPage : public CQPWizardPage {
 public:
  enum class Role { PerObjects, Compare };
  CQPWizardObjectsPage(CQPComplexConditionWizard& sheet, Role role)
      : CQPWizardPage(sheet, role == Role::PerObjects ? kQPWizardPerObjectsTemplate : kQPWizardCompareTemplate),
        role_(role) {}
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  void OnActivate(QNDialogState& state, int kind) override;
  QNWizardPage* OnNext(QNDialogState& state, QNWizardPage* following) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

 private:
  [[nodiscard]] QNIntList* OperandList() const;
  [[nodiscard]] int32_t OperandListUsed() const;
  void SetUsed(QNDialogState& state, int32_t used);

  Role role_;
};

class CQPWizardQuantifierPage : public CQPWizardPage {
 public:
  explicit CQPWizardQuantifierPage(CQPComplexConditionWizard& sheet)
      : CQPWizardPage(sheet, kQPWizardQuantifierTemplate) {}
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;
};

class CQPComplexConditionWizard : public QNWizardLogic {
 public:
  // The condition and the candidate objects (the request's result-object
  // ids) are not owned; the operand edited is the condition's operand 0.
  CQPComplexConditionWizard(QNUniverse* universe, QNReqCondition* condition, int32_t valueIndex,
                            const QNIntArray* candidates, std::string_view title);
  ~CQPComplexConditionWizard() override;

  // Runs the wizard and answers its end code: 1 finished (the operand
  // rewritten), 2 cancelled, -1 not opened; 0 without running when the value
  // index is not 0 or the condition has no operand to edit.
  int16_t Run();

  [[nodiscard]] QNUniverse* Universe() const { return universe_; }
  [[nodiscard]] _QNReqConditionOperand* Operand() const { return operand_; }
  [[nodiscard]] int32_t ValueIndex() const { return valueIndex_; }
  [[nodiscard]] const QNIntArray* Candidates() const { return candidates_; }
  // The pages of the run under way (null outside Run, or absent).
  [[nodiscard]] CQPWizardObjectPage* ObjectPage() const { return objectPage_.get(); }
  [[nodiscard]] CQPWizardFunctionPage* FunctionPage() const { return functionPage_.get(); }
  [[nodiscard]] CQPWizardObjectsPage* PerObjectsPage() const { return perObjectsPage_.get(); }
  [[nodiscard]] CQPWizardObjectsPage* ComparePage() const { return comparePage_.get(); }
  [[nodiscard]] CQPWizardQuantifierPage* QuantifierPage() const { return quantifierPage_.get(); }

  // Marks the object nodes of the per-objects and compare-objects trees:
  // style 0 when the universe finds them compatible with the chosen object,
  // 16 otherwise.
  void UpdateMarks();
  // A message box of the wizard (caption 25568).
  static void Tell(int32_t textNumber);
  // Writes the choices into the operand.
  bool OnFinish() override;

 private:
  void WriteOperand();

  QNUniverse* universe_ = nullptr;
  QNReqCondition* condition_ = nullptr;
  _QNReqConditionOperand* operand_ = nullptr;
  int32_t valueIndex_ = 0;
  const QNIntArray* candidates_ = nullptr;
  std::unique_ptr<CQPWizardObjectPage> objectPage_;
  std::unique_ptr<CQPWizardFunctionPage> functionPage_;
  std::unique_ptr<CQPWizardObjectsPage> perObjectsPage_;
  std::unique_ptr<CQPWizardObjectsPage> comparePage_;
  std::unique_ptr<CQPWizardQuantifierPage> quantifierPage_;
};
