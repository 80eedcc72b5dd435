// Texts of condition trees for the tests: "AND(A,OR(B,C))", leaves by the
// name of their condition's object.
#pragma once

#include <string>

#include "query/condition_part.h"
#include "universe/universe_item.h"

// Turns condition trees and flat condition lists into short texts that a test can compare in one
// line, and adds leaves to build such trees. ItemText and ElementText recurse in the same way over
// two kinds of node, sharing OpName and LeafName. An operator that is neither AND nor OR prints as
// TOP.
inline std::string OpName(int32_t op) { return op == kQNLinkAnd ? "AND" : op == kQNLinkOr ? "OR" : "TOP"; }

inline std::string LeafName(const _QNReqCondition* condition) {
  if (!condition) return "?";
  QNString name;
  // A condition whose object name cannot be had still gets a distinct text, such as #7 for object
  // 7.
  if (!condition->GetObjectName(name)) return "#" + std::to_string(condition->GetObjectId());
  return std::string(name.view());
}

inline std::string ItemText(const _QNReqConditionItem* item) {
  if (!item) return "-";
  if (item->IsLeaf()) return LeafName(item->Condition());
  std::string text = OpName(item->GetOperatorState()) + "(";
  // The comma goes before each child but the first, so leaves A and B under AND give AND(A,B).
  for (int i = 0; i < item->GetChildCount(); ++i) text += (i ? "," : "") + ItemText(item->Child(i));
  return text + ")";
}

inline std::string ElementText(const _QNReqConditionElement* element) {
  if (!element) return "-";
  if (element->IsLeaf()) return LeafName(element->Condition());
  std::string text = OpName(element->GetOperator()) + "(";
  for (int i = 0; i < element->GetChildCount(); ++i) text += (i ? "," : "") + ElementText(element->Child(i));
  return text + ")";
}

// The flat list: "A B&1 C|0" (name, link & AND | OR, level).
inline std::string FlatText(const _QNReqConditionPart& part) {
  std::string text;
  for (int i = 0; i < part.GetConditionCount(kQNConditionsSaved); ++i) {
    auto* c = static_cast<const _QNReqCondition*>(part.GetCondition(i, kQNConditionsSaved));
    if (i) text += " ";
    text += LeafName(c);
    // The level is written only behind a link, so a condition without one shows just its name, and
    // an empty list gives an empty text.
    if (c->GetLink() == kQNLinkAnd) text += "&" + std::to_string(c->GetLevel());
    if (c->GetLink() == kQNLinkOr) text += "|" + std::to_string(c->GetLevel());
  }
  return text;
}

// Adds a leaf on object `id` under element `parent`.
inline _QNReqConditionElement* AddLeaf(_QNReqConditionPart& part, QNNodeId parent, int32_t id) {
  auto* leaf = static_cast<_QNReqConditionElement*>(part.AddNewChild(parent));
  // When no child could be added the null pointer is passed on, so callers that use the leaf rely
  // on a valid parent.
  if (leaf) leaf->Condition()->SetObjectId(id, 0);
  return leaf;
}
