// The condition part: construction and copy, ownership of conditions, the
// flat list and the WHERE and HAVING lists and the check against the
// universe after reading. The part's stream form is in
// condition_part_stream.cpp.
#include "query/condition_part.h"

#include <algorithm>
#include <vector>

#include "class_reader.h"
#include "querymodel/query.h"
#include "querymodel/request.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"

// Keeps one set of conditions in several forms at once: a saved tree of elements, a working tree
// of items, a flat list, and separate WHERE and HAVING lists. The flat list and the tree nodes
// hold plain pointers, while owned_ frees the conditions; the clause lists hold copies of their
// own. A change therefore has to reach every form that points at a condition before that condition
// is freed. After the saved tree changes, the working tree is rebuilt first and the flat list is
// then rebuilt from it. The first entry of a list carries kQNLinkNone, because nothing stands
// before it to be joined with.
QN_IMPLEMENT_CLASS(_QNReqConditionPart, QNObject::classQNObject)

QNArchive& operator>>(QNArchive& ar, _QNReqConditionPart*& out) { return QNReadByClassRecord(ar, out); }

_QNReqConditionPart::_QNReqConditionPart(QNRequest* request)
    : dictionary_(request ? request->GetDictionary() : nullptr),
      request_(request),
      resultPart_(request ? request->GetResultPart() : nullptr),
      sortPart_(request ? request->GetSortPart() : nullptr) {
  // Even an empty part has an AND element in its saved tree, so conditions added to the tree have
  // a node to hang from.
  StoreElement(std::make_unique<_QNReqConditionElement>(this, kQNLinkAnd));
}

_QNReqConditionPart::~_QNReqConditionPart() { RemoveAll(); }

// request_ is left alone on purpose of use: the target keeps its own request, and the conditions
// adopted below are given that one. CloneFor depends on this.
_QNReqConditionPart& _QNReqConditionPart::operator=(const _QNReqConditionPart& source) {
  if (this == &source) return *this;
  dictionary_ = source.dictionary_;
  resultPart_ = source.resultPart_;
  sortPart_ = source.sortPart_;
  // The id counters come along because the copied nodes keep their ids; a lower counter could hand
  // out an id that is already taken.
  nextItemId_ = source.nextItemId_;
  nextElementId_ = source.nextElementId_;
  movingElement_ = source.movingElement_;
  // The target's own elements go first: a fresh part's root (id 1) must not
  // stand beside a source root of another id.
  ClearElements();
  for (const auto& [id, element] : source.elements_)
    elements_[id] = std::make_unique<_QNReqConditionElement>(this, *element);
  // The flat list is derived from the working tree, so the tree has to be built first.
  BuildWorkingTree();
  BuildConditionsFromItems();
  // A source whose conditions stand in its flat list only (no tree was built
  // from it) gives the copy copies of that list, and the copy builds both
  // trees from their links, so that no condition is lost.
  if (conditions_.empty() && source.items_.empty() && !source.conditions_.empty()) {
    for (const _QNReqCondition* condition : source.conditions_)
      conditions_.push_back(AdoptCondition(std::make_unique<_QNReqCondition>(*condition)));
    // The copied conditions carry the links that describe the tree; the items come from those
    // links and the elements from the items, so these two calls cannot change places.
    BuildItemsFromLinks();
    BuildElementsFromItems();
  }
  return *this;
}

std::unique_ptr<_QNReqConditionPart> _QNReqConditionPart::CloneFor(QNRequest* owner) const {
  // The saved conditions follow the working tree when there is one; without
  // one, bringing them up to date would empty the source's flat list.
  if (!items_.empty()) const_cast<_QNReqConditionPart*>(this)->BuildConditionsFromItems();
  // The new part is built for the new owner first, and the assignment then fills it without
  // changing its request.
  auto copy = std::make_unique<_QNReqConditionPart>(owner);
  *copy = *this;
  return copy;
}

void _QNReqConditionPart::DeleteClauseLists() {
  where_.Clear();
  having_.Clear();
}

void _QNReqConditionPart::DeleteSplitResults() {
  splitParts_.clear();
  splitWhere_.Clear();
  splitHaving_.Clear();
}

void _QNReqConditionPart::ClearElements() {
  // A leaf's destructor deletes its condition, which walks the element map:
  // the map is empty by then, so that no walk meets a node being destroyed.
  QNReqElementMap gone;
  gone.swap(elements_);
  gone.clear();
}

void _QNReqConditionPart::ClearItems() {
  items_.clear();
  itemOrder_.clear();
}

// The part has no root element after this, unlike a fresh one. Nodes and lists let go before
// owned_ is cleared, since they hold bare pointers to the conditions freed there.
void _QNReqConditionPart::RemoveAll() {
  movingElement_ = 0;
  DeleteSplitResults();
  DeleteClauseLists();
  ClearItems();
  linkItemIds_.reset();
  // The elements let go of their conditions first, so that destroying them
  // does not delete conditions one by one; the owned set frees them all.
  for (auto& [id, element] : elements_) element->DropCondition();
  elements_.clear();
  conditions_.clear();
  owned_.clear();
}

// ---- ownership of conditions

_QNReqCondition* _QNReqConditionPart::NewCondition() {
  return AdoptCondition(std::make_unique<_QNReqCondition>(request_));
}

// Takes ownership of the raw pointer. A condition already owned is not wrapped a second time, as
// two owners would delete it twice, but it is still given this part's request.
_QNReqCondition* _QNReqConditionPart::AdoptCondition(_QNReqCondition* condition) {
  if (!condition) return nullptr;
  if (!OwnsCondition(condition)) owned_.emplace(condition, std::unique_ptr<_QNReqCondition>(condition));
  condition->SetRequest(request_);
  return condition;
}

_QNReqCondition* _QNReqConditionPart::AdoptCondition(std::unique_ptr<_QNReqCondition> condition) {
  return condition ? AdoptCondition(condition.release()) : nullptr;
}

// Only ownership moves to the caller; the flat list and the nodes may still point at the
// condition, and the caller has to deal with them. Null means the part did not own it.
std::unique_ptr<_QNReqCondition> _QNReqConditionPart::ReleaseCondition(_QNReqCondition* condition) {
  auto it = owned_.find(condition);
  if (it == owned_.end()) return nullptr;
  std::unique_ptr<_QNReqCondition> released = std::move(it->second);
  owned_.erase(it);
  return released;
}

bool _QNReqConditionPart::OwnsCondition(const _QNReqCondition* condition) const {
  return owned_.count(condition) != 0;
}

// Does nothing for a condition the part does not own. Ownership is taken out of owned_ before the
// references are cleared, so a nested call for the same condition finds nothing to release and
// returns.
void _QNReqConditionPart::DestroyCondition(_QNReqCondition* condition) {
  // Held here until every reference to it is gone.
  std::unique_ptr<_QNReqCondition> doomed = ReleaseCondition(condition);
  if (!doomed) return;
  auto it = std::find(conditions_.begin(), conditions_.end(), condition);
  if (it != conditions_.end()) {
    bool wasFirst = it == conditions_.begin();
    conditions_.erase(it);
    // The entry that moves up to the front has lost its predecessor, and with it the meaning of
    // its link.
    if (wasFirst && !conditions_.empty()) conditions_.front()->SetLink(kQNLinkNone);
  }
  // No node may keep a condition that is gone.
  for (auto& [id, item] : items_)
    if (item->Condition() == condition) item->SetCondition(nullptr);
  for (auto& [id, element] : elements_)
    if (element->Condition() == condition) element->DropCondition();
}

// ---- maps

_QNReqConditionItem* _QNReqConditionPart::ItemAt(QNNodeId id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second.get();
}

_QNReqConditionElement* _QNReqConditionPart::ElementAt(QNNodeId id) const {
  auto it = elements_.find(id);
  return it == elements_.end() ? nullptr : it->second.get();
}

_QNReqConditionItem* _QNReqConditionPart::RootItem() const {
  // Item 1 is only a holder; the tree proper begins at its first child. The result is null when
  // there is no holder or it has no child.
  _QNReqConditionItem* top = ItemAt(1);
  return top ? top->Child(0) : nullptr;
}

_QNReqConditionElement* _QNReqConditionPart::RootElement() const {
  // The root is found by its parent id 0 rather than by a fixed id, because a copied or read tree
  // may have a root with an id other than 1.
  for (const auto& [id, element] : elements_)
    if (element->GetParentId() == 0) return element.get();
  return nullptr;
}

// The item must not be null, as its id is read before it is stored. itemOrder_ holds each stored
// id once, in the order of first storing, and FindItemPosition reads positions from it.
_QNReqConditionItem* _QNReqConditionPart::StoreItem(std::unique_ptr<_QNReqConditionItem> item) {
  _QNReqConditionItem* stored = item.get();
  QNNodeId id = stored->GetId();
  auto [it, inserted] = items_.try_emplace(id, nullptr);
  it->second = std::move(item);  // a replaced item is deleted
  if (inserted) itemOrder_.push_back(id);  // a replacement keeps the id's place in the order
  return stored;
}

// Hands the item to the caller and drops its id from the order too. Storing it again puts it at
// the end, not back in its old place.
std::unique_ptr<_QNReqConditionItem> _QNReqConditionPart::TakeItem(QNNodeId id) {
  auto found = items_.find(id);
  if (found == items_.end()) return nullptr;
  std::unique_ptr<_QNReqConditionItem> item = std::move(found->second);
  items_.erase(found);
  auto it = std::find(itemOrder_.begin(), itemOrder_.end(), id);
  if (it != itemOrder_.end()) itemOrder_.erase(it);
  return item;
}

_QNReqConditionElement* _QNReqConditionPart::StoreElement(std::unique_ptr<_QNReqConditionElement> element) {
  _QNReqConditionElement* stored = element.get();
  elements_[stored->GetId()] = std::move(element);  // a replaced element is deleted
  return stored;
}

std::unique_ptr<_QNReqConditionElement> _QNReqConditionPart::TakeElement(QNNodeId id) {
  auto found = elements_.find(id);
  if (found == elements_.end()) return nullptr;
  std::unique_ptr<_QNReqConditionElement> element = std::move(found->second);
  elements_.erase(found);
  return element;
}

// ---- the flat list and the clause lists

QNOwnedList<_QNReqCondition>& _QNReqConditionPart::ClauseList(int32_t listType) {
  // Any type other than kQNConditionsWhere yields the HAVING list, so callers must handle
  // kQNConditionsSaved before they come here.
  return listType == kQNConditionsWhere ? where_ : having_;
}

const QNOwnedList<_QNReqCondition>& _QNReqConditionPart::ClauseList(int32_t listType) const {
  return listType == kQNConditionsWhere ? where_ : having_;
}

_QNReqCondition* _QNReqConditionPart::ConditionAt(int index) const {
  return index >= 0 && index < static_cast<int>(conditions_.size()) ? conditions_[static_cast<size_t>(index)]
                                                                    : nullptr;
}

int _QNReqConditionPart::GetConditionCount(int32_t listType) const {
  return listType == kQNConditionsSaved ? static_cast<int>(conditions_.size()) : ClauseList(listType).Count();
}

QNReqCondition* _QNReqConditionPart::GetCondition(int index, int32_t listType) const {
  return listType == kQNConditionsSaved ? ConditionAt(index) : ClauseList(listType).At(index);
}

int32_t _QNReqConditionPart::GetConditionObjectId(int index) const {
  _QNReqCondition* condition = ConditionAt(index);
  return condition ? condition->GetObjectId() : 0;
}

QNNodeId _QNReqConditionPart::GetConditionItemId(int index) const {
  _QNReqCondition* condition = ConditionAt(index);
  // A missing condition gives kQNNoPosition here, while GetConditionObjectId answers 0.
  return condition ? condition->GetItemId() : kQNNoPosition;
}

QNNodeId _QNReqConditionPart::GetConditionSecondaryId(int index) const {
  _QNReqCondition* condition = ConditionAt(index);
  return condition ? condition->GetSecondaryId() : kQNNoPosition;
}

// Adds to the flat list only; neither tree gets a node for the new condition.
QNReqCondition* _QNReqConditionPart::AddCondition() {
  _QNReqCondition* condition = NewCondition();
  if (conditions_.empty()) condition->SetLink(kQNLinkNone);
  conditions_.push_back(condition);
  return condition;
}

QNReqCondition* _QNReqConditionPart::AddCondition(QNReqCondition* condition) {
  if (!condition) return nullptr;
  // The cast is unchecked, so the caller must pass a _QNReqCondition that it is ready to give up:
  // the part owns it from here on.
  auto* own = static_cast<_QNReqCondition*>(condition);
  AdoptCondition(own);
  if (conditions_.empty()) own->SetLink(kQNLinkNone);
  conditions_.push_back(own);
  return own;
}

bool _QNReqConditionPart::AddCondition(const QNReqCondition& condition) {
  // The copy is adopted twice, here and in the pointer overload; the second time finds it owned
  // and changes nothing.
  AddCondition(AdoptCondition(std::make_unique<_QNReqCondition>(static_cast<const _QNReqCondition&>(condition))));
  return true;
}

QNReqCondition* _QNReqConditionPart::InsertCondition(int index, const QNReqCondition& condition) {
  _QNReqCondition* copy =
      AdoptCondition(std::make_unique<_QNReqCondition>(static_cast<const _QNReqCondition&>(condition)));
  bool wasEmpty = conditions_.empty();
  // An index outside the list is pulled to the nearest end: with 3 entries, -2 inserts at 0 and 9
  // inserts at 3.
  index = std::clamp(index, 0, static_cast<int>(conditions_.size()));
  if (index == 0) {
    copy->SetLink(kQNLinkNone);
    copy->SetLevel(0);
  }
  conditions_.insert(conditions_.begin() + index, copy);
  if (!wasEmpty && index == 0) {
    // The former first entry had no link; now that something stands before it, it is joined with
    // AND.
    conditions_[1]->SetLink(kQNLinkAnd);
    if (_QNReqConditionItem* item = ItemAt(copy->GetSecondaryId())) item->SetOperatorState(kQNLinkAnd);
  }
  return copy;
}

bool _QNReqConditionPart::DeleteCondition(int index, int32_t listType) {
  if (listType != kQNConditionsSaved) {
    // Entries of the clause lists are copies the list owns.
    QNOwnedList<_QNReqCondition>& list = ClauseList(listType);
    // Nothing else points into a clause list, so erasing the copy is enough; the trees and the
    // flat list stay as they are.
    if (!list.Erase(index)) return false;
    if (index == 0 && !list.IsEmpty()) list.At(0)->SetLink(kQNLinkNone);
    return true;
  }
  _QNReqCondition* condition = ConditionAt(index);
  if (!condition) return false;
  if (OwnsCondition(condition)) {
    DestroyCondition(condition);  // also gives the new first entry link 1
    return true;
  }
  // A saved entry the part does not own only leaves the list.
  conditions_.erase(conditions_.begin() + index);
  if (index == 0 && !conditions_.empty()) conditions_.front()->SetLink(kQNLinkNone);
  return true;
}

// The target counts positions before the removal, so the condition lands in front of the entry
// that stood at to. In A B C D, moving 0 to 2 leaves B C D and inserts at 1, giving B A C D;
// moving 3 to 1 gives A D B C. A target outside the list means the end.
bool _QNReqConditionPart::MoveCondition(int from, int to) {
  int n = static_cast<int>(conditions_.size());
  if (from < 0 || from >= n) return false;
  _QNReqCondition* condition = conditions_[static_cast<size_t>(from)];
  conditions_.erase(conditions_.begin() + from);
  if (to >= 0 && to < n)
    conditions_.insert(conditions_.begin() + (to > from ? to - 1 : to), condition);
  else
    conditions_.push_back(condition);
  return true;
}

// Removes the source but lets the destination inherit its link and level, so that a group whose
// opening entry goes is still joined to what came before it. A missing source changes nothing;
// with a missing destination the source is deleted all the same.
void _QNReqConditionPart::MergeConditionLink(int destination, int source, int32_t listType) {
  if (destination == source) {
    DeleteCondition(source, listType);
    return;
  }
  QNReqCondition* from = GetCondition(source, listType);
  if (!from) return;
  if (QNReqCondition* to = GetCondition(destination, listType)) {
    to->SetLink(from->GetLink());
    to->SetLevel(from->GetLevel());
  }
  DeleteCondition(source, listType);
}

QNReqCondition* _QNReqConditionPart::FindConditionByElementId(QNNodeId id) const {
  for (_QNReqCondition* condition : conditions_)
    if (condition->GetElementId() == id) return condition;
  return nullptr;
}

int _QNReqConditionPart::FindConditionPosition(QNNodeId itemId, int32_t itemKind) const {
  // A leaf is matched by the condition's item id and an operator by its secondary id, so one
  // number can give different positions for the two kinds.
  if (itemKind != kQNNodeLeaf && itemKind != kQNNodeOperator) return -1;
  for (size_t i = 0; i < conditions_.size(); ++i) {
    QNNodeId id = itemKind == kQNNodeLeaf ? conditions_[i]->GetItemId() : conditions_[i]->GetSecondaryId();
    if (id == itemId) return static_cast<int>(i);
  }
  return -1;
}

int _QNReqConditionPart::FindItemPosition(QNNodeId id) const {
  auto it = std::find(itemOrder_.begin(), itemOrder_.end(), id);
  return it == itemOrder_.end() ? -1 : static_cast<int>(it - itemOrder_.begin());
}

int32_t _QNReqConditionPart::GetOppositeOperator(int32_t op) const {
  // A value that is neither AND nor OR comes back unchanged.
  return op == kQNLinkAnd ? kQNLinkOr : op == kQNLinkOr ? kQNLinkAnd : op;
}

QNReqCondition* _QNReqConditionPart::GetSplitWhereCondition(int index) const {
  return splitWhere_.At(index);
}

QNReqCondition* _QNReqConditionPart::GetSplitHavingCondition(int index) const {
  return splitHaving_.At(index);
}

_QNReqConditionPart* _QNReqConditionPart::GetSplitPart(int index) const {
  // The part keeps ownership of the split part, so the pointer is good only until the split
  // results are deleted.
  return index >= 0 && index < GetSplitPartCount() ? splitParts_[static_cast<size_t>(index)].get() : nullptr;
}

bool _QNReqConditionPart::RemoveCondition(int index) {
  _QNReqCondition* condition = ConditionAt(index);
  if (!condition) return false;
  // Read now, because the condition may be gone by the time RemoveItem needs the id.
  QNNodeId itemId = condition->GetItemId();
  _QNReqConditionElement* element = ElementAt(condition->GetElementId());
  // The element counts only if it really holds this condition; an element that merely has the same
  // id must not be removed for it.
  _QNReqConditionElement* parent = element && element->Condition() == condition ? element->Parent() : nullptr;
  if (parent)
    parent->RemoveChild(element->GetId(), nullptr);
  else
    DestroyCondition(condition);  // a condition no element holds still leaves the list
  RemoveItem(itemId);
  return true;
}

// Copies every condition into both lists, then strikes each one from the list it does not belong
// in: plain and predefined conditions leave HAVING, aggregate ones leave WHERE. An empty flat list
// returns false with both lists cleared.
bool _QNReqConditionPart::ResetClauseLists() {
  // Rebuilt from scratch, so that a second call does not duplicate entries.
  DeleteClauseLists();
  if (conditions_.empty()) return false;
  for (const _QNReqCondition* condition : conditions_) {
    where_.Append(std::make_unique<_QNReqCondition>(*condition));
    having_.Append(std::make_unique<_QNReqCondition>(*condition));
  }
  int n = static_cast<int>(conditions_.size());
  int removedWhere = 0, removedHaving = 0;
  for (int i = 0; i < n; ++i) {
    const _QNReqCondition* condition = conditions_[static_cast<size_t>(i)];
    int nextPrecedence = i + 1 < n ? conditions_[static_cast<size_t>(i + 1)]->GetPrecedence() : 0;
    bool predefined = condition->IsPredefinedCondition();
    QNUniverseItem* object = request_ ? request_->GetObject(condition->GetObjectId()) : nullptr;
    // With no object to classify by, nothing is struck and neither counter moves, so the positions
    // worked out for later entries stay right.
    if (!object && !predefined) continue;  // stays in both lists
    // The test for predefined comes first because object may be null for such a condition.
    bool aggregate = !predefined && object->IsAggregate();
    if (!aggregate) {
      // Earlier removals have shifted the list. For plain, aggregate, plain, the third condition
      // (i = 2) stands at 2 - 1 = 1 in HAVING, as one entry has already gone; the result is WHERE
      // with the first and third and HAVING with the second.
      int p = i - removedHaving;
      // When the next condition has the higher precedence, it takes over the link and level of the
      // one being struck. The last condition compares with 0, so p + 1 is used only when a next
      // entry exists.
      if (condition->GetPrecedence() < nextPrecedence)
        MergeConditionLink(p + 1, p, kQNConditionsHaving);
      else
        DeleteCondition(p, kQNConditionsHaving);
      ++removedHaving;
    } else {
      int p = i - removedWhere;
      if (condition->GetLevel() < nextPrecedence)
        MergeConditionLink(p + 1, p, kQNConditionsWhere);
      else
        DeleteCondition(p, kQNConditionsWhere);
      ++removedWhere;
    }
  }
  if (!having_.IsEmpty()) having_.At(0)->SetLink(kQNLinkNone);
  if (!where_.IsEmpty()) where_.At(0)->SetLink(kQNLinkNone);
  return true;
}

// Works in two passes: the first notes the element ids of conditions that no longer resolve, the
// second prunes them. Pruning during the first would change the list being walked.
void _QNReqConditionPart::CheckConditions() {
  std::vector<QNNodeId> recorded;
  QNQuery* query = request_ ? request_->GetQuery() : nullptr;
  for (const _QNReqCondition* condition : conditions_) {
    int32_t kind = condition->GetKind();
    int32_t id = condition->GetObjectId();
    // Kind 1 is looked up among the universe's conditions and kind 0 among its objects; without a
    // dictionary both count as unknown. A condition that fails here needs no look at its operands.
    if ((kind == 1 && (!dictionary_ || !dictionary_->GetCondition(id))) ||
        (kind == 0 && (!dictionary_ || !dictionary_->GetObject(id)))) {
      recorded.push_back(condition->GetElementId());
      continue;
    }
    for (int k = 0; k < condition->GetOperandCount(); ++k) {
      const _QNReqConditionOperand* operand = condition->OperandAt(k);
      int32_t type = operand->GetType();
      if (type == kQNOperandObject || operand->IsAggregateSubQuery()) {
        // The first value holds the object id; an empty or non-numeric value is looked up as 0.
        if (!dictionary_ || !dictionary_->GetObject(operand->GetValueObjectId(0)))
          recorded.push_back(condition->GetElementId());
      } else if (type >= kQNOperandSubQueryAll && type <= kQNOperandSubQuery) {
        int noted = query ? query->GetCheckFlag() : 0;
        // Cleared before the sub-request is fetched, so that a flag found set afterwards belongs
        // to this operand and not to an earlier check. Without a query, only a null sub-request
        // counts as a failure.
        if (query) query->SetCheckFlag(0);
        QNRequest* sub = condition->GetSubRequest();
        if (sub && !(query && query->GetCheckFlag())) {
          if (query) query->SetCheckFlag(noted);
        } else {
          recorded.push_back(condition->GetElementId());
        }
      }
    }
  }
  if (recorded.empty()) return;
  // Set as soon as anything was noted, even if the loop below finds no element to remove.
  if (request_) request_->SetExtraOption(1);
  bool removed = false;
  for (QNNodeId id : recorded) {
    _QNReqConditionElement* element = ElementAt(id);
    _QNReqConditionElement* parent = element ? element->Parent() : nullptr;
    // Skips an id whose element is no longer there or has no parent. An id can be noted more than
    // once, when several operands of one condition fail.
    if (!parent) continue;
    parent->RemoveChild(id, nullptr);
    // Sub-requests are keyed by the element id, so the one belonging to the pruned condition goes
    // with it.
    if (request_) request_->DeleteSubRequestByKey(id);
    removed = true;
  }
  // The working tree and the flat list follow the pruned saved tree.
  if (removed) {
    // The flat list is rebuilt from the working tree, so the tree must be brought up to date
    // first.
    BuildWorkingTree();
    BuildConditionsFromItems();
  }
}
