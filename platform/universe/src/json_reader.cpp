// The JSON universe reader. nlohmann-json parses without exceptions; every
// value is type-checked before it is read, so that a malformed file gives a
// message and never an exception or a half-built model.
#include "json_reader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <nlohmann/json.hpp>

#include "name_text.h"

namespace qn_universe {
namespace {

using json = nlohmann::json;

// These are the keys that ReadParameterSet looks up under section RDBMS, sub-section GENERAL. A
// key there that is not in this list stays an ordinary parameter and makes no operator entry.
constexpr const char* kOperatorNames[] = {"EQUAL",    "DIFF",        "STRICT_SUP", "SUP",         "STRICT_INF",
                                          "INF",      "BETWEEN",     "NOT_BETWEEN", "IN_LIST",    "NOT_IN_LIST",
                                          "NULL",     "NOT_NULL",    "MATCH",       "NOT_MATCH"};

// Scans the raw text before any document is built, counting only brackets that stand outside
// strings. The depth is raised before it is compared, so exactly kMaxJsonDepth open levels pass
// and one more fails. Bracket kinds are not matched against each other, since the parser that runs
// next does that.
bool TooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == ']' || c == '}') {
      // A stray closing bracket can take the depth below zero. That needs no check here, because
      // the parser stops with an error at that same bracket.
      --depth;
    }
  }
  return false;
}

// Only the text is folded; the searched word is compared as given, so a caller must pass it in the
// form FoldName produces.
bool ContainsNoCase(std::string_view text, std::string_view what) {
  return FoldName(text).find(what) != std::string::npos;
}

std::string Quote(std::string_view s) { return "\"" + EscapeControls(s) + "\""; }

// nlohmann-json keeps non-negative integers as unsigned: read both kinds,
// clamping what does not fit.
bool AsInt64(const json& v, int64_t& out) {
  // The unsigned test has to come first: is_number_integer is true for unsigned values too, and
  // reading a large one as int64_t would wrap. 18446744073709551615 becomes INT64_MAX, which a
  // range check then refuses, rather than -1.
  if (v.is_number_unsigned()) {
    out = static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX));
    return true;
  }
  if (v.is_number_integer()) {
    out = v.get<int64_t>();
    return true;
  }
  // Fractions, strings, booleans and null end here with out untouched. Even 3.0 is refused,
  // because the library stores it as a floating-point number.
  return false;
}

// A relative SQLite database path written in the file names a file beside
// it, wherever the program runs; ":memory:" and "file:" URIs stay as given.
std::string ResolveSqlitePath(std::string_view networkLayer, const std::string& connect, const std::string& folder) {
  constexpr std::string_view kSqliteLayer = "sqlite";
  // Only the first argument is lowered, so kSqliteLayer itself must stay in lower case. The cast
  // is needed because tolower is undefined for a negative char.
  const auto sameLetter = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
  const bool sqlite = networkLayer.size() == kSqliteLayer.size() &&
                      std::equal(networkLayer.begin(), networkLayer.end(), kSqliteLayer.begin(), sameLetter);
  // Besides the URI and memory forms, an absolute path, an empty text and a call without a base
  // folder come back unchanged. The size comparison above also keeps std::equal from reading past
  // the end of kSqliteLayer.
  if (!sqlite || folder.empty() || connect.empty() || connect[0] == '/' || connect == ":memory:" ||
      connect.rfind("file:", 0) == 0)
    return connect;
  // The join is purely textual: the folder "/data/u" with "../db/a.sqlite" gives
  // "/data/db/a.sqlite". The disk is not consulted, so the file need not exist and symbolic links
  // are not followed.
  return (std::filesystem::path(folder) / connect).lexically_normal().string();
}

// "the profiles are "a", "b"": what a caller naming an unknown profile may choose.
std::string ProfileList(const json& profiles) {
  std::string list;
  // The library's default object type keeps its keys sorted, so the names are listed in sorted
  // order and not in the order of the file.
  for (auto it = profiles.begin(); it != profiles.end(); ++it) {
    if (!it.key().empty() && it.key()[0] == '_') continue;
    list += (list.empty() ? "" : ", ") + Quote(it.key());
  }
  return "the profiles are " + list;
}

// Fills one UniverseModel from one parsed document. The methods return false as soon as something
// is wrong and their callers pass that straight up, so after a failure the model is partly filled
// and must be thrown away, as Build does. A Reader serves a single Read, since the error text and
// the item paths gather over its lifetime.
class Reader {
 public:
  explicit Reader(UniverseModel& m) : m_(m) {}

  // Takes the document as writable because the list readers set each element to null once it is
  // read. After a call the root can't be read again.
  bool Read(json& root, const QNUniverseLoadOptions& options);
  std::string error;

 private:
  // The folder a relative SQLite database path of the file is read against.
  std::string baseFolder_;
  bool Fail(const std::string& path, const std::string& message) {
    // The first message is kept and later ones are dropped, so the error names the original cause.
    // The constant false result lets callers write "return Fail(...)". An empty path stands for a
    // problem with the load as a whole.
    if (error.empty()) error = path.empty() ? message : path + ": " + message;
    return false;
  }
  // Keys are shown escaped: a path must never carry a control character.
  static std::string At(const std::string& path, std::string_view key) {
    // Paths grow one step at a time: At("tables", 2) gives "tables[2]", and adding the key "name"
    // gives "tables[2].name". At the root, where the path is empty, no leading dot is written.
    return path.empty() ? EscapeControls(key) : path + "." + EscapeControls(key);
  }
  static std::string At(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

  bool CheckObject(const json& v, const std::string& path, std::initializer_list<const char*> allowed);
  bool Str(const json& o, const std::string& path, const char* key, bool required, std::string& out);
  bool CheckName(std::string_view name, const std::string& path);
  bool Name(const json& o, const std::string& path, const char* key, bool required, std::string& out);
  bool CheckParameterNames(const json& set, const std::string& path);
  bool Int(const json& o, const std::string& path, const char* key, bool required, int64_t min,
           int64_t max, int32_t& out);
  bool Bool(const json& o, const std::string& path, const char* key, bool& out);
  bool Array(const json& o, const std::string& path, const char* key, bool required, const json*& out);
  bool Array(json& o, const std::string& path, const char* key, bool required, json*& out);
  bool TableRef(const json& v, const std::string& path, int32_t& out);
  bool TableRefs(const json& o, const std::string& path, const char* key, std::vector<int32_t>& out);
  bool Sql(const std::string& raw, const std::string& path, SqlText& out);
  bool ItemId(const json& o, const std::string& path, int32_t& out);

  bool ReadOptions(const json& root);
  bool ReadLimits(const json& root);
  bool SettingRef(const json& o, const std::string& path, const char* key, CredentialSource& out);
  bool ReadConnectionObject(const json& o, const std::string& path, Connection& c);
  bool ReadConnections(const json& root);
  bool ReadParameters(const json& root, const QNUniverseLoadOptions& options);
  bool ReadParameterSet(const json& set, const std::string& path);
  bool ReadTables(json& root);
  bool ReadJoins(json& root);
  bool ReadContexts(json& root);
  bool ReadClasses(json& root);
  bool ReadObjects(json& root);
  bool ReadVersions(const json& o, const std::string& path, ItemImpl& item);
  bool ReadConditions(json& root);
  bool LinkItems(const json& root);
  bool ReadHierarchies(json& root);
  bool ReadIncompatible(json& root);

  UniverseModel& m_;
  // Filled by ItemId and used for two things: spotting an id given twice, and telling LinkItems
  // where an item stood, which the document can no longer show once its elements are set to null.
  std::unordered_map<int32_t, std::string> itemPath_;  // where each item id was given
};

// An unlisted key is an error and is not ignored, so a misspelt optional field can't silently fall
// back to its default. Only the key names are checked here; the values are left to the typed
// readers. A new field must be added both to the caller's list and to the code that reads it.
bool Reader::CheckObject(const json& v, const std::string& path, std::initializer_list<const char*> allowed) {
  if (!v.is_object()) return Fail(path, "expected an object");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    if (!k.empty() && k[0] == '_') continue;  // comments
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; }))
      return Fail(At(path, k), "unknown key");
  }
  return true;
}

// An absent optional key leaves out as it was, so the default already in the model stands. A key
// given as null is not absent and fails the type check. "Required" asks only for presence: an
// empty string passes, and callers that need text test for it themselves.
bool Reader::Str(const json& o, const std::string& path, const char* key, bool required, std::string& out) {
  auto it = o.find(key);
  if (it == o.end()) return required ? Fail(At(path, key), "missing field") : true;
  if (!it->is_string()) return Fail(At(path, key), "expected a string");
  out = it->get<std::string>();
  return true;
}

bool Reader::CheckName(std::string_view name, const std::string& path) {
  const size_t at = FindControlCharacter(name);
  if (at == std::string_view::npos) return true;
  // The array takes its size from a sample of the output, six characters and the terminator. A
  // code point needing more than four hex digits would be cut short by snprintf, not written past
  // the end.
  char code[sizeof "U+0000"];
  std::snprintf(code, sizeof code, "U+%04X", ControlCodePoint(name, at));
  return Fail(path, std::string("a name holds no control character: ") + code + " at byte " + std::to_string(at) +
                        " of " + Quote(name));
}

// A string that names something: no control character in it.
bool Reader::Name(const json& o, const std::string& path, const char* key, bool required, std::string& out) {
  // When an optional key is absent, the check runs on what out already held, which for the callers
  // here is the default or empty value.
  return Str(o, path, key, required, out) && CheckName(out, At(path, key));
}

// Bounds are compared in 64 bits before the value is narrowed, so an oversized number is reported
// and not wrapped: 3000000000 for "rows" fails against 0..2147483647. The min and max passed in
// must themselves fit in 32 bits, or the final cast would no longer keep the value.
bool Reader::Int(const json& o, const std::string& path, const char* key, bool required, int64_t min,
                 int64_t max, int32_t& out) {
  auto it = o.find(key);
  if (it == o.end()) return required ? Fail(At(path, key), "missing field") : true;
  int64_t v = 0;
  if (!AsInt64(*it, v)) return Fail(At(path, key), "expected an integer");
  if (v < min || v > max)
    return Fail(At(path, key), "value " + std::to_string(v) + " out of range " + std::to_string(min) + ".." +
                                   std::to_string(max));
  out = static_cast<int32_t>(v);
  return true;
}

// There is no required form. An absent key leaves out alone, which ReadObjects relies on when it
// sets computed defaults first and then lets the file override them.
bool Reader::Bool(const json& o, const std::string& path, const char* key, bool& out) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  if (!it->is_boolean()) return Fail(At(path, key), "expected true or false");
  out = it->get<bool>();
  return true;
}

// Success with a null pointer means that an optional list is absent, so callers must test the
// pointer before using it; with required set, success means the pointer is good. The pointer leads
// into the document and is valid only until that part of it is freed.
bool Reader::Array(const json& o, const std::string& path, const char* key, bool required, const json*& out) {
  out = nullptr;
  auto it = o.find(key);
  if (it == o.end()) return required ? Fail(At(path, key), "missing field") : true;
  if (!it->is_array()) return Fail(At(path, key), "expected an array");
  out = &*it;
  return true;
}

// The writable form, for the lists whose elements are freed once read.
bool Reader::Array(json& o, const std::string& path, const char* key, bool required, json*& out) {
  const json* found = nullptr;
  // The search and its messages stay in the const form, so both forms treat absent and mistyped
  // lists alike.
  const bool ok = Array(std::as_const(o), path, key, required, found);
  out = const_cast<json*>(found);  // `o` is writable: so is what it holds
  return ok;
}

// Accepts a table by id or by name and gives back the id in both cases. The JSON type decides: 12
// is an id, while "12" is looked up as a name. The lookups use the indexes filled by the first
// pass of ReadTables, so nothing may call this before that pass is done.
bool Reader::TableRef(const json& v, const std::string& path, int32_t& out) {
  if (int64_t id = 0; AsInt64(v, id)) {
    // The range is tested before the cast. Without that, 4294967297 would narrow to 1 and quietly
    // pick another table.
    auto it = id > 0 && id <= INT32_MAX ? m_.tableById.find(static_cast<int32_t>(id)) : m_.tableById.end();
    if (it == m_.tableById.end()) return Fail(path, "unknown table " + std::to_string(id));
    out = it->second->id;
    return true;
  }
  if (v.is_string()) {
    auto it = m_.tableByName.find(FoldName(v.get<std::string>()));
    if (it == m_.tableByName.end()) return Fail(path, "unknown table " + Quote(v.get<std::string>()));
    out = it->second->id;
    return true;
  }
  return Fail(path, "expected a table id or name");
}

bool Reader::TableRefs(const json& o, const std::string& path, const char* key, std::vector<int32_t>& out) {
  const json* a = nullptr;
  if (!Array(o, path, key, false, a)) return false;
  if (!a) return true;
  for (size_t i = 0; i < a->size(); ++i) {
    int32_t t = 0;
    if (!TableRef((*a)[i], At(At(path, key), i), t)) return false;
    // Repeats are dropped and the first position is kept. Because TableRef has already turned
    // names into ids, a table listed once by id and once by name counts as one.
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return true;
}

// Table names inside the SQL are resolved through the model while the text is parsed, so the first
// pass of ReadTables must have registered the names. The parser's reason is reported under the
// path of the field the text came from.
bool Reader::Sql(const std::string& raw, const std::string& path, SqlText& out) {
  std::string why;
  if (!out.Parse(raw, [this](std::string_view n) { return m_.ResolveTable(n); }, why)) return Fail(path, why);
  return true;
}

// Reads the "id" of a class, object or condition: one id space for the three.
bool Reader::ItemId(const json& o, const std::string& path, int32_t& out) {
  if (!Int(o, path, "id", true, 1, INT32_MAX, out)) return false;
  // emplace leaves an existing entry alone, so on a repeat "it" refers to the earlier item and the
  // message can name both places, as in "objects[3].id: duplicate item id 7 (also classes[0])".
  auto [it, fresh] = itemPath_.emplace(out, path);
  if (!fresh)
    return Fail(At(path, "id"), "duplicate item id " + std::to_string(out) + " (also " + it->second + ")");
  return true;
}

// The whole section and each key in it are optional; whatever is left out keeps the value the
// model started with.
bool Reader::ReadOptions(const json& root) {
  auto it = root.find("options");
  if (it == root.end()) return true;
  const std::string path = "options";
  if (!CheckObject(*it, path, {"split_allowed", "cartesian_forbidden", "combined_requests_allowed", "operand_list"}))
    return false;
  // Both of these keys hold a pair of booleans. The size is tested before the elements are
  // touched, so a shorter list is never indexed past its end.
  for (const char* key : {"split_allowed", "operand_list"}) {
    auto a = it->find(key);
    if (a == it->end()) continue;
    if (!a->is_array() || a->size() != 2 || !(*a)[0].is_boolean() || !(*a)[1].is_boolean())
      return Fail(At(path, key), "expected an array of two booleans");
    // Wrapping the key in a string_view compares characters; comparing the two pointers directly
    // would not be reliable.
    auto& dst = std::string_view(key) == "split_allowed" ? m_.splitAllowed : m_.operandList;
    dst = {(*a)[0].get<bool>(), (*a)[1].get<bool>()};
  }
  return Bool(*it, path, "cartesian_forbidden", m_.cartesianForbidden) &&
         Bool(*it, path, "combined_requests_allowed", m_.combinedAllowed);
}

bool Reader::ReadLimits(const json& root) {
  auto it = root.find("limits");
  if (it == root.end()) return true;
  if (!CheckObject(*it, "limits", {"rows", "time", "long_text"})) return false;
  // Presence is recorded apart from the value, so a limit given as 0 can be told from one that was
  // not given. The flags are set before the values are checked, which does no harm because a
  // failed read discards the model.
  m_.rowLimitSet = it->contains("rows");
  m_.timeLimitSet = it->contains("time");
  m_.longLimitSet = it->contains("long_text");
  return Int(*it, "limits", "rows", false, 0, INT32_MAX, m_.rowLimit) &&
         Int(*it, "limits", "time", false, 0, INT32_MAX, m_.timeLimit) &&
         Int(*it, "limits", "long_text", false, 0, INT32_MAX, m_.longLimit);
}

// A text that holds a password item: a password key of a key=value list
// ("PWD=...", "password=...", "Pass=...") or the password of a URL. Paths and
// other plain texts are left alone.
bool HoldsPassword(std::string_view text) {
  // Tests the common keys first. This is a plain search, so it also matches inside a longer key,
  // such as "dbpassword=".
  if (ContainsNoCase(text, "password=") || ContainsNoCase(text, "pwd=")) return true;
  // Without an equals sign or a URL scheme mark there is no place for a password item, so a plain
  // path is accepted here and never reaches the redaction step.
  if (text.find('=') == std::string_view::npos && text.find("://") == std::string_view::npos) return false;
  // Redaction serves as the detector: if it changes the text, there was something to hide. A
  // change to what RedactConnectString rewrites therefore also changes which universe files are
  // accepted.
  return QNConnectionDefinition::RedactConnectString(text).view() != text;
}

// Both fields must be present when the reference is given, but only the key has to be non-empty;
// an empty section passes.
bool Reader::SettingRef(const json& o, const std::string& path, const char* key, CredentialSource& out) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  const std::string p = At(path, key);
  if (!CheckObject(*it, p, {"section", "key"}) || !Name(*it, p, "section", true, out.settingSection) ||
      !Name(*it, p, "key", true, out.settingKey))
    return false;
  if (out.settingKey.empty()) return Fail(At(p, "key"), "empty setting key");
  return true;
}

// The "password" key is looked for ahead of CheckObject, which would only call it an unknown key
// and not point to the fields that replace it. User and password sources go into c itself, while
// the remaining connection texts are gathered in locals and become the definition at the end.
bool Reader::ReadConnectionObject(const json& o, const std::string& path, Connection& c) {
  // A password written into the file would be readable by anyone who can read
  // the universe; credentials come from the environment or the settings.
  if (o.is_object() && o.contains("password"))
    return Fail(At(path, "password"), "a universe file holds no password (use password_env or password_setting)");
  if (!CheckObject(o, path,
                   {"name", "rdbms", "network_layer", "connect", "connect_env", "user", "user_env", "user_setting",
                    "password_env", "password_setting", "extra", "id", "value_a", "value_b"}))
    return false;
  std::string name, rdbms, networkLayer, connect, connectEnv, extra;
  int32_t valueB = 0;
  if (!Name(o, path, "name", false, name) || !Str(o, path, "rdbms", false, rdbms) ||
      !Str(o, path, "network_layer", false, networkLayer) || !Str(o, path, "connect", false, connect) ||
      !Name(o, path, "connect_env", false, connectEnv) || !Str(o, path, "user", false, c.user.literal) ||
      !Name(o, path, "user_env", false, c.user.env) || !SettingRef(o, path, "user_setting", c.user) ||
      !Name(o, path, "password_env", false, c.password.env) ||
      !SettingRef(o, path, "password_setting", c.password) || !Str(o, path, "extra", false, extra) ||
      !Int(o, path, "id", false, 0, 65535, c.id) || !Int(o, path, "value_a", false, INT32_MIN, INT32_MAX, c.valueA) ||
      !Int(o, path, "value_b", false, INT32_MIN, INT32_MAX, valueB))
    return false;
  const char* const noPassword = "a universe file holds no password (use password_env or password_setting)";
  // These checks look at what the file itself says, so they must run before the environment
  // variable may replace connect. The message carries the field's path but not its text, so the
  // password is not repeated in the error.
  if (HoldsPassword(connect)) return Fail(At(path, "connect"), noPassword);
  if (HoldsPassword(extra)) return Fail(At(path, "extra"), noPassword);
  if (!connectEnv.empty()) {
    const char* v = std::getenv(connectEnv.c_str());
    // A set and non-empty variable wins and is used exactly as it stands, without being joined to
    // the base folder. An unset or empty one falls back to the path from the file, which is
    // resolved like any other.
    if (v && *v) connect = v;
    else connect = ResolveSqlitePath(networkLayer, connect, baseFolder_);
  } else {
    connect = ResolveSqlitePath(networkLayer, connect, baseFolder_);
  }
  // Built last, since connect only now has its final value. valueB goes into the definition,
  // whereas valueA was stored in c directly.
  c.definition = QNConnectionDefinition(name, networkLayer, connect, rdbms, extra, valueB);
  return true;
}

// "connection" is the connection of a file without profiles and of every
// profile that "connections" does not name; "connections" gives profiles
// their own. Every entry is checked, whichever profile is in use.
bool Reader::ReadConnections(const json& root) {
  // Needs m_.profile, so ReadParameters must have run. The shared connection is stored first and
  // is overwritten only if the active profile has an entry of its own.
  auto single = root.find("connection");
  if (single != root.end() && !ReadConnectionObject(*single, "connection", m_.connection)) return false;
  auto named = root.find("connections");
  if (named == root.end()) return true;
  auto profiles = root.find("profiles");
  if (profiles == root.end()) return Fail("connections", "given without profiles");
  if (!named->is_object()) return Fail("connections", "expected an object of connections by profile");
  for (auto it = named->begin(); it != named->end(); ++it) {
    if (!it.key().empty() && it.key()[0] == '_') continue;
    const std::string path = At("connections", it.key());
    // A connection for a profile that does not exist is an error even if that profile was not
    // asked for; otherwise a misspelt name would leave the shared connection in use unnoticed.
    if (!profiles->contains(it.key())) return Fail(path, "unknown profile " + Quote(it.key()));
    // Each entry is read into a fresh object and replaces the shared connection whole. Fields left
    // out of a profile's entry are not filled in from "connection".
    Connection c;
    if (!ReadConnectionObject(*it, path, c)) return false;
    if (it.key() == m_.profile) m_.connection = std::move(c);
  }
  return true;
}

// The names of sections, sub-sections and keys of a parameter set, checked
// in every profile whichever is in use; the values' types are checked where
// the set is read.
bool Reader::CheckParameterNames(const json& set, const std::string& path) {
  // A value of the wrong type is passed over at each level, not reported. ReadParameterSet reports
  // it for the set in use, so a profile that is not in use may hold mistyped values and the file
  // still loads.
  if (!set.is_object()) return true;
  for (auto s = set.begin(); s != set.end(); ++s) {
    if (!s.key().empty() && s.key()[0] == '_') continue;
    const std::string sp = At(path, s.key());
    if (!CheckName(s.key(), sp)) return false;
    if (!s->is_object()) continue;
    for (auto sub = s->begin(); sub != s->end(); ++sub) {
      if (!sub.key().empty() && sub.key()[0] == '_') continue;
      const std::string subPath = At(sp, sub.key());
      if (!CheckName(sub.key(), subPath)) return false;
      if (!sub->is_object()) continue;
      for (auto k = sub->begin(); k != sub->end(); ++k)
        if ((k.key().empty() || k.key()[0] != '_') && !CheckName(k.key(), At(subPath, k.key()))) return false;
    }
  }
  return true;
}

// Flattens the set into m_.parameters by section, sub-section and key. Names are not checked for
// control characters here, so CheckParameterNames must have passed on the same set, as it has on
// both routes through ReadParameters.
bool Reader::ReadParameterSet(const json& set, const std::string& path) {
  if (!set.is_object()) return Fail(path, "expected an object of sections");
  for (auto s = set.begin(); s != set.end(); ++s) {
    if (!s.key().empty() && s.key()[0] == '_') continue;
    const std::string sp = At(path, s.key());
    if (!s->is_object()) return Fail(sp, "expected an object of sub-sections");
    for (auto sub = s->begin(); sub != s->end(); ++sub) {
      if (!sub.key().empty() && sub.key()[0] == '_') continue;
      const std::string subPath = At(sp, sub.key());
      if (!sub->is_object()) return Fail(subPath, "expected an object of keys");
      for (auto k = sub->begin(); k != sub->end(); ++k) {
        if (!k.key().empty() && k.key()[0] == '_') continue;
        ParameterValue v;
        if (k->is_string()) {
          v.text = k->get<std::string>();
          char* end = nullptr;
          // A string that is wholly a 32-bit integer also gets a number, and its text is kept as
          // written. "25" gives the number 25, while "25 rows" stops before the end and stays
          // text. "3000000000" parses but is out of range, and a longer run of digits is clamped
          // by strtoll and fails the same range test.
          long long n = std::strtoll(v.text.c_str(), &end, 10);
          v.isInt = !v.text.empty() && end && *end == '\0' && n >= INT32_MIN && n <= INT32_MAX;
          v.number = v.isInt ? n : 0;
        } else if (int64_t n = 0; AsInt64(*k, n) && n >= INT32_MIN && n <= INT32_MAX) {
          v.isInt = true;
          v.number = n;
          v.text = std::to_string(n);
        } else {
          // Fractions, booleans, null, nested values and integers beyond 32 bits all end here.
          return Fail(At(subPath, k.key()), "expected a string or a 32-bit integer");
        }
        m_.parameters[s.key()][sub.key()][k.key()] = std::move(v);
      }
    }
  }
  // Set even when the set holds no sections, so a file that gives empty parameters differs from
  // one that gives none.
  m_.hasParameters = true;
  // find is used and not the index operator, which would add an empty RDBMS section to the model
  // just by looking for it.
  auto sec = m_.parameters.find("RDBMS");
  if (sec != m_.parameters.end()) {
    auto gen = sec->second.find("GENERAL");
    if (gen != sec->second.end())
      for (const char* name : kOperatorNames) {
        // A key with an empty text makes no entry in m_.operators, though it still stands in
        // m_.parameters. An integer value does make one, because its text form was filled in
        // above.
        auto k = gen->second.find(name);
        if (k != gen->second.end() && !k->second.text.empty())
          m_.operators[name] = QNOperatorEntry{QNString(name), QNString(k->second.text)};
      }
  }
  return true;
}

// Settles which parameter set applies: the single "parameters" object, one of "profiles", or none.
// It also fixes m_.profile, which ReadConnections needs afterwards.
bool Reader::ReadParameters(const json& root, const QNUniverseLoadOptions& options) {
  auto single = root.find("parameters");
  auto profiles = root.find("profiles");
  if (single != root.end() && profiles != root.end())
    return Fail("profiles", "a universe has either parameters or profiles, not both");
  if (single != root.end()) {
    // A profile asked for by the caller must exist. Ignoring the request would load the universe
    // with settings other than those the caller named.
    if (!options.profile.IsEmpty())
      return Fail("", "unknown parameter profile " + Quote(options.profile.view()) + " (the file has no profiles)");
    return CheckParameterNames(*single, "parameters") && ReadParameterSet(*single, "parameters");
  }
  if (profiles == root.end()) {
    if (root.contains("default_profile")) return Fail("default_profile", "given without profiles");
    if (!options.profile.IsEmpty())
      return Fail("", "unknown parameter profile " + Quote(options.profile.view()) + " (the file has no profiles)");
    return true;
  }
  if (!profiles->is_object() || profiles->empty()) return Fail("profiles", "expected an object of named profiles");
  // Names are checked in all the profiles before one is chosen, so a bad name is found whichever
  // profile the caller asks for.
  for (auto it = profiles->begin(); it != profiles->end(); ++it)
    if (!CheckName(it.key(), At("profiles", it.key())) || !CheckParameterNames(*it, At("profiles", it.key())))
      return false;
  std::string chosen;
  // The default is required and must name an existing profile even when the caller picks another
  // one, so a file can't load for some callers and fail for those who rely on the default.
  if (!Name(root, "", "default_profile", true, chosen)) return false;
  if (!profiles->contains(chosen))
    return Fail("default_profile", "unknown profile " + Quote(chosen) + " (" + ProfileList(*profiles) + ")");
  // The caller's choice takes precedence over the default. It has not been checked yet, hence the
  // second lookup and its own message.
  if (!options.profile.IsEmpty()) chosen = options.profile.str();
  auto p = profiles->find(chosen);
  if (p == profiles->end())
    return Fail("profiles", "unknown parameter profile " + Quote(chosen) + " (" + ProfileList(*profiles) + ")");
  m_.profile = chosen;
  // The name can be joined to the path without escaping, because it matches a profile key that
  // CheckName has already accepted.
  return ReadParameterSet(*p, "profiles." + chosen);
}

bool Reader::ReadTables(json& root) {
  json* a = nullptr;
  if (!Array(root, "", "tables", true, a)) return false;
  if (a->empty()) return Fail("tables", "a universe needs at least one table");
  // First pass: ids and names, so that aliases, derived tables and every SQL
  // text can refer to any table, wherever it stands in the list.
  for (size_t i = 0; i < a->size(); ++i) {
    const std::string path = At("tables", i);
    const json& o = (*a)[i];
    if (!CheckObject(o, path, {"id", "name", "weight", "alias_of", "derived", "restrictions"})) return false;
    auto t = std::make_unique<TableImpl>();
    t->model = &m_;
    // INT32_MIN itself is refused as a weight, so an accepted weight can be negated without
    // leaving 32 bits.
    if (!Int(o, path, "id", true, 1, INT32_MAX, t->id) || !Name(o, path, "name", true, t->name) ||
        !Int(o, path, "weight", false, INT32_MIN + 1, INT32_MAX, t->weight))
      return false;
    if (t->name.empty()) return Fail(At(path, "name"), "empty table name");
    if (t->name.find_first_of("()") != std::string::npos)
      return Fail(At(path, "name"), "a table name holds no parentheses");
    if (m_.tableById.count(t->id)) return Fail(At(path, "id"), "duplicate table id " + std::to_string(t->id));
    // The indexes hold plain pointers and m_.tables owns the objects. Moving the unique_ptr
    // afterwards does not move the table, so the pointer stays good. If the name is taken, emplace
    // inserts nothing and no pointer to the discarded table is left behind.
    auto [it, fresh] = m_.tableByName.emplace(FoldName(t->name), t.get());
    if (!fresh) return Fail(At(path, "name"), "duplicate table name " + Quote(t->name));
    m_.tableById[t->id] = t.get();
    m_.tables.push_back(std::move(t));
  }
  for (size_t i = 0; i < a->size(); ++i) {
    const std::string path = At("tables", i);
    json& o = (*a)[i];
    // Position i in the document matches position i in m_.tables, because the first pass adds
    // exactly one table per element or fails. Skipping an element there would attach definitions
    // to the wrong tables.
    TableImpl& t = *m_.tables[i];
    auto alias = o.find("alias_of");
    std::string derived;
    // The local stays empty both when the key is absent and when it is given as an empty string.
    // The contains tests below tell the two apart, so an empty definition is reported and not
    // taken for a plain table.
    if (!Str(o, path, "derived", false, derived)) return false;
    if (alias != o.end() && o.contains("derived")) return Fail(path, "a table is not both an alias and derived");
    if (alias != o.end()) {
      if (!TableRef(*alias, At(path, "alias_of"), t.aliasOf)) return false;
      const TableImpl* target = m_.Table(t.aliasOf);
      if (target == &t) return Fail(At(path, "alias_of"), "a table is not an alias of itself");
      if (target->aliasOf != 0 || target->derived)
        return Fail(At(path, "alias_of"), "an alias refers to a plain table, not " + Quote(target->name));
    }
    // A derived table's mark lets the SQL refer to its own columns, but its
    // definition cannot name the table itself.
    if (o.contains("derived")) {
      if (derived.empty()) return Fail(At(path, "derived"), "empty derived-table definition");
      if (!Sql(derived, At(path, "derived"), t.definition)) return false;
      // The check needs the parsed definition, since that is where the table names in the SQL have
      // become ids. The derived flag is set only after it has passed.
      if (std::find(t.definition.Tables().begin(), t.definition.Tables().end(), t.id) != t.definition.Tables().end())
        return Fail(At(path, "derived"), "a derived table's definition names the table itself");
      t.derived = true;
    }
    const json* r = nullptr;
    if (!Array(o, path, "restrictions", false, r)) return false;
    for (size_t k = 0; r && k < r->size(); ++k) {
      const std::string rp = At(At(path, "restrictions"), k);
      if (!(*r)[k].is_string() || (*r)[k].get<std::string>().empty())
        return Fail(rp, "expected a non-empty SQL condition");
      // A restriction becomes a condition item owned by its table. It gets no id and is put in
      // neither m_.items nor m_.itemById, so LinkItems does not visit it and ComputeTables has to
      // be called here.
      auto item = std::make_unique<ItemImpl>();
      item->type = kQNItemCondition;
      item->model = &m_;
      // Numbered from 1 for the reader: the entry at index 0 of a table "orders" is named "orders
      // restriction 1", while an error path for it still shows [0].
      item->name = t.name + " restriction " + std::to_string(k + 1);
      if (!Sql((*r)[k].get<std::string>(), rp, item->where)) return false;
      item->ComputeTables();
      t.restrictions.push_back(std::move(item));
    }
    // The alias iterator and the restriction pointer r lead into this element, so nothing may use
    // them after this line.
    o = nullptr;  // read: freed, so that the document shrinks as the model grows
  }
  return true;
}

// Runs after ReadTables, since both the table pair and the SQL are resolved against the registered
// tables. The whole list may be absent, which leaves a model without joins.
bool Reader::ReadJoins(json& root) {
  json* a = nullptr;
  if (!Array(root, "", "joins", false, a)) return false;
  for (size_t i = 0; a && i < a->size(); ++i) {
    const std::string path = At("joins", i);
    json& o = (*a)[i];
    if (!CheckObject(o, path, {"id", "tables", "sql", "outer", "shortcut"})) return false;
    auto j = std::make_unique<JoinImpl>();
    j->model = &m_;
    std::string sql;
    if (!Int(o, path, "id", true, 1, INT32_MAX, j->id) || !Str(o, path, "sql", true, sql) ||
        !Int(o, path, "outer", false, 0, 2, j->outer) || !Bool(o, path, "shortcut", j->shortcut))
      return false;
    if (m_.joinById.count(j->id)) return Fail(At(path, "id"), "duplicate join id " + std::to_string(j->id));
    auto t = o.find("tables");
    if (t == o.end()) return Fail(At(path, "tables"), "missing field");
    if (!t->is_array() || t->size() != 2) return Fail(At(path, "tables"), "expected two tables");
    if (!TableRef((*t)[0], At(At(path, "tables"), size_t{0}), j->first) ||
        !TableRef((*t)[1], At(At(path, "tables"), size_t{1}), j->second))
      return false;
    if (sql.empty()) return Fail(At(path, "sql"), "empty join condition");
    if (!Sql(sql, At(path, "sql"), j->sql)) return false;
    // The test goes one way only: each table named in the SQL must be one of the pair, but the SQL
    // need not name both. For a join of tables 1 and 2, a condition naming 1 and 3 fails and one
    // naming only 1 passes.
    for (int32_t ref : j->sql.Tables())
      if (ref != j->first && ref != j->second)
        return Fail(At(path, "sql"), "the join condition names " + Quote(m_.TableSqlName(ref)) +
                                         ", which is not one of the join's tables");
    // Recorded before the push, while the current size is still the index the new join is about to
    // take. After the push it would be one too high.
    m_.joinIndex[j->id] = static_cast<int32_t>(m_.joins.size());
    m_.joinById[j->id] = j.get();
    m_.joins.push_back(std::move(j));
    o = nullptr;
  }
  return true;
}

// A context is given as a list of join ids, so joins must be read first. Its tables are not
// written in the file; they are collected from both ends of the listed joins.
bool Reader::ReadContexts(json& root) {
  json* a = nullptr;
  if (!Array(root, "", "contexts", false, a)) return false;
  for (size_t i = 0; a && i < a->size(); ++i) {
    const std::string path = At("contexts", i);
    json& o = (*a)[i];
    if (!CheckObject(o, path, {"id", "name", "description", "joins"})) return false;
    auto c = std::make_unique<ContextImpl>();
    if (!Int(o, path, "id", true, 1, INT32_MAX, c->id) || !Name(o, path, "name", true, c->name) ||
        !Str(o, path, "description", false, c->description))
      return false;
    if (m_.contextById.count(c->id)) return Fail(At(path, "id"), "duplicate context id " + std::to_string(c->id));
    const json* joins = nullptr;
    if (!Array(o, path, "joins", true, joins)) return false;
    for (size_t k = 0; k < joins->size(); ++k) {
      const std::string jp = At(At(path, "joins"), k);
      const json& v = (*joins)[k];
      int64_t id = 0;
      if (!AsInt64(v, id)) return Fail(jp, "expected a join id");
      // An id outside 1..INT32_MAX is turned into "not found" before the cast, so it can't wrap
      // round to the id of a real join.
      auto j = id > INT32_MAX || id < 1 ? m_.joinById.end() : m_.joinById.find(static_cast<int32_t>(id));
      // dump() shows the value as the file holds it, even where AsInt64 has clamped it.
      if (j == m_.joinById.end()) return Fail(jp, "unknown join " + v.dump());
      // HasJoin sees the joins added so far, so the second mention of an id is the one reported.
      if (c->HasJoin(j->first)) return Fail(jp, "join " + v.dump() + " listed twice");
      c->joins.push_back(j->first);
      c->tables.insert(j->second->first);
      c->tables.insert(j->second->second);
    }
    m_.contextById[c->id] = c.get();
    m_.contexts.push_back(std::move(c));
    o = nullptr;
  }
  return true;
}

// The key "classes" must be present, but an empty list is accepted. A parent may stand later in
// the list than its child, so parent ids are only range-checked here and are resolved in
// LinkItems. A parent of 0, or none given, puts the class at the top.
bool Reader::ReadClasses(json& root) {
  json* a = nullptr;
  if (!Array(root, "", "classes", true, a)) return false;
  for (size_t i = 0; i < a->size(); ++i) {
    const std::string path = At("classes", i);
    json& o = (*a)[i];
    if (!CheckObject(o, path, {"id", "name", "parent", "shown", "description"})) return false;
    auto c = std::make_unique<ItemImpl>();
    c->type = kQNItemClass;
    c->model = &m_;
    if (!ItemId(o, path, c->id) || !Name(o, path, "name", true, c->name) ||
        !Int(o, path, "parent", false, 0, INT32_MAX, c->classId) || !Bool(o, path, "shown", c->shown) ||
        !Str(o, path, "description", false, c->description))
      return false;
    if (c->name.empty()) return Fail(At(path, "name"), "empty class name");
    m_.itemById[c->id] = c.get();
    m_.items.push_back(std::move(c));
    o = nullptr;
  }
  return true;
}

// Accepts a name or the numeric code itself, which is stored without mapping. Names must match
// exactly, in lower case. On failure out is untouched and the caller supplies the message.
bool ParseDataType(const json& v, int32_t& out) {
  if (int64_t n = 0; AsInt64(v, n)) {
    if (n < 1 || n > 5) return false;
    out = static_cast<int32_t>(n);
    return true;
  }
  if (!v.is_string()) return false;
  static const std::pair<const char*, int32_t> names[] = {
      {"number", kQNDataNumber}, {"character", kQNDataCharacter}, {"date", kQNDataDate},
      {"other", kQNDataOther},   {"long_text", kQNDataLongText}};
  for (auto& [n, code] : names)
    if (v.get<std::string>() == n) return (out = code), true;
  return false;
}

// Works like ParseDataType: the numbers 0..2 are stored as they are, and the three names are
// matched exactly.
bool ParseQualification(const json& v, int32_t& out) {
  if (int64_t n = 0; AsInt64(v, n)) {
    if (n < 0 || n > 2) return false;
    out = static_cast<int32_t>(n);
    return true;
  }
  if (!v.is_string()) return false;
  const std::string s = v.get<std::string>();
  if (s == "dimension") out = kQNDimension;
  else if (s == "detail") out = kQNDetail;
  else if (s == "measure") out = kQNMeasure;
  else return false;
  return true;
}

// Reads the alternative forms of an object, each with its own SELECT, condition, extra tables and
// incompatible items. SELECT must hold text, while the condition may be absent or empty. Called
// from ReadObjects before the object's element is freed.
bool Reader::ReadVersions(const json& o, const std::string& path, ItemImpl& item) {
  const json* a = nullptr;
  if (!Array(o, path, "versions", false, a)) return false;
  for (size_t i = 0; a && i < a->size(); ++i) {
    const std::string vp = At(At(path, "versions"), i);
    const json& v = (*a)[i];
    if (!CheckObject(v, vp, {"key", "select", "where", "tables", "incompatible"})) return false;
    auto ver = std::make_unique<VersionImpl>();
    std::string select, where;
    if (!Name(v, vp, "key", true, ver->key) || !Str(v, vp, "select", true, select) ||
        !Str(v, vp, "where", false, where) || !TableRefs(v, vp, "tables", ver->extraTables))
      return false;
    if (select.empty()) return Fail(At(vp, "select"), "empty SELECT expression");
    if (!Sql(select, At(vp, "select"), ver->select) || !Sql(where, At(vp, "where"), ver->where)) return false;
    const json* inc = nullptr;
    if (!Array(v, vp, "incompatible", false, inc)) return false;
    for (size_t k = 0; inc && k < inc->size(); ++k) {
      // Checked against the dictionary once every item is read (LinkItems).
      int64_t id = 0;
      if (!AsInt64((*inc)[k], id)) return Fail(At(At(vp, "incompatible"), k), "expected an item id");
      // Clamping avoids a wrap on the cast, by which 4294967301 would turn into item 5. A negative
      // id becomes 0, and since ItemId accepts nothing below 1, LinkItems reports it as unknown.
      ver->incompatible.insert(static_cast<int32_t>(std::clamp<int64_t>(id, 0, INT32_MAX)));
    }
    item.versions.push_back(std::move(ver));
  }
  return true;
}

bool Reader::ReadObjects(json& root) {
  json* a = nullptr;
  if (!Array(root, "", "objects", false, a)) return false;
  for (size_t i = 0; a && i < a->size(); ++i) {
    const std::string path = At("objects", i);
    json& o = (*a)[i];
    if (!CheckObject(o, path,
                     {"id", "name", "class", "select", "where", "tables", "type", "qualification", "aggregate",
                      "dimension", "date_format", "lov", "access", "correlatable", "column_alias_excluded",
                      "restricted_with_condition", "shown", "usage", "type_code", "description", "derived",
                      "versions"}))
      return false;
    auto it = std::make_unique<ItemImpl>();
    // The reference stays valid after the unique_ptr is moved into m_.items, because only the
    // pointer moves and not the object.
    ItemImpl& obj = *it;
    obj.type = kQNItemObject;
    obj.model = &m_;
    std::string select, where;
    if (!ItemId(o, path, obj.id) || !Name(o, path, "name", true, obj.name) ||
        !Int(o, path, "class", true, 1, INT32_MAX, obj.classId) || !Str(o, path, "select", true, select) ||
        !Str(o, path, "where", false, where) || !TableRefs(o, path, "tables", obj.extraTables))
      return false;
    if (obj.name.empty()) return Fail(At(path, "name"), "empty object name");
    if (select.empty()) return Fail(At(path, "select"), "empty SELECT expression");
    if (auto t = o.find("type"); t != o.end() && !ParseDataType(*t, obj.dataType))
      return Fail(At(path, "type"), "expected number, character, date, other, long_text or 1..5");
    if (auto q = o.find("qualification"); q != o.end() && !ParseQualification(*q, obj.qualification))
      return Fail(At(path, "qualification"), "expected dimension, detail, measure or 0..2");
    // These defaults depend on the qualification, so they must come after it is parsed and before
    // the two flags are read. A measure with neither key gets aggregate true and lov false; a
    // measure that gives "lov": true keeps aggregate true and has both.
    obj.aggregate = obj.qualification == kQNMeasure;
    obj.lov = obj.qualification != kQNMeasure;
    if (!Bool(o, path, "aggregate", obj.aggregate) || !Bool(o, path, "lov", obj.lov) ||
        !Bool(o, path, "correlatable", obj.correlatable) ||
        !Bool(o, path, "column_alias_excluded", obj.columnAliasExcluded) ||
        !Bool(o, path, "restricted_with_condition", obj.restrictedWithCondition) ||
        !Bool(o, path, "shown", obj.shown) || !Int(o, path, "access", false, 0, 9, obj.access) ||
        !Int(o, path, "type_code", false, INT32_MIN, INT32_MAX, obj.typeCode) ||
        !Int(o, path, "dimension", false, 0, INT32_MAX, obj.dimensionDefault) ||
        !Str(o, path, "date_format", false, obj.dateFormat) || !Str(o, path, "description", false, obj.description))
      return false;
    // A usage object may name just some of the three flags; the others keep the item's own
    // defaults.
    if (auto u = o.find("usage"); u != o.end()) {
      const std::string up = At(path, "usage");
      if (!CheckObject(*u, up, {"result", "condition", "sort"}) || !Bool(*u, up, "result", obj.canResult) ||
          !Bool(*u, up, "condition", obj.canCondition) || !Bool(*u, up, "sort", obj.canSort))
        return false;
    }
    if (!Sql(select, At(path, "select"), obj.select) || !Sql(where, At(path, "where"), obj.where)) return false;
    const json* d = nullptr;
    if (!Array(o, path, "derived", false, d)) return false;
    // The limit also bounds the index k used on obj.derivedObjects in the loop below, so it must
    // not be raised without making room there.
    if (d && d->size() > 4) return Fail(At(path, "derived"), "at most four derived objects");
    // Depends on the type having been parsed already. An empty list is accepted on an object of
    // any type.
    if (d && !d->empty() && obj.dataType != kQNDataDate)
      return Fail(At(path, "derived"), "only a date object has derived objects");
    // Only the form of each entry is checked here. The object ids may point further down the list,
    // so LinkItems resolves them later.
    for (size_t k = 0; d && k < d->size(); ++k) {
      const std::string dp = At(At(path, "derived"), k);
      if (!CheckObject((*d)[k], dp, {"name", "object"}) ||
          !Name((*d)[k], dp, "name", true, obj.derivedObjects[k].name) ||
          !Int((*d)[k], dp, "object", true, 1, INT32_MAX, obj.derivedObjects[k].object))
        return false;
    }
    if (!ReadVersions(o, path, obj)) return false;
    // The current dimension starts out equal to the default from the file, or to the item's
    // built-in default if none is given.
    obj.dimension = obj.dimensionDefault;
    m_.itemById[obj.id] = it.get();
    m_.items.push_back(std::move(it));
    o = nullptr;
  }
  return true;
}

bool Reader::ReadConditions(json& root) {
  json* a = nullptr;
  if (!Array(root, "", "conditions", false, a)) return false;
  for (size_t i = 0; a && i < a->size(); ++i) {
    const std::string path = At("conditions", i);
    json& o = (*a)[i];
    if (!CheckObject(o, path, {"id", "name", "class", "where", "tables", "shown", "description", "access"}))
      return false;
    auto c = std::make_unique<ItemImpl>();
    c->type = kQNItemCondition;
    c->model = &m_;
    std::string where;
    if (!ItemId(o, path, c->id) || !Name(o, path, "name", true, c->name) ||
        !Int(o, path, "class", true, 1, INT32_MAX, c->classId) || !Str(o, path, "where", true, where) ||
        !TableRefs(o, path, "tables", c->extraTables) || !Bool(o, path, "shown", c->shown) ||
        !Str(o, path, "description", false, c->description) || !Int(o, path, "access", false, 0, 9, c->access))
      return false;
    if (c->name.empty()) return Fail(At(path, "name"), "empty condition name");
    // Str only guarantees that the field is present, so the empty text needs its own test. For an
    // object's "where", by contrast, empty is allowed.
    if (where.empty()) return Fail(At(path, "where"), "empty condition SQL");
    if (!Sql(where, At(path, "where"), c->where)) return false;
    // No key of the file can change this: "lov" is not among the keys allowed for a condition.
    c->lov = false;
    m_.itemById[c->id] = c.get();
    m_.items.push_back(std::move(c));
    o = nullptr;
  }
  return true;
}

// Cross references between items, once all of them are known.
bool Reader::LinkItems(const json&) {
  std::set<std::pair<int32_t, std::string>> siblingNames;  // (parent class, folded name) per kind
  // The item type is part of the key, so an object and a condition in one class may share a name
  // while two objects may not.
  std::set<std::tuple<int32_t, int32_t, std::string>> memberNames;
  for (auto& up : m_.items) {
    ItemImpl& item = *up;
    // Items in m_.items got their id through ItemId, which recorded a path, so this lookup finds
    // an entry and adds none.
    const std::string& path = itemPath_[item.id];
    if (item.type == kQNItemClass) {
      if (item.classId != 0) {
        ItemImpl* parent = m_.Item(item.classId);
        if (!parent || parent->type != kQNItemClass)
          return Fail(At(path, "parent"), "unknown class " + std::to_string(item.classId));
      }
      // Only siblings clash: the same class name may be used again under a different parent. Names
      // are compared folded, as they are for tables.
      if (!siblingNames.emplace(item.classId, FoldName(item.name)).second)
        return Fail(At(path, "name"), "duplicate class name " + Quote(item.name));
      // Items are visited in reading order, so the children of a class, and the objects and
      // conditions of a class further down, keep the order of the file.
      m_.childClasses[item.classId].push_back(item.id);
      continue;
    }
    ItemImpl* cls = m_.Item(item.classId);
    if (!cls || cls->type != kQNItemClass)
      return Fail(At(path, "class"), "unknown class " + std::to_string(item.classId));
    if (!memberNames.emplace(item.type, item.classId, FoldName(item.name)).second)
      return Fail(At(path, "name"), "duplicate name " + Quote(item.name) + " in class " + Quote(cls->name));
    (item.type == kQNItemObject ? m_.classObjects : m_.classConditions)[item.classId].push_back(item.id);
    // Zero means that no dimension is given. The target must be another object, but its
    // qualification is not examined.
    if (item.dimensionDefault != 0) {
      ItemImpl* dim = m_.Item(item.dimensionDefault);
      if (!dim || dim->type != kQNItemObject || dim == &item)
        return Fail(At(path, "dimension"), "unknown dimension object " + std::to_string(item.dimensionDefault));
    }
    for (size_t k = 0; k < item.derivedObjects.size(); ++k) {
      int32_t d = item.derivedObjects[k].object;
      // A slot whose object is 0 is unused and is passed over; the entries read from the file are
      // at least 1.
      ItemImpl* target = d ? m_.Item(d) : nullptr;
      if (d && (!target || target->type != kQNItemObject))
        return Fail(At(At(At(path, "derived"), k), "object"), "unknown object " + std::to_string(d));
    }
    for (size_t v = 0; v < item.versions.size(); ++v)
      for (int32_t id : item.versions[v]->incompatible)
        if (!m_.Item(id) || m_.Item(id)->type == kQNItemClass)
          return Fail(At(At(path, "versions"), v) + ".incompatible", "unknown object or condition " + std::to_string(id));
    // Only objects and conditions reach this line, as classes leave the loop early. Table
    // restrictions had theirs computed in ReadTables.
    item.ComputeTables();
  }
  // Parent chains must end at the top: a cycle would make every class walk loop.
  for (auto& up : m_.items) {
    if (up->type != kQNItemClass) continue;
    int32_t id = up->classId;
    for (size_t steps = 0; id != 0; ++steps) {
      // Two tests are needed. Coming back to the starting class finds a cycle it belongs to. The
      // step limit finds a cycle it merely leads into: with 1 under 2, 2 under 3 and 3 under 2, a
      // walk from 1 goes 2, 3, 2, 3 and never meets 1 again. A chain without a cycle can't be
      // longer than the number of items.
      if (id == up->id || steps > m_.items.size())
        return Fail(At(itemPath_[up->id], "parent"), "class parents form a cycle");
      id = m_.Item(id)->classId;
    }
  }
  return true;
}

bool Reader::ReadHierarchies(json& root) {
  json* a = nullptr;
  if (!Array(root, "", "hierarchies", false, a)) return false;
  // Ids are unique only within a mode, so hierarchy 1 may exist in mode 0 and again in mode 1.
  std::set<std::pair<int32_t, int32_t>> ids;
  for (size_t i = 0; a && i < a->size(); ++i) {
    const std::string path = At("hierarchies", i);
    json& o = (*a)[i];
    if (!CheckObject(o, path, {"id", "name", "mode", "levels"})) return false;
    auto h = std::make_unique<HierarchyImpl>();
    if (!Int(o, path, "id", true, 1, INT32_MAX, h->id) || !Name(o, path, "name", true, h->name) ||
        !Int(o, path, "mode", false, 0, INT32_MAX, h->mode))
      return false;
    if (!ids.emplace(h->mode, h->id).second)
      return Fail(At(path, "id"), "duplicate hierarchy id " + std::to_string(h->id) + " in mode " +
                                      std::to_string(h->mode));
    const json* levels = nullptr;
    if (!Array(o, path, "levels", true, levels)) return false;
    for (size_t k = 0; k < levels->size(); ++k) {
      const std::string lp = At(At(path, "levels"), k);
      const json& v = (*levels)[k];
      int64_t id = 0;
      const bool isInteger = AsInt64(v, id);
      // Anything that is not an integer in the id range becomes a null object, so wrong type,
      // wrong range and unknown id share one message, with the value shown as it stands in the
      // file.
      ItemImpl* obj = isInteger && id > 0 && id <= INT32_MAX ? m_.Item(static_cast<int32_t>(id)) : nullptr;
      if (!obj || obj->type != kQNItemObject) return Fail(lp, "unknown object " + v.dump());
      // GetObjectLevel looks at the levels added so far; a result of zero or more means that the
      // object is already there. Levels keep the order of the list.
      if (h->GetObjectLevel(obj->id) >= 0) return Fail(lp, "object " + v.dump() + " listed twice");
      h->levels.push_back(obj->id);
    }
    m_.hierarchies.push_back(std::move(h));
    o = nullptr;
  }
  // This key belongs to the root and not to a hierarchy, and it is read even when the list is
  // absent. It is not compared with the modes of the hierarchies that were read.
  return Int(root, "", "hierarchy_mode", false, 0, INT32_MAX, m_.hierarchyMode);
}

bool Reader::ReadIncompatible(json& root) {
  json* a = nullptr;
  if (!Array(root, "", "incompatible", false, a)) return false;
  for (size_t i = 0; a && i < a->size(); ++i) {
    const std::string path = At("incompatible", i);
    json& o = (*a)[i];
    if (!CheckObject(o, path, {"items", "reason"})) return false;
    int32_t reason = 0;
    if (!Int(o, path, "reason", false, 0, 1, reason)) return false;
    auto items = o.find("items");
    if (items == o.end()) return Fail(At(path, "items"), "missing field");
    if (!items->is_array() || items->size() != 2) return Fail(At(path, "items"), "expected two item ids");
    int32_t ids[2] = {0, 0};
    for (size_t k = 0; k < 2; ++k) {
      const json& v = (*items)[k];
      int64_t id = 0;
      const bool isInteger = AsInt64(v, id);
      ItemImpl* item = isInteger && id > 0 && id <= INT32_MAX ? m_.Item(static_cast<int32_t>(id)) : nullptr;
      if (!item || item->type == kQNItemClass)
        return Fail(At(At(path, "items"), k), "unknown object or condition " + v.dump());
      ids[k] = item->id;
    }
    if (ids[0] == ids[1]) return Fail(At(path, "items"), "an item is always compatible with itself");
    // The pair is stored with the smaller id first, so [9, 4] and [4, 9] both give (4, 9). Code
    // that looks a pair up must order it the same way.
    const std::pair<int32_t, int32_t> key = std::minmax(ids[0], ids[1]);
    m_.incompatible.insert(key);
    // If a pair is listed twice, the set is unchanged and the later reason replaces the earlier
    // one.
    m_.incompatibleReason[key] = reason;
    o = nullptr;
  }
  return true;
}

bool Reader::Read(json& root, const QNUniverseLoadOptions& options) {
  if (!CheckObject(root, "", {"format", "version", "name", "display_name", "description", "options", "limits",
                               "connection", "connections", "parameters", "profiles", "default_profile", "tables", "joins",
                               "contexts", "classes", "objects", "conditions", "hierarchies", "hierarchy_mode",
                               "incompatible"}))
    return false;
  std::string format;
  int32_t version = 0;
  if (!Str(root, "", "format", true, format)) return false;
  if (format != "qn-universe") return Fail("format", "expected \"qn-universe\", not " + Quote(format));
  if (!Int(root, "", "version", true, 1, INT32_MAX, version)) return false;
  if (version > 1) return Fail("version", "version " + std::to_string(version) + " is newer than this reader (1)");
  if (!Name(root, "", "name", true, m_.name) || !Name(root, "", "display_name", false, m_.displayName) ||
      !Str(root, "", "description", false, m_.description))
    return false;
  if (m_.name.empty()) return Fail("name", "empty universe name");
  // Applies both when the display name is absent and when it is given as an empty string.
  if (m_.displayName.empty()) m_.displayName = m_.name;
  // Must be set before ReadConnections, which resolves SQLite paths against it.
  baseFolder_ = options.baseFolder.str();
  // The order matters, and the chain stops at the first failure. Parameters come before
  // connections because they choose the profile; tables come before all the SQL that names them;
  // joins come before contexts; and the three kinds of item come before LinkItems. Hierarchies and
  // incompatible pairs look items up directly and so stand last.
  return ReadOptions(root) && ReadLimits(root) && ReadParameters(root, options) && ReadConnections(root) &&
         ReadTables(root) && ReadJoins(root) && ReadContexts(root) && ReadClasses(root) && ReadObjects(root) &&
         ReadConditions(root) && LinkItems(root) && ReadHierarchies(root) && ReadIncompatible(root);
}

}  // namespace

namespace {

QNSuccess Parse(std::string_view text, json& root, std::string& error) {
  // The depth test must precede the parse, so that an overly nested text is turned away before any
  // of it becomes a document.
  if (TooDeep(text)) {
    error = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return QNSuccess::Fail(kQNUniverseSyntaxError);
  }
  // A syntax error arrives as an exception and becomes a message and a syntax-error code here.
  // Other exceptions, such as a failed allocation, pass through to Guarded.
  try {
    root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // The library's message names the byte where parsing stopped.
    error = std::string("not valid JSON: ") + e.what();
    return QNSuccess::Fail(kQNUniverseSyntaxError);
  }
  return QNSuccess::Ok();
}

QNSuccess Build(json& root, const QNUniverseLoadOptions& options, std::unique_ptr<UniverseModel>& out,
                std::string& error) {
  // Tables, joins and items keep a raw pointer to their model, so it is created on the heap, where
  // handing over the unique_ptr leaves its address unchanged.
  auto model = std::make_unique<UniverseModel>();
  Reader reader(*model);
  if (!reader.Read(root, options)) {
    error = reader.error;
    return QNSuccess::Fail(kQNUniverseInvalid);
  }
  // out is assigned only after a complete read. On failure the partly filled model is destroyed
  // with the local pointer and the caller gets none.
  out = std::move(model);
  return QNSuccess::Ok();
}

// The JSON library may still throw (allocation included): this is the
// layer's edge for it.
template <typename Step>
QNSuccess Guarded(std::string& error, Step step) {
  // What is caught here is reported as an invalid universe, even when it was thrown during
  // parsing; ordinary syntax errors have been handled in Parse by then. Any model under
  // construction is freed as the stack unwinds.
  try {
    return step();
  } catch (const std::exception& e) {
    error = std::string("cannot read the universe: ") + e.what();
    return QNSuccess::Fail(kQNUniverseInvalid);
  }
}

}  // namespace

QNSuccess ReadUniverseModel(std::string_view text, const QNUniverseLoadOptions& options,
                            std::unique_ptr<UniverseModel>& out, std::string& error) {
  // Clears any earlier model first, so a failure leaves out null and not holding the previous
  // universe.
  out.reset();
  return Guarded(error, [&] {
    json root;
    QNSuccess s = Parse(text, root, error);
    return s.IsFailure() ? s : Build(root, options, out, error);
  });
}

// Does the same work as ReadUniverseModel but gives up the caller's text on the way, so the text
// and the growing model need not be in memory together.
QNSuccess ReadUniverseModelConsuming(std::string& text, const QNUniverseLoadOptions& options,
                                     std::unique_ptr<UniverseModel>& out, std::string& error) {
  out.reset();
  return Guarded(error, [&] {
    json root;
    QNSuccess s = Parse(text, root, error);
    // Swapping with an empty string releases the buffer, whereas clear() would normally keep its
    // capacity. The document has its own copies of the strings, so nothing refers to the text any
    // more. This also happens after a syntax error, so the caller must not count on the text
    // afterwards.
    std::string().swap(text);  // parsed: the document is all that is needed now
    return s.IsFailure() ? s : Build(root, options, out, error);
  });
}

}  // namespace qn_universe
