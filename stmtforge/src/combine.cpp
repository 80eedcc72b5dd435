// Merging of combination nodes whose members are all written selects into
// one statement with the RDBMS's set-operator keywords. A node of a kind
// whose keyword is set merges once every member is a select or has merged
// itself; JOIN and SYNCHRO nodes are never merged: the data provider
// combines their results itself.
//
// Merging one node at a time, innermost first, copies the statement of a
// chain of N selects N times over. The text of a merged node depends only
// on the texts of its members, so every run of mergeable nodes is written
// in one pass into one buffer instead: the same text, in time linear in
// its length.
#include <vector>

#include "stmtforge/sql_generator.h"
#include "tree_walk.h"

namespace {

// The keyword of a merged kind; empty for a kind that does not merge.
const QNString& KeywordOf(int32_t kind, const QNString& unionText, const QNString& intersectText,
                          const QNString& minusText) {
  static const QNString kNone;
  switch (kind) {
    case kQNSelectUnion: return unionText;
    case kQNSelectMinus: return minusText;
    case kQNSelectIntersect: return intersectText;
    default: return kNone;
  }
}

}  // namespace

int _QNSqlGenerator::CombineSelects(_QNGenSelect& root) {
  if (parameters_ == nullptr) return 1;
  const QNString unionText = parameters_->GetUnionText();
  const QNString intersectText = parameters_->GetIntersectText();
  const QNString minusText = parameters_->GetMinusText();
  if (unionText.IsEmpty() && intersectText.IsEmpty() && minusText.IsEmpty()) return 1;
  auto keyword = [&](const _QNGenSelect& node) -> const QNString& {
    return KeywordOf(node.GetCombineKind(), unionText, intersectText, minusText);
  };
  // Post-order: a node is mergeable when its keyword is set and each member
  // is a select or mergeable. A mergeable node whose parent is not (or the
  // root) is written out with everything below it.
  struct Frame {
    explicit Frame(_QNGenSelect* n) : node(n) {}
    _QNGenSelect* node;
    int next = 0;
    bool membersMerge = true;
    std::vector<int> mergeableMembers;
  };
  std::vector<Frame> frames;
  frames.emplace_back(&root);
  bool merged = false;
  while (!frames.empty()) {
    Frame& frame = frames.back();
    _QNGenSelect& node = *frame.node;
    if (frame.next < node.GetChildCount()) {
      _QNGenSelect* member = node.GetChild(frame.next++);
      if (member == nullptr) {
        frame.membersMerge = false;
      } else if (member->GetChildCount() > 0) {
        frames.emplace_back(member);  // `frame` is not used after this
      }
      continue;
    }
    const bool mergeable = node.GetChildCount() > 0 && frame.membersMerge && !keyword(node).IsEmpty();
    if (!mergeable) {
      for (int i : frame.mergeableMembers) MergeRun(*node.GetChild(i), false);
      merged = merged || !frame.mergeableMembers.empty();
    }
    frames.pop_back();
    if (frames.empty()) {
      if (mergeable) {
        MergeRun(root, true);
        merged = true;
      }
    } else if (mergeable) {
      frames.back().mergeableMembers.push_back(frames.back().next - 1);
    } else {
      frames.back().membersMerge = false;
    }
  }
  if (merged) root.AppendToSql(root.OrderBy());
  return 1;
}

void _QNSqlGenerator::MergeRun(_QNGenSelect& top, bool isRoot) {
  const QNString unionText = parameters_->GetUnionText();
  const QNString intersectText = parameters_->GetIntersectText();
  const QNString minusText = parameters_->GetMinusText();
  const bool parenthesised = !intersectText.IsEmpty() || !minusText.IsEmpty();
  const bool topParenthesised = parenthesised && (!isRoot || IntParameter("COMBINE_WITHOUT_PARENTHESIS", 0) != 1);
  // Each node between its members' statements: "(", then the members joined
  // by the keyword, then ")", the parentheses when the RDBMS has INTERSECT
  // or MINUS (the root may go without).
  struct Frame {
    _QNGenSelect* node;
    int next = 0;
    bool parenthesised;
  };
  QNString sql;
  std::vector<Frame> frames{{&top, 0, topParenthesised}};
  if (topParenthesised) sql += "(" + lineBreak_;
  while (!frames.empty()) {
    Frame& frame = frames.back();
    _QNGenSelect& node = *frame.node;
    if (frame.next == node.GetChildCount()) {
      if (frame.parenthesised) sql += ")" + lineBreak_;
      frames.pop_back();
      continue;
    }
    if (frame.next > 0)
      sql += KeywordOf(node.GetCombineKind(), unionText, intersectText, minusText) + "  " + lineBreak_;
    _QNGenSelect& member = *node.GetChild(frame.next++);
    if (member.GetChildCount() == 0) {
      sql += member.GetSQLWithoutOrderBy();
      continue;
    }
    if (parenthesised) sql += "(" + lineBreak_;
    frames.push_back({&member, 0, parenthesised});  // `frame` is not used after this
  }
  // The merged statement takes the context and the ORDER BY of its first
  // select.
  _QNGenSelect& first = stmtforge_internal::LeftmostLeaf(top);
  top.SetContext(first.GetContext(), first.IsDeduced());
  const QNString orderBy = first.OrderBy();
  top.DeleteChildren();
  top.SetFinishedSql(sql, orderBy);
}
