// Reading the generator's case files: the keys of each section checked (a
// mistyped key must fail the case, not be skipped), the universe resolved
// and patched, and a map from each value to its line so that a failure can
// point at the line to look at.
#include "case_file.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace stmtforge_cases {

namespace {

// Loads a JSON case into a CaseFile and supplies the text helpers its tests compare with. Loading
// goes in a fixed order: read the text, parse it, map values to lines, check keys and types, then
// resolve and patch the universe; the first problem found stops it with one message in error.
// Later steps index into the document without looking again, so they depend on the checks before
// them. On the comparison side, texts are split into lines, the first differing index is turned
// into a JSON pointer, and LineOf turns that pointer into a line of the file.
const std::set<std::string> kTopKeys = {"universe", "universe_patch", "query", "generate",
                                        "expect",   "profiles",       "run"};
const std::set<std::string> kGenerateKeys = {"batch", "contexts", "cartesian", "cartesian_policy", "read31",
                                             "reload_patch"};
const std::set<std::string> kExpectKeys = {"error",           "status",          "sql",
                                           "statements",      "tree",            "columns",
                                           "contexts_asked",  "cartesian_asked", "cartesian_policy",
                                           "trace"};
const std::set<std::string> kRunKeys = {"engines", "same_as", "rows"};
// CaseFile::Engines spells out the same two names as its default, so a new engine has to be added
// in both places.
const std::set<std::string> kEngines = {"sqlite", "postgresql"};

bool ReadText(const std::filesystem::path& path, std::string& out) {
  // Binary mode keeps "\r\n" as it stands in the file on every platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

bool CheckKeys(const json& section, const std::set<std::string>& known, const std::string& at, std::string& error) {
  if (!section.is_object()) {
    error = at + ": must be an object";
    return false;
  }
  for (const auto& [key, value] : section.items()) {
    // A key starting with "_" passes whatever its value is, and nothing below it is checked.
    if (key.starts_with("_") || known.contains(key)) continue;
    error = at + "/" + key + ": unknown key";
    return false;
  }
  return true;
}

bool IsText(const json& value) {
  if (value.is_string()) return true;
  // An empty array passes too, since all_of holds for no elements; ExpectedText turns it into the
  // empty text.
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_string(); });
}

bool CheckExpect(const json& expect, const std::string& at, std::string& error) {
  if (!CheckKeys(expect, kExpectKeys, at, error)) return false;
  for (const char* key : {"sql", "trace"}) {
    // The contains test must come first: operator[] on a const json object requires the key to
    // exist.
    if (expect.contains(key) && !IsText(expect[key])) {
      error = at + "/" + key + ": a text is a string or an array of lines";
      return false;
    }
  }
  if (expect.contains("statements") &&
      (!expect["statements"].is_array() ||
       !std::all_of(expect["statements"].begin(), expect["statements"].end(), IsText))) {
    error = at + "/statements: an array of texts";
    return false;
  }
  for (const char* key : {"error", "columns", "contexts_asked", "cartesian_asked", "cartesian_policy"}) {
    // The test is on the JSON type, so 3 passes while 3.0 and "3" are rejected.
    if (expect.contains(key) && !expect[key].is_number_integer()) {
      error = at + "/" + key + ": an integer";
      return false;
    }
  }
  for (const char* key : {"tree", "status"}) {
    if (expect.contains(key) && !expect[key].is_string()) {
      error = at + "/" + key + ": a string";
      return false;
    }
  }
  return true;
}

bool CheckCase(const json& doc, std::string& error) {
  // The empty prefix makes a top-level message start at the root, as in "/qurey: unknown key".
  if (!CheckKeys(doc, kTopKeys, "", error)) return false;
  for (const char* key : {"universe", "query"}) {
    if (!doc.contains(key)) {
      error = std::string("/") + key + ": missing";
      return false;
    }
  }
  if (!doc.contains("expect") && !doc.contains("profiles")) {
    error = "nothing expected: give expect or profiles";
    return false;
  }
  if (doc.contains("generate") && !CheckKeys(doc["generate"], kGenerateKeys, "/generate", error)) return false;
  if (doc.contains("expect") && !CheckExpect(doc["expect"], "/expect", error)) return false;
  if (doc.contains("profiles")) {
    if (!doc["profiles"].is_object() || doc["profiles"].empty()) {
      error = "/profiles: an object of profile name -> expectations";
      return false;
    }
    for (const auto& [name, expect] : doc["profiles"].items())
      if (!CheckExpect(expect, "/profiles/" + name, error)) return false;
  }
  if (doc.contains("run")) {
    const json& run = doc["run"];
    if (!CheckKeys(run, kRunKeys, "/run", error)) return false;
    // Equal flags mean both keys are given or neither is, so this one comparison rejects both
    // cases.
    if (run.contains("same_as") == run.contains("rows")) {
      error = "/run: give either same_as or rows";
      return false;
    }
    if (run.contains("same_as") && !IsText(run["same_as"])) {
      error = "/run/same_as: a text";
      return false;
    }
    if (run.contains("engines")) {
      if (!run["engines"].is_array() || run["engines"].empty()) {
        error = "/run/engines: a list of engines";
        return false;
      }
      for (const json& e : run["engines"]) {
        // is_string runs first because get<std::string> throws on any other type.
        if (!e.is_string() || !kEngines.contains(e.get<std::string>())) {
          error = "/run/engines: \"sqlite\" or \"postgresql\"";
          return false;
        }
      }
    }
    if (run.contains("rows")) {
      if (!run["rows"].is_object()) {
        error = "/run/rows: an object of engine -> rows";
        return false;
      }
      for (const auto& [engine, rows] : run["rows"].items()) {
        // Engine names are compared directly rather than through CheckKeys, so a "_" comment key
        // is rejected inside rows.
        if (!kEngines.contains(engine) || !rows.is_array()) {
          error = "/run/rows/" + engine + ": rows of \"sqlite\" or \"postgresql\", an array of \"a|b\" texts";
          return false;
        }
      }
    }
  }
  return true;
}

bool ResolveUniverse(const json& doc, const std::filesystem::path& caseFolder, const std::filesystem::path& sourceRoot,
                     json& out, std::string& error) {
  // Relies on CheckCase having found "universe", as doc is const and the key is not tested here.
  const json& ref = doc["universe"];
  if (ref.is_object()) {
    out = ref;
  } else if (ref.is_string()) {
    const std::string name = ref.get<std::string>();
    // A bare name is a universe of the case folder; a path starts at the source root.
    const std::filesystem::path file = name.find('/') == std::string::npos
                                           ? caseFolder / "universes" / (name + ".json")
                                           : sourceRoot / name;
    std::string text;
    if (!ReadText(file, text)) {
      error = "/universe: cannot read " + file.string();
      return false;
    }
    // The last argument turns parse exceptions off; a syntax error gives a discarded value, tested
    // next.
    out = json::parse(text, nullptr, false);
    if (out.is_discarded()) {
      error = "/universe: " + file.string() + " is not JSON";
      return false;
    }
  } else {
    error = "/universe: a universe name, a path from the source root, or an inline universe";
    return false;
  }
  if (doc.contains("universe_patch")) {
    try {
      // patch returns a new document and throws when an operation cannot be applied, so on failure
      // out still holds the unpatched universe.
      out = out.patch(doc["universe_patch"]);
    } catch (const json::exception& e) {
      error = std::string("/universe_patch: ") + e.what();
      return false;
    }
  }
  return true;
}

// Escapes a key as JSON Pointer requires, since a bare "/" would read as a further level. Going
// character by character keeps the "~" of an inserted "~1" from being escaped again: "a/b~c" gives
// "a~1b~0c".
std::string EscapePointerToken(const std::string& token) {
  std::string out;
  for (char c : token) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

}  // namespace

int CaseFile::LineOf(const std::string& pointer) const {
  std::string p = pointer;
  for (;;) {
    if (auto it = lines.find(p); it != lines.end()) return it->second;
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return 1;
    p.resize(slash);
  }
}

std::vector<std::pair<std::string, std::string>> CaseFile::ExpectationPointers() const {
  std::vector<std::pair<std::string, std::string>> out;
  // With profiles present, expect gets no entry of its own; it then serves only as the fallback
  // for keys a profile's set lacks.
  if (doc.contains("profiles")) {
    for (const auto& [name, expect] : doc["profiles"].items()) out.emplace_back(name, "/profiles/" + name);
  } else if (doc.contains("expect")) {
    out.emplace_back("", "/expect");
  }
  return out;
}

std::vector<std::string> CaseFile::Engines() const {
  std::vector<std::string> out;
  if (!doc.contains("run")) return out;
  const json& run = doc["run"];
  if (!run.contains("engines")) return {"sqlite", "postgresql"};
  for (const json& e : run["engines"]) out.push_back(e.get<std::string>());
  return out;
}

std::vector<std::filesystem::path> FindCaseFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  // The iterator does not descend, which is what keeps the universes/ files out. With the error
  // code, a folder that cannot be opened gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") out.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the order of the tests stable.
  std::sort(out.begin(), out.end());
  return out;
}

bool LoadCaseFile(const std::filesystem::path& path, const std::filesystem::path& sourceRoot, CaseFile& out,
                  std::string& error) {
  std::string text;
  if (!ReadText(path, text)) {
    error = "cannot read the file";
    return false;
  }
  out.path = path;
  out.doc = json::parse(text, nullptr, false);
  if (out.doc.is_discarded()) {
    error = "not JSON";
    return false;
  }
  // ValueLines does no syntax checking of its own, so it must come after the successful parse.
  out.lines = ValueLines(text);
  // The && matters: ResolveUniverse runs only on a document CheckCase has accepted.
  return CheckCase(out.doc, error) && ResolveUniverse(out.doc, path.parent_path(), sourceRoot, out.universe, error);
}

// A scanner of just enough JSON to follow the structure: the text parsed
// already, so it only tracks containers, keys, indexes and lines.
std::map<std::string, int> ValueLines(std::string_view t) {
  // One open container. index is used for arrays and key for objects; together with pointer they
  // name the child being read.
  struct Frame {
    bool array;
    std::string pointer;
    size_t index = 0;
    std::string key;
  };
  std::map<std::string, int> out;
  std::vector<Frame> stack;
  int line = 1;
  // True where the next string in an object is a key rather than a value: after "{" and after a
  // comma.
  bool expectKey = false;
  // Starts on the opening quote and leaves i just past the closing one. Lines need no counting
  // here, because valid JSON has no raw line break inside a string.
  auto readString = [&](size_t& i) {
    std::string s;
    for (++i; i < t.size() && t[i] != '"'; ++i) {
      if (t[i] == '\\' && i + 1 < t.size()) ++i;  // the escaped character only matters for '"'
      s += t[i];
    }
    ++i;
    return s;
  };
  for (size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == ':') {
      ++i;
    } else if (c == ',') {
      if (!stack.empty()) {
        // Only a comma advances the index, so it stays on the current element while nested
        // containers open and close.
        if (stack.back().array) ++stack.back().index;
        expectKey = !stack.back().array;
      }
      ++i;
    } else if (c == '}' || c == ']') {
      // The parent frame comes back with its index or key unchanged, ready for the comma that
      // follows.
      if (!stack.empty()) stack.pop_back();
      expectKey = false;
      ++i;
    } else if (expectKey && c == '"') {
      stack.back().key = readString(i);
      expectKey = false;
    } else {
      std::string pointer;
      if (!stack.empty()) {
        const Frame& f = stack.back();
        pointer = f.pointer + "/" + (f.array ? std::to_string(f.index) : EscapePointerToken(f.key));
      }
      out[pointer] = line;
      if (c == '{' || c == '[') {
        stack.push_back({c == '[', pointer, 0, ""});
        // For an empty object the "}" branch clears this flag again.
        expectKey = c == '{';
        ++i;
      } else if (c == '"') {
        (void)readString(i);  // a string value: its text is not needed
      } else {
        while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != '\n' && t[i] != ' ') ++i;
      }
    }
  }
  return out;
}

// Needs a value that passed IsText, as get throws on a non-string. For example, ["a", "b\n"] gives
// "a\r\nb\n".
std::string ExpectedText(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  std::string out;
  for (const json& line : value) {
    const std::string s = line.get<std::string>();
    out += s;
    if (!s.ends_with("\n")) out += "\r\n";
  }
  return out;
}

// "a\r\nb" gives "a\r\n" and "b". An empty text gives no lines, and a final line end adds no empty
// line after it.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      break;
    }
    out.emplace_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return out;
}

json CaseForm(std::string_view text) {
  // A text without a final line end stays one string, because the array form would add "\r\n" to
  // its last line.
  if (!text.ends_with("\n")) return std::string(text);
  json lines = json::array();
  for (std::string line : SplitLines(text)) {
    // Strips only what ExpectedText puts back. A line ending in a bare "\n" keeps it, so the
    // printed form reads back as the same text.
    if (line.ends_with("\r\n")) line.resize(line.size() - 2);
    lines.push_back(line);
  }
  return lines;
}

std::optional<TextDifference> FirstDifference(std::string_view expected, std::string_view actual) {
  const std::vector<std::string> want = SplitLines(expected);
  const std::vector<std::string> got = SplitLines(actual);
  // Runs to the longer text so that missing or extra lines count: "a\n" against "a\nb" differs at
  // index 1, with "(no more lines)" on the expected side.
  for (size_t k = 0; k < std::max(want.size(), got.size()); ++k) {
    const std::string w = k < want.size() ? want[k] : "";
    const std::string g = k < got.size() ? got[k] : "";
    if (w != g || (k < want.size()) != (k < got.size()))
      return TextDifference{k, k < want.size() ? w : "(no more lines)", k < got.size() ? g : "(no more lines)"};
  }
  return std::nullopt;
}

std::string LinePointer(const json& value, const std::string& pointer, size_t k) {
  if (!value.is_array() || value.empty()) return pointer;
  // A difference past the end points at the last element: for three lines, k = 3 gives "/2". The
  // empty array was returned above, so size() - 1 cannot wrap.
  return pointer + "/" + std::to_string(std::min(k, value.size() - 1));
}

std::string Visible(std::string_view text) { return json(std::string(text)).dump(); }

}  // namespace stmtforge_cases
