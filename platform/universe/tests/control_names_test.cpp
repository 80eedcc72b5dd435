// Names with control characters: "Month" followed by a NUL and more text
// prints as "Month" and would pass the duplicate check as a second one, so
// every name of a universe refuses them, with the JSON path of the name.
#include <gtest/gtest.h>

#include <string>

#include "universe_json/file_universe.h"

namespace {

// One universe with a name of every kind. Each token below appears once in
// quotes, so a case can change exactly the name it is about.
const std::string kEveryName = R"({
  "format": "qn-universe", "version": 1, "name": "U_NAME", "display_name": "U_DISPLAY",
  "profiles": {"P_USED": {"SEC": {"SUB": {"KEY": "1"}}}, "P_OTHER": {"SEC_O": {"SUB_O": {"KEY_O": 2}}}},
  "default_profile": "P_DEFAULT",
  "connections": {"P_USED": {"name": "CONN", "connect_env": "ENV_CONNECT", "user_env": "ENV_USER",
                             "password_env": "ENV_PASSWORD",
                             "password_setting": {"section": "SET_SECTION", "key": "SET_KEY"}}},
  "tables": [{"id": 1, "name": "T_ONE"}, {"id": 2, "name": "T_TWO"}],
  "joins": [{"id": 1, "tables": [1, 2], "sql": "@T(1).X = @T(2).X"}],
  "contexts": [{"id": 1, "name": "CTX", "joins": [1]}],
  "classes": [{"id": 1, "name": "CLASS"}],
  "objects": [
    {"id": 10, "name": "Month", "class": 1, "select": "@T(1).M"},
    {"id": 11, "name": "DAY", "class": 1, "select": "@T(1).D", "type": "date",
     "derived": [{"name": "DERIVED", "object": 10}]},
    {"id": 12, "name": "AMOUNT", "class": 1, "select": "@T(1).A",
     "versions": [{"key": "V_KEY", "select": "@T(2).A"}]}],
  "conditions": [{"id": 20, "name": "COND", "class": 1, "where": "@T(1).X = 1"}],
  "hierarchies": [{"id": 1, "name": "HIER", "levels": [10]}]
})";

// kEveryName with `from` (first occurrence) replaced by `to`.
std::string With(const std::string& from, const std::string& to) {
  // Works on a copy, so each case starts from the same text and differs from it in one place.
  std::string text = kEveryName;
  const size_t at = text.find(from);
  // A token that is not in the text means the case is out of step with kEveryName. That is
  // reported here, and the check below keeps replace from throwing on npos.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  // The default profile is given apart from the profile's key, so that the
  // two can be changed one at a time.
  const size_t def = text.find("\"P_DEFAULT\"");
  // 11 is the length of "P_DEFAULT" with its two quotes, 9 + 2. This runs after the replacement
  // above, so a case that changes the default profile itself has already removed the token and
  // keeps its own value.
  if (def != std::string::npos) text.replace(def, 11, "\"P_USED\"");
  return text;
}

// Keeps the status and the message of one load together; the universe itself is dropped.
struct LoadOutcome {
  QNSuccess status;
  std::string error;
};

LoadOutcome Load(const std::string& json) {
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  QNSuccess s = QNFileUniverse::FromText(json, {}, u, error);
  // Checked on each load here: a universe is handed out exactly when the status is a success.
  EXPECT_EQ(s.IsSuccess(), u != nullptr);
  return {s, error.str()};
}

bool HoldsRawControl(const std::string& text) {
  // Read as unsigned char because plain char may be signed, and the bytes of UTF-8 text above 0x7F
  // would then be negative and count as less than 0x20.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

TEST(UniverseControlNames, TheUniverseOfEveryNameLoads) {
  // Replaces a token by itself to go through With, which turns the default profile into one that
  // exists. This is the baseline: if it failed, the refusals below could have another cause.
  LoadOutcome r = Load(With("\"CLASS\"", "\"CLASS\""));
  EXPECT_TRUE(r.status.IsSuccess()) << r.error;
}

// Covers controls below U+0020, U+007F, and U+0085 and U+009F from the range above it. A profile
// that is not in use is checked like the chosen one.
TEST(UniverseControlNames, EveryNameRefusesControlCharacters) {
  // Indexes in the expected paths count from 0 in kEveryName: the derived object belongs to "DAY",
  // objects[1], and the version to "AMOUNT", objects[2].
  const struct {
    const char* what;
    const char* from;
    const char* to;  // JSON text: the escapes are decoded by the parser
    const char* message;
  } cases[] = {
      {"universe name", R"("U_NAME")", R"("U\u0000x")", "name: a name holds no control character: U+0000 at byte 1"},
      {"display name", R"("U_DISPLAY")", R"("Shown\u001b[2J")", "display_name: a name holds no control character: U+001B at byte 5"},
      {"profile name", R"("P_USED": {"SEC")", R"("P\u0007": {"SEC")", "profiles.P\\u0007: a name holds"},
      {"parameter section", R"("SEC")", R"("SEC\t")", "profiles.P_USED.SEC\\u0009: a name holds"},
      {"parameter sub-section", R"("SUB")", R"("SUB\n")", "profiles.P_USED.SEC.SUB\\u000A: a name holds"},
      {"parameter key", R"("KEY")", R"("K\u007fEY")", "profiles.P_USED.SEC.SUB.K\\u007FEY: a name holds"},
      {"parameter key of a profile not in use", R"("KEY_O")", R"("KEY_O\u0000")",
       "profiles.P_OTHER.SEC_O.SUB_O.KEY_O\\u0000: a name holds"},
      {"default profile", R"("default_profile": "P_DEFAULT")", R"("default_profile": "P_USED\u0000")",
       "default_profile: a name holds no control character: U+0000 at byte 6"},
      {"connection name", R"("CONN")", R"("CO\rNN")", "connections.P_USED.name: a name holds"},
      {"connect variable", R"("ENV_CONNECT")", R"("ENV\u0000PATH")", "connections.P_USED.connect_env: a name holds"},
      {"user variable", R"("ENV_USER")", R"("ENV\u0000USER")", "connections.P_USED.user_env: a name holds"},
      {"password variable", R"("ENV_PASSWORD")", R"("ENV\u0000X")", "connections.P_USED.password_env: a name holds"},
      {"setting section", R"("SET_SECTION")", R"("S\u0001")",
       "connections.P_USED.password_setting.section: a name holds"},
      {"setting key", R"("SET_KEY")", R"("K\u0000")", "connections.P_USED.password_setting.key: a name holds"},
      {"table", R"("T_ONE")", R"("T_ONE\u0085")", "tables[0].name: a name holds no control character: U+0085"},
      {"context", R"("CTX")", R"("C\u009fTX")", "contexts[0].name: a name holds no control character: U+009F"},
      {"class", R"("CLASS")", R"("CLASS\u0000")", "classes[0].name: a name holds"},
      {"object", R"("Month")", R"("Month\u0000shadow")",
       "objects[0].name: a name holds no control character: U+0000 at byte 5 of \"Month\\u0000shadow\""},
      {"derived object", R"("DERIVED")", R"("DER\u0002")", "objects[1].derived[0].name: a name holds"},
      {"version key", R"("V_KEY")", R"("V\u0000")", "objects[2].versions[0].key: a name holds"},
      {"condition", R"("COND")", R"("CO\u001fND")", "conditions[0].name: a name holds"},
      {"hierarchy", R"("HIER")", R"("HIER\u0000")", "hierarchies[0].name: a name holds"},
      // Keys are shown escaped in paths too, whatever the failure.
      {"unknown key", R"("id": 20,)", R"("i\u0000d": 20,)", "conditions[0].i\\u0000d: unknown key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadOutcome r = Load(With(c.from, c.to));
    // A refused name and an unknown key share this code, so the message has to tell them apart.
    EXPECT_EQ(r.status.Code(), kQNUniverseInvalid);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << "error was: " << r.error;
    // A name echoed raw could cut the printed message at a NUL or send the ESC of the display name
    // case to a terminal.
    EXPECT_FALSE(HoldsRawControl(r.error)) << r.error;
  }
}

TEST(UniverseControlNames, NameWithAHiddenSuffixNoLongerShadowsAnother) {
  // Object 10 in the same class is already called "Month", so when printed up to the NUL the two
  // would look alike. The token includes the id, so that it is object 11 that changes.
  LoadOutcome r = Load(With(R"({"id": 11, "name": "DAY")", R"({"id": 11, "name": "Month\u0000shadow")"));
  EXPECT_EQ(r.status.Code(), kQNUniverseInvalid);
  EXPECT_NE(r.error.find("objects[1].name: a name holds no control character"), std::string::npos) << r.error;
}

TEST(UniverseControlNames, SingleParameterSetNamesAreChecked) {
  // This file has one "parameters" set instead of profiles, so the path starts there and has no
  // profile name in it. The raw literal leaves the escape for the JSON parser to decode.
  const std::string json = R"({"format": "qn-universe", "version": 1, "name": "m",
    "parameters": {"RDBMS": {"GENERAL\u0000": {"EQUAL": "="}}},
    "tables": [{"id": 1, "name": "A"}], "classes": [{"id": 1, "name": "C"}]})";
  LoadOutcome r = Load(json);
  EXPECT_EQ(r.status.Code(), kQNUniverseInvalid);
  EXPECT_NE(r.error.find("parameters.RDBMS.GENERAL\\u0000: a name holds"), std::string::npos) << r.error;
}

// The check has to go by character, not by byte: the first letter of the Cyrillic table name is D0
// 97 in UTF-8, and 97 alone would fall among the controls U+0080 to U+009F. The no-break space,
// U+00A0, is the first character past that range.
TEST(UniverseControlNames, OtherCharactersAndFreeTextsStayAllowed) {
  const struct {
    const char* what;
    const char* from;
    const char* to;
  } cases[] = {
      {"accented object name", R"("Month")", R"("Mois d'été")"},
      {"no-break space and euro sign", R"("CLASS")", R"("Chiffre\u00a0d'affaires €")"},
      {"non-Latin table name", R"("T_ONE")", R"("Заказы")"},
      {"line breaks in a description", R"("name": "COND",)", R"("name": "COND", "description": "two\nlines\t.",)"},
      {"comment key with a control character", R"("id": 20,)", R"("_note\u0000": 1, "id": 20,)"},
  };
  // The last case loads because a key starting with an underscore is a comment, whereas the
  // control character in "id" above made an unknown key.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadOutcome r = Load(With(c.from, c.to));
    EXPECT_TRUE(r.status.IsSuccess()) << r.error;
  }
}

}  // namespace
