// Combined queries finished in the local database (combine.h).
#include "combine.h"

#include <map>
#include <vector>

#include "combine_names.h"
#include "fieldset/dpcolumn.h"
#include "stmtforge/gen_select.h"
#include "valuekit/names.h"

namespace {

// The values are the ones GetCombineKind answers. Join and synchro produce the same formula text
// and differ in AdjustColumns, where a synchro step numbers the columns of its two tables.
enum : int32_t { kKindUnion = 1, kKindMinus = 2, kKindIntersection = 3, kKindJoin = 4, kKindSynchro = 5 };

// A step needs a left and a right table, so a node with one member would finish without any step
// writing its table.
constexpr int kMinimumMembers = 2;
constexpr int32_t kLevelsPerStep = 2;  // one synchro number for each of the two tables

// The null answer doubles as the validity test: Enter refuses an unknown kind before the node's
// members are taken, and QNQpanStepFormula checks again because it can be called on its own.
const char* PrefixOf(int32_t kind) {
  switch (kind) {
    case kKindUnion: return "UNION(";
    case kKindMinus: return "MINUS(";
    case kKindIntersection: return "INTERSECTION(";
    case kKindJoin:
    case kKindSynchro: return "JOIN(";
    default: return nullptr;
  }
}

bool IsJoinKind(int32_t kind) { return kind == kKindJoin || kind == kKindSynchro; }

QNSuccess CheckName(const QNString& name) {
  return QNVKCheckName(name.view()).IsSuccess() ? QNSuccess::Ok() : QNSuccess::Fail(kQNVKBadName);
}

QNSuccess TableName(QNLDBTable& table, QNString& out) {
  if (QNSuccess s = table.GetName(out); s.IsFailure()) return s;
  return CheckName(out);
}

// ",T/column" for the column at `index` of `table`; a position the table
// does not have fails.
QNSuccess AppendColumn(QNLDBTable& table, const QNString& tableName, int index, QNString& text) {
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // one.
  if (index < 0 || static_cast<uint32_t>(index) >= table.GetColumnCount()) return QNSuccess::Fail(kQNQpanCombineNoColumn);
  QNLDBColumn* column = table.GetColumn(static_cast<uint32_t>(index));
  if (!column) return QNSuccess::Fail(kQNQpanCombineNoColumn);
  QNString name;
  if (QNSuccess s = column->GetName(name); s.IsFailure()) return s;
  if (QNSuccess s = CheckName(name); s.IsFailure()) return s;
  // Text is appended once the column and its name have passed, so a refused column adds nothing.
  // Column City of table T adds ",T/City".
  text += ',';
  text += tableName.view();
  text += '/';
  text += name.view();
  return QNSuccess::Ok();
}

QNSuccess FindTable(QNLDBOwner& owner, const QNString& name, QNLDBTable*& out) {
  out = nullptr;
  if (QNSuccess s = CheckName(name); s.IsFailure()) return s;
  if (QNSuccess s = owner.Find(name, kQNLDBKindTable, out); s.IsFailure()) return s;
  // A successful search that yields no table is turned into a failure, so callers may dereference
  // the result after success.
  return out ? QNSuccess::Ok() : QNSuccess::Fail(kQNLDBNotFound);
}

// A combination node being built: its members are taken one by one, inner
// nodes on a stack of their own so that a deep tree does not deepen the
// call stack.
struct NodeFrame {
  _QNGenSelect* node = nullptr;
  QNString table;        // the name its last step gets
  int next = 0;          // the member to take next
  QNLDBTable* left = nullptr;  // A: member 0's table, then each step's variable
};

// Walks the select tree depth first and writes formulas from the inside out. Take a root with a
// leaf, an inner node of two leaves, and a leaf, in a database with no "__f" names: #1 becomes the
// root's left table, __f1 combines #2 and #3, __f2 combines #1 and __f1, and the root's table
// combines __f2 and #4. The members listed are #1, #2, #3, __f1 and #4; the step name __f2 is not
// among them.
class CombinedBuild {
 public:
  CombinedBuild(QNQpanCombineInput& input, QNStringList& memberTables) : in_(input), members_(memberTables) {}

  QNSuccess Run(_QNGenSelect& root, const QNString& rootTable) {
    if (QNSuccess s = Enter(root, rootTable); s.IsFailure()) return s;
    while (!frames_.empty()) {
      // This reference dies when Enter grows the stack or pop_back shrinks it, which is why both
      // branches go on to a new turn of the loop without touching it again.
      NodeFrame& frame = frames_.back();
      if (frame.next == frame.node->GetChildCount()) {
        // Copied because the frame that holds the name is destroyed on the next line.
        const QNString finished = frame.table;
        frames_.pop_back();
        // The root has no parent frame to hand its table to, and its own name is not listed as a
        // member.
        if (frames_.empty()) break;
        // The inner node's members were listed by its own walk; then its name.
        members_.Append(finished);
        if (QNSuccess s = TakeMember(finished); s.IsFailure()) return s;
        continue;
      }
      _QNGenSelect* member = frame.node->GetChild(frame.next);
      if (!member) return QNSuccess::Fail(kQNQpanCombineNoMembers);
      if (member->GetChildCount() > 0) {
        QNString name;
        if (QNSuccess s = in_.formulaNames.Next(name); s.IsFailure()) return s;
        // The parent's next stays on this member while the inner node is worked on; TakeMember
        // advances it once the inner table exists.
        if (QNSuccess s = Enter(*member, name); s.IsFailure()) return s;
        continue;
      }
      if (in_.fillColumns) {
        // Runs before TakeMember, whose step may adjust the columns described here. nextColumn is
        // passed on by reference, so the following leaf continues where this one stopped.
        if (QNSuccess s = in_.fillColumns(*member, in_.nextColumn); s.IsFailure()) return s;
      }
      const QNString leaf = in_.dataAccessName + "#" + QNString::FromLong(in_.leafCounter++);
      members_.Append(leaf);
      if (QNSuccess s = TakeMember(leaf); s.IsFailure()) return s;
    }
    return QNSuccess::Ok();
  }

 private:
  // All checks come before the push, so a frame on the stack has at least two members, a known
  // kind and a checked table name.
  QNSuccess Enter(_QNGenSelect& node, const QNString& table) {
    if (node.GetChildCount() < kMinimumMembers) return QNSuccess::Fail(kQNQpanCombineNoMembers);
    if (!PrefixOf(node.GetCombineKind())) return QNSuccess::Fail(kQNQpanCombineBadKind);
    if (QNSuccess s = CheckName(table); s.IsFailure()) return s;
    frames_.push_back({&node, table, 0, nullptr});
    return QNSuccess::Ok();
  }

  // The member just listed under `name` becomes A (member 0) or is combined with A.
  QNSuccess TakeMember(const QNString& name) {
    NodeFrame& frame = frames_.back();
    QNLDBTable* table = nullptr;
    // The table must exist by now: a leaf's was stored by the data access, an inner node's by its
    // last step.
    if (QNSuccess s = FindTable(in_.owner, name, table); s.IsFailure()) return s;
    const int member = frame.next++;
    if (member == 0) {
      frame.left = table;
      return QNSuccess::Ok();
    }
    return Step(frame, member, *table);
  }

  QNSuccess Step(NodeFrame& frame, int member, QNLDBTable& right) {
    QNLDBTable& left = *frame.left;
    QNString leftName, rightName, formula;
    if (QNSuccess s = TableName(left, leftName); s.IsFailure()) return s;
    if (QNSuccess s = TableName(right, rightName); s.IsFailure()) return s;
    if (QNSuccess s = QNQpanStepFormula(*frame.node, member, left, right, formula); s.IsFailure()) return s;
    QNString stepTable = frame.table;
    // A node with n members takes n - 1 steps, and the last one writes the node's own table. With
    // three members the first step gets a fresh "__f" name and the second gets frame.table.
    if (member != frame.node->GetChildCount() - 1) {
      if (QNSuccess s = in_.formulaNames.Next(stepTable); s.IsFailure()) return s;
    }
    QNLDBTable* variable = nullptr;
    if (QNSuccess s = WriteStep(stepTable, formula, variable); s.IsFailure()) return s;
    // The variable just written is the left operand of the next step, so the members are combined
    // from left to right.
    frame.left = variable;
    AdjustColumns(frame.node->GetCombineKind(), leftName, rightName, frame.table);
    return QNSuccess::Ok();
  }

  // Stores one step as a variable and commits it after its formula is set.
  // QNQpanCollectIntermediates later reads this same attribute to find the intermediates a result
  // was computed from.
  QNSuccess WriteStep(const QNString& stepTable, const QNString& formula, QNLDBTable*& variable) {
    QNLDBOwner& owner = in_.owner;
    if (QNSuccess s = owner.RegisterName(stepTable); s.IsFailure()) return s;
    if (QNSuccess s = owner.CreateVariable(QNDPVariableSpec(stepTable), variable); s.IsFailure()) return s;
    if (!variable) return QNSuccess::Fail(kQNLDBBadArgument);
    QNLDBAttribute* attribute = nullptr;
    if (QNSuccess s = variable->GetAttribute(kQNQpanFormulaAttribute, attribute, 1); s.IsFailure()) return s;
    if (!attribute) return QNSuccess::Fail(kQNLDBBadArgument);
    if (QNSuccess s = attribute->SetText(formula); s.IsFailure()) return s;
    return variable->Commit();
  }

  // The two passes over the resource's columns after a step of kind `kind`
  // combining the tables `a` and `b` of the node whose table is `nodeTable`.
  void AdjustColumns(int32_t kind, const QNString& a, const QNString& b, const QNString& nodeTable) {
    std::map<int32_t, QNString> secondNames;  // by universe object id, the first column of an id winning
    std::vector<QNDPColumn*> touched;
    for (const auto& column : in_.columns) {
      QNString table, second;
      (void)column->GetTableName(table);
      (void)column->GetSecondName(second);
      // Done ahead of the table filter, so the name kept for an id may come from a column outside
      // this step. emplace leaves an existing entry alone, which is how the first column wins.
      secondNames.emplace(column->GetObjectId(), second);
      if (table != a.view() && table != b.view()) continue;
      touched.push_back(column.get());
      int32_t number = 0;
      (void)column->GetNumber(number);
      // Columns of a get level and those of b get level + 1: 0 and 1 in a first step, 2 and 3 in a
      // second. A column that already has a number of 0 or more keeps it.
      if (kind == kKindSynchro && number < 0) (void)column->SetNumber(table == a.view() ? in_.level : in_.level + 1);
    }
    // Advances after steps of other kinds too, so a number depends on the step's place in the
    // whole walk.
    in_.level += kLevelsPerStep;
    for (QNDPColumn* column : touched) {
      QNString table;
      int32_t number = 0;
      (void)column->GetTableName(table);
      (void)column->GetNumber(number);
      // Columns of a synchro step, or with a positive number, take the second name kept for their
      // object id and stay with their table. Of the rest, those of a move to the node's table and
      // those of b are left as they are.
      if (kind == kKindSynchro || number > 0) {
        (void)column->SetSecondName(secondNames[column->GetObjectId()].view());
      } else if (table == a.view()) {
        (void)column->SetTableName(nodeTable.view());
      }
    }
  }

  QNQpanCombineInput& in_;
  QNStringList& members_;
  std::vector<NodeFrame> frames_;
};

}  // namespace

// A join with one axis gives JOIN(A,B,'+','+',A/City,B/City,"="), while a union of two-column
// tables gives UNION(A,B,A/x,B/x,A/y,B/y). out is assigned at the very end, so a failure leaves it
// unchanged.
QNSuccess QNQpanStepFormula(const _QNGenSelect& node, int member, QNLDBTable& a, QNLDBTable& b, QNString& out) {
  const int32_t kind = node.GetCombineKind();
  const char* prefix = PrefixOf(kind);
  if (!prefix) return QNSuccess::Fail(kQNQpanCombineBadKind);
  QNString an, bn;
  if (QNSuccess s = TableName(a, an); s.IsFailure()) return s;
  if (QNSuccess s = TableName(b, bn); s.IsFailure()) return s;
  QNString text(prefix);
  text += an.view();
  text += ',';
  text += bn.view();
  if (IsJoinKind(kind)) {
    text += ",'+','+'";
    for (int k = 0; k < node.GetAxisCount(); ++k) {
      // The left position is child 0's at every step, even when a is the variable of an earlier
      // step, so member 0's columns must keep their positions there.
      if (QNSuccess s = AppendColumn(a, an, node.GetAxisColumnInChild(k, 0), text); s.IsFailure()) return s;
      if (QNSuccess s = AppendColumn(b, bn, node.GetAxisColumnInChild(k, member), text); s.IsFailure()) return s;
      text += ",\"=\"";
    }
  } else {
    // Columns are paired by position and a sets the count. A shorter b fails with
    // kQNQpanCombineNoColumn; further columns of a longer b are not named in the formula.
    const auto count = static_cast<int>(a.GetColumnCount());
    for (int i = 0; i < count; ++i) {
      if (QNSuccess s = AppendColumn(a, an, i, text); s.IsFailure()) return s;
      if (QNSuccess s = AppendColumn(b, bn, i, text); s.IsFailure()) return s;
    }
  }
  text += ')';
  out = std::move(text);
  return QNSuccess::Ok();
}

QNSuccess QNQpanBuildCombinedFormula(_QNGenSelect& node, QNQpanCombineInput& input, const QNString& nodeTable,
                                     QNStringList& memberTables) {
  CombinedBuild build(input, memberTables);
  return build.Run(node, nodeTable);
}

QNSuccess QNQpanCombineResults(_QNGenSelect& root, QNQpanCombineInput& input, const QNString& resultTable,
                               const QNString& previousResult) {
  // Read before the new formulas exist: the new final table may take the
  // previous one's name.
  QNStringList previous;
  // Without a previous result the list stays empty, and the removal at the end has nothing to do.
  if (!previousResult.IsEmpty()) {
    if (QNSuccess s = QNQpanCollectIntermediates(input.owner, previousResult, previous); s.IsFailure()) return s;
  }
  QNStringList members;
  if (QNSuccess s = QNQpanBuildCombinedFormula(root, input, resultTable, members); s.IsFailure()) return s;
  for (const QNString& name : members)
    if (QNSuccess s = input.owner.RegisterName(name); s.IsFailure()) return s;
  QNLDBTable* finalTable = nullptr;
  if (QNSuccess s = FindTable(input.owner, resultTable, finalTable); s.IsFailure()) return s;
  if (QNSuccess s = finalTable->Mark(kQNQpanFinalTableMark); s.IsFailure()) return s;
  // Overrides the table names the steps gave, so columns that were still on a leaf or inner table
  // now point to the final one.
  for (const auto& column : input.columns) (void)column->SetTableName(resultTable.view());
  QNStringList current;
  // Serves as the keep list: an intermediate the new result is computed from survives even if the
  // previous result used it too. Removal comes last, so its failure is reported although the new
  // result already stands.
  if (QNSuccess s = QNQpanCollectIntermediates(input.owner, resultTable, current); s.IsFailure()) return s;
  return QNQpanRemoveIntermediates(input.owner, previous, current);
}
