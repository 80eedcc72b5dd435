// A select tree's combination written as one statement of the database's own
// set operators, so that a test can compare the rows the engine gives for it
// with the rows of the tree's own combination. Every operand is a derived
// table, so neither engine's rules about parenthesised compound members
// apply.
#pragma once

#include <cstdint>
#include <string>

#include "querymodel/codes.h"
#include "stmtforge/gen_select.h"

class OwnStatement {
 public:
  // A node of an unknown kind is written "<kind N>", which no engine runs.
  std::string Of(_QNGenSelect& node) {
    if (node.GetChildCount() == 0) return node.GetSQL().str();
    const char* op = OperatorOf(node.GetCombineKind());
    if (!op) return "<kind " + std::to_string(node.GetCombineKind()) + ">";
    std::string combined = Derived(Of(*node.GetChild(0)));
    for (int j = 1; j < node.GetChildCount(); ++j) {
      if (j > 1) combined = Derived(combined);
      combined += op + Derived(Of(*node.GetChild(j)));
    }
    return combined;
  }

 private:
  static const char* OperatorOf(int32_t kind) {
    switch (kind) {
      case kQNCombineUnion: return " UNION ";
      case kQNCombineMinus: return " EXCEPT ";
      case kQNCombineIntersection: return " INTERSECT ";
      default: return nullptr;
    }
  }
  std::string Derived(const std::string& sql) { return "SELECT * FROM (" + sql + ") q" + std::to_string(++alias_); }
  int alias_ = 0;
};
