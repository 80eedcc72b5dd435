// The scope dialog: opening, the notifications of its tree and radio
// buttons, and OK, which writes the marks into the query.
#include "qpan/scope_dialog.h"

#include "qpan/scope_dialog_texts.h"
#include "query/query.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "utilkit/restext.h"
#include "viewkit/controls.h"
#include "viewkit/image_list.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace {

// Pairs a control with the resource number of its text. OnInit looks the text up when the dialog
// opens, after Bind has succeeded.
struct ControlText {
  int control;
  int32_t text;
};

// The header's text here is provisional: Fill, which runs at the end of OnInit, sets it again once
// it is known whether the tree shows filter items.
constexpr ControlText kControlTexts[] = {
    {QNScopeDialog::kControlClassView, kQNTextScopeClassView},
    {QNScopeDialog::kControlHierarchyView, kQNTextScopeHierarchyView},
    {kQNControlOK, kQNTextScopeOK},
    {kQNControlCancel, kQNTextScopeCancel},
    {QNScopeDialog::kControlHelp, kQNTextScopeHelp},
    {QNScopeDialog::kControlHeader, kQNTextScopeHeader},
};

// The query's drill option for each view.
constexpr int32_t kDrillByClasses = 0;
// OnInit tests only for a value other than kDrillByClasses, so a stored option of 2 would also
// open the hierarchy view, and OK would then write it back as 1.
constexpr int32_t kDrillByHierarchies = 1;

}  // namespace

// The query is kept as a pointer, so it must outlive the dialog, while the filter pairs are
// copied. A null list counts as empty: three objects with two values give two pairs, and objects
// without values give none.
QNScopeDialog::QNScopeDialog(_QNQuery* query, const std::vector<int32_t>* filterObjects,
                             const QNStringList* filterValues)
    : query_(query) {
  // Objects and values stay paired: a list longer than the other loses its tail.
  const int objects = filterObjects != nullptr ? static_cast<int>(filterObjects->size()) : 0;
  const int values = filterValues != nullptr ? filterValues->Count() : 0;
  const int pairs = objects < values ? objects : values;
  for (int i = 0; i < pairs; ++i) {
    filterObjects_.Append((*filterObjects)[static_cast<size_t>(i)]);
    filterValues_.Append(filterValues->At(i));
  }
}

// Destroying images_ and view_ needs the complete QNImageList and _QNQuery, whose headers are
// included here.
QNScopeDialog::~QNScopeDialog() = default;

int QNScopeDialog::Run() { return QNUI::RunModal(*this, kQNControlCancel); }

QNString QNScopeDialog::Title() const { return QNResourceString(kQNTextScopeCaption); }

// An item's kind is stored nowhere but in its normal image, so each inserted node needs its image
// set, and changing that image changes how toggling and OK treat the node. Classes and hierarchies
// both count as Node.
QNScopeDialog::ItemKind QNScopeDialog::KindOf(const QNTreeControl& tree, int node) {
  const int image = tree.Image(node, kQNTreeImageNormal);
  if (image == kImageObject) return ItemKind::Object;
  if (image == kImageFilter) return ItemKind::Filter;
  return ItemKind::Node;
}

bool QNScopeDialog::OnInit(QNDialogState& state) {
  if (query_ == nullptr) return false;
  if (!state.Bind({kControlHeader, kControlTree, kControlClassView, kControlHierarchyView, kControlDescription,
                   kControlPicture, kControlClassPicture, kControlHierarchyPicture, kQNControlOK, kQNControlCancel,
                   kControlHelp}))
    return false;
  for (const ControlText& entry : kControlTexts) state.SetText(entry.control, QNResourceString(entry.text));
  state.SetText(kControlDescription, "");

  QNTreeControl* tree = state.Models().Tree(kControlTree);
  if (tree == nullptr) return false;
  // The tree is handed a raw pointer to the image list, so the list is a member and not a local of
  // this method.
  images_ = std::make_unique<QNImageList>(kBitmap, kImageWidth);
  tree->SetImageList(images_.get());
  tree->SetCheckMarks(true);
  if (QNPictureControl* picture = state.Models().Picture(kControlPicture)) (void)picture->SetPicture(kPicture);
  if (QNPictureControl* image = state.Models().Picture(kControlClassPicture)) (void)image->SetImage(*images_, kImageClass);
  if (QNPictureControl* image = state.Models().Picture(kControlHierarchyPicture))
    (void)image->SetImage(*images_, kImageHierarchy);

  // Stays 1 until OnToggle accepts a change of a mark; ApplyToQuery marks the scope as custom only
  // when it has become 0.
  unchanged_ = 1;
  hasFilters_ = 0;
  // Filling the tree recomputes the scope, which must not touch the caller's query before OK, so
  // the dialog reads from this copy.
  view_ = std::make_unique<_QNQuery>(*query_);
  hierarchyView_ = query_->GetDrillOption() != kDrillByClasses;
  state.SetCheck(kControlClassView, hierarchyView_ ? 0 : 1);
  state.SetCheck(kControlHierarchyView, hierarchyView_ ? 1 : 0);
  // Comes after view_ and hierarchyView_ are set, as Fill reads both. With true, marks come from
  // the copy's scope, because the remembered lists are still empty.
  Fill(state, true);
  return true;
}

bool QNScopeDialog::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  QNTreeControl* tree = state.Models().FindTree(kControlTree);
  if (tree == nullptr) return false;
  if (event.control == kControlTree) {
    if (event.code == kQNNotifyTreeCheck) {
      OnToggle(*tree, event.detail);
      return true;
    }
    if (event.code == kQNNotifyTreeSelect) {
      OnSelect(state, tree->SelectedNode());
      return true;
    }
    return false;
  }
  if (event.code == kQNNotifyRadio &&
      (event.control == kControlClassView || event.control == kControlHierarchyView)) {
    OnViewChange(state, event.control == kControlHierarchyView);
    return true;
  }
  if (event.control == kQNControlOK && event.code == kQNNotifyPress) {
    {
      QNWaitCursor wait;
      // The marks live only in the tree until now, so they are written to the query before the
      // dialog ends.
      ApplyToQuery(*tree, hierarchyView_);
    }
    state.End(kQNControlOK);
    return true;
  }
  return false;
}

// Only object items are held to the result: a filter item carries its object's id too, yet its
// mark may be cleared even when that object is shown in a result.
void QNScopeDialog::OnToggle(QNTreeControl& tree, int node) {
  if (!tree.IsNode(node)) return;
  const auto id = static_cast<int32_t>(tree.Data(node));
  if (KindOf(tree, node) == ItemKind::Object && view_->IsInSomeResult(id)) {
    // A shown result object is always fetched: its mark comes back and the
    // attempt is no change (an earlier real change still counts).
    tree.SetCheck(node, true);
    return;
  }
  unchanged_ = 0;
}

// In the hierarchy view a top node holds a hierarchy's id, which is not looked up in the
// dictionary, so the description is cleared for it. In the class view class, object and filter
// nodes are all looked up, a filter by its object's id. An invalid node also clears the text.
void QNScopeDialog::OnSelect(QNDialogState& state, int node) {
  QNTreeControl* tree = state.Models().FindTree(kControlTree);
  QNString description;
  QNUniverseDictionary* dictionary = view_->GetDictionary();
  if (tree != nullptr && tree->IsNode(node) && dictionary != nullptr &&
      (!hierarchyView_ || KindOf(*tree, node) == ItemKind::Object)) {
    if (QNUniverseItem* item = dictionary->GetItem(static_cast<int32_t>(tree->Data(node))))
      description = item->GetDescription();
  }
  state.SetText(kControlDescription, description.view());
}

void QNScopeDialog::OnViewChange(QNDialogState& state, bool hierarchyView) {
  state.SetCheck(kControlClassView, hierarchyView ? 0 : 1);
  state.SetCheck(kControlHierarchyView, hierarchyView ? 1 : 0);
  // Pressing the button of the view already shown ends here, so the tree and its marks are left
  // alone.
  if (hierarchyView == hierarchyView_) return;
  // Has to run before Fill, which deletes the nodes that hold the marks.
  if (const QNTreeControl* tree = state.Models().FindTree(kControlTree)) RememberMarks(*tree);
  // The query's drill option follows the view on OK only, so that Cancel
  // leaves it as it was.
  hierarchyView_ = hierarchyView;
  Fill(state, false);
}

// An object may stand under several parents, and one checked node is enough to remember its id. If
// object 12 is checked under one hierarchy and not under another, it is stored once, and the next
// fill checks it wherever it appears.
void QNScopeDialog::RememberMarks(const QNTreeControl& tree) {
  markedObjects_.Clear();
  markedFilters_.Clear();
  for (int node = 0; node < tree.Count(); ++node) {
    if (!tree.IsChecked(node)) continue;
    const auto id = static_cast<int32_t>(tree.Data(node));
    const ItemKind kind = KindOf(tree, node);
    if (kind == ItemKind::Object && !markedObjects_.Contains(id)) markedObjects_.Append(id);
    if (kind == ItemKind::Filter && !markedFilters_.Contains(id)) markedFilters_.Append(id);
  }
}

void QNScopeDialog::ApplyToQuery(const QNTreeControl& tree, bool hierarchyView) {
  // What opening did on the working copy, now on the query itself.
  query_->RecomputeScope();
  if (unchanged_ == 0) query_->SetCustomScope(1);
  query_->SetDrillOption(hierarchyView ? kDrillByHierarchies : kDrillByClasses);
  // Scope and filters are emptied first and then rebuilt from the checked nodes, so whatever the
  // user cleared drops out.
  query_->ClearScope();
  query_->ReleaseFilters();
  for (int node = 0; node < tree.Count(); ++node) {
    if (!tree.IsChecked(node)) continue;
    const auto id = static_cast<int32_t>(tree.Data(node));
    switch (KindOf(tree, node)) {
      case ItemKind::Object:
        (void)query_->AddScopeObject(id);
        break;
      case ItemKind::Filter: {
        // The value is found through the object's id and not read back from the item's label.
        // FilterValueOf put the pair into these lists when the item was made.
        const int at = filterObjects_.IndexOf(id);
        if (at < 0) break;
        query_->AddFilterObject(id);
        // Object and value are added in the same pass to keep the query's two filter lists paired.
        // The object also joins the scope, even if its own mark is cleared.
        query_->AddFilterValue(StoredValue(id, filterValues_.At(at)));
        (void)query_->AddScopeObject(id);
        break;
      }
      case ItemKind::Node:
        query_->AddSecondaryScopeObject(id);
        break;
    }
  }
}
