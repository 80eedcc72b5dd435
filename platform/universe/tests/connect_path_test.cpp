// Where a universe file's database is, and which profile it loads: a
// relative SQLite path names a file beside the universe file wherever the
// program runs; what the environment gives, absolute paths, ":memory:" and
// other layers' connect strings stay as written. QN_UNIVERSE_PROFILE chooses
// the profile when the caller names none, and a wrong name lists the choices.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "testkit/temp_dir.h"
#include "universe_json/file_universe.h"

namespace {

namespace fs = std::filesystem;

// Writes small universe files into temporary folders, loads them and checks which connect string
// or profile results. Universe and WithProfiles make the JSON text, Write puts it on disk, and
// ConnectOf loads the file and returns the connect string for comparison. The process environment
// takes part in the outcome, so ScopedEnv guards set or clear a variable, and the calls that
// depend on it run while the guard lives. The connection argument here is spliced in as raw JSON
// and has to be one complete value.
std::string Universe(const std::string& connection) {
  return R"({"format": "qn-universe", "version": 1, "name": "m", "tables": [{"id": 1, "name": "A"}],
             "classes": [{"id": 1, "name": "C"}], "connection": )" +
         connection + "}";
}

// The two connections name different files, so the connect string shows which profile was loaded.
// The "_comment" key must not turn up in the list of profiles that an unknown name produces.
std::string WithProfiles() {
  return R"({"format": "qn-universe", "version": 1, "name": "m", "tables": [{"id": 1, "name": "A"}],
             "classes": [{"id": 1, "name": "C"}], "default_profile": "first",
             "profiles": {"first": {}, "second": {}, "_comment": "not a profile"},
             "connections": {"first": {"network_layer": "SQLite", "connect": "first.db"},
                             "second": {"network_layer": "SQLite", "connect": "second.db"}}})";
}

// Creates missing parent folders and overwrites an earlier u.json, so a loop can reuse one folder.
// The temporary stream is closed at the end of its statement, which puts the text on disk before
// the path is returned.
fs::path Write(const fs::path& dir, const std::string& text) {
  fs::create_directories(dir);
  const fs::path file = dir / "u.json";
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  // A null value unsets the variable, while "" sets it to empty; the tests need both states.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old text is copied before the variable changes, because setenv and unsetenv may
    // invalidate the pointer that getenv returned.
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // A variable that was not set before is unset again rather than left empty.
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  // A copy would restore the variable a second time, at the end of its own lifetime.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  // Tells a variable that was set to an empty text from one that was not set; old_ is empty in
  // both cases.
  bool had_ = false;
};

// Uses EXPECT because ASSERT needs a function that returns void. A failed load is recorded and
// gives an empty string instead of reading through a null universe.
QNString ConnectOf(const fs::path& file, const QNUniverseLoadOptions& options = {}) {
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  EXPECT_TRUE(QNFileUniverse::FromFile(file.string(), options, u, error).IsSuccess()) << error.str();
  return u ? u->GetConnectionDefinition().GetConnectString() : QNString();
}

// An expected text starting with "@" or "PARENT" is completed at run time, since the temporary
// folder is not known before; other texts are compared as they stand.
struct PathCase {
  const char* what;
  const char* connection;
  std::string expected;  // "@" stands for the universe file's folder
};

TEST(UniverseConnectPath, RelativeSqlitePathsAreReadAgainstTheFilesFolder) {
  // Two levels deep, so that "../db.sqlite" still points inside the temporary folder, at
  // nested/db.sqlite.
  const fs::path dir = QNTestTempDir("connect-path") / "nested" / "folder";
  const PathCase cases[] = {
      {"plain name", R"({"network_layer": "SQLite", "connect": "db.sqlite"})", "@/db.sqlite"},
      {"sub-folder", R"({"network_layer": "SQLite", "connect": "data/db.sqlite"})", "@/data/db.sqlite"},
      {"parent folder", R"({"network_layer": "SQLite", "connect": "../db.sqlite"})", "PARENT/db.sqlite"},
      {"layer in any case", R"({"network_layer": "sqlite", "connect": "db.sqlite"})", "@/db.sqlite"},
      {"absolute path", R"({"network_layer": "SQLite", "connect": "/var/db.sqlite"})", "/var/db.sqlite"},
      {"in memory", R"({"network_layer": "SQLite", "connect": ":memory:"})", ":memory:"},
      {"URI", R"({"network_layer": "SQLite", "connect": "file:db.sqlite?mode=ro"})", "file:db.sqlite?mode=ro"},
      {"ODBC string", R"({"network_layer": "ODBC", "connect": "DSN=sales"})", "DSN=sales"},
      {"no connect", R"({"network_layer": "SQLite"})", ""},
  };
  // Paths are compared as text, so the expected folder is made absolute and normalised to match
  // the spelling of the loaded path.
  const std::string folder = fs::absolute(dir).lexically_normal().string();
  const std::string parent = fs::absolute(dir).parent_path().lexically_normal().string();
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected = c.expected;
    // rfind with position 0 tests for a prefix: "@/db.sqlite" becomes the folder followed by
    // "/db.sqlite".
    if (expected.rfind("@", 0) == 0) expected = folder + expected.substr(1);
    if (expected.rfind("PARENT", 0) == 0) expected = parent + expected.substr(6);
    EXPECT_EQ(ConnectOf(Write(dir, Universe(c.connection))).str(), expected);
  }
}

TEST(UniverseConnectPath, WhatTheEnvironmentOrTheCallerGivesIsKept) {
  const fs::path dir = QNTestTempDir("connect-env");
  const fs::path file =
      Write(dir, Universe(R"({"network_layer": "SQLite", "connect": "db.sqlite", "connect_env": "QN_TEST_DB"})"));
  {
    // A value of the environment is the user's own path, read where they run.
    ScopedEnv env("QN_TEST_DB", "mine.sqlite");
    // The path is relative and the layer is SQLite, yet no folder is put in front of it.
    EXPECT_EQ(ConnectOf(file), "mine.sqlite");
  }
  {
    // With the variable unset, the file's own "connect" is used and resolved against the file's
    // folder.
    ScopedEnv env("QN_TEST_DB", nullptr);
    EXPECT_EQ(ConnectOf(file).str(), (fs::absolute(dir).lexically_normal() / "db.sqlite").string());
    QNUniverseLoadOptions options;
    // A base folder given by the caller goes before the folder of the file.
    options.baseFolder = "/elsewhere";
    EXPECT_EQ(ConnectOf(file, options), "/elsewhere/db.sqlite");
  }
  // Text without a file has no folder: the path stays as written.
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  ScopedEnv env("QN_TEST_DB", nullptr);
  ASSERT_TRUE(QNFileUniverse::FromText(Universe(R"({"network_layer": "SQLite", "connect": "db.sqlite"})"), {}, u,
                                       error)
                  .IsSuccess())
      << error.str();
  EXPECT_EQ(u->GetConnectionDefinition().GetConnectString(), "db.sqlite");
}

TEST(UniverseProfile, TheEnvironmentChoosesWhenTheCallerDoesNot) {
  {
    ScopedEnv env("QN_UNIVERSE_PROFILE", "second");
    EXPECT_EQ(QNUniverseProfileOrEnvironment(QNString()), "second");
    EXPECT_EQ(QNUniverseProfileOrEnvironment(QNString("first")), "first");
  }
  {
    // An empty variable counts as no choice, just like an unset one.
    ScopedEnv env("QN_UNIVERSE_PROFILE", "");
    EXPECT_EQ(QNUniverseProfileOrEnvironment(QNString()), "");
  }
  ScopedEnv env("QN_UNIVERSE_PROFILE", nullptr);
  EXPECT_EQ(QNUniverseProfileOrEnvironment(QNString()), "");
}

TEST(UniverseProfile, AnUnknownProfileListsTheProfiles) {
  const fs::path file = Write(QNTestTempDir("profile-list"), WithProfiles());
  QNUniverseLoadOptions options;
  options.profile = "third";
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  // The message checked below names two profiles, so the "_comment" entry was left out.
  EXPECT_TRUE(QNFileUniverse::FromFile(file.string(), options, u, error).IsFailure());
  EXPECT_NE(error.Find("unknown parameter profile \"third\" (the profiles are \"first\", \"second\")"),
            QNString::npos)
      << error.str();
  options.profile = "second";
  ASSERT_TRUE(QNFileUniverse::FromFile(file.string(), options, u, error).IsSuccess()) << error.str();
  EXPECT_EQ(u->GetProfile(), "second");
  // The file name proves the profile, and the folder proves that a profile's own connection is
  // resolved beside the file too.
  EXPECT_EQ(u->GetConnectionDefinition().GetConnectString().str(), (file.parent_path() / "second.db").lexically_normal().string());
}

}  // namespace
