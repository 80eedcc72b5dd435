// The SQL dialog's select tree: the generator's select nodes as a tree whose
// node data are the select nodes themselves.
#include <string>

#include "qpan/sql_dialog.h"
#include "qpan/sql_dialog_texts.h"
#include "stmtforge/gen_select.h"
#include "utilkit/restext.h"
#include "viewkit/tree_control.h"

namespace {

// Width in pixels of one image of the dialog's bitmap.
constexpr int32_t kImageWidth = 16;
// The generator nests far fewer levels; a deeper tree is not shown whole.
constexpr int kMaxDepth = 64;

int32_t KindText(int32_t kind) {
  switch (kind) {
    case 1: return kQNTextSqlUnion;
    case 2: return kQNTextSqlMinus;
    case 3: return kQNTextSqlIntersect;
    case 4: return kQNTextSqlJoin;
    case 5: return kQNTextSqlSynchro;
    default: return kQNTextSqlSingle;
  }
}

}  // namespace

CQPSelectTreeList::CQPSelectTreeList(QNDialogState* owner)
    : CQPBaseTreeList(owner, 0), images_(kQNSqlDialogBitmap, kImageWidth) {}

CQPSelectTreeList::~CQPSelectTreeList() = default;

int CQPSelectTreeList::Fill() {
  QNTreeControl* tree = Tree();
  if (tree == nullptr) return 0;
  (void)tree->SetImageList(&images_);
  tree->DeleteAll();
  firstSelect_ = -1;
  if (root_ == nullptr) {
    const int32_t node = InsertTopNode(QNResourceString(kQNTextSqlNoTree));
    if (node < 0) return 0;
    for (int kind = kQNTreeImageNormal; kind <= kQNTreeImageExpanded; ++kind)
      (void)tree->SetImage(node, kind, kQNSqlImageNoTree);
    (void)SetNodeData(node, kQNNoNodeData);
    SetEmpty(1);
    firstSelect_ = node;
    return tree->Select(node) ? 1 : 0;
  }
  SetEmpty(0);
  if (AddNode(kQNTreeNoNode, *root_, QNResourceString(KindText(root_->GetCombineKind())), 0) < 0) return 0;
  if (firstSelect_ >= 0) (void)tree->Select(firstSelect_);
  return 1;
}

int CQPSelectTreeList::AddNode(int32_t parent, _QNGenSelect& select, const QNString& text, int depth) {
  QNTreeControl* tree = Tree();
  const int32_t node = tree->InsertLast(parent, text.view());
  if (node < 0) return -1;
  (void)SetNodeData(node, reinterpret_cast<intptr_t>(&select));
  const bool combination = select.GetChildCount() > 0;
  const int32_t image = combination ? kQNSqlImageCombination : kQNSqlImageSelect;
  (void)tree->SetImage(node, kQNTreeImageNormal, image);
  (void)tree->SetImage(node, kQNTreeImageSelected, image);
  (void)tree->SetImage(node, kQNTreeImageExpanded, combination ? kQNSqlImageCombinationOpen : image);
  if (!combination) {
    if (firstSelect_ < 0) firstSelect_ = node;
    return node;
  }
  if (depth >= kMaxDepth) return node;
  const QNString memberText = QNResourceString(kQNTextSqlMember);
  // Nodes are numbered in pre-order, so a node's number stays valid while
  // children are appended at the end of its subtree.
  for (int i = 0; i < select.GetChildCount(); ++i) {
    _QNGenSelect* member = select.GetChild(i);
    if (member == nullptr) continue;
    const QNString label = member->GetChildCount() > 0
                               ? QNResourceString(KindText(member->GetCombineKind()))
                               : QNString(memberText.str() + " " + std::to_string(i + 1));
    if (AddNode(node, *member, label, depth + 1) < 0) return -1;
  }
  (void)tree->Expand(node);
  return node;
}

_QNGenSelect* CQPSelectTreeList::SelectOf(int32_t node) const {
  if (Tree() == nullptr || !Tree()->IsNode(node)) return nullptr;
  const QNTreeData data = Tree()->Data(node);
  if (data == kQNTreeNoData || data == 0) return nullptr;
  return reinterpret_cast<_QNGenSelect*>(data);
}

bool CQPSelectTreeList::IsSelectNode(int32_t node) const {
  const _QNGenSelect* select = SelectOf(node);
  return select != nullptr && select->GetChildCount() == 0;
}
