// CQPOperatorTreeList: the operators the condition editor offers, those the
// universe's RDBMS parameters give a SQL text for (panel_list_codes.h).
// CQPOperandTreeList: the kinds of operand that fit the chosen operator.
//
// Each node's data is its list code; the label is the code's resource text.
// Nothing chosen answers kQNListOperatorNone (17) or kQNListOperandNone (12).
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "qpan/panel_list_base.h"
#include "qpan/panel_list_codes.h"

class QNUniverse;

class CQPOperatorTreeList : public CQPBaseTreeList {
  QN_DECLARE_CLASS(CQPOperatorTreeList)

 public:
  // The universe gives the RDBMS parameters (not owned). The host mode is
  // kept as for the operand list; no operation here depends on it.
  CQPOperatorTreeList(QNDialogState* owner, QNUniverse* universe, int32_t hostMode);
  ~CQPOperatorTreeList() override;

  // Replaces the labels and codes by the operators the parameters offer
  // (patterns: MATCH and NOT_MATCH too). 0 without universe or parameters.
  int BuildOperators(int patterns);
  // BuildOperators, then one top-level node per label; 0 when the build or
  // the control fails.
  using CQPBaseTreeList::Fill;
  int Fill(int patterns);
  // Selects the node of the code; 0 for a code outside 0..17, without
  // control or when no node holds it.
  int SelectOperator(int32_t code);
  // The code of the first selected node; kQNListOperatorNone when none is.
  int32_t GetSelectedOperator();

  [[nodiscard]] const QNStringList& Labels() const { return labels_; }
  [[nodiscard]] const QNIntArray& Codes() const { return codes_; }
  [[nodiscard]] int32_t HostMode() const { return hostMode_; }

 private:
  QNStringList labels_;
  QNIntArray codes_;
  QNUniverse* universe_ = nullptr;
  int32_t hostMode_ = 0;
};

class CQPOperandTreeList : public CQPBaseTreeList {
  QN_DECLARE_CLASS(CQPOperandTreeList)

 public:
  // hostMode: the data provider's bus-client kind; kQNHostModeCallback adds
  // the host entries.
  CQPOperandTreeList(QNDialogState* owner, int32_t hostMode);
  ~CQPOperandTreeList() override;

  // Replaces the labels and codes by the operands of the operator. Each of
  // listOfValues, subQueries and wizard allows its entries when it is 1.
  // Answers 1, also for an operator without operands.
  int BuildOperands(int32_t operatorCode, int listOfValues, int subQueries, int wizard);
  // BuildOperands, then one node per label; an operator without operands
  // shows the placeholder (data kQNNoNodeData). 0 without control.
  using CQPBaseTreeList::Fill;
  int Fill(int32_t operatorCode, int listOfValues, int subQueries, int wizard);
  // Selects the node of the code; 0 for a code outside 0..12, without
  // control or when no node holds it.
  int SelectOperand(int32_t code);
  // The code of the first selected node; kQNListOperandNone when none is (or the
  // placeholder is).
  int32_t GetSelectedOperand();

  [[nodiscard]] const QNStringList& Labels() const { return labels_; }
  [[nodiscard]] const QNIntArray& Codes() const { return codes_; }
  [[nodiscard]] int32_t HostMode() const { return hostMode_; }

 private:
  QNStringList labels_;
  QNIntArray codes_;
  int32_t hostMode_ = 0;
};
