// Long combinations: 10,000 requests of one query combined by UNION. The
// query model chains operators of equal precedence to the right, so the
// select tree is 10,000 levels deep; generating, merging, tracing, saving,
// loading and freeing it must not exhaust the stack (the sanitizer build,
// with its larger frames, is where a walk that recursed per level fails).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "query_helpers.h"

using namespace stmtforge_test;

namespace {

enum : int32_t { kCustomer = 200, kCity = 201 };
constexpr int kLongCombination = 10000;

std::unique_ptr<QNFileUniverse> Shop(bool setOperators) {
  QNUniverseBuilder b("shop");
  b.Table(1, "CUSTOMERS", 5).Table(2, "CITIES", 3).Class(100, "Shop").StandardOperators();
  b.Join(10, 1, 2, "@T(CUSTOMERS).CITY_ID = @T(CITIES).CITY_ID");
  b.Object({.id = kCustomer, .name = "Customer", .classId = 100, .select = "@T(CUSTOMERS).NAME"});
  b.Object({.id = kCity, .name = "City", .classId = 100, .select = "@T(CITIES).CITY_NAME"});
  // Without set-operator texts the members stay apart: the tree keeps its depth.
  if (!setOperators) b.Parameter("UNION", "").Parameter("INTERSECT", "").Parameter("MINUS", "");
  return BuildOrFail(b);
}

// Request i shows the customer when i is even, the city when it is odd; the
// last one is sorted, so that the ORDER BY of a merged statement shows
// whose it is.
void FillCombination(_QNQuery& query, int requests) {
  for (int i = 0; i < requests; ++i) {
    QNRequest* request = query.AddRequest();
    if (i > 0) request->SetCombineOperator(kQNCombineUnion);
    request->GetResultPart()->AddObject(i % 2 == 0 ? kCustomer : kCity, 0);
  }
}

// The statement of a query of one request showing `object`.
QNString SingleSelect(QNUniverse* universe, int32_t object) {
  _QNQuery query("one", universe);
  query.AddRequest()->GetResultPart()->AddObject(object, 0);
  _QNSqlGenerator generator(&query);
  EXPECT_EQ(generator.Generate(nullptr, nullptr), 1) << generator.GetLastError();
  return Sql(generator);
}

struct TreeShape {
  int leaves = 0;
  int depth = 0;  // levels below the root
  int userCombined = 0;
};

TreeShape ShapeOf(const _QNGenSelect& root) {
  TreeShape shape;
  std::vector<std::pair<const _QNGenSelect*, int>> pending{{&root, 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > shape.depth) shape.depth = depth;
    if (node->GetChildCount() == 0) ++shape.leaves;
    if (node->GetChildCount() > 0 && node->IsUserCombined()) ++shape.userCombined;
    for (int i = 0; i < node->GetChildCount(); ++i) pending.emplace_back(node->GetChild(i), depth + 1);
  }
  return shape;
}

std::vector<uint8_t> SaveTree(const _QNSqlGenerator& generator) {
  QNMemoryStream stream;
  QNArchive out(stream, QNArchive::Direction::Store);
  EXPECT_TRUE(generator.Save(out));
  return stream.Bytes();
}

TEST(LongCombination, TenThousandRequestsMergeIntoOneStatement) {
  auto u = Shop(true);
  const QNString customers = SingleSelect(u.get(), kCustomer);
  const QNString cities = SingleSelect(u.get(), kCity);
  ASSERT_FALSE(customers.IsEmpty());
  ASSERT_NE(customers, cities);

  _QNQuery query("long", u.get());
  FillCombination(query, kLongCombination);
  _QNSqlGenerator generator(&query);
  ASSERT_EQ(generator.Generate(nullptr, nullptr), 1) << generator.GetLastError();
  _QNGenSelect* tree = generator.GetSelectTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetChildCount(), 0);
  EXPECT_EQ(tree->IsMerged(), 1);

  // The right-nested chain, every level in parentheses (the RDBMS has
  // INTERSECT and MINUS), as merging one level at a time writes it.
  QNString expected;
  for (int i = 0; i + 1 < kLongCombination; ++i) expected += "(\r\n" + (i % 2 == 0 ? customers : cities) + "UNION  \r\n";
  expected += (kLongCombination - 1) % 2 == 0 ? customers : cities;
  for (int i = 0; i + 1 < kLongCombination; ++i) expected += ")\r\n";
  EXPECT_TRUE(tree->GetSQL() == expected) << "the merged statement differs (" << tree->GetSQL().Length()
                                          << " bytes against " << expected.Length() << ")";

  // The merged tree is one node: its stored form loads back to the same text.
  _QNSqlGenerator loaded(u.get());
  const std::vector<uint8_t> bytes = SaveTree(generator);
  QNMemoryStream in(bytes);
  QNArchive reader(in, QNArchive::Direction::Load);
  ASSERT_TRUE(loaded.Load(reader));
  ASSERT_NE(loaded.GetSelectTree(), nullptr);
  EXPECT_TRUE(loaded.GetSelectTree()->GetSQL() == expected);
}

TEST(LongCombination, TenThousandRequestsKeptApartSaveLoadAndFree) {
  auto u = Shop(false);
  const QNString customers = SingleSelect(u.get(), kCustomer);
  _QNQuery query("long", u.get());
  FillCombination(query, kLongCombination);
  auto generator = std::make_unique<_QNSqlGenerator>(&query);
  ASSERT_EQ(generator->Generate(nullptr, nullptr), 1) << generator->GetLastError();
  ASSERT_NE(generator->GetSelectTree(), nullptr);
  const TreeShape shape = ShapeOf(*generator->GetSelectTree());
  EXPECT_EQ(shape.leaves, kLongCombination);
  EXPECT_EQ(shape.depth, kLongCombination - 1);
  EXPECT_EQ(shape.userCombined, kLongCombination - 1);
  // Every combination took the columns of its leftmost select.
  const _QNGenSelect* node = generator->GetSelectTree();
  for (int level = 0; node->GetChildCount() > 0; ++level, node = node->GetChild(1)) {
    ASSERT_EQ(node->GetColumnCount(), 1) << "level " << level;
    ASSERT_EQ(node->GetColumnObject(0), level % 2 == 0 ? kCustomer : kCity) << "level " << level;
  }
  const std::vector<uint8_t> bytes = SaveTree(*generator);

  auto loaded = std::make_unique<_QNSqlGenerator>(u.get());
  {
    QNMemoryStream in(bytes);
    QNArchive reader(in, QNArchive::Direction::Load);
    ASSERT_TRUE(loaded->Load(reader));
  }
  ASSERT_NE(loaded->GetSelectTree(), nullptr);
  const TreeShape loadedShape = ShapeOf(*loaded->GetSelectTree());
  EXPECT_EQ(loadedShape.leaves, shape.leaves);
  EXPECT_EQ(loadedShape.depth, shape.depth);
  EXPECT_EQ(SaveTree(*loaded), bytes) << "the loaded tree saves to other bytes";
  EXPECT_TRUE(loaded->GetSelectTree()->GetChild(0)->GetSQL() == customers);

  // Freeing both deep trees.
  generator.reset();
  loaded.reset();
}

// The trace of a deep tree: one heading per combination, each member one
// level (five spaces) deeper and numbered within its combination.
TEST(LongCombination, TraceOfADeepTreeIndentsEveryLevel) {
  constexpr int kRequests = 300;
  auto u = Shop(false);
  const QNString customers = SingleSelect(u.get(), kCustomer);
  const QNString cities = SingleSelect(u.get(), kCity);
  _QNQuery query("long", u.get());
  FillCombination(query, kRequests);
  _QNSqlGenerator generator(&query);
  ASSERT_EQ(generator.Generate(nullptr, nullptr), 1) << generator.GetLastError();
  QNMemoryStream out;
  ASSERT_TRUE(generator.DumpTrace(out));
  const std::string trace(out.Bytes().begin(), out.Bytes().end());

  std::string expected;
  for (int level = 0; level + 1 < kRequests; ++level) {
    const std::string indent(static_cast<size_t>(5 * level), ' ');
    expected += indent + "** UNION\n";
    expected += indent + "     *******************   Select1   *******************\n";
    expected += (level % 2 == 0 ? customers : cities).str();
  }
  expected += std::string(static_cast<size_t>(5 * (kRequests - 1)), ' ') +
              "*******************   Select2   *******************\n";
  expected += ((kRequests - 1) % 2 == 0 ? customers : cities).str();
  EXPECT_EQ(trace, expected);
}

// A saved tree deeper than any cap a recursive reader would need still
// loads, and a stream whose members claim more bytes than it holds fails.
TEST(LongCombination, DeepStoredTreeLoadsAndATruncatedOneFails) {
  auto u = Shop(false);
  constexpr int kLevels = 20000;
  QNMemoryStream stream;
  QNArchive w(stream, QNArchive::Direction::Store);
  w.WriteLong(1);
  w.WriteLong(40000);
  w.WriteLong(3600);
  for (int level = 0; level < kLevels; ++level) {
    w.WriteLong(0);  // columns
    w.WriteLong(0);  // sorts
    w.WriteLong(2);  // members: a select, then the next level
    w.WriteByte(kQNSelectMinus);
    w.WriteByte(0);
    w.WriteLong(0);  // axes
    w.WriteLong(0);
    w.WriteLong(0);
    w.WriteLong(0);
    w.WriteLong(0);  // no context
    w.WriteString("SELECT " + QNString::FromLong(level));
  }
  w.WriteLong(0);
  w.WriteLong(0);
  w.WriteLong(0);
  w.WriteLong(0);
  w.WriteString("SELECT last");
  ASSERT_TRUE(w.Status());

  _QNSqlGenerator g(u.get());
  {
    QNMemoryStream in(stream.Bytes());
    QNArchive r(in, QNArchive::Direction::Load);
    ASSERT_TRUE(g.Load(r));
  }
  ASSERT_NE(g.GetSelectTree(), nullptr);
  const TreeShape shape = ShapeOf(*g.GetSelectTree());
  EXPECT_EQ(shape.depth, kLevels);
  EXPECT_EQ(shape.leaves, kLevels + 1);
  EXPECT_EQ(SaveTree(g), stream.Bytes());

  std::vector<uint8_t> truncated = stream.Bytes();
  truncated.resize(truncated.size() / 2);
  _QNSqlGenerator h(u.get());
  QNMemoryStream in(truncated);
  QNArchive r(in, QNArchive::Direction::Load);
  EXPECT_FALSE(h.Load(r));
  EXPECT_EQ(h.GetSelectTree(), nullptr);
}

}  // namespace
