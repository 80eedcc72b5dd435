// Drag descriptors: what panelbase tells a pane container about the source
// and the target of a drag and drop, and the modifiers of the running drag.
// Keys (decided for every platform): Ctrl is the copy modifier, Shift the
// exchange modifier.
#pragma once

#include <cstdint>

#include "groundlib/qnstring.h"
#include "panelbase/geometry.h"

// Owners outside the panes (a pane's owner is its id).
inline constexpr int kQNDragOwnerTree = 0x9000;      // the tree list of the view beside the panes
inline constexpr int kQNDragOwnerSortTool = 0x9001;  // one of the two sort tools
inline constexpr int kQNDragOwnerNowhere = -1;

// Sort kinds of a sort mark or a sort tool.
inline constexpr int kQNSortKindOrder = 0;   // the ordinary sort mark (ascending or descending)
inline constexpr int kQNSortKindSecond = 5;  // the mark of the second sort flag
inline constexpr int kQNNoSortKind = -1;     // the descriptor is no sort mark

struct QNDragDescriptor {
  int owner = kQNDragOwnerNowhere;  // a pane id, kQNDragOwnerTree, kQNDragOwnerSortTool or -1
  int zone = 0;                     // the pane's zone; the tree's is kQNDragOwnerTree
  int32_t object = 0;               // what the item carries (a universe object id)
  int index = -1;                   // the item's position in its pane, -1 for none
  int sortKind = kQNNoSortKind;     // a sort mark or tool: kQNSortKindOrder or kQNSortKindSecond
  QNPoint point;                    // where the drag started or the pointer is, in pane coordinates

  [[nodiscard]] bool IsItem() const { return owner != kQNDragOwnerNowhere && index >= 0; }
  [[nodiscard]] bool IsSortMark() const { return sortKind != kQNNoSortKind && owner != kQNDragOwnerSortTool; }
  bool operator==(const QNDragDescriptor&) const = default;
};

// The keys held during a drag.
struct QNDragKeys {
  bool ctrl = false;
  bool shift = false;
};

// Feedback of a drag over a target.
enum QNDropEffect : int {
  kQNDropNone = 0,
  kQNDropMove = 1,
  kQNDropCopy = 2,
  kQNDropExchange = 3,
};

// What a container says about a node of the tree list (its name, the id of
// what it stands for, and a qualification 0 to 2, -1 for none).
struct QNTreeNodeDescription {
  QNString name;
  int32_t id = 0;
  int qualification = -1;
};
