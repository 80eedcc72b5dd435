// The universe's connection: a pagekit connection definition per parameter
// profile, credentials looked up in the environment and then the settings
// (never in the file), and secrets kept out of everything shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "settings_dir.h"
#include "settingslib/settings.h"
#include "universe_json/describe.h"
#include "universe_json/file_universe.h"

namespace {

// Loads universes from JSON text, or from the retail sample, under a chosen profile and checks
// which connection they report. Universe wraps a test's extra members in a minimal document and
// Load turns it into a universe, returning null when the load fails, so callers assert on the
// result before using it. The same connection is read in up to three ways that must agree: the
// connection definition, the parameters and the universe's texts. The tests that involve settings
// create their TemporarySettingsDir before they write a setting or ask for a credential.
std::unique_ptr<QNFileUniverse> Load(const std::string& json, const char* profile = "") {
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  QNUniverseLoadOptions options;
  options.profile = profile;
  EXPECT_TRUE(QNFileUniverse::FromText(json, options, u, error).IsSuccess()) << error.str();
  return u;
}

// The rest is placed directly after the classes array, so it must begin with a comma and hold
// complete members.
std::string Universe(const std::string& rest) {
  return R"({"format": "qn-universe", "version": 1, "name": "shop",
             "tables": [{"id": 1, "name": "A"}], "classes": [{"id": 1, "name": "C"}])" +
         rest + "}";
}

// Three profiles: two with a connection of their own, one falling back to
// the file's "connection".
const std::string kProfiles = Universe(R"(,
  "profiles": {"lite": {"RDBMS": {"GENERAL": {"EQUAL": "="}}}, "pg": {}, "other": {}},
  "default_profile": "lite",
  "connection": {"name": "fallback", "rdbms": "SQLite", "network_layer": "SQLite",
                 "connect": "fallback.db", "id": 3, "value_a": 4, "value_b": 5},
  "connections": {
    "lite": {"name": "shop-lite", "rdbms": "SQLite", "network_layer": "SQLite",
             "connect": "data/shop.sqlite", "id": 1, "value_a": 10, "value_b": 11},
    "pg": {"name": "shop-pg", "rdbms": "PostgreSQL", "network_layer": "ODBC",
           "connect": "Driver={PostgreSQL Unicode};Server=db;Database=shop;",
           "extra": "ConnSettings=SET search_path TO shop", "user": "reader",
           "id": 2, "value_a": 20, "value_b": 21}})");

// An empty profile name takes "default_profile", here "lite". The profile "other" exists but has
// no entry in "connections", so it gets the single "connection" with id 3 and values 4 and 5.
TEST(UniverseConnection, EachProfileHasItsConnectionDefinition) {
  struct Case {
    const char* profile;
    // The initialisers run name, network layer, connect string, RDBMS, extra text, value, which is
    // not the order of the JSON. The value is "value_b", so "pg" expects 21 here and its "value_a"
    // of 20 separately.
    QNConnectionDefinition definition;
    int16_t id;
    int32_t valueA;
    const char* user;
  } cases[] = {
      {"", {"shop-lite", "SQLite", "data/shop.sqlite", "SQLite", "", 11}, 1, 10, ""},
      {"lite", {"shop-lite", "SQLite", "data/shop.sqlite", "SQLite", "", 11}, 1, 10, ""},
      {"pg",
       {"shop-pg", "ODBC", "Driver={PostgreSQL Unicode};Server=db;Database=shop;", "PostgreSQL",
        "ConnSettings=SET search_path TO shop", 21},
       2, 20, "reader"},
      {"other", {"fallback", "SQLite", "fallback.db", "SQLite", "", 5}, 3, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    auto u = Load(kProfiles, c.profile);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->GetConnectionDefinition(), c.definition);
    QNParameters* p = u->GetParameters();
    ASSERT_NE(p, nullptr);
    // The parameters answer the same connection, field by field.
    EXPECT_EQ(p->GetConnectionName(), c.definition.GetName());
    EXPECT_EQ(p->GetNetworkLayer(), c.definition.GetNetworkLayer());
    EXPECT_EQ(p->GetConnectString(), c.definition.GetConnectString());
    EXPECT_EQ(p->GetRdbmsName(), c.definition.GetRDBMSName());
    EXPECT_EQ(p->GetExtraText(), c.definition.GetExtraText());
    EXPECT_EQ(p->GetConnectionValueB(), c.definition.GetValue());
    EXPECT_EQ(p->GetConnectionId(), c.id);
    EXPECT_EQ(p->GetConnectionValueA(), c.valueA);
    // Just the "pg" connection names a user; for the others the answer is an empty text, not a
    // failure.
    EXPECT_EQ(p->GetUserName(), c.user);
    // The universe's own texts are a third way to the same fields and have to follow the chosen
    // profile as well.
    EXPECT_EQ(u->GetText(kQNTextNetworkLayer), c.definition.GetNetworkLayer());
    EXPECT_EQ(u->GetText(kQNTextRdbmsName), c.definition.GetRDBMSName());
    EXPECT_EQ(u->GetText(kQNTextConnectionName), c.definition.GetName());
  }
}

// Profile "b" has no connection and the file has no general one to fall back to. The load still
// succeeds, and the connection of the default profile "a" is not borrowed.
TEST(UniverseConnection, ProfileWithoutAnyConnectionHasAnEmptyDefinition) {
  auto u = Load(Universe(R"(, "profiles": {"a": {}, "b": {}}, "default_profile": "a",
                             "connections": {"a": {"name": "only-a", "network_layer": "SQLite"}})"),
                "b");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->GetConnectionDefinition(), QNConnectionDefinition());
  EXPECT_EQ(u->GetParameters()->GetNetworkLayer(), "");
}

TEST(UniverseConnection, ReloadUnderAnotherProfileSwapsTheConnection) {
  auto u = Load(kProfiles, "lite");
  ASSERT_TRUE(u);
  // Fetched before the reload and read after it on purpose: callers may keep this pointer, so
  // Reload has to update the parameters object in place rather than replace it.
  QNParameters* p = u->GetParameters();
  QNString error;
  QNUniverseLoadOptions options;
  options.profile = "pg";
  // The same text is given again; just the profile differs, so the change from "SQLite" to "ODBC"
  // comes from the option alone.
  ASSERT_TRUE(u->Reload(kProfiles, options, error).IsSuccess()) << error.str();
  EXPECT_EQ(p->GetNetworkLayer(), "ODBC");
  EXPECT_EQ(u->GetConnectionDefinition().GetName(), "shop-pg");
}

TEST(UniverseConnection, ConnectStringsWithoutPasswordsLoad) {
  const char* accepted[] = {
      "data/shop.sqlite",                           // a path, even with a slash
      "DSN=shop;UID=reader;",                       // a user is no secret
      "host=db user=reader dbname=shop",            // libpq form without password
      "postgresql://reader@db/shop",                // URL without password
  };
  for (const char* connect : accepted) {
    SCOPED_TRACE(connect);
    // The string goes into the JSON without escaping, so an entry of this list must not contain
    // quotes or backslashes.
    auto u = Load(Universe(std::string(R"(, "parameters": {}, "connection": {"connect": ")") + connect + "\"}"));
    ASSERT_TRUE(u);
    // Loading is not enough: the string must also come back unchanged.
    EXPECT_EQ(u->GetParameters()->GetConnectString(), connect);
  }
}

// A universe whose user and password may come from every source.
const std::string kCredentials = Universe(R"(, "parameters": {},
  "connection": {"name": "shop", "network_layer": "ODBC", "connect": "DSN=shop;",
                 "user": "file-user", "user_env": "QN_TEST_UNIVERSE_USER",
                 "user_setting": {"section": "Universes\\shop", "key": "User"},
                 "password_env": "QN_TEST_UNIVERSE_PASSWORD",
                 "password_setting": {"section": "Universes\\shop", "key": "Password"}})");

TEST(UniverseConnection, CredentialsComeFromTheEnvironmentThenTheSettings) {
  TemporarySettingsDir settings("credentials");
  // Loaded once, before the loop sets any source, so each case changes the environment and
  // settings underneath a living universe.
  auto u = Load(kCredentials);
  ASSERT_TRUE(u);
  QNParameters* p = u->GetParameters();
  // Null and "" are different inputs: null leaves the source out, "" makes it present but empty.
  // Both must fall through to the next source.
  struct Case {
    const char* what;
    const char* envUser;  // null: unset
    const char* envPassword;
    const char* settingUser;  // null: no value
    const char* settingPassword;
    const char* user;
    const char* password;
  } cases[] = {
      {"nothing configured", nullptr, nullptr, nullptr, nullptr, "file-user", ""},
      {"settings only", nullptr, nullptr, "set-user", "set-pw", "set-user", "set-pw"},
      {"environment before settings", "env-user", "env-pw", "set-user", "set-pw", "env-user", "env-pw"},
      {"empty variables fall through", "", "", "set-user", "set-pw", "set-user", "set-pw"},
      {"empty settings fall through", nullptr, nullptr, "", "", "file-user", ""},
      {"environment only", "env-user", "env-pw", nullptr, nullptr, "env-user", "env-pw"},
      {"password alone", nullptr, nullptr, nullptr, " pw with blanks ", "file-user", " pw with blanks "},
  };
  // The JSON escape in kCredentials and this C++ escape both stand for one backslash, so the two
  // name the same section.
  QNRegisterySection section("Universes\\shop");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rewrites both variables and deletes the section first, so that nothing set by the
    // previous case can answer for this one.
    auto set = [](const char* name, const char* value) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    };
    set("QN_TEST_UNIVERSE_USER", c.envUser);
    set("QN_TEST_UNIVERSE_PASSWORD", c.envPassword);
    (void)section.DeleteSection();
    if (c.settingUser) {
      ASSERT_TRUE(section.SetString("User", c.settingUser).IsSuccess());
    }
    // The "password alone" case expects the surrounding blanks back, since they are part of the
    // password and must not be trimmed.
    if (c.settingPassword) {
      ASSERT_TRUE(section.SetString("Password", c.settingPassword).IsSuccess());
    }
    // Looked up when asked for: what changed since the load is seen.
    EXPECT_EQ(p->GetUserName(), c.user);
    // User and password are looked up separately. With only a password set, the user is still
    // "file-user"; with nothing set, the password is empty because the file offers no value for
    // it.
    EXPECT_EQ(p->GetPassword(), c.password);
  }
  // The environment belongs to the whole process, so values left here would reach later tests.
  unsetenv("QN_TEST_UNIVERSE_USER");
  unsetenv("QN_TEST_UNIVERSE_PASSWORD");
}

TEST(UniverseConnection, SecretsStayOutOfWhatIsShown) {
  TemporarySettingsDir settings("secrets");
  ASSERT_TRUE(QNRegisterySection("Universes\\shop").SetString("Password", "setting-secret").IsSuccess());
  // Set before the load because the connect string is taken from the environment at that moment.
  setenv("QN_TEST_UNIVERSE_CONNECT", "DSN=shop;PWD=env-secret;", 1);
  auto u = Load(Universe(R"(, "parameters": {},
    "connection": {"name": "shop", "rdbms": "PostgreSQL", "network_layer": "ODBC", "connect": "DSN=shop;",
                   "connect_env": "QN_TEST_UNIVERSE_CONNECT",
                   "password_setting": {"section": "Universes\\shop", "key": "Password"}})"));
  // Unset before the checks: the connect string still carries the variable's text afterwards, so
  // unlike user and password it is fixed by the load.
  unsetenv("QN_TEST_UNIVERSE_CONNECT");
  ASSERT_TRUE(u);
  // Shows that the universe really can reach the secret. Without this, its absence from the texts
  // below would prove nothing.
  EXPECT_EQ(u->GetParameters()->GetPassword(), "setting-secret");
  // The connect string of the environment is the caller's to use, not to show.
  EXPECT_EQ(u->GetParameters()->GetConnectString(), "DSN=shop;PWD=env-secret;");
  // Two separate renderings are checked, the description of the whole universe and the display
  // text of its connection.
  const QNString shown[] = {QNDescribeUniverse(*u), u->GetConnectionDefinition().DisplayText()};
  for (const QNString& text : shown) {
    SCOPED_TRACE(text.str());
    EXPECT_EQ(text.Find("setting-secret"), QNString::npos);
    EXPECT_EQ(text.Find("env-secret"), QNString::npos);
  }
}

// Without the variable the path starts at the current folder, so the program then has to run three
// levels below the folder that holds samples.
std::string RetailUniversePath() {
  const char* dir = std::getenv("QN_TEST_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/../../../samples/retail.json";
}

TEST(UniverseConnection, RetailSampleHasASqliteAndAPostgresqlConnection) {
  TemporarySettingsDir settings("retail");
  // Values left in these variables by the surrounding environment could replace what the sample
  // file gives, and the expectations below are about the file's own values.
  for (const char* v : {"QN_RETAIL_CONNECT", "QN_RETAIL_PG_CONNECT", "QN_RETAIL_PG_ODBC_CONNECT", "QN_RETAIL_PG_USER",
                        "QN_RETAIL_PG_PASSWORD"})
    unsetenv(v);
  struct Case {
    const char* profile;
    const char* networkLayer;
    const char* rdbms;
    // A fragment rather than the full string: the SQLite path, for instance, depends on where the
    // samples folder lies.
    const char* connectHas;
    const char* extra;
    const char* user;
  } cases[] = {
      {"sqlite", "SQLite", "SQLite", "retail.sqlite", "", ""},
      {"postgresql", "PostgreSQL", "PostgreSQL", "dbname=qn_test", "options='-c search_path=retail'", "qn"},
      {"postgresql-odbc", "ODBC", "PostgreSQL", "Driver={PostgreSQL Unicode}", "ConnSettings=SET search_path TO retail",
       "qn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    std::unique_ptr<QNFileUniverse> u;
    QNString error;
    QNUniverseLoadOptions options;
    options.profile = c.profile;
    ASSERT_TRUE(QNFileUniverse::FromFile(RetailUniversePath(), options, u, error).IsSuccess()) << error.str();
    const QNConnectionDefinition d = u->GetConnectionDefinition();
    EXPECT_EQ(d.GetName(), "retail");
    EXPECT_EQ(d.GetNetworkLayer(), c.networkLayer);
    EXPECT_EQ(d.GetRDBMSName(), c.rdbms);
    EXPECT_NE(d.GetConnectString().Find(c.connectHas), QNString::npos) << d.GetConnectString().str();
    EXPECT_EQ(d.GetExtraText(), c.extra);
    EXPECT_EQ(u->GetParameters()->GetUserName(), c.user);
    // With the variables cleared and no password written to the settings, the lookup ends with an
    // empty text.
    EXPECT_EQ(u->GetParameters()->GetPassword(), "");
  }
}

}  // namespace
