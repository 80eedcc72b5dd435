// The scope dialog's tree: the hierarchy view and the class view, their
// object and filter items, and the date form of filter values.
#include "qpan/scope_dialog.h"

#include "qpan/scope_dialog_texts.h"
#include "query/query.h"
#include "universe/hierarchy.h"
#include "universe/universe.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "utilkit/dateformat.h"
#include "utilkit/regional_settings.h"
#include "utilkit/restext.h"
#include "viewkit/tree_control.h"

namespace {

// Classes nest at most this deep in the class view (a cycle in a damaged
// universe stops here).
constexpr int kMaxClassDepth = 64;
// Used for the label only; since no code here splits the label again, a value may itself contain
// this text.
constexpr char kFilterSeparator[] = " = ";

// Gives the three states one image, so an item looks the same when selected or expanded. The
// normal image is also what KindOf reads to tell objects, filters and other nodes apart.
void SetImages(QNTreeControl& tree, int node, int image) {
  for (int kind : {kQNTreeImageNormal, kQNTreeImageSelected, kQNTreeImageExpanded}) tree.SetImage(node, kind, image);
}

// Answers a list of the dictionary and gives it back at the end of the scope.
class DictionaryList {
 public:
  // Takes over the duty to release the list, which may be null. The dictionary is held by
  // reference and must outlive this object.
  DictionaryList(const QNUniverseDictionary& dictionary, QNIntList* list) : dictionary_(dictionary), list_(list) {}
  ~DictionaryList() {
    if (list_ != nullptr) dictionary_.ReleaseList(list_);
  }
  // A copy would release the same list a second time.
  DictionaryList(const DictionaryList&) = delete;
  DictionaryList& operator=(const DictionaryList&) = delete;
  // Returns a copy, empty for a null list, so callers can loop without a check.
  [[nodiscard]] QNIntList Ids() const { return list_ != nullptr ? *list_ : QNIntList(); }

 private:
  const QNUniverseDictionary& dictionary_;
  QNIntList* list_;
};

}  // namespace

// Reads the text in the resource's date pattern and writes it in the locale's long format. Text
// that does not parse comes back unchanged, so a filter value that is no date is still shown.
QNString QNScopeDialog::DisplayDate(const QNString& stored) {
  QNDate date;
  if (!QNParseDate(stored.view(), QNResourceString(kQNTextScopeDatePattern).view(), date)) return stored;
  return QNFormatDate(date, QNLocale::LongDateFormat().view());
}

// The reverse of DisplayDate, with the same fallback: text that is not in the long format is
// returned as it is.
QNString QNScopeDialog::StoredDate(const QNString& displayed) {
  QNDate date;
  if (!QNParseDate(displayed.view(), QNLocale::LongDateFormat().view(), date)) return displayed;
  return QNFormatDate(date, QNResourceString(kQNTextScopeDatePattern).view());
}

// A missing working copy, dictionary or object answers false, and the value is then used without
// conversion.
bool QNScopeDialog::IsDateObject(int32_t objectId) const {
  QNUniverseDictionary* dictionary = view_ != nullptr ? view_->GetDictionary() : nullptr;
  const QNUniverseItem* object = dictionary != nullptr ? dictionary->GetObject(objectId) : nullptr;
  return object != nullptr && object->GetDataType() == kQNDataDate;
}

QNString QNScopeDialog::DisplayValue(int32_t objectId, const QNString& stored) const {
  return IsDateObject(objectId) ? DisplayDate(stored) : stored;
}

// The value passes through both conversions, so a stored date keeps only what the long format can
// carry. Text that neither pattern reads passes through unchanged.
QNString QNScopeDialog::StoredValue(int32_t objectId, const QNString& stored) const {
  // Written back from the form shown, as the user saw it.
  return IsDateObject(objectId) ? StoredDate(DisplayDate(stored)) : stored;
}

// Looks first in the dialog's own pairs, so a value given to the constructor wins over the one in
// the query. A value found in the query is added to the pairs, where ApplyToQuery later looks it
// up by object id. With no value, out is left untouched.
bool QNScopeDialog::FilterValueOf(int32_t objectId, QNString& out) {
  const int at = filterObjects_.IndexOf(objectId);
  if (at >= 0) {
    out = filterValues_.At(at);
    return true;
  }
  QNString value;
  if (view_->FindFilterValue(objectId, value) == nullptr) return false;
  filterObjects_.Append(objectId);
  filterValues_.Append(value);
  out = value;
  return true;
}

// Rebuilds the whole tree for the current view. On the first fill marks come from the working
// copy's scope; on later ones object and filter marks come from the lists RememberMarks filled,
// which must therefore run first.
void QNScopeDialog::Fill(QNDialogState& state, bool firstFill) {
  QNTreeControl* tree = state.Models().FindTree(kControlTree);
  if (tree == nullptr) return;
  tree->SuspendRedraw();
  // Done once and before any node is made, since the marks read the recomputed scope and both
  // views look hierarchies up by this mode.
  if (firstFill) {
    view_->RecomputeScope();
    hierarchyMode_ = view_->GetHierarchyMode();
  }
  tree->DeleteAll();
  if (hierarchyView_) {
    FillHierarchies(*tree, firstFill);
  } else if (QNUniverseDictionary* dictionary = view_->GetDictionary()) {
    DictionaryList top(*dictionary, dictionary->GetChildClasses(0, 0, kQNListAll));
    for (int32_t classId : top.Ids()) FillClass(*tree, kQNTreeNoNode, classId, firstFill, 0);
  }
  tree->ResumeRedraw();
  // Set after the fill because AddObject raises hasFilters_ on the way.
  state.SetText(kControlHeader,
                QNResourceString(hasFilters_ ? kQNTextScopeHeaderWithFilters : kQNTextScopeHeader).view());
}

void QNScopeDialog::FillHierarchies(QNTreeControl& tree, bool firstFill) {
  QNUniverseHierarchyProvider* provider = view_->GetHierarchyProvider();
  QNUniverseDictionary* dictionary = view_->GetDictionary();
  if (provider == nullptr || dictionary == nullptr) return;
  const int32_t count = provider->GetHierarchyCount(hierarchyMode_);
  for (int32_t h = 0; h < count; ++h) {
    const QNUniverseHierarchy* hierarchy = provider->GetHierarchy(hierarchyMode_, h);
    if (hierarchy == nullptr) continue;
    const int node = tree.InsertLast(kQNTreeNoNode, hierarchy->GetName().view());
    SetImages(tree, node, kImageHierarchy);
    tree.SetData(node, static_cast<QNTreeData>(hierarchy->GetId()));
    const bool marked = view_->IsInScope(hierarchy->GetId(), 1) != 0;
    tree.SetCheck(node, marked);
    for (int32_t level = 0; level < hierarchy->GetLevelCount(); ++level) {
      const int32_t objectId = hierarchy->GetLevelObject(level);
      if (!view_->IsDrillableObject(objectId)) continue;
      const QNUniverseItem* object = dictionary->GetObject(objectId);
      if (object == nullptr) continue;
      // An unmarked hierarchy is opened when one of its objects is marked, so that the mark can be
      // seen; a marked one is not opened here.
      if (AddObject(tree, node, *object, firstFill) && !marked) tree.Expand(node);
    }
    // A hierarchy none of whose levels gave an object is removed, which is only known after the
    // loop.
    if (tree.ChildCount(node) == 0) tree.DeleteNode(node);
  }
}

// Adds a class, then its objects, then its subclasses by recursion. The dictionary must not be
// null, which Fill checks before the first call. An unknown class adds nothing, and its subclasses
// are not visited.
void QNScopeDialog::FillClass(QNTreeControl& tree, int parent, int32_t classId, bool firstFill, int depth) {
  QNUniverseDictionary* dictionary = view_->GetDictionary();
  const QNUniverseItem* item = dictionary->GetClass(classId);
  QNUniverseHierarchyProvider* provider = view_->GetHierarchyProvider();
  if (item == nullptr) return;
  const int node = tree.InsertLast(parent, item->GetName(1).view());
  SetImages(tree, node, kImageClass);
  tree.SetData(node, static_cast<QNTreeData>(classId));
  tree.SetCheck(node, view_->IsInScope(classId, 1) != 0);

  QNUniverse* universe = view_->GetUniverse();
  QNUniverseObjectFilter* filter = universe != nullptr ? universe->GetObjectFilter() : nullptr;
  {
    // The inner block gives the object list back before the filter it was built with is released.
    DictionaryList objects(*dictionary, dictionary->GetClassObjects(classId, 0, filter, kQNListAll));
    for (int32_t objectId : objects.Ids()) {
      if (!view_->IsDrillableObject(objectId)) continue;
      // Only objects that belong to a hierarchy of the current mode are listed; without a provider
      // the view shows classes alone.
      if (provider == nullptr || provider->FindHierarchyOfObject(hierarchyMode_, objectId) == nullptr) continue;
      const QNUniverseItem* object = dictionary->GetObject(objectId);
      if (object != nullptr) (void)AddObject(tree, node, *object, firstFill);
    }
  }
  if (filter != nullptr) universe->ReleaseObjectFilter(filter);

  // Top classes have depth 0. A class at depth 63 still adds its subclasses; those, at depth 64,
  // show their objects but go no deeper.
  if (depth < kMaxClassDepth) {
    DictionaryList subclasses(*dictionary, dictionary->GetChildClasses(classId, 0, kQNListAll));
    for (int32_t subId : subclasses.Ids()) FillClass(tree, node, subId, firstFill, depth + 1);
  }
  // Unlike an empty hierarchy, an empty class stays in the tree and is only set to have no
  // children.
  if (tree.ChildCount(node) == 0) tree.SetNoChildren(node);
}

// Adds the object and, if it has a filter value, a filter item below it. The answer is the
// object's mark, which FillHierarchies uses to decide whether to open the parent.
bool QNScopeDialog::AddObject(QNTreeControl& tree, int parent, const QNUniverseItem& object, bool firstFill) {
  const int32_t id = object.GetId();
  const int node = tree.InsertLast(parent, object.GetName(1).view());
  SetImages(tree, node, kImageObject);
  tree.SetData(node, static_cast<QNTreeData>(id));
  const bool wasMarked = firstFill ? view_->IsInScope(id, 0) != 0 : markedObjects_.Contains(id);
  // An object shown in a result is checked whatever the scope or the remembered marks say, the
  // same rule OnToggle applies to clicks.
  const bool marked = wasMarked || view_->IsInSomeResult(id) != 0;
  tree.SetCheck(node, marked);

  QNString value;
  if (FilterValueOf(id, value)) {
    QNString text = object.GetName(1);
    text += kFilterSeparator;
    text += DisplayValue(id, value);
    const int filter = tree.InsertLast(node, text.view());
    SetImages(tree, filter, kImageFilter);
    // The filter item holds the object's id, not one of its own; only its image tells the two
    // apart.
    tree.SetData(filter, static_cast<QNTreeData>(id));
    // Filters start out checked when the dialog opens; after a change of view only those
    // remembered as checked are.
    tree.SetCheck(filter, firstFill || markedFilters_.Contains(id));
    tree.Expand(node);
    hasFilters_ = 1;
  }
  return marked;
}
