// The in-memory universe builder: a JSON document grown by the fluent calls
// and read back through the universe file reader.
#include "universe_json/builder.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

// Doc holds the document and the two lookups that the fluent calls share. Plain tables, aliases
// and derived tables go into one "tables" list, and the lists keep the order of the calls.
struct QNUniverseBuilder::Doc {
  json root;
  json& Array(const char* key) {
    // A list is made on its first use, so a document without joins carries no "joins" key.
    // root[key] alone would give null and not an empty list.
    if (!root.contains(key)) root[key] = json::array();
    return root[key];
  }
  // Gives the first entry with the id, or null when the list or the entry is missing. The pointer
  // leads into the list's storage, so it must be used before another push_back to that list can
  // move the entries.
  json* FindById(const char* key, int32_t id) {
    if (!root.contains(key)) return nullptr;
    for (auto& v : root[key])
      if (v.value("id", 0) == id) return &v;
    return nullptr;
  }
};

QNUniverseBuilder::QNUniverseBuilder(std::string_view name) : doc_(std::make_unique<Doc>()) {
  // "classes" is there from the start, even when no class follows; the other lists appear with
  // their first entry.
  doc_->root = {{"format", "qn-universe"}, {"version", 1}, {"name", std::string(name)}, {"classes", json::array()}};
}

QNUniverseBuilder::~QNUniverseBuilder() = default;

QNUniverseBuilder& QNUniverseBuilder::Parameter(std::string_view section, std::string_view subsection,
                                                std::string_view key, std::string_view value) {
  // operator[] makes the missing levels as it goes, and a later call with the same three names
  // replaces the value.
  doc_->root["parameters"][std::string(section)][std::string(subsection)][std::string(key)] = std::string(value);
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Parameter(std::string_view key, std::string_view value) {
  return Parameter("RDBMS", "GENERAL", key, value);
}

QNUniverseBuilder& QNUniverseBuilder::Parameter(std::string_view key, int32_t value) {
  doc_->root["parameters"]["RDBMS"]["GENERAL"][std::string(key)] = value;
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::StandardOperators() {
  static const std::pair<const char*, const char*> ops[] = {
      {"EQUAL", "="},           {"DIFF", "<>"},
      {"STRICT_SUP", ">"},      {"SUP", ">="},
      {"STRICT_INF", "<"},      {"INF", "<="},
      {"BETWEEN", "BETWEEN"},   {"NOT_BETWEEN", "NOT BETWEEN"},
      {"IN_LIST", "IN"},        {"NOT_IN_LIST", "NOT IN"},
      {"NULL", "IS NULL"},      {"NOT_NULL", "IS NOT NULL"},
      {"MATCH", "LIKE"},        {"NOT_MATCH", "NOT LIKE"},
      {"UNION", "UNION"},       {"INTERSECT", "INTERSECT"},
      {"MINUS", "EXCEPT"}};
  // This replaces what the same keys held: Parameter("MINUS", "MINUS") called earlier ends as
  // "EXCEPT", so a universe's own operators belong after this call.
  for (auto& [k, v] : ops) Parameter(k, v);
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Option(std::string_view key, bool value) {
  doc_->root["options"][std::string(key)] = value;
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Limit(std::string_view key, int32_t value) {
  doc_->root["limits"][std::string(key)] = value;
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Table(int32_t id, std::string_view name, int32_t weight) {
  doc_->Array("tables").push_back({{"id", id}, {"name", std::string(name)}, {"weight", weight}});
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Alias(int32_t id, std::string_view name, int32_t aliasOf, int32_t weight) {
  // An alias shares the "tables" list and its ids, so Restriction finds it by id as it finds a
  // plain table.
  doc_->Array("tables").push_back(
      {{"id", id}, {"name", std::string(name)}, {"alias_of", aliasOf}, {"weight", weight}});
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Derived(int32_t id, std::string_view name, std::string_view definition,
                                              int32_t weight) {
  doc_->Array("tables").push_back(
      {{"id", id}, {"name", std::string(name)}, {"derived", std::string(definition)}, {"weight", weight}});
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Restriction(int32_t tableId, std::string_view sql) {
  // The table must have been added before: an id not yet in the list leaves the document as it is.
  // The first push_back turns the missing "restrictions" into a list.
  if (json* t = doc_->FindById("tables", tableId)) (*t)["restrictions"].push_back(std::string(sql));
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Join(int32_t id, int32_t first, int32_t second, std::string_view sql,
                                           int32_t outer, bool shortcut) {
  // {first, second} starts with a number, so it becomes the array [first, second] and not a key
  // with its value. Whether the tables exist is not checked here.
  doc_->Array("joins").push_back({{"id", id},
                                  {"tables", {first, second}},
                                  {"sql", std::string(sql)},
                                  {"outer", outer},
                                  {"shortcut", shortcut}});
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Context(int32_t id, std::string_view name,
                                              std::initializer_list<int32_t> joins) {
  doc_->Array("contexts").push_back({{"id", id}, {"name", std::string(name)}, {"joins", std::vector<int32_t>(joins)}});
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Class(int32_t id, std::string_view name, int32_t parent, bool shown) {
  doc_->Array("classes").push_back({{"id", id}, {"name", std::string(name)}, {"parent", parent}, {"shown", shown}});
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Object(const QNObjectSpec& s) {
  json o = {{"id", s.id},
            {"name", std::string(s.name)},
            {"class", s.classId},
            {"select", std::string(s.select)},
            {"type", s.dataType},
            {"qualification", s.qualification},
            {"access", s.access},
            {"correlatable", s.correlatable},
            {"shown", s.shown}};
  // An empty WHERE, a negative aggregate and a dimension of 0 mean "not given", and their keys are
  // left out. So aggregate -1 writes nothing, 0 writes false and 1 writes true.
  if (!s.where.empty()) o["where"] = std::string(s.where);
  if (s.aggregate >= 0) o["aggregate"] = s.aggregate != 0;
  if (s.dimension) o["dimension"] = s.dimension;
  doc_->Array("objects").push_back(std::move(o));
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Version(int32_t objectId, std::string_view key, std::string_view select,
                                              std::initializer_list<int32_t> incompatible) {
  // Object must come before Version for the same id, or nothing is added.
  if (json* o = doc_->FindById("objects", objectId))
    (*o)["versions"].push_back({{"key", std::string(key)},
                                {"select", std::string(select)},
                                {"incompatible", std::vector<int32_t>(incompatible)}});
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Condition(int32_t id, std::string_view name, int32_t classId,
                                                std::string_view where) {
  doc_->Array("conditions").push_back(
      {{"id", id}, {"name", std::string(name)}, {"class", classId}, {"where", std::string(where)}});
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Hierarchy(int32_t id, std::string_view name,
                                                std::initializer_list<int32_t> levels, int32_t mode) {
  doc_->Array("hierarchies").push_back(
      {{"id", id}, {"name", std::string(name)}, {"mode", mode}, {"levels", std::vector<int32_t>(levels)}});
  return *this;
}

QNUniverseBuilder& QNUniverseBuilder::Incompatible(int32_t itemA, int32_t itemB, int32_t reason) {
  doc_->Array("incompatible").push_back({{"items", {itemA, itemB}}, {"reason", reason}});
  return *this;
}

bool QNUniverseBuilder::RemoveItem(int32_t id) {
  bool removed = false;
  // The id is looked for in the three lists of items; tables, joins and contexts have ids that
  // this call does not touch.
  for (const char* key : {"classes", "objects", "conditions"}) {
    if (!doc_->root.contains(key)) continue;
    json& a = doc_->root[key];
    // Going from the end keeps the indexes still to be visited right after an erase, and i-- > 0
    // stops at 0 without wrapping, also for an empty list.
    for (size_t i = a.size(); i-- > 0;)
      if (a[i].value("id", 0) == id) {
        a.erase(i);
        removed = true;
      }
  }
  if (!removed) return false;
  // What names the item goes with it, so the rest still reads.
  if (doc_->root.contains("hierarchies"))
    for (auto& h : doc_->root["hierarchies"]) {
      auto& levels = h["levels"];
      // Levels [5, 7, 5] without item 5 become [7]; the hierarchy itself stays.
      for (size_t i = levels.size(); i-- > 0;)
        if (levels[i] == id) levels.erase(i);
    }
  if (doc_->root.contains("incompatible")) {
    json& rules = doc_->root["incompatible"];
    for (size_t i = rules.size(); i-- > 0;)
      if (rules[i]["items"][0] == id || rules[i]["items"][1] == id) rules.erase(i);
  }
  if (doc_->root.contains("objects"))
    for (auto& o : doc_->root["objects"])
      if (o.value("dimension", 0) == id) o.erase("dimension");
  return true;
}

// Object keys come out in alphabetical order, not in the order of the calls. Texts must be valid
// UTF-8, as dump throws on others.
QNString QNUniverseBuilder::ToJson() const { return QNString(doc_->root.dump(2)); }

QNSuccess QNUniverseBuilder::Build(std::unique_ptr<QNFileUniverse>& out, QNString& error) const {
  // The document is passed on as text and stays unchanged, so the builder can grow further and
  // build again; each result has a model of its own.
  return QNFileUniverse::FromText(doc_->root.dump(), QNUniverseLoadOptions{}, out, error);
}

std::unique_ptr<QNFileUniverse> QNUniverseBuilder::Build() const {
  std::unique_ptr<QNFileUniverse> out;
  QNString error;
  // The contract of this overload: a universe that does not load is null.
  (void)Build(out, error);
  return out;
}
