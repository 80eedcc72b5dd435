// Writes of the "Query" stream that fail part way: the target stream refuses
// its first write, then its second, and so on until a write of the whole
// query goes through. Every failed write must answer failure and leave the
// target holding exactly what it held before (the previous stored query),
// never the first fields of the new one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_universe.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "stream_helpers.h"
#include "tree_text.h"

namespace {

// A query with every nested form: requests, result objects, sorts, a tree of
// conditions with operands, a nested sub-request, scope lists and filter pairs.
struct RichQuery {
  std::unique_ptr<FakeUniverse> universe = MakeSalesUniverse();
  _QNQuery query{"Q", universe.get()};

  RichQuery() {
    query.AddScopeObject(2);
    query.AddFilterObject(4);
    query.AddFilterValue("v");
    auto* first = static_cast<_QNRequest*>(query.AddRequest());
    first->ResultPart()->AddObject(1, 0);
    first->ResultPart()->AddObject(7, 0);
    first->SortPart()->AddSort(2, 0);
    _QNReqConditionPart& part = *first->ConditionPart();
    _QNReqConditionElement* leaf = AddLeaf(part, part.RootElement()->GetId(), 7);
    leaf->Condition()->AddOperand(kQNOperandConstant);
    AddLeaf(part, part.RootElement()->GetId(), 2);
    first->AddSubRequest(leaf->GetId())->GetResultPart()->AddObject(1, 0);
    auto* second = static_cast<_QNRequest*>(query.AddRequest());
    second->ResultPart()->AddObject(2, 0);
  }
};

using Writer = std::function<QNSuccess(QNByteStream&)>;

// Runs `write` into a stream holding `previous` with its write n failing, for
// n = 1, 2, ... until a run passes without a fault. Answers the bytes of the
// run that passed, without the previous ones, and counts the faulty runs.
std::vector<uint8_t> ForEveryWriteFault(const std::vector<uint8_t>& previous, const Writer& write,
                                        int& faultyRuns) {
  faultyRuns = 0;
  for (size_t n = 1; n < 10000; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    QNMemoryStream target(previous);
    target.FailWritesAfter(n);
    QNSuccess s = write(target);
    if (target.Bytes().size() > previous.size() && s.IsSuccess()) {
      return {target.Bytes().begin() + static_cast<std::ptrdiff_t>(previous.size()), target.Bytes().end()};
    }
    ++faultyRuns;
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), kQNArchiveWriteFailed);
    EXPECT_EQ(target.Bytes(), previous) << "a failed write must leave the previous stream intact";
  }
  ADD_FAILURE() << "the write never went through";
  return {};
}

QNSuccess WriteThroughArchive(const _QNQuery& query, QNByteStream& target) {
  QNArchive ar(target, QNArchive::Direction::Store);
  return query.Write(ar);
}

TEST(QueryStreamFaults, AFailedWriteAtAnyStepLeavesThePreviousStream) {
  RichQuery previousQuery;
  previousQuery.query.AddRequest();
  const std::vector<uint8_t> previous = SaveBytes(previousQuery.query);
  RichQuery rich;
  const std::vector<uint8_t> form = SaveBytes(rich.query);
  ASSERT_NE(form, previous);

  int faultyRuns = 0;
  const std::vector<uint8_t> written = ForEveryWriteFault(
      previous, [&](QNByteStream& target) { return WriteThroughArchive(rich.query, target); }, faultyRuns);
  EXPECT_GE(faultyRuns, 1);
  EXPECT_EQ(written, form) << "the write that passed holds the whole query";

  // What the write that passed left is a stored query that opens again.
  RichQuery other;
  _QNQuery read("ignored", other.universe.get());
  ASSERT_TRUE(LoadBytes(written, read).IsSuccess());
  EXPECT_EQ(read.GetRequestCount(), 2);
  EXPECT_EQ(read.RequestAt(0)->GetSubRequestCount(), 1);
}

TEST(QueryStreamFaults, TheStreamOperatorsWriteAllOrNothing) {
  RichQuery rich;
  const std::vector<uint8_t> form = SaveBytes(rich.query);
  const std::vector<uint8_t> previous = {1, 2, 3};

  struct Case {
    const char* name;
    std::function<void(QNByteStream&)> write;
    std::vector<uint8_t> form;
  };
  QNMemoryStream requestForm;
  requestForm << *rich.query.RequestAt(0);
  const Case cases[] = {
      {"query", [&](QNByteStream& s) { s << rich.query; }, form},
      {"request", [&](QNByteStream& s) { s << *rich.query.RequestAt(0); }, requestForm.Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.form.empty());
    bool passed = false;
    for (size_t n = 1; n < 10000 && !passed; ++n) {
      SCOPED_TRACE("write " + std::to_string(n) + " fails");
      QNMemoryStream target(previous);
      target.FailWritesAfter(n);
      c.write(target);
      if (target.Bytes().size() == previous.size()) {
        EXPECT_EQ(target.Bytes(), previous);
        continue;
      }
      // The first write that is let through carries the whole form at once.
      EXPECT_EQ(n, 2u);
      std::vector<uint8_t> expected = previous;
      expected.insert(expected.end(), c.form.begin(), c.form.end());
      EXPECT_EQ(target.Bytes(), expected);
      passed = true;
    }
    EXPECT_TRUE(passed) << "the write never went through";
  }
}

// An archive already in error writes nothing more and keeps its first error.
TEST(QueryStreamFaults, AnArchiveInErrorGetsNothing) {
  RichQuery rich;
  QNMemoryStream target;
  QNArchive ar(target, QNArchive::Direction::Store);
  ar.SetError(kQNArchiveBadValue);
  QNSuccess s = rich.query.Write(ar);
  EXPECT_TRUE(s.IsFailure());
  EXPECT_EQ(s.Code(), kQNArchiveBadValue);
  EXPECT_TRUE(target.Bytes().empty());
}

}  // namespace
