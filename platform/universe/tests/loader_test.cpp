// Loading universe files: the fixture loads, and every kind of malformed file
// fails with a message naming the problem and its place.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "fixture.h"
#include "universe_json/file_universe.h"

namespace {

// The counts describe sales.json as it stands, so adding a table, join or object to the fixture
// means changing them here too. LoadSales is called without a profile, so "sqlite" is what a load
// falls back to.
TEST(UniverseLoader, FixtureLoadsWithDefaultProfile) {
  auto u = LoadSales();
  // ASSERT_TRUE leaves the test at once on an empty pointer; with EXPECT_TRUE the lines below
  // would go on and dereference null.
  ASSERT_TRUE(u);
  EXPECT_EQ(u->GetProfile(), "sqlite");
  EXPECT_EQ(u->GetOptions()->GetUniverseName(), "sales");
  EXPECT_EQ(u->GetTables()->GetTableCount(), 9);
  EXPECT_EQ(u->GetJoins()->GetJoinCount(), 10);
  EXPECT_EQ(u->GetDictionary()->GetObjectCount(), 15);
  EXPECT_EQ(u->GetContainerRef(), FixturePath("sales.json"));
}

// The profile's name alone would not show that its parameters were taken as well, so the test also
// reads three of them: an empty intersect text, no contexts, and an operator the profile does not
// have.
TEST(UniverseLoader, ProfileChosenByOptionReplacesTheDefault) {
  auto u = LoadSales("postgresql");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->GetProfile(), "postgresql");
  EXPECT_EQ(u->GetParameters()->GetIntersectText(), "");
  EXPECT_TRUE(u->GetParameters()->IsWithoutContexts());
  // An operator the profile lacks is answered with a null pointer, not with an empty text, so
  // callers have to test the result before using it.
  EXPECT_EQ(u->GetParameters()->GetOperator("DIFF"), nullptr);
}

// The text is the fixture that loads in the other tests, so the option is what makes this fail.
// FromText reports in three ways and all are checked: the code of the returned QNSuccess, the
// error text, and the universe pointer, which must stay empty.
TEST(UniverseLoader, UnknownProfileFails) {
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  QNUniverseLoadOptions options;
  options.profile = "oracle";
  QNSuccess s = QNFileUniverse::FromText(ReadFixture("sales.json"), options, u, error);
  EXPECT_EQ(s.Code(), kQNUniverseInvalid);
  // Find gives npos when the text is absent, so this asks that the message repeats the profile
  // name that was requested. The whole error is printed if it does not.
  EXPECT_NE(error.Find("oracle"), QNString::npos) << error.str();
  EXPECT_FALSE(u);
}

// A file that cannot be read is reported with kQNUniverseFileError, where text that was read but
// rejected gives a syntax or invalid code. The path in the message tells the user which file was
// meant.
TEST(UniverseLoader, MissingFileFailsWithFileError) {
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  QNSuccess s = QNFileUniverse::FromFile(FixturePath("no-such.json"), {}, u, error);
  EXPECT_EQ(s.Code(), kQNUniverseFileError);
  EXPECT_NE(error.Find("no-such.json"), QNString::npos);
}

// A minimal valid universe with one piece replaced.
std::string Minimal(const std::string& tables, const std::string& rest = "") {
  // Both arguments are pasted in as raw JSON. `tables` is the value itself, while `rest` lands
  // between the classes array and the closing brace, so it must begin with a comma:
  // Minimal(kTwoTables, R"(, "joins": [])") ends in `"classes": [{"id": 1, "name": "C"}], "joins":
  // []}`. Class 1 is present in every result, so objects in the cases can name it, and an object
  // with id 1 collides with it.
  return R"({"format": "qn-universe", "version": 1, "name": "m", "tables": )" + tables +
         R"(, "classes": [{"id": 1, "name": "C"}])" + rest + "}";
}

// Table A has id 1 and B has id 2. The cases below refer to them both ways, as "A" in one join and
// as 1 in another, so changing a name or an id here can turn an intended error into a different
// one.
const std::string kTwoTables = R"([{"id": 1, "name": "A"}, {"id": 2, "name": "B"}])";

// The cases fill this with designated initialisers, which C++20 requires in declaration order, so
// moving a field breaks the whole table. `json` is a std::string because most cases build their
// text at run time, with Minimal or by joining pieces.
struct MalformedCase {
  const char* what;
  std::string json;
  uint16_t code;
  const char* message;  // must appear in the error
};

// Each case breaks one rule and expects the message to start from the place of the fault where
// there is one. Places are written as a path with zero-based indexes: in "duplicate table id" the
// tables have ids 1 and 1, the second is at fault, and the path is tables[1].id. Some early cases
// lack more than one thing and so also fix the order of the checks: the "wrong format" text has no
// name either, yet format must be reported, and the "missing name" text has no tables, yet name
// comes first.
TEST(UniverseLoader, MalformedFilesNameTheProblem) {
  // Several cases pin down rules that are easy to lose. Names are compared without regard to case,
  // so "A" and "a", or "O" and "o" in one class, are duplicates. Classes and objects share one
  // range of ids, so object 1 clashes with class 1. A reference in quotes is a name, not an id, so
  // level "5" is unknown although object 5 exists. Passwords are refused under several spellings
  // (PassWord, PWD, Passwd), inside a URL, and in the connection of profile "b" although "a" is
  // the default. Brackets nested 200 deep count as a syntax error even though they balance.
  const MalformedCase cases[] = {
      {.what = "not json", .json = "{\"format\": ", .code = kQNUniverseSyntaxError, .message = "not valid JSON"},
      {.what = "nested too deep", .json = std::string(200, '[') + std::string(200, ']'),
       .code = kQNUniverseSyntaxError, .message = "nested deeper"},
      {.what = "not an object", .json = "[1, 2]", .code = kQNUniverseInvalid, .message = "expected an object"},
      {.what = "wrong format", .json = R"({"format": "other", "version": 1})", .code = kQNUniverseInvalid,
       .message = "format: expected \"qn-universe\""},
      {.what = "newer version", .json = R"({"format": "qn-universe", "version": 2, "name": "x"})",
       .code = kQNUniverseInvalid, .message = "newer than this reader"},
      {.what = "missing name", .json = R"({"format": "qn-universe", "version": 1})", .code = kQNUniverseInvalid,
       .message = "name: missing field"},
      {.what = "unknown top key", .json = Minimal(kTwoTables, R"(, "tabels": [])"), .code = kQNUniverseInvalid,
       .message = "tabels: unknown key"},
      {.what = "no tables", .json = Minimal("[]"), .code = kQNUniverseInvalid, .message = "at least one table"},
      {.what = "duplicate table id", .json = Minimal(R"([{"id": 1, "name": "A"}, {"id": 1, "name": "B"}])"),
       .code = kQNUniverseInvalid, .message = "tables[1].id: duplicate table id 1"},
      {.what = "duplicate table name", .json = Minimal(R"([{"id": 1, "name": "A"}, {"id": 2, "name": "a"}])"),
       .code = kQNUniverseInvalid, .message = "tables[1].name: duplicate table name"},
      {.what = "table id zero", .json = Minimal(R"([{"id": 0, "name": "A"}])"), .code = kQNUniverseInvalid,
       .message = "tables[0].id: value 0 out of range"},
      {.what = "table id as text", .json = Minimal(R"([{"id": "1", "name": "A"}])"), .code = kQNUniverseInvalid,
       .message = "tables[0].id: expected an integer"},
      {.what = "alias of unknown table", .json = Minimal(R"([{"id": 1, "name": "A", "alias_of": "Z"}])"),
       .code = kQNUniverseInvalid, .message = "tables[0].alias_of: unknown table \"Z\""},
      {.what = "alias of an alias",
       .json = Minimal(R"([{"id": 1, "name": "A"}, {"id": 2, "name": "B", "alias_of": 1},
                           {"id": 3, "name": "C", "alias_of": 2}])"),
       .code = kQNUniverseInvalid, .message = "tables[2].alias_of: an alias refers to a plain table"},
      {.what = "derived names itself", .json = Minimal(R"J([{"id": 1, "name": "D", "derived": "SELECT * FROM @T(D)"}])J"),
       .code = kQNUniverseInvalid, .message = "names the table itself"},
      {.what = "unknown table in join",
       .json = Minimal(kTwoTables, R"(, "joins": [{"id": 1, "tables": ["A", "ORDRES"], "sql": "@T(A).X = 1"}])"),
       .code = kQNUniverseInvalid, .message = "joins[0].tables[1]: unknown table \"ORDRES\""},
      {.what = "join sql names a third table",
       .json = Minimal(R"([{"id": 1, "name": "A"}, {"id": 2, "name": "B"}, {"id": 3, "name": "C"}])",
                       R"(, "joins": [{"id": 1, "tables": [1, 2], "sql": "@T(A).X = @T(C).X"}])"),
       .code = kQNUniverseInvalid, .message = "not one of the join's tables"},
      {.what = "unterminated reference",
       .json = Minimal(kTwoTables, R"(, "joins": [{"id": 1, "tables": [1, 2], "sql": "@T(A.X = 1"}])"),
       .code = kQNUniverseInvalid, .message = "joins[0].sql: unterminated table reference"},
      {.what = "outer side 3",
       .json = Minimal(kTwoTables, R"(, "joins": [{"id": 1, "tables": [1, 2], "sql": "1=1", "outer": 3}])"),
       .code = kQNUniverseInvalid, .message = "joins[0].outer: value 3 out of range 0..2"},
      {.what = "join without sql", .json = Minimal(kTwoTables, R"(, "joins": [{"id": 1, "tables": [1, 2]}])"),
       .code = kQNUniverseInvalid, .message = "joins[0].sql: missing field"},
      {.what = "duplicate join id",
       .json = Minimal(kTwoTables, R"(, "joins": [{"id": 1, "tables": [1, 2], "sql": "1=1"},
                                                {"id": 1, "tables": [2, 1], "sql": "1=1"}])"),
       .code = kQNUniverseInvalid, .message = "joins[1].id: duplicate join id 1"},
      {.what = "context with unknown join",
       .json = Minimal(kTwoTables, R"(, "contexts": [{"id": 1, "name": "K", "joins": [9]}])"),
       .code = kQNUniverseInvalid, .message = "contexts[0].joins[0]: unknown join 9"},
      {.what = "object in unknown class",
       .json = Minimal(kTwoTables, R"(, "objects": [{"id": 5, "name": "O", "class": 99, "select": "@T(A).X"}])"),
       .code = kQNUniverseInvalid, .message = "objects[0].class: unknown class 99"},
      {.what = "object id used by a class",
       .json = Minimal(kTwoTables, R"(, "objects": [{"id": 1, "name": "O", "class": 1, "select": "@T(A).X"}])"),
       .code = kQNUniverseInvalid, .message = "objects[0].id: duplicate item id 1 (also classes[0])"},
      {.what = "object without select",
       .json = Minimal(kTwoTables, R"(, "objects": [{"id": 5, "name": "O", "class": 1}])"),
       .code = kQNUniverseInvalid, .message = "objects[0].select: missing field"},
      {.what = "unknown table in select",
       .json = Minimal(kTwoTables, R"(, "objects": [{"id": 5, "name": "O", "class": 1, "select": "@T(Q).X"}])"),
       .code = kQNUniverseInvalid, .message = "objects[0].select: unknown table \"Q\""},
      {.what = "bad data type",
       .json = Minimal(kTwoTables,
                       R"(, "objects": [{"id": 5, "name": "O", "class": 1, "select": "1", "type": "money"}])"),
       .code = kQNUniverseInvalid, .message = "objects[0].type"},
      {.what = "duplicate object name in class",
       .json = Minimal(kTwoTables, R"(, "objects": [{"id": 5, "name": "O", "class": 1, "select": "1"},
                                                  {"id": 6, "name": "o", "class": 1, "select": "2"}])"),
       .code = kQNUniverseInvalid, .message = "objects[1].name: duplicate name"},
      {.what = "derived objects on a number",
       .json = Minimal(kTwoTables, R"(, "objects": [{"id": 5, "name": "O", "class": 1, "select": "1",
                                      "type": "number", "derived": [{"name": "Y", "object": 5}]}])"),
       .code = kQNUniverseInvalid, .message = "only a date object"},
      {.what = "five derived objects",
       .json = Minimal(kTwoTables, R"(, "objects": [{"id": 5, "name": "O", "class": 1, "select": "1",
                                      "type": "date", "derived": [{"name": "A", "object": 5},
                                      {"name": "B", "object": 5}, {"name": "C", "object": 5},
                                      {"name": "D", "object": 5}, {"name": "E", "object": 5}]}])"),
       .code = kQNUniverseInvalid, .message = "objects[0].derived: at most four derived objects"},
      {.what = "class parent cycle",
       .json = R"({"format": "qn-universe", "version": 1, "name": "m", "tables": [{"id": 1, "name": "A"}],
                  "classes": [{"id": 1, "name": "C", "parent": 2}, {"id": 2, "name": "D", "parent": 1}]})",
       .code = kQNUniverseInvalid, .message = "class parents form a cycle"},
      {.what = "hierarchy with unknown object",
       .json = Minimal(kTwoTables, R"(, "hierarchies": [{"id": 1, "name": "H", "levels": [77]}])"),
       .code = kQNUniverseInvalid, .message = "hierarchies[0].levels[0]: unknown object 77"},
      {.what = "hierarchy level given as a text",
       .json = Minimal(kTwoTables, R"(, "objects": [{"id": 5, "name": "O", "class": 1, "select": "1"}],
                                      "hierarchies": [{"id": 1, "name": "H", "levels": ["5"]}])"),
       .code = kQNUniverseInvalid, .message = "hierarchies[0].levels[0]: unknown object \"5\""},
      {.what = "incompatible item given as a fraction",
       .json = Minimal(kTwoTables, R"(, "objects": [{"id": 5, "name": "O", "class": 1, "select": "1"},
                                                  {"id": 6, "name": "P", "class": 1, "select": "2"}],
                                      "incompatible": [{"items": [5, 6.5]}])"),
       .code = kQNUniverseInvalid, .message = "incompatible[0].items[1]: unknown object or condition 6.5"},
      {.what = "incompatible with itself",
       .json = Minimal(kTwoTables, R"(, "objects": [{"id": 5, "name": "O", "class": 1, "select": "1"}],
                                      "incompatible": [{"items": [5, 5]}])"),
       .code = kQNUniverseInvalid, .message = "always compatible with itself"},
      {.what = "password in the file",
       .json = Minimal(kTwoTables, R"(, "connection": {"password": "secret"})"), .code = kQNUniverseInvalid,
       .message = "connection.password: a universe file holds no password"},
      {.what = "password in the connect string",
       .json = Minimal(kTwoTables, R"(, "connection": {"connect": "host=h user=u PassWord=secret"})"),
       .code = kQNUniverseInvalid, .message = "connection.connect: a universe file holds no password"},
      {.what = "password in the extra text",
       .json = Minimal(kTwoTables, R"(, "connection": {"extra": "PWD=secret"})"), .code = kQNUniverseInvalid,
       .message = "connection.extra: a universe file holds no password"},
      {.what = "password under another password key",
       .json = Minimal(kTwoTables, R"(, "connection": {"connect": "Server=h;Passwd=secret"})"),
       .code = kQNUniverseInvalid, .message = "connection.connect: a universe file holds no password"},
      {.what = "password in a URL",
       .json = Minimal(kTwoTables, R"(, "connection": {"connect": "postgresql://u:secret@h/db"})"),
       .code = kQNUniverseInvalid, .message = "connection.connect: a universe file holds no password"},
      {.what = "password in the connection of a profile not in use",
       .json = Minimal(kTwoTables, R"(, "profiles": {"a": {}, "b": {}}, "default_profile": "a",
                                      "connections": {"b": {"password": "secret"}})"),
       .code = kQNUniverseInvalid, .message = "connections.b.password: a universe file holds no password"},
      {.what = "connections without profiles",
       .json = Minimal(kTwoTables, R"(, "connections": {"a": {}})"), .code = kQNUniverseInvalid,
       .message = "connections: given without profiles"},
      {.what = "connection of an unknown profile",
       .json = Minimal(kTwoTables, R"(, "profiles": {"a": {}}, "default_profile": "a",
                                      "connections": {"c": {}})"),
       .code = kQNUniverseInvalid, .message = "connections.c: unknown profile \"c\""},
      {.what = "unknown key in a profile's connection",
       .json = Minimal(kTwoTables, R"(, "profiles": {"a": {}}, "default_profile": "a",
                                      "connections": {"a": {"port": 5432}})"),
       .code = kQNUniverseInvalid, .message = "connections.a.port: unknown key"},
      {.what = "setting without a key",
       .json = Minimal(kTwoTables, R"(, "connection": {"password_setting": {"section": "S"}})"),
       .code = kQNUniverseInvalid, .message = "connection.password_setting.key: missing field"},
      {.what = "setting with an empty key",
       .json = Minimal(kTwoTables, R"(, "connection": {"user_setting": {"section": "S", "key": ""}})"),
       .code = kQNUniverseInvalid, .message = "connection.user_setting.key: empty setting key"},
      {.what = "setting given as a text",
       .json = Minimal(kTwoTables, R"(, "connection": {"password_setting": "S/Password"})"),
       .code = kQNUniverseInvalid, .message = "connection.password_setting: expected an object"},
      {.what = "parameters and profiles",
       .json = Minimal(kTwoTables, R"(, "parameters": {}, "profiles": {"a": {}}, "default_profile": "a")"),
       .code = kQNUniverseInvalid, .message = "either parameters or profiles"},
      {.what = "parameter value is an object",
       .json = Minimal(kTwoTables, R"(, "parameters": {"RDBMS": {"GENERAL": {"EQUAL": {"x": 1}}}})"),
       .code = kQNUniverseInvalid, .message = "parameters.RDBMS.GENERAL.EQUAL: expected a string or a 32-bit integer"},
      {.what = "split_allowed of one value",
       .json = Minimal(kTwoTables, R"(, "options": {"split_allowed": [true]})"), .code = kQNUniverseInvalid,
       .message = "options.split_allowed: expected an array of two booleans"},
  };
  // The checks in this loop are EXPECTs, so one wrong case does not hide the results of those
  // after it.
  for (const MalformedCase& c : cases) {
    // Without this trace a failure would show only the line in the loop, which is the same for all
    // cases; the trace adds the case's own description.
    SCOPED_TRACE(c.what);
    // The pointer and the error are new in each round. If they were shared, a message left by the
    // previous case could satisfy the search, or a universe loaded by mistake could spoil the next
    // check.
    std::unique_ptr<QNFileUniverse> u;
    QNString error;
    // The empty options ask for no profile, so a file with profiles is loaded under its own
    // default_profile. The case with a password in the connection of profile "b" depends on this.
    QNSuccess s = QNFileUniverse::FromText(c.json, {}, u, error);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), c.code);
    // Only a part of the message is compared, so its other wording may change freely. The path and
    // the reason given in the table are what must survive.
    EXPECT_NE(error.Find(c.message), QNString::npos) << "error was: " << error.str();
    EXPECT_FALSE(u);
  }
}

// A key that starts with an underscore is skipped both inside a table and at the top level,
// whatever the type of its value: here a text and a number. It is the exception to the rule that
// an unknown key such as "tabels" is an error, which lets authors keep notes in a file that has no
// comment syntax.
TEST(UniverseLoader, CommentKeysAreIgnored) {
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  EXPECT_TRUE(QNFileUniverse::FromText(Minimal(R"([{"id": 1, "name": "A", "_note": "x"}])", R"(, "_c": 1)"), {}, u,
                                       error)
                  .IsSuccess())
      << error.str();
}

// The two settings are read at different times. The connect string is taken while loading, so it
// survives the removal of its variable. The password is looked up when it is asked for: the same
// universe answers "pw" while the variable is set and an empty text after it is gone. A password
// inside the connect string is accepted here because it comes from the environment; in the file it
// would be refused.
TEST(UniverseLoader, ConnectStringComesFromTheEnvironmentWhenSet) {
  // The last argument 1 overwrites a value the variable may already have, so the result does not
  // depend on the shell that starts the test.
  setenv("QN_TEST_SALES_CONNECT", "host=db password=from-env", 1);
  setenv("QN_TEST_SALES_PASSWORD", "pw", 1);
  auto u = LoadSales();
  // Removed before the assertion below, which may leave the test early, and before the second
  // load, which has to see the file's own connect string.
  unsetenv("QN_TEST_SALES_CONNECT");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->GetParameters()->GetConnectString(), "host=db password=from-env");
  EXPECT_EQ(u->GetParameters()->GetPassword(), "pw");
  unsetenv("QN_TEST_SALES_PASSWORD");
  // A missing variable gives an empty password, not an error, so a caller cannot tell from the
  // value alone that the setting is absent.
  EXPECT_EQ(u->GetParameters()->GetPassword(), "");
  // The file's own relative database path names a file beside it.
  auto plain = LoadSales();
  // lexically_normal removes "." and ".." parts from the path as text, without looking at the
  // disk, so the two spellings compare equal only if the loader normalises its path too.
  EXPECT_EQ(plain->GetParameters()->GetConnectString(),
            std::filesystem::absolute(FixturePath("sales.db")).lexically_normal().string());
}

// Reload works on the same universe object, so pointers to the universe stay valid. Items are
// different: one fetched earlier keeps showing the old content, and the new content is seen by
// asking the dictionary again.
TEST(UniverseLoader, ReloadSwapsContentAndKeepsOldItemsAlive) {
  auto u = LoadSales();
  ASSERT_TRUE(u);
  // This raw pointer is kept across the reload on purpose, to be read again afterwards.
  QNUniverseItem* before = u->GetDictionary()->GetObject(100);
  ASSERT_NE(before, nullptr);
  QNString error;
  std::string text = ReadFixture("sales.json");
  // The length 15 is the 13 characters of Customer name and its two quotes, and the replacement
  // brings its own quotes, so the text stays valid JSON. If the fixture lost this name, find would
  // return npos and replace would throw, which fails the test.
  text.replace(text.find("\"Customer name\""), 15, "\"Client name\"");
  ASSERT_TRUE(u->Reload(text, {}, error).IsSuccess()) << error.str();
  EXPECT_EQ(u->GetDictionary()->GetObject(100)->GetName(1), "Client name");
  EXPECT_EQ(before->GetName(1), "Customer name");  // still readable, not dangling
  // A failing reload changes nothing.
  EXPECT_TRUE(u->Reload("{", {}, error).IsFailure());
  // The expected name is that of the first reload, not of the original file, so a failed reload
  // must keep the latest good content.
  EXPECT_EQ(u->GetDictionary()->GetObject(100)->GetName(1), "Client name");
}

}  // namespace
