// Shared pieces of objpick's tests.
#include "tree_fixture.h"

#include <gtest/gtest.h>

#include "universe/universe.h"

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
    if (item != nullptr && item->GetId() == id) return node;
  }
  return -1;
}
