// _QNSqlGenerator: turns a query over a universe into SQL text.
//
// The generator builds the join graph of the universe once, and for every
// leaf select of its select tree collects the tables it needs, finds loops
// and the context that resolves them, chooses the joins (shortest paths,
// every path inside a context, shortcut joins) and writes the FROM clause in
// the outer-join style that "OUTERJOINS_GENERATION" selects, with the join
// conditions in WHERE. The select tree, its "SQL_Tree" form and the
// generation trace are kept here too.
//
// Error channel: operations answer 1/0 (or a status) and set the 16-bit
// error code of errors.h; nothing throws. All the state of a generation,
// including the shortcut settings and the placed-table marks of the FROM
// writers, lives in the generator object, so generations in one process
// never interfere and nested generations are safe.
//
// The public members are the operations the data provider uses, then the
// inner steps that the step tests and the benchmark run on one leaf select.
// The join graph and its searches are private (src/join_graph.h), as are
// the steps that only the generator itself runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "groundlib/bytestream.h"
#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "stmtforge/errors.h"
#include "stmtforge/gen_select.h"
#include "universe/universe.h"
#include "utilkit/datetime.h"

// One condition of a WHERE or HAVING list as the list writer lays it out:
// its bracket level, its link to the condition before it (2 AND, 3 OR), its
// SQL text and, for an object restricted with each condition, the object's
// restriction (empty otherwise).
struct QNGenConditionLine {
  int16_t level = 0;
  int32_t link = 2;
  QNString text;
  QNString restriction;
};

// Callbacks of Generate. The context callback gets (0, 1, candidate
// contexts, request name) and answers a new list of chosen contexts (the
// generator deletes it) or null; the cartesian callback gets 0 and answers
// non-zero to accept a cartesian product.
extern "C" {
typedef QNPtrList<QNUniverseContext>* (*QNContextCallback)(int32_t, int32_t,
                                                          QNPtrList<QNUniverseContext>* candidates,
                                                          const QNString* requestName);
typedef int32_t (*QNCartesianCallback)(int32_t);
}

class _QNQuery;
class _QNRequest;
class _QNJoinGraph;
class _QNOuterGroup;
class QNReqCondition;
class QNReqTreeItem;

class _QNSqlGenerator : public QNObject {
 public:
  // A generator for one query (not owned) over the query's universe.
  explicit _QNSqlGenerator(_QNQuery* query);
  // A generator over a universe: the join graph, the FROM writers, the
  // stored select tree and the trace work on it alone.
  explicit _QNSqlGenerator(QNUniverse* universe);
  ~_QNSqlGenerator() override;
  _QNSqlGenerator(const _QNSqlGenerator&) = delete;
  _QNSqlGenerator& operator=(const _QNSqlGenerator&) = delete;

  // The generation loop: passes until done or failed, asking the callbacks
  // when several contexts fit or tables cannot all be joined. 1 when the
  // error code is 0.
  int Generate(QNContextCallback contextCallback, QNCartesianCallback cartesianCallback);
  int32_t GeneratePass();
  // Replaces the tree by one leaf holding `sql` (prompts converted) with the
  // columns of the query's first request; failure for a query without
  // requests.
  QNSuccess SetUserSQL(const QNString& sql);

  // Results.
  [[nodiscard]] _QNGenSelect* GetSelectTree() const;
  [[nodiscard]] int16_t GetLastError() const { return error_; }
  // What the last failure was about, when the generator can name it (a
  // condition whose operands do not fit its operator); empty otherwise.
  [[nodiscard]] const QNString& GetLastErrorText() const { return errorText_; }
  [[nodiscard]] int32_t GetStatus() const { return status_; }
  [[nodiscard]] const QNDateTime* GetGenerationDate() const { return &generationDate_; }
  void SetCartesianPolicy(int32_t policy) { cartesianPolicy_ = policy; }
  [[nodiscard]] int32_t GetCartesianPolicy() const { return cartesianPolicy_; }
  void SetRead31Mode(int32_t flag) { read31_ = flag; }
  [[nodiscard]] int32_t GetRead31Mode() const { return read31_; }
  void SetTraceMode(int32_t flag) { traceMode_ = flag; }
  [[nodiscard]] int32_t GetOuterJoinStyle() const { return outerStyle_; }
  [[nodiscard]] int32_t GetOuterJoinVariant() const { return outerVariant_; }
  [[nodiscard]] QNUniverse* GetUniverse() const { return universe_; }

  // "SQL_Tree": the format mark 1 (4 bytes), the generation date (4 bytes,
  // days since 1899-12-30) and time (4 bytes, seconds since midnight), then
  // the root's node record (gen_select.h). Save fails without a tree, after
  // the three integers; the tree's bytes reach the archive in one write, so
  // a stream that refuses them keeps what it held before. Load replaces the
  // tree and sets the status to 4.
  QNSuccess Save(QNArchive& ar) const;
  QNSuccess Load(QNArchive& ar);
  // Replaces the tree (status 4 with a tree, 0 without).
  void SetTree(std::unique_ptr<_QNGenSelect> root);

  // Prompt syntax of user SQL: "[text]" groups become "@variable('...')".
  static void ConvertPromptSyntax(QNString& sql);
  static QNString MakeVariablePrompt(std::string_view group);

  // Generation trace of the select tree (lines end with "\n").
  QNSuccess DumpTrace(QNByteStream& output);
  // The trace, headed by the date of the last generation, into a file named
  // after the query in the trace folder ($QN_TRACE_DIR, else the temporary
  // folder). A name holding a path separator or "..", or an empty name,
  // is refused.
  QNSuccess WriteTraceFile();
  void SetQueryName(const QNString& name) { queryName_ = name; }
  // The file WriteTraceFile writes for `queryName`; empty when it is refused.
  static QNString TraceFilePath(std::string_view queryName);

  // Inner steps on one leaf select, in the order a pass runs them.
  int BuildJoinGraph();
  // The context resolution of one leaf whose needed tables are known.
  int ResolveLeafContext(_QNGenSelect& select);
  int32_t ResolveJoins(_QNGenSelect& select);
  // The joins ResolveJoins chose (universe join ids), which the FROM and
  // WHERE writers use; and whether the last resolution left tables that no
  // join reaches (a cartesian product).
  [[nodiscard]] const QNIntList& GetChosenJoins() const { return chosenJoins_; }
  [[nodiscard]] int32_t IsDisconnectedFlag() const { return disconnected_; }
  int GenerateFrom(_QNGenSelect& select);
  int GenerateFromList(_QNGenSelect& select);
  int GenerateOuterJoinFrom(_QNGenSelect& select);
  int GenerateJoinConditions(_QNGenSelect& select);
  // Operators and operands of conditions.
  int GetOperatorSQL(int32_t op, QNString& out);
  int GenerateOperand(int32_t dataType, int32_t operandType, const QNString& value, QNString& out);
  // Appends a condition list to `clause` under `keyword` ("WHERE" or
  // "HAVING"). Brackets follow the levels and always balance, whatever the
  // stored levels; a restriction stays inside the group of its condition.
  void WriteConditionLines(const std::vector<QNGenConditionLine>& lines, std::string_view keyword,
                           QNString& clause) const;
  // Merges the combination nodes whose members are all written selects.
  int CombineSelects(_QNGenSelect& root);

 private:
  void Init();
  int IntParameter(std::string_view key, int32_t fallback) const;
  // The one place where the generator allocates its select nodes and
  // request copies: null, with error -2021, when memory runs out
  // (generator_private.h).
  template <typename T, typename... Args>
  std::unique_ptr<T> Allocate(Args&&... args);
  // A new leaf over a copy of `request`, or null with the error set.
  std::unique_ptr<_QNGenSelect> NewLeafCopy(const _QNRequest& request);

  // Select tree (select_tree.cpp, object_versions.cpp, splits.cpp).
  int BuildSelectTree();
  int BuildFromTreeItem(QNReqTreeItem& item, _QNGenSelect& node);
  int ResolveObjectVersions(_QNGenSelect& node);
  int ResolveLeafObjectVersions(_QNGenSelect& leaf);
  // Each walk over the tree runs its step on one leaf at a time.
  int SplitIncompatibleObjects(_QNGenSelect& node);
  int SplitLeafIncompatibleObjects(_QNGenSelect& leaf);
  int SplitConditionsIntoUnion(_QNGenSelect& node);
  int SplitLeafConditionsIntoUnion(_QNGenSelect& leaf);
  int SplitSetConditions(_QNGenSelect& node);
  int SplitLeafSetConditions(_QNGenSelect& leaf);
  int InheritColumns(_QNGenSelect& node);
  int InheritSorts(_QNGenSelect& node);
  int CheckCombinedWithSynchro(_QNGenSelect& root);
  int32_t GenerateTree(_QNGenSelect& node);
  int32_t GenerateSelectStatement(_QNGenSelect& leaf);

  // Tables and contexts of leaves (items.cpp, contexts.cpp,
  // context_choice.cpp).
  int CollectNeededTables(_QNGenSelect& select);
  int AddItemTables(_QNGenSelect& select, int32_t itemId, bool isCondition);
  int ResolveContexts(_QNGenSelect& node);
  int AskContexts(_QNGenSelect& node);
  // The question for one leaf, or one for all the leaves of a split.
  int AskContextsOfNode(_QNGenSelect& node);
  int AskForLeaf(_QNGenSelect& leaf, QNPtrList<QNUniverseContext>& candidates, const QNString& name,
                 bool& asked, std::vector<QNUniverseContext*>& chosen);
  int ApplyChosenContexts(_QNGenSelect& leaf, const std::vector<QNUniverseContext*>& chosen);
  void SetJoinExclusions(_QNGenSelect& select);
  int DetectLoops(_QNGenSelect& select);
  int FindCandidateContexts(_QNGenSelect& select);

  // Join selection (join_selection.cpp, shortcuts.cpp).
  int UseTwoTableShortcut(_QNGenSelect& select);
  int ConnectShortestPaths(_QNGenSelect& select);
  int ConnectAllPathsInContext(_QNGenSelect& select);
  int CollectChosenJoins(_QNGenSelect& select);
  int ApplyShortcutJoins(_QNGenSelect& select);
  int IsShortcutApplicable(_QNGenSelect& select, const QNUniverseJoin& shortcut);
  int IsDisconnected(_QNGenSelect& select);

  // FROM writers (from_*.cpp).
  void OrderTablesByWeight(_QNGenSelect& select);
  int GenerateOdbcOuterJoins(_QNGenSelect& select);
  int GenerateAnsiJoinFrom(_QNGenSelect& select);
  // A table as FROM names it: a derived table's definition and alias, an
  // alias table's aliased table and alias name, else its own text.
  int WriteTableReference(int32_t table, QNString& out);
  [[nodiscard]] bool IsDerivedTable(int32_t table) const;
  int WriteInformixGroup(const _QNOuterGroup& group, QNString& out);
  int AddOuterChildren(_QNGenSelect& select, _QNOuterGroup& group, int32_t table);
  int AddAnsiChildren(_QNGenSelect& select, _QNOuterGroup& group);
  int WriteAnsiGroup(const _QNOuterGroup& group, QNString& out);
  int CollectJoinCondition(int32_t t, int32_t u, QNString& condition, int& direction);

  // The other clauses (items.cpp, conditions.cpp, clause_*.cpp).
  void DetectAggregates(_QNGenSelect& select);
  int ObjectSelectSql(int32_t objectId, QNString& out, const QNTableTextMap& map);
  int GenerateSelectList(_QNGenSelect& select);
  int GenerateWhere(_QNGenSelect& select);
  int GenerateCondition(_QNGenSelect& select, QNString& out, QNReqCondition& condition);
  // Refuses (with -1999 and a text naming the object and the operator) a
  // condition whose operands or values do not fit its operator.
  int CheckOperandArity(const QNReqCondition& condition);
  // The same check over the saved conditions of every request of the query,
  // before the splits turn EACH_VALUE and EXCEPT into other operators.
  int CheckRequestConditions();
  int WriteConditionList(_QNGenSelect& select, int32_t listType, QNString& clause);
  int GenerateGroupBy(_QNGenSelect& select);
  int GenerateHaving(_QNGenSelect& select);
  int GenerateOrderBy(_QNGenSelect& select);

  // Sub-queries (sub_queries.cpp).
  int GenerateSubRequest(QNReqCondition& condition, QNString& out);
  int GenerateAggregateSubQuery(_QNGenSelect& select, QNString& out, QNReqCondition& condition);
  int ResolveSubQueryJoins(_QNGenSelect& sub, QNUniverseContext* outerContext);

  // Combination (combine.cpp) and trace (trace.cpp).
  // Writes the merged statement of the mergeable node `top` and of every
  // node below it, and makes `top` a leaf holding it.
  void MergeRun(_QNGenSelect& top, bool isRoot);
  void TraceTree(_QNGenSelect& root, QNString& out);
  // The heading line of a combination node in the trace.
  [[nodiscard]] QNString CombinationLine(const _QNGenSelect& node) const;

  _QNQuery* query_ = nullptr;
  QNContextCallback contextCallback_ = nullptr;
  QNCartesianCallback cartesianCallback_ = nullptr;
  QNUniverse* universe_;
  QNParameters* parameters_ = nullptr;
  int32_t outerStyle_ = kQNOuterNone;
  int32_t outerVariant_ = kQNOuterPlain;
  // The join graph, its search state and the placed-table marks.
  std::unique_ptr<_QNJoinGraph> graph_;
  QNIntList chosenJoins_;
  QNIntList outerJoinList_;
  QNIntList savedChosenJoins_;
  QNIntList savedTableSet_;
  int32_t shortcutApplied_ = 0;
  // Shortcut step state: "GLOBAL_SHORTCUTS" and the joins to drop at its end.
  int32_t globalShortcuts_ = 0;
  QNIntList dropList_;
  int32_t status_ = kQNGenNew;
  int16_t error_ = 0;
  QNString errorText_;
  int32_t traceMode_ = 0;
  QNUniverseContexts* contextsInterface_ = nullptr;
  QNPtrList<QNUniverseContext>* contexts_ = nullptr;
  std::unique_ptr<_QNGenSelect> tree_;
  QNDateTime generationDate_;
  int32_t cartesianPolicy_ = kQNCartesianAsk;
  int32_t disconnected_ = 0;
  QNString lineBreak_ = "\r\n";
  QNUniverseTables* tables_ = nullptr;
  QNPtrList<QNUniverseTable>* tableList_ = nullptr;
  QNTableTextMap tableTexts_;
  std::unordered_map<int32_t, int32_t> derivedTables_;
  int32_t read31_ = 0;
  QNString queryName_;
};
