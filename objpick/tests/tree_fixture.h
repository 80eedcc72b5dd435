// Shared pieces of objpick's tests: universes to show, a list bound to a
// control of a headless dialog state, and the tree written as an outline.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "objpick/cls_obj_tree_list.h"
#include "universe_json/builder.h"
#include "universe_json/file_universe.h"
#include "viewkit/dialog.h"
#include "viewkit/tree_control.h"

inline constexpr int kTestTreeControlId = 1001;

// The sample retail universe; fails the test when it does not load.
std::unique_ptr<QNFileUniverse> LoadRetail();
// Reads a universe from JSON text; null (with the error reported) when invalid.
std::unique_ptr<QNFileUniverse> UniverseFromJson(std::string_view json);

// One table (T) that every object reads from, and an object on it.
QNUniverseBuilder& Base(QNUniverseBuilder& b);
QNObjectSpec Obj(int32_t id, std::string_view name, int32_t classId, int32_t qualification = kQNDimension,
                 int32_t dimension = 0);
// Class Time (1) with Year (11), the date object Day (12) and its detail
// Day Name (13); class Parts (2) with the objects 20 to 23 that Day's
// first derivedCount derived objects name.
std::unique_ptr<QNFileUniverse> DateUniverse(int derivedCount);

// A list whose hooks filter: objects and conditions in `rejected` are not
// accepted, and the classes are filtered in both modes.
class FilteringList : public QNClsObjTreeList {
 public:
  FilteringList(QNDialogState* owner, QNUniverse* universe, std::set<int32_t> rejected)
      : QNClsObjTreeList(owner, universe), rejected_(std::move(rejected)) {}
  int AcceptAllObjectClasses() override { return 0; }
  int AcceptAllConditionClasses() override { return 0; }
  int PrepareObjectFilter(int16_t& index) override {
    index = filterIndex;
    return 0;
  }
  int AcceptObject(int32_t id) override { return rejected_.count(id) ? 0 : 1; }
  int AcceptAllConditions() override { return 0; }
  int AcceptCondition(int32_t id) override { return rejected_.count(id) ? 0 : 1; }

  int16_t filterIndex = -1;

 private:
  std::set<int32_t> rejected_;
};

// The tree as text, one node a line, indented two blanks per level.
std::string Outline(const QNTreeControl& tree);
// The node whose text is `text` (the first in numbering order), or -1.
int NodeByText(const QNTreeControl& tree, std::string_view text);
// The node of the item of that id (the first holding it), or -1.
int NodeOfId(const QNClsObjTreeList& list, int32_t id);
