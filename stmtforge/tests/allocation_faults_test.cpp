// Running out of memory while the generator builds and splits its select
// tree: every allocation of a select node or a request copy fails in turn,
// and each failure must fail the generation with -2021 and no tree; a
// member lost on the way while the generation answers success is the fault
// these sweeps exist for.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../src/generator_private.h"
#include "fixture.h"
#include "groundlib/bytestream.h"
#include "query_helpers.h"

using namespace stmtforge_test;

namespace {

enum : int32_t { kCustomer = 200, kCity = 201 };

std::unique_ptr<QNFileUniverse> Shop() {
  QNUniverseBuilder b("shop");
  b.Table(1, "CUSTOMERS", 5).Table(2, "ORDERS", 8).Table(3, "CITIES", 3).Class(100, "Shop").StandardOperators();
  b.Join(10, 1, 3, "@T(CUSTOMERS).CITY_ID = @T(CITIES).CITY_ID");
  b.Join(11, 1, 2, "@T(CUSTOMERS).CUSTOMER_ID = @T(ORDERS).CUSTOMER_ID");
  b.Object({.id = kCustomer, .name = "Customer", .classId = 100, .select = "@T(CUSTOMERS).NAME"});
  b.Object({.id = kCity, .name = "City", .classId = 100, .select = "@T(CITIES).CITY_NAME"});
  // No set-operator texts: the members stay apart, so the trace shows each.
  b.Parameter("UNION", "").Parameter("INTERSECT", "").Parameter("MINUS", "");
  return BuildOrFail(b);
}

// The whole tree as the trace writes it.
std::string Trace(_QNSqlGenerator& g) {
  QNMemoryStream out;
  EXPECT_TRUE(g.DumpTrace(out));
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

struct Shape {
  const char* name;
  int members;  // members of the root once generated
  std::function<void(_QNQuery&)> fill;
};

const Shape kShapes[] = {
    {.name = "two requests combined by UNION",
     .members = 2,
     .fill =
         [](_QNQuery& q) {
           q.AddRequest()->GetResultPart()->AddObject(kCustomer, 0);
           QNRequest* r = q.AddRequest();
           r->SetCombineOperator(kQNCombineUnion);
           r->GetResultPart()->AddObject(kCity, 0);
         }},
    {.name = "one select per value (INTERSECT)",
     .members = 3,
     .fill =
         [](_QNQuery& q) {
           QNRequest* r = q.AddRequest();
           r->GetResultPart()->AddObject(kCustomer, 0);
           AddCondition(*r, kCity, kQNOpEachValue, {"Lyon", "Paris", "Nice"});
           Seal(*r);
         }},
    {.name = "except (MINUS)",
     .members = 2,
     .fill =
         [](_QNQuery& q) {
           QNRequest* r = q.AddRequest();
           r->GetResultPart()->AddObject(kCustomer, 0);
           AddCondition(*r, kCity, kQNOpExcept, {"Lyon"});
           Seal(*r);
         }},
};

TEST(AllocationFaults, EveryFailedAllocationFailsTheGenerationWithNoMemory) {
  auto u = Shop();
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    _QNQuery query("Q", u.get());
    shape.fill(query);
    std::string expected;
    {
      _QNSqlGenerator g(&query);
      ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
      ASSERT_NE(g.GetSelectTree(), nullptr);
      ASSERT_EQ(g.GetSelectTree()->GetChildCount(), shape.members);
      expected = Trace(g);
    }
    uint32_t faults = 0;
    for (uint32_t n = 1; n < 200; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
      _QNSqlGenerator g(&query);
      stmtforge_internal::FailAllocationAt(n);
      const int answer = g.Generate(nullptr, nullptr);
      const bool fired = stmtforge_internal::AllocationFaultTriggered();
      stmtforge_internal::FailAllocationAt(0);
      if (!fired) {
        EXPECT_EQ(answer, 1) << g.GetLastError();
        EXPECT_EQ(Trace(g), expected);
        break;
      }
      ++faults;
      EXPECT_EQ(answer, 0);
      EXPECT_EQ(g.GetLastError(), kQNGenNoMemory);
      EXPECT_EQ(g.GetSelectTree(), nullptr);
    }
    // The root, every member and every request copy: more than the members.
    EXPECT_GT(faults, static_cast<uint32_t>(shape.members));
  }
}

TEST(AllocationFaults, AFailedMemberOfALoadedTreeFailsTheLoad) {
  auto u = Shop();
  _QNSqlGenerator g(u.get());
  auto root = std::make_unique<_QNGenSelect>(kQNSelectUnion, u.get(), 1);
  for (const char* sql : {"SELECT 1", "SELECT 2", "SELECT 3"}) {
    auto leaf = std::make_unique<_QNGenSelect>(QNString(sql), u.get());
    root->AddChild(std::move(leaf));
  }
  g.SetTree(std::move(root));
  QNMemoryStream saved;
  QNArchive w(saved, QNArchive::Direction::Store);
  ASSERT_TRUE(g.Save(w));
  for (uint32_t n = 1; n < 20; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    _QNSqlGenerator h(u.get());
    QNMemoryStream in(saved.Bytes());
    QNArchive r(in, QNArchive::Direction::Load);
    stmtforge_internal::FailAllocationAt(n);
    const QNSuccess loaded = h.Load(r);
    const bool fired = stmtforge_internal::AllocationFaultTriggered();
    stmtforge_internal::FailAllocationAt(0);
    if (!fired) {
      ASSERT_TRUE(loaded);
      ASSERT_NE(h.GetSelectTree(), nullptr);
      EXPECT_EQ(h.GetSelectTree()->GetChildCount(), 3);
      EXPECT_EQ(n, 5u) << "the root and its three members, then no fault";
      return;
    }
    EXPECT_FALSE(loaded);
    EXPECT_EQ(h.GetSelectTree(), nullptr);
  }
  ADD_FAILURE() << "the load never ran without a fault";
}

}  // namespace
