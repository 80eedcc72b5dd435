// QNFileUniverse and the facade objects through which it answers: options,
// parameters, dictionary, tables, joins, contexts and hierarchies, each
// reading the universe's current model.
#include "universe_json/file_universe.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "credentials.h"
#include "file_text.h"
#include "json_reader.h"
#include "model.h"

using qn_universe::ItemImpl;
using qn_universe::UniverseModel;

namespace {

// Every facade reads the model through the universe's current pointer, so a
// refresh changes what they answer without changing the facades themselves.
class ModelView {
 public:
  // Takes the address of the pointer, because a copy of the pointer itself would keep answering
  // from the replaced model after Reload.
  explicit ModelView(const UniverseModel* const* model) : model_(model) {}
  [[nodiscard]] const UniverseModel& M() const { return **model_; }

 private:
  const UniverseModel* const* model_;
};

class OptionsFacade final : public QNUniverseOptions, ModelView {
 public:
  using ModelView::ModelView;
  [[nodiscard]] QNString GetUniverseName() const override { return QNString(M().name); }
  [[nodiscard]] QNString GetDisplayName() const override { return QNString(M().displayName); }
  // Two reasons are known, 0 and 1; for another value the range test answers no before the index
  // is used.
  [[nodiscard]] QNBool IsSplitAllowed(int32_t reason) const override {
    return QNToBool(reason >= 0 && reason < 2 && M().splitAllowed[static_cast<size_t>(reason)]);
  }
  [[nodiscard]] QNBool IsCartesianForbidden() const override { return QNToBool(M().cartesianForbidden); }
  [[nodiscard]] QNBool AreCombinedRequestsAllowed() const override { return QNToBool(M().combinedAllowed); }
  [[nodiscard]] QNBool GetOperandListSwitch(int32_t which) const override {
    return QNToBool(which >= 0 && which < 2 && M().operandList[static_cast<size_t>(which)]);
  }
};

// Answers from the model, except for name_, which SetName keeps in the facade: it survives a
// refresh, and while it is empty the universe's own name is given.
class ParametersFacade final : public QNParameters, ModelView {
 public:
  using ModelView::ModelView;
  void SetName(std::string_view name) override { name_ = QNString(name); }
  [[nodiscard]] QNString GetName() const override { return name_.IsEmpty() ? QNString(M().name) : name_; }
  QNSuccess GetText(int32_t key, QNString& out) const override {
    switch (key) {
      case kQNTextSourceName: out = QNString(M().name); break;
      case kQNTextRdbmsName: out = Definition().GetRDBMSName(); break;
      case kQNTextNetworkLayer: out = Definition().GetNetworkLayer(); break;
      case kQNTextConnectionName: out = Definition().GetName(); break;
      case kQNTextDescription: out = QNString(M().description); break;
      case kQNTextDisplayName: out = QNString(M().displayName); break;
      default: return QNSuccess::Fail();
    }
    return QNSuccess::Ok();
  }
  [[nodiscard]] QNString GetSourceName() const override { return QNString(M().name); }
  [[nodiscard]] QNString GetConnectionName() const override { return Definition().GetName(); }
  [[nodiscard]] QNString GetRdbmsName() const override { return Definition().GetRDBMSName(); }
  [[nodiscard]] QNString GetNetworkLayer() const override { return Definition().GetNetworkLayer(); }
  [[nodiscard]] QNString GetConnectString() const override { return Definition().GetConnectString(); }
  [[nodiscard]] QNString GetExtraText() const override { return Definition().GetExtraText(); }
  [[nodiscard]] QNString GetUserName() const override {
    return QNString(qn_universe::LookUpCredential(M().connection.user));
  }
  [[nodiscard]] QNString GetPassword() const override {
    return QNString(qn_universe::LookUpCredential(M().connection.password));
  }
  [[nodiscard]] int16_t GetConnectionId() const override { return static_cast<int16_t>(M().connection.id); }
  [[nodiscard]] int32_t GetConnectionValueA() const override { return M().connection.valueA; }
  [[nodiscard]] int32_t GetConnectionValueB() const override { return Definition().GetValue(); }
  [[nodiscard]] QNBool IsRowLimitSet() const override { return QNToBool(M().rowLimitSet); }
  // 0 stands for "not set", whatever number the model holds, so a caller that must tell a limit of
  // 0 from none asks IsRowLimitSet. The time and long text limits work the same way.
  [[nodiscard]] int32_t GetRowLimit() const override { return M().rowLimitSet ? M().rowLimit : 0; }
  [[nodiscard]] QNBool IsTimeLimitSet() const override { return QNToBool(M().timeLimitSet); }
  [[nodiscard]] int32_t GetTimeLimit() const override { return M().timeLimitSet ? M().timeLimit : 0; }
  [[nodiscard]] QNBool IsLongTextLimitSet() const override { return QNToBool(M().longLimitSet); }
  [[nodiscard]] int32_t GetLongTextLimit() const override { return M().longLimitSet ? M().longLimit : 0; }
  [[nodiscard]] const QNOperatorEntry* GetOperator(std::string_view name) const override {
    // The entry belongs to the model. The pointer stays good after a refresh, as replaced models
    // are kept, but then shows the old entry.
    auto it = M().operators.find(name);
    return it == M().operators.end() ? nullptr : &it->second;
  }
  QNSuccess GetString(std::string_view section, std::string_view subsection, std::string_view key,
                      QNString& out) const override {
    const qn_universe::ParameterValue* v = Find(section, subsection, key);
    if (!v) return QNSuccess::Fail();
    out = QNString(v->text);
    return QNSuccess::Ok();
  }
  QNSuccess GetInt(std::string_view section, std::string_view subsection, std::string_view key,
                   int32_t& out) const override {
    const qn_universe::ParameterValue* v = Find(section, subsection, key);
    // A value that is present but not an integer fails like a missing one, and out keeps what it
    // had.
    if (!v || !v->isInt) return QNSuccess::Fail();
    out = static_cast<int32_t>(v->number);
    return QNSuccess::Ok();
  }
  [[nodiscard]] QNString GetUnionText() const override { return General("UNION"); }
  [[nodiscard]] QNString GetIntersectText() const override { return General("INTERSECT"); }
  [[nodiscard]] QNString GetMinusText() const override { return General("MINUS"); }
  [[nodiscard]] QNBool IsGroupByPosition() const override { return Flag("GROUPBY_POSITION"); }
  [[nodiscard]] QNBool IsWithoutContexts() const override { return Flag("WITHOUT_CONTEXTS"); }
  [[nodiscard]] QNBool IsColumnAliasing() const override { return Flag("COLUMN_ALIASING"); }
  // The parameter says the opposite, so a universe that does not set it has DISTINCT.
  [[nodiscard]] QNBool IsDistinctAvailable() const override { return QNToBool(!Flag("NO_DISTINCT")); }

 private:
  const QNConnectionDefinition& Definition() const { return M().connection.definition; }
  const qn_universe::ParameterValue* Find(std::string_view section, std::string_view subsection,
                                          std::string_view key) const {
    // find is used at the three levels because the model is const and a lookup must not add
    // sections to it.
    auto s = M().parameters.find(std::string(section));
    if (s == M().parameters.end()) return nullptr;
    auto sub = s->second.find(std::string(subsection));
    if (sub == s->second.end()) return nullptr;
    auto k = sub->second.find(std::string(key));
    return k == sub->second.end() ? nullptr : &k->second;
  }
  QNString General(std::string_view key) const {
    QNString out;
    // A parameter the file does not set reads as empty text.
    (void)GetString(kQNRdbmsSection, kQNGeneralSection, key, out);
    return out;
  }
  QNBool Flag(std::string_view key) const {
    int32_t v = 0;
    // The integer 1 switches a flag on; a missing value, 0 and 2 read as off.
    return QNToBool(GetInt(kQNRdbmsSection, kQNGeneralSection, key, v).IsSuccess() && v == 1);
  }
  QNString name_;
};

class FilterImpl final : public QNUniverseObjectFilter {
 public:
  [[nodiscard]] int16_t GetIndex() const override { return index_; }
  void SetIndex(int16_t index) override { index_ = index; }
  // An index of 0, 1 or 2 lets through the items of that qualification; another one, such as the
  // initial -1, lets through everything. With index 2 an item of qualification 0 is refused.
  [[nodiscard]] bool Accepts(const ItemImpl& item) const {
    return index_ < 0 || index_ > 2 || item.qualification == index_;
  }

 private:
  int16_t index_ = -1;
};

// Without a match the find calls answer 0 and the get calls null. The lists hold ids, are made
// with new for the caller and go back through ReleaseList.
class DictionaryFacade final : public QNUniverseDictionary, ModelView {
 public:
  using ModelView::ModelView;
  [[nodiscard]] QNUniverseItem* GetObject(int32_t id) const override { return OfType(id, kQNItemObject); }
  [[nodiscard]] QNUniverseItem* GetCondition(int32_t id) const override { return OfType(id, kQNItemCondition); }
  [[nodiscard]] QNUniverseItem* GetClass(int32_t id) const override { return OfType(id, kQNItemClass); }
  // Unlike the three calls above, this one takes an item of whatever type.
  [[nodiscard]] QNUniverseItem* GetItem(int32_t id) const override { return M().Item(id); }
  [[nodiscard]] int32_t FindClassId(std::string_view className) const override {
    for (const auto& item : M().items)
      if (item->type == kQNItemClass && QNString(item->name).EqualsNoCase(className)) return item->id;
    return 0;
  }
  [[nodiscard]] int32_t FindObjectId(std::string_view className, std::string_view objectName) const override {
    return FindMember(kQNItemObject, className, objectName);
  }
  [[nodiscard]] int32_t FindConditionId(std::string_view className, std::string_view name) const override {
    return FindMember(kQNItemCondition, className, name);
  }
  [[nodiscard]] QNIntList* GetChildClasses(int32_t classId, int32_t recursive, int32_t flags) const override {
    auto* list = new QNIntList();
    AddChildClasses(*list, classId, recursive != 0, flags, 0);
    return list;
  }
  [[nodiscard]] QNIntList* GetClassObjects(int32_t classId, int32_t recursive, const QNUniverseObjectFilter* filter,
                                           int32_t flags) const override {
    auto* list = new QNIntList();
    // A null filter, or one made by another class, comes out as null here and then filters
    // nothing.
    auto* f = dynamic_cast<const FilterImpl*>(filter);
    AddMembers(*list, M().classObjects, classId, recursive != 0, flags, f, 0);
    return list;
  }
  [[nodiscard]] QNIntList* GetClassConditions(int32_t classId, int32_t recursive, int32_t flags) const override {
    auto* list = new QNIntList();
    AddMembers(*list, M().classConditions, classId, recursive != 0, flags, nullptr, 0);
    return list;
  }
  void ReleaseList(QNIntList* list) const override { delete list; }
  [[nodiscard]] int32_t GetClassCount() const override { return Count(kQNItemClass); }
  [[nodiscard]] int32_t GetObjectCount() const override { return Count(kQNItemObject); }
  [[nodiscard]] int32_t GetConditionCount() const override { return Count(kQNItemCondition); }

 private:
  ItemImpl* OfType(int32_t id, int32_t type) const {
    ItemImpl* item = M().Item(id);
    // Classes, objects and conditions share one id lookup, so the type is checked afterwards:
    // GetObject with the id of a class gives null and not the class.
    return item && item->type == type ? item : nullptr;
  }
  int32_t Count(int32_t type) const {
    return static_cast<int32_t>(std::count_if(M().items.begin(), M().items.end(),
                                              [type](const auto& i) { return i->type == type; }));
  }
  static bool Listed(const ItemImpl& item, int32_t flags) {
    // A shown item needs the shown bit and a hidden one the hidden bit, so flags with neither list
    // nothing.
    return item.shown ? (flags & kQNListShown) != 0 : (flags & kQNListHidden) != 0;
  }
  int32_t FindMember(int32_t type, std::string_view className, std::string_view name) const {
    for (const auto& item : M().items) {
      // The search goes on when the name fits but the class does not, since two classes may hold
      // the same name: for "Revenue" in "Stock", an earlier "Revenue" in "Sales" is passed over.
      if (item->type != type || !QNString(item->name).EqualsNoCase(name)) continue;
      const ItemImpl* cls = M().Item(item->classId);
      if (cls && QNString(cls->name).EqualsNoCase(className)) return item->id;
    }
    return 0;
  }
  static const std::vector<int32_t>& Ids(const std::unordered_map<int32_t, std::vector<int32_t>>& map, int32_t id) {
    // The shared empty list lets the function return a reference also for an id without an entry,
    // with nothing added to the map.
    static const std::vector<int32_t> none;
    auto it = map.find(id);
    return it == map.end() ? none : it->second;
  }
  // Depth is bounded by the class count: the reader refuses parent cycles.
  void AddChildClasses(QNIntList& out, int32_t classId, bool recursive, int32_t flags, size_t depth) const {
    if (depth > M().items.size()) return;
    for (int32_t id : Ids(M().childClasses, classId)) {
      const ItemImpl* cls = M().Item(id);
      // A class that the flags leave out is skipped with its whole subtree, even where a class
      // below it would be listed. AddMembers differs: it goes down into classes without looking at
      // their flags.
      if (!Listed(*cls, flags)) continue;
      out.Append(id);
      if (recursive) AddChildClasses(out, id, true, flags, depth + 1);
    }
  }
  void AddMembers(QNIntList& out, const std::unordered_map<int32_t, std::vector<int32_t>>& members, int32_t classId,
                  bool recursive, int32_t flags, const FilterImpl* filter, size_t depth) const {
    if (depth > M().items.size()) return;
    // The id lists must name items of this same model, because Item's answer is used here without
    // a test for null.
    for (int32_t id : Ids(members, classId)) {
      const ItemImpl* item = M().Item(id);
      if (Listed(*item, flags) && (!filter || filter->Accepts(*item))) out.Append(id);
    }
    if (!recursive) return;
    for (int32_t sub : Ids(M().childClasses, classId))
      AddMembers(out, members, sub, true, flags, filter, depth + 1);
  }
};

class TablesFacade final : public QNUniverseTables, ModelView {
 public:
  using ModelView::ModelView;
  [[nodiscard]] int32_t GetTableCount() const override { return static_cast<int32_t>(M().tables.size()); }
  [[nodiscard]] QNPtrList<QNUniverseTable>* GetTableList(int32_t what) const override {
    auto* list = new QNPtrList<QNUniverseTable>();
    // With kQNTablesPlain, aliases (aliasOf not 0) and derived tables are left out; another value
    // lists every table.
    for (const auto& t : M().tables)
      if (what != kQNTablesPlain || (t->aliasOf == 0 && !t->derived)) list->Append(t.get());
    return list;
  }
  void ReleaseList(QNPtrList<QNUniverseTable>* list) const override { delete list; }
  [[nodiscard]] QNUniverseTable* GetTable(int32_t id) const override {
    auto it = M().tableById.find(id);
    return it == M().tableById.end() ? nullptr : it->second;
  }
  [[nodiscard]] QNBool HasRestrictions(int32_t tableId) const override {
    const auto* t = M().Table(tableId);
    return QNToBool(t && !t->restrictions.empty());
  }
  [[nodiscard]] QNPtrList<QNUniverseItem>* GetRestrictions(int32_t tableId) const override {
    const auto* t = M().Table(tableId);
    // Null says that the table does not exist, while a table without restrictions gets an empty
    // list.
    if (!t) return nullptr;
    auto* list = new QNPtrList<QNUniverseItem>();
    for (const auto& r : t->restrictions) list->Append(r.get());
    return list;
  }
  void ReleaseRestrictions(QNPtrList<QNUniverseItem>* list) const override { delete list; }
  [[nodiscard]] const QNTableTextMap& GetTableTextMap() const override { return M().tableTexts; }
};

class JoinsFacade final : public QNUniverseJoins, ModelView {
 public:
  using ModelView::ModelView;
  [[nodiscard]] int32_t GetJoinCount() const override { return static_cast<int32_t>(M().joins.size()); }
  // The index is a position in the list, not a join's id, and one outside the list gives null.
  [[nodiscard]] QNUniverseJoin* GetJoin(int32_t index) const override {
    return index >= 0 && index < GetJoinCount() ? M().joins[static_cast<size_t>(index)].get() : nullptr;
  }
  [[nodiscard]] QNUniverseJoin* GetJoinById(int32_t id) const override {
    auto it = M().joinById.find(id);
    return it == M().joinById.end() ? nullptr : it->second;
  }
  [[nodiscard]] int32_t GetJoinIndex(int32_t id) const override {
    auto it = M().joinIndex.find(id);
    // The -1 for an unknown id can go straight into GetJoin, which answers it with null.
    return it == M().joinIndex.end() ? -1 : it->second;
  }
};

class ContextsFacade final : public QNUniverseContexts, ModelView {
 public:
  using ModelView::ModelView;
  [[nodiscard]] int32_t GetContextCount() const override { return static_cast<int32_t>(M().contexts.size()); }
  [[nodiscard]] QNPtrList<QNUniverseContext>* GetContextList(int32_t first, int32_t) const override {
    auto* list = new QNPtrList<QNUniverseContext>();
    // first is the position to start from: of three contexts, 1 gives the last two, 3 gives none,
    // and a negative number counts as 0. The second argument is not used.
    for (size_t i = static_cast<size_t>(std::max(first, 0)); i < M().contexts.size(); ++i)
      list->Append(M().contexts[i].get());
    return list;
  }
  void ReleaseList(QNPtrList<QNUniverseContext>* list) const override { delete list; }
  [[nodiscard]] QNUniverseContext* GetContext(int32_t id) const override {
    auto it = M().contextById.find(id);
    return it == M().contextById.end() ? nullptr : it->second;
  }
};

class HierarchiesFacade final : public QNUniverseHierarchyProvider, ModelView {
 public:
  using ModelView::ModelView;
  [[nodiscard]] int32_t GetMode() const override { return M().hierarchyMode; }
  [[nodiscard]] int32_t GetHierarchyCount(int32_t mode) const override {
    return static_cast<int32_t>(std::count_if(M().hierarchies.begin(), M().hierarchies.end(),
                                              [mode](const auto& h) { return h->mode == mode; }));
  }
  [[nodiscard]] QNUniverseHierarchy* GetHierarchy(int32_t mode, int32_t index) const override {
    // The index counts within the mode, as && stops before index-- when the mode differs. For
    // hierarchies of modes 0, 1 and 0, GetHierarchy(0, 1) lowers the index to 0 at the first,
    // skips the second and returns the third.
    for (const auto& h : M().hierarchies)
      if (h->mode == mode && index-- == 0) return h.get();
    return nullptr;
  }
  [[nodiscard]] QNUniverseHierarchy* GetHierarchyById(int32_t mode, int32_t id) const override {
    for (const auto& h : M().hierarchies)
      if (h->mode == mode && h->id == id) return h.get();
    return nullptr;
  }
  [[nodiscard]] QNUniverseHierarchy* FindHierarchyOfObject(int32_t mode, int32_t objectId) const override {
    // A level below 0 means that the object is not in the hierarchy. Where several hold it, the
    // first in the model's order wins.
    for (const auto& h : M().hierarchies)
      if (h->mode == mode && h->GetObjectLevel(objectId) >= 0) return h.get();
    return nullptr;
  }
};

// Skips blanks, "--" line comments and "/* */" comments.
size_t SkipSpace(std::string_view s, size_t i) {
  while (i < s.size()) {
    // An opening parenthesis counts as a blank, so "(SELECT 1)" still begins with the word SELECT
    // for AcceptsStatement.
    if (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' || s[i] == '(') {
      ++i;
    } else if (s.substr(i, 2) == "--") {
      size_t e = s.find('\n', i);
      i = e == std::string_view::npos ? s.size() : e + 1;
    } else if (s.substr(i, 2) == "/*") {
      // The search starts behind the two opening characters, so that the opening star cannot also
      // close the comment. An unclosed comment runs to the end of the text.
      size_t e = s.find("*/", i + 2);
      i = e == std::string_view::npos ? s.size() : e + 2;
    } else {
      break;
    }
  }
  return i;
}

bool StartsWithWord(std::string_view s, std::string_view word) {
  if (s.size() < word.size() || !QNString(s.substr(0, word.size())).EqualsNoCase(word)) return false;
  if (s.size() == word.size()) return true;
  // The word must end here: "SELECTED" is refused, while "SELECT*" passes. The cast below is
  // needed because isalnum is undefined for negative values.
  char c = s[word.size()];
  return !(std::isalnum(static_cast<unsigned char>(c)) || c == '_');
}

}  // namespace

// The facades hold the address of current, so a State must stay where it was made; it sits on the
// heap behind state_ for the universe's whole life.
struct QNFileUniverse::State {
  std::unique_ptr<UniverseModel> model;
  const UniverseModel* current = nullptr;
  // Models replaced by a refresh: kept so that items handed out before stay valid.
  std::vector<std::unique_ptr<UniverseModel>> retired;
  OptionsFacade options{&current};
  ParametersFacade parameters{&current};
  DictionaryFacade dictionary{&current};
  TablesFacade tables{&current};
  JoinsFacade joins{&current};
  ContextsFacade contexts{&current};
  HierarchiesFacade hierarchies{&current};
  std::vector<std::unique_ptr<FilterImpl>> filters;
  int32_t userAccessLevel = 0;
  int32_t stateValue = 0;
  QNString containerRef;
  // Neither the sender nor the check connection below is owned here; both must outlive their use
  // or be set to null first.
  QNObject* sender = nullptr;
  QNUniverseCheckConnection* checkConnection = nullptr;
};

QNFileUniverse::QNFileUniverse(std::unique_ptr<UniverseModel> model) : state_(std::make_unique<State>()) {
  state_->model = std::move(model);
  // The facades were built while current was still null; with this line they can answer.
  state_->current = state_->model.get();
}

QNFileUniverse::~QNFileUniverse() = default;

QNString QNUniverseProfileOrEnvironment(const QNString& given) {
  if (!given.IsEmpty()) return given;
  const char* fromEnvironment = std::getenv("QN_UNIVERSE_PROFILE");
  return fromEnvironment && *fromEnvironment ? QNString(fromEnvironment) : given;
}

// Leaves out null on failure, so a universe held there before is gone. The container reference
// stays empty, as no file is involved.
QNSuccess QNFileUniverse::FromText(std::string_view json, const QNUniverseLoadOptions& options,
                                   std::unique_ptr<QNFileUniverse>& out, QNString& error) {
  std::unique_ptr<UniverseModel> model;
  std::string why;
  QNSuccess s = qn_universe::ReadUniverseModel(json, options, model, why);
  if (s.IsFailure()) {
    error = QNString(why);
    out.reset();
    return s;
  }
  out.reset(new QNFileUniverse(std::move(model)));
  return QNSuccess::Ok();
}

QNSuccess QNFileUniverse::FromFile(std::string_view path, const QNUniverseLoadOptions& options,
                                   std::unique_ptr<QNFileUniverse>& out, QNString& error) {
  std::string text;
  std::string why;
  // Cleared at once, so that the failures below leave null.
  out.reset();
  if (QNSuccess s = qn_universe::ReadUniverseFile(path, qn_universe::MaxUniverseFileBytes(), text, why);
      s.IsFailure()) {
    error = QNString(why);
    return s;
  }
  QNUniverseLoadOptions fileOptions = options;
  // A base folder given by the caller wins. Otherwise it is the folder of the file, made absolute:
  // "data/sales.json" read from "/srv" gives "/srv/data". It is set on a copy, as the caller's
  // options are const.
  if (fileOptions.baseFolder.IsEmpty()) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
    if (!ec) fileOptions.baseFolder = QNString(absolute.parent_path().string());
  }
  std::unique_ptr<UniverseModel> model;
  if (QNSuccess s = qn_universe::ReadUniverseModelConsuming(text, fileOptions, model, why); s.IsFailure()) {
    // The path is put in front here because the model reader is given just the text; the messages
    // of ReadUniverseFile name it already.
    error = QNString(std::string(path) + ": " + why);
    return s;
  }
  out.reset(new QNFileUniverse(std::move(model)));
  // The repository's Refresh reads the file again from this path.
  out->SetContainerRef(path, 1);
  return QNSuccess::Ok();
}

QNSuccess QNFileUniverse::Reload(std::string_view json, const QNUniverseLoadOptions& options, QNString& error) {
  std::unique_ptr<UniverseModel> model;
  std::string why;
  // The new model is built beside the old one, which stays in use when the text does not load.
  QNSuccess s = qn_universe::ReadUniverseModel(json, options, model, why);
  if (s.IsFailure()) {
    error = QNString(why);
    return s;
  }
  // The old model keeps its address when it moves to retired, so current stays good until it is
  // switched below. Each successful reload adds one model, which is freed with the universe.
  state_->retired.push_back(std::move(state_->model));
  state_->model = std::move(model);
  state_->current = state_->model.get();
  return QNSuccess::Ok();
}

void QNFileUniverse::SetCheckConnection(QNUniverseCheckConnection* connection) {
  state_->checkConnection = connection;
}
QNString QNFileUniverse::GetProfile() const { return QNString(state_->current->profile); }

QNConnectionDefinition QNFileUniverse::GetConnectionDefinition() const {
  return state_->current->connection.definition;
}

// The facades belong to the universe and keep their addresses over a refresh, so callers may hold
// on to them while it is open.
QNUniverseOptions* QNFileUniverse::GetOptions() const { return &state_->options; }
QNParameters* QNFileUniverse::GetParameters() const {
  // Null tells the caller that the model has no parameters. The facade exists all the same, and
  // GetText uses it directly.
  return state_->current->hasParameters ? &state_->parameters : nullptr;
}
QNUniverseDictionary* QNFileUniverse::GetDictionary() const { return &state_->dictionary; }
QNUniverseJoins* QNFileUniverse::GetJoins() const { return &state_->joins; }
QNUniverseContexts* QNFileUniverse::GetContexts() const { return &state_->contexts; }
QNUniverseTables* QNFileUniverse::GetTables() const { return &state_->tables; }
QNUniverseHierarchyProvider* QNFileUniverse::GetHierarchyProvider() const { return &state_->hierarchies; }

QNBool QNFileUniverse::AreObjectsCompatible(const QNUniverseItem& a, const QNUniverseItem& b,
                                            int32_t& reason) const {
  const int32_t ia = a.GetId(), ib = b.GetId();
  // Pairs are looked up with the lower id first: items 7 and 3 become (3, 7), so the order of the
  // arguments does not matter.
  const std::pair<int32_t, int32_t> key = std::minmax(ia, ib);
  auto it = state_->current->incompatibleReason.find(key);
  // No rule for the pair means compatible, and reason is then not written.
  if (it == state_->current->incompatibleReason.end()) return QNTrue;
  reason = it->second;
  return QNFalse;
}

int32_t QNFileUniverse::AreCompatible(int32_t itemIdA, int32_t itemIdB) const {
  // The same question for bare ids, answered from a set because no reason is asked for: 0 for a
  // pair with a rule, 1 otherwise.
  return state_->current->incompatible.count(std::pair<int32_t, int32_t>(std::minmax(itemIdA, itemIdB))) ? 0 : 1;
}

int32_t QNFileUniverse::GetUserAccessLevel() const { return state_->userAccessLevel; }
void QNFileUniverse::SetUserAccessLevel(int32_t level) { state_->userAccessLevel = level; }
QNBool QNFileUniverse::IsItemAvailable(int32_t itemId) const {
  // An unknown item is not available. An access of -1 counts as 65535 below, so a user level of 10
  // does not reach it, and level 0 reaches just the items of access 0.
  const ItemImpl* item = state_->current->Item(itemId);
  // Access levels are unsigned 16-bit values, as the object lists compare them.
  return QNToBool(item && static_cast<uint16_t>(item->access) <= static_cast<uint16_t>(state_->userAccessLevel));
}

QNUniverseObjectFilter* QNFileUniverse::GetObjectFilter() {
  // The universe owns the filter, which lets everything through until SetIndex is called and lasts
  // until it is released or the universe goes.
  state_->filters.push_back(std::make_unique<FilterImpl>());
  return state_->filters.back().get();
}

void QNFileUniverse::ReleaseObjectFilter(QNUniverseObjectFilter* filter) {
  auto& f = state_->filters;
  // Matching is by address, so a pointer that was not handed out here removes nothing.
  f.erase(std::remove_if(f.begin(), f.end(), [filter](const auto& p) { return p.get() == filter; }), f.end());
}

int32_t QNFileUniverse::GetStateValue() const { return state_->stateValue; }
void QNFileUniverse::SetStateValue(int32_t value, int32_t) { state_->stateValue = value; }

QNSuccess QNFileUniverse::Prepare() {
  // The items of the model now in use are reset; those of retired models are left as they are.
  for (auto& item : state_->model->items) item->Reset();
  return QNSuccess::Ok();
}

QNSuccess QNFileUniverse::AfterRefresh() { return Prepare(); }

QNString QNFileUniverse::GetContainerRef() const { return state_->containerRef; }
void QNFileUniverse::SetContainerRef(std::string_view ref, int32_t) { state_->containerRef = QNString(ref); }
QNObject* QNFileUniverse::GetSender() const { return state_->sender; }
void QNFileUniverse::SetSender(QNObject* sender) { state_->sender = sender; }

// Goes to the facade and not through GetParameters, so the name and the description are found also
// when the universe has no parameters.
QNString QNFileUniverse::GetText(int32_t key) const {
  QNString out;
  // A text the universe does not hold reads as empty.
  (void)state_->parameters.GetText(key, out);
  return out;
}

QNBool QNFileUniverse::AcceptsStatement(std::string_view sql) const {
  size_t i = SkipSpace(sql, 0);
  std::string_view rest = sql.substr(i);
  if (!StartsWithWord(rest, "SELECT") && !StartsWithWord(rest, "WITH")) return QNFalse;
  // One statement only: a ";" outside quotes may end it, with nothing after.
  char quote = 0;
  for (size_t k = 0; k < rest.size(); ++k) {
    char c = rest[k];
    // Inside quotes just the same character ends them, so the ";" in 'a;b' is text and a double
    // quote within single ones changes nothing. A doubled quote closes and opens again at once,
    // which comes to the same.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      // Blanks and comments may follow the ";": "SELECT 1; " passes, while "SELECT 1; DELETE FROM
      // t" and "SELECT 1;;" are refused.
      if (SkipSpace(rest, k + 1) < rest.size()) return QNFalse;
    }
  }
  // A quote still open at the end refuses the statement.
  return QNToBool(quote == 0);
}

QNUniverseCheckConnection* QNFileUniverse::GetCheckConnection() const { return state_->checkConnection; }
