// Shared pieces of objpick's tests.
#include "tree_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "universe/universe.h"

// Builds the universes that the tests show and turns a tree control into values they can compare.
// Both loaders report a failure through EXPECT_TRUE, which lets the test continue, so a caller can
// still receive a null pointer. DateUniverse goes through the builder, patches the JSON text and
// hands it to UniverseFromJson; the lookups scan nodes in numbering order.
std::unique_ptr<QNFileUniverse> LoadRetail() {
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  const QNSuccess loaded = QNFileUniverse::FromFile(QN_RETAIL_UNIVERSE, {}, universe, error);
  EXPECT_TRUE(loaded.IsSuccess()) << error.c_str();
  return universe;
}

std::unique_ptr<QNFileUniverse> UniverseFromJson(std::string_view json) {
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  const QNSuccess loaded = QNFileUniverse::FromText(json, {}, universe, error);
  EXPECT_TRUE(loaded.IsSuccess()) << error.c_str();
  return universe;
}

std::string Outline(const QNTreeControl& tree) {
  std::string out;
  for (int node = 0; node < tree.Count(); ++node) {
    int depth = 0;
    // Climbs until Parent answers a negative number, so a root gets depth 0 and its grandchild
    // depth 2, four blanks.
    for (int up = tree.Parent(node); up >= 0; up = tree.Parent(up)) ++depth;
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += tree.Text(node).c_str();
    out += '\n';
  }
  return out;
}

int NodeByText(const QNTreeControl& tree, std::string_view text) {
  for (int node = 0; node < tree.Count(); ++node)
    if (std::string_view(tree.Text(node).c_str()) == text) return node;
  return -1;
}

int NodeOfId(const QNClsObjTreeList& list, int32_t id) {
  const QNTreeControl* tree = list.Tree();
  for (int node = 0; node < tree->Count(); ++node) {
    const QNUniverseItem* item = list.NodeItem(node);
    // Some nodes may carry no item, hence the null test. Only ids are compared, so items of
    // different kinds sharing an id are not told apart.
    if (item != nullptr && item->GetId() == id) return node;
  }
  return -1;
}

QNUniverseBuilder& Base(QNUniverseBuilder& b) {
  b.StandardOperators().Table(1, "T");
  return b;
}

QNObjectSpec Obj(int32_t id, std::string_view name, int32_t classId, int32_t qualification, int32_t dimension) {
  return {.id = id, .name = name, .classId = classId, .select = "@T(T).C", .qualification = qualification,
          .dimension = dimension};
}

// derivedCount must lie between 0 and 4, the length of the name table.
std::unique_ptr<QNFileUniverse> DateUniverse(int derivedCount) {
  QNUniverseBuilder b("u");
  Base(b).Class(1, "Time").Class(2, "Parts");
  b.Object(Obj(11, "Year", 1)).Object(Obj(12, "Day", 1)).Object(Obj(13, "Day Name", 1, kQNDetail, 12));
  static const char* kParts[] = {"Year part", "Quarter part", "Month part", "Week part"};
  for (int k = 0; k < 4; ++k) b.Object(Obj(20 + k, kParts[k], 2));
  // The builder writes no derived objects: they go into its JSON.
  nlohmann::json doc = nlohmann::json::parse(std::string(b.ToJson().c_str()));
  static const char* kNames[] = {"Day Year", "Day Quarter", "Day Month", "Day Week"};
  for (auto& object : doc["objects"]) {
    if (object["id"] != 12) continue;
    object["type"] = "date";
    nlohmann::json derived = nlohmann::json::array();
    // The k-th name pairs with object 20 + k: a count of 2 gives Day Year on 20 and Day Quarter on
    // 21.
    for (int k = 0; k < derivedCount; ++k) derived.push_back({{"name", kNames[k]}, {"object", 20 + k}});
    object["derived"] = derived;
  }
  return UniverseFromJson(doc.dump());
}
