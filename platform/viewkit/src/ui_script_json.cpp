// Reads UI scripts written as JSON (docs/ui-script-format.md). Every place
// is checked strictly and named in the error; nlohmann-json's exceptions end
// here.
#include "viewkit/ui_script_json.h"

#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

using json = nlohmann::json;

// A script file larger than this is refused before it is read.
constexpr std::streamoff kMaxScriptBytes = 16 * 1024 * 1024;
// The sort kinds a sort mark or sort tool names.
constexpr int kQNScriptSortOrder = 0;
// SortKind accepts this value and kQNScriptSortOrder and refuses the numbers between them. Its
// error text spells out 0 and 5, so that text has to change together with these constants.
constexpr int kQNScriptSortSecond = 5;

// The failure of one place of the script.
struct ScriptError {
  // The text already starts with its place, as in script.expect[2]: missing "kind", so
  // QNParseUIScript hands it on without adding anything.
  std::string message;
};

// Being noreturn, it lets the readers below use an iterator right after a failed check has been
// ruled out, and lets DialogStep and EditStep end without a return value. ScriptError does not
// derive from std::exception, so it needs a handler of its own.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ScriptError{where + ": " + what}; }

// Refuses keys outside the list but does not ask for any of them to be present; that is left to
// Int, Text and Array. Without this check a misspelt optional key would silently take its default.
void CheckKeys(const json& object, const std::string& where, std::initializer_list<const char*> allowed) {
  if (!object.is_object()) Fail(where, "expected an object");
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* name : allowed) known = known || key == name;
    if (!known) Fail(where, "unknown key \"" + key + "\"");
  }
}

// The type is tested strictly: 5 passes, while 5.0 and "5" are refused.
int Int(const json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) Fail(where, std::string("missing \"") + key + "\"");
  if (!it->is_number_integer()) Fail(where, std::string("\"") + key + "\" must be an integer");
  // Read with 64 bits so that a number such as 3000000000 reaches the range check whole, instead
  // of being narrowed to some other int first.
  const auto value = it->get<int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    Fail(where, std::string("\"") + key + "\" is out of range");
  return static_cast<int>(value);
}

// The fallback stands in for an absent key only. A key that is present with null or a string still
// fails in Int.
int IntOr(const json& object, const char* key, int fallback, const std::string& where) {
  return object.contains(key) ? Int(object, key, where) : fallback;
}

// An empty string passes here; callers that need some text, such as the "path" readers, test for
// it themselves.
std::string Text(const json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) Fail(where, std::string("missing \"") + key + "\"");
  if (!it->is_string()) Fail(where, std::string("\"") + key + "\" must be a string");
  return it->get<std::string>();
}

std::string TextOr(const json& object, const char* key, const std::string& where) {
  return object.contains(key) ? Text(object, key, where) : std::string();
}

// An absent key and an explicit false give the same result. Keys that make sense only as true,
// like "tree" and "close", are therefore tested again by the caller.
bool Flag(const json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) return false;
  if (!it->is_boolean()) Fail(where, std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

// Returns a reference into the parsed document, not a copy, so it is valid only while that
// document lives; QNParseUIScript keeps the root until the whole script is built. An empty array
// passes.
const json& Array(const json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) Fail(where, std::string("missing \"") + key + "\"");
  if (!it->is_array()) Fail(where, std::string("\"") + key + "\" must be an array");
  return *it;
}

// Builds the place name level by level, with indexes from 0: At("script", "expect", 2) gives
// script.expect[2], and its first step becomes script.expect[2].steps[0].
std::string At(const std::string& where, const char* key, size_t index) {
  return where + "." + key + "[" + std::to_string(index) + "]";
}

// -1 stands for no item. There is no upper limit here, since the number of items in the pane is
// not known while the script is read.
int ItemIndex(const json& object, const char* key, int fallback, const std::string& where) {
  const int item = IntOr(object, key, fallback, where);
  if (item < -1) Fail(where, std::string("\"") + key + "\" must be an item index or -1");
  return item;
}

int SortKind(const json& object, const char* key, const std::string& where) {
  const int kind = Int(object, key, where);
  if (kind != kQNScriptSortOrder && kind != kQNScriptSortSecond)
    Fail(where, std::string("\"") + key + "\" must be 0 (the order mark) or 5 (the second sort mark)");
  return kind;
}

// A place a drag starts from or is dropped on: {"pane": id, "item": i,
// "sort_mark": kind}, {"tree": true} or {"sort_tool": kind}.
QNPanePlace DragPlace(const json& owner, const char* key, const std::string& where) {
  const auto it = owner.find(key);
  if (it == owner.end()) Fail(where, std::string("missing \"") + key + "\"");
  // A missing key is reported against the owner, but faults inside the place carry the longer
  // name, such as script.expect[0].steps[1].from.
  const std::string at = where + "." + key;
  const json& place = *it;
  if (!place.is_object()) Fail(at, "expected {\"pane\": id, \"item\": index}, {\"tree\": true} or {\"sort_tool\": kind}");
  // The key that is present picks the form, and CheckKeys then allows that form's keys alone.
  // {"tree": true, "pane": 3} thus fails with unknown key "pane" rather than having one half
  // ignored.
  if (place.contains("tree")) {
    CheckKeys(place, at, {"tree"});
    if (!Flag(place, "tree", at)) Fail(at, "\"tree\" must be true");
    return QNPanePlace::Tree();
  }
  if (place.contains("sort_tool")) {
    CheckKeys(place, at, {"sort_tool"});
    return QNPanePlace::SortTool(SortKind(place, "sort_tool", at));
  }
  CheckKeys(place, at, {"pane", "item", "sort_mark"});
  // Without "item" the place is the pane with item -1, which also rules out a sort mark below.
  QNPanePlace p = QNPanePlace::Item(Int(place, "pane", at), ItemIndex(place, "item", -1, at));
  if (place.contains("sort_mark")) {
    if (p.item < 0) Fail(at, "a sort mark needs an item");
    p.sortMark = SortKind(place, "sort_mark", at);
  }
  return p;
}

// A missing key counts as 0, so only a value written in the script can fail the test.
int NotNegative(const json& object, const char* key, const std::string& where) {
  const int value = IntOr(object, key, 0, where);
  if (value < 0) Fail(where, std::string("\"") + key + "\" must not be negative");
  return value;
}

// One key names the step and CheckKeys refuses whatever does not belong to it: {"click": 5,
// "select": 7} fails with unknown key "select". No step's naming key is also a parameter of
// another step, so the order of the tests does not matter; a new step has to keep to that, or its
// place in the chain will count.
QNDialogStep DialogStep(const json& step, const std::string& where) {
  if (!step.is_object() || step.empty()) Fail(where, "expected a step object");
  if (step.contains("click")) {
    CheckKeys(step, where, {"click"});
    return QNDialogStep::Click(Int(step, "click", where));
  }
  if (step.contains("double_click")) {
    CheckKeys(step, where, {"double_click"});
    return QNDialogStep::DoubleClick(Int(step, "double_click", where));
  }
  if (step.contains("set_text")) {
    CheckKeys(step, where, {"set_text", "text"});
    return QNDialogStep::SetText(Int(step, "set_text", where), Text(step, "text", where));
  }
  if (step.contains("set_check")) {
    CheckKeys(step, where, {"set_check", "check"});
    const int check = Int(step, "check", where);
    if (check < 0 || check > 2) Fail(where, "\"check\" must be 0, 1 or 2");
    return QNDialogStep::SetCheck(Int(step, "set_check", where), check);
  }
  if (step.contains("select")) {
    CheckKeys(step, where, {"select", "index", "extend"});
    // "index" is read with Int and not ItemIndex, so its range is not limited here, and negative
    // values pass too.
    return QNDialogStep::Select(Int(step, "select", where), Int(step, "index", where), Flag(step, "extend", where));
  }
  if (step.contains("spin")) {
    CheckKeys(step, where, {"spin", "clicks"});
    return QNDialogStep::Spin(Int(step, "spin", where), Int(step, "clicks", where));
  }
  if (step.contains("activate")) {
    CheckKeys(step, where, {"activate", "ctrl"});
    return QNDialogStep::Activate(Int(step, "activate", where), Flag(step, "ctrl", where));
  }
  if (step.contains("notify")) {
    CheckKeys(step, where, {"notify", "code", "detail"});
    return QNDialogStep::Notify(Int(step, "notify", where), Int(step, "code", where), IntOr(step, "detail", 0, where));
  }
  if (step.contains("toggle_mark")) {
    CheckKeys(step, where, {"toggle_mark", "node"});
    return QNDialogStep::ToggleMark(Int(step, "toggle_mark", where), Int(step, "node", where));
  }
  if (step.contains("drop")) {
    CheckKeys(step, where, {"drop", "from", "node"});
    // "from" is passed first and the value of "drop" second, the reverse of how the step reads.
    // Both are ints, so swapping them would still compile. A missing "node" becomes -1.
    return QNDialogStep::Drop(Int(step, "from", where), Int(step, "drop", where), IntOr(step, "node", -1, where));
  }
  if (step.contains("command")) {
    CheckKeys(step, where, {"command"});
    // A command is played as a click on the control with that id, so for the rest of the run it
    // cannot be told from a "click" step.
    return QNDialogStep::Click(Int(step, "command", where));
  }
  if (step.contains("close")) {
    CheckKeys(step, where, {"close"});
    if (!Flag(step, "close", where)) Fail(where, "\"close\" must be true");
    // Closing is a click on the cancel control. In a wizard whose page has no such control,
    // PlaySteps presses the sheet's cancel button for it.
    return QNDialogStep::Click(kQNControlCancel);
  }
  if (step.contains("select_path")) {
    CheckKeys(step, where, {"select_path", "path"});
    const std::string path = Text(step, "path", where);
    if (path.empty()) Fail(where, "\"path\" must not be empty");
    return QNDialogStep::SelectPath(Int(step, "select_path", where), path);
  }
  if (step.contains("pane_click")) {
    CheckKeys(step, where, {"pane_click", "item", "part", "operand"});
    // "part" and "operand" default to 0 and "item" to -1, so {"pane_click": 3} alone is a click on
    // pane 3 outside its items.
    return QNDialogStep::PaneClick(QNPanePlace::Item(Int(step, "pane_click", where), ItemIndex(step, "item", -1, where),
                                                     NotNegative(step, "part", where),
                                                     NotNegative(step, "operand", where)));
  }
  if (step.contains("pane_double_click")) {
    CheckKeys(step, where, {"pane_double_click", "item", "sort_mark"});
    QNPanePlace place = QNPanePlace::Item(Int(step, "pane_double_click", where), ItemIndex(step, "item", -1, where));
    if (step.contains("sort_mark")) {
      // The same rule as in DragPlace, but here the keys stand directly in the step, so the error
      // names the step itself.
      if (place.item < 0) Fail(where, "a sort mark needs an item");
      place.sortMark = SortKind(step, "sort_mark", where);
    }
    return QNDialogStep::PaneDoubleClick(place);
  }
  if (step.contains("pane_menu")) {
    CheckKeys(step, where, {"pane_menu", "item"});
    return QNDialogStep::PaneMenu(QNPanePlace::Item(Int(step, "pane_menu", where), ItemIndex(step, "item", -1, where)));
  }
  if (step.contains("pane_drop")) {
    CheckKeys(step, where, {"pane_drop", "from", "ctrl", "shift"});
    const QNPanePlace to = DragPlace(step, "pane_drop", where);
    // DragPlace accepts all three forms for both ends of a drag. A sort tool is a valid start
    // only, so the target is tested separately, before "from" is read.
    if (to.kind == QNPanePlace::Kind::SortTool) Fail(where + ".pane_drop", "nothing is dropped on a sort tool");
    return QNDialogStep::PaneDrop(DragPlace(step, "from", where), to, Flag(step, "ctrl", where),
                                  Flag(step, "shift", where));
  }
  // Reached when no naming key was found. The list in the text is written by hand and has to grow
  // with each step added above.
  Fail(where,
       "unknown step (expected click, double_click, set_text, set_check, select, spin, activate, notify, toggle_mark, "
       "drop, command, close, select_path, pane_click, pane_double_click, pane_menu or pane_drop)");
}

// Shared by dialog expectations and pumps. "steps" must be present in both, though it may be
// empty, which gives an empty list.
std::vector<QNDialogStep> DialogSteps(const json& owner, const std::string& where) {
  std::vector<QNDialogStep> steps;
  const json& list = Array(owner, "steps", where);
  for (size_t i = 0; i < list.size(); ++i) steps.push_back(DialogStep(list[i], At(where, "steps", i)));
  return steps;
}

QNInPlaceStep EditStep(const json& step, const std::string& where) {
  using A = QNInPlaceStep::Action;
  // "type" is tested first, so a step with both "type" and "key" is refused by CheckKeys for its
  // "key".
  if (step.is_object() && step.contains("type")) {
    CheckKeys(step, where, {"type"});
    return QNInPlaceStep::Type(Text(step, "type", where));
  }
  if (!step.is_object() || !step.contains("key")) Fail(where, "expected {\"type\": text} or {\"key\": name}");
  CheckKeys(step, where, {"key"});
  const std::string key = Text(step, "key", where);
  // Names are compared exactly, so "enter" is found and "Enter" is not.
  static const std::pair<const char*, A> kKeys[] = {
      {"backspace", A::Backspace}, {"delete", A::Delete}, {"home", A::Home},     {"end", A::End},
      {"left", A::Left},           {"right", A::Right},   {"select_all", A::SelectAll}, {"enter", A::Enter},
      {"escape", A::Escape},       {"elsewhere", A::Elsewhere}};
  for (const auto& [name, action] : kKeys)
    if (key == name) return QNInPlaceStep::Key(action);
  // This is about the value of "key", not a JSON key, although CheckKeys words its error alike:
  // {"key": "tab"} ends here with unknown key "tab".
  Fail(where, "unknown key \"" + key + "\"");
}

QNUIScript::Expectation Expectation(const json& entry, const std::string& where) {
  if (!entry.is_object()) Fail(where, "expected an object");
  // The kind is read before any CheckKeys because the allowed keys depend on it.
  const std::string kind = Text(entry, "kind", where);
  QNUIScript::Expectation e;
  // Read once for every kind, so each key list below has to allow "contains". A missing one gives
  // the same empty text as "".
  e.textContains = QNString(TextOr(entry, "contains", where));
  if (kind == "message" || kind == "question") {
    CheckKeys(entry, where, {"kind", "contains", "answer"});
    e.kind = kind == "message" ? QNBoxKind::Message : QNBoxKind::Question;
    e.answer = Int(entry, "answer", where);
    // The error text gives the three constants as numbers, since a script writes the number: 4
    // passes, 1 and 6 do not.
    if (e.answer != kQNAnswerFirst && e.answer != kQNAnswerSecond && e.answer != kQNAnswerThird)
      Fail(where, "\"answer\" must be 2, 4 or 8");
  } else if (kind == "open_file" || kind == "save_file") {
    CheckKeys(entry, where, {"kind", "contains", "path", "filter", "cancel"});
    e.kind = kind == "open_file" ? QNBoxKind::OpenFile : QNBoxKind::SaveFile;
    if (Flag(entry, "cancel", where)) {
      // A cancelled chooser leaves e.file as it was constructed. A path beside "cancel": true
      // would have no effect, so it is refused instead of dropped.
      if (entry.contains("path") || entry.contains("filter")) Fail(where, "a cancelled chooser takes no path");
    } else {
      e.file.confirmed = true;
      e.file.path = QNString(Text(entry, "path", where));
      if (e.file.path.IsEmpty()) Fail(where, "\"path\" must not be empty");
      // Filters count from 1 and a missing "filter" means the first, so 0 is an error and not a
      // way to say none.
      e.file.filterIndex = IntOr(entry, "filter", 1, where);
      if (e.file.filterIndex < 1) Fail(where, "\"filter\" counts from 1");
    }
  } else if (kind == "dialog") {
    CheckKeys(entry, where, {"kind", "contains", "steps"});
    e.kind = QNBoxKind::Dialog;
    e.steps = DialogSteps(entry, where);
  } else if (kind == "edit_in_place") {
    CheckKeys(entry, where, {"kind", "contains", "steps"});
    e.kind = QNBoxKind::InPlaceEdit;
    const json& list = Array(entry, "steps", where);
    // Edit steps go to e.keys, while a dialog's steps go to e.steps, although both are written
    // under "steps".
    for (size_t i = 0; i < list.size(); ++i) e.keys.push_back(EditStep(list[i], At(where, "steps", i)));
  } else if (kind == "menu") {
    CheckKeys(entry, where, {"kind", "contains", "command"});
    e.kind = QNBoxKind::PopupMenu;
    e.answer = Int(entry, "command", where);
    // The command shares the answer field with the message boxes. It must be given, and 0 passes
    // while -1 is refused.
    if (e.answer < 0) Fail(where, "\"command\" must be a command id or 0");
  } else {
    Fail(where,
         "unknown kind \"" + kind + "\" (expected message, question, open_file, save_file, dialog, edit_in_place or menu)");
  }
  return e;
}

// Both lists are optional, so {} is a valid script that expects nothing. Entries are added in the
// order of the file.
QNUIScript Script(const json& root) {
  const std::string where = "script";
  CheckKeys(root, where, {"expect", "pumps"});
  QNUIScript script;
  if (root.contains("expect")) {
    const json& list = Array(root, "expect", where);
    for (size_t i = 0; i < list.size(); ++i) script.Expect(Expectation(list[i], At(where, "expect", i)));
  }
  if (root.contains("pumps")) {
    const json& list = Array(root, "pumps", where);
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string at = At(where, "pumps", i);
      CheckKeys(list[i], at, {"contains", "skip", "steps"});
      // A missing "skip" is 0; a negative count is refused before the pump is added.
      const int skip = IntOr(list[i], "skip", 0, at);
      if (skip < 0) Fail(at, "\"skip\" must not be negative");
      script.AtPump(TextOr(list[i], "contains", at), DialogSteps(list[i], at), skip);
    }
  }
  return script;
}

}  // namespace

// Returns true with script replaced, or false with error set. On failure the caller's script stays
// as it was.
bool QNParseUIScript(std::string_view text, QNUIScript& script, QNString& error) {
  try {
    const json root = json::parse(text.begin(), text.end());
    // Built in a local first: if the third expectation is wrong, the two already added vanish with
    // it and do not end up in the caller's script.
    QNUIScript parsed = Script(root);
    script = std::move(parsed);
    return true;
  } catch (const ScriptError& e) {
    error = QNString(e.message);
  } catch (const json::parse_error& e) {
    // parse_error derives from std::exception, so its handler has to come before the general one
    // to give this text.
    error = QNString(std::string("script: not valid JSON: ") + e.what());
  } catch (const std::exception& e) {
    error = QNString(std::string("script: ") + e.what());
  }
  return false;
}

bool QNLoadUIScript(std::string_view path, QNUIScript& script, QNString& error) {
  // Binary mode keeps the bytes as they are, so the size measured below is that of the text read.
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) {
    error = QNString::Format("cannot read the script %b", QNString(path));
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 when the position cannot be found, which the first test catches. A file of
  // exactly 16777216 bytes still passes.
  if (size < 0 || size > kMaxScriptBytes) {
    error = QNString::Format("the script %b is not a readable file of at most 16 MB", QNString(path));
    return false;
  }
  // The stream stands at its end after measuring; without going back nothing would be read.
  in.seekg(0);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file arrives here as empty text, which the parser refuses as invalid JSON.
  if (!QNParseUIScript(text.str(), script, error)) {
    // The old error is read into the new text before it is overwritten, giving the path followed
    // by the place and the reason.
    error = QNString::Format("%b: %b", QNString(path), error);
    return false;
  }
  return true;
}
