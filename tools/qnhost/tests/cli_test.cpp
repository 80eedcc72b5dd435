// qnhost as a command-line tool: help, version, options in both spellings,
// standard input for "-", unknown options and wrong command lines (exit
// code 2), failures (exit code 1), the universe's problems failing the
// command, the profile from QN_UNIVERSE_PROFILE, a relative database path
// read against the universe file's folder, samples refusing to replace a
// file, and the SQL of every sample query run by sqlite3 itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "host_process.h"
#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Namespace-scope objects are initialised in the order they are written, so this root must stay
// above the two paths built from it.
const fs::path kSource = QN_SOURCE_ROOT;
const fs::path kUniverse = kSource / "samples" / "retail.json";
const fs::path kQueries = kSource / "samples" / "queries";

using qnhost_tests::HostRun;
using qnhost_tests::Launch;
using qnhost_tests::ReadFile;
using qnhost_tests::Start;
using qnhost_tests::WriteFile;

// The arguments are taken by value because the program's own path is put in front of them. A
// default launch adds no input, folder or environment of its own.
HostRun Host(std::vector<std::string> args, const Launch& launch = {}) {
  args.insert(args.begin(), QNHOST_PATH);
  return Start(args, launch);
}

// Runs a pipeline in bash; the pipeline fails when any of its programs does.
HostRun Pipeline(const std::string& command, const Launch& launch = {}) {
  // Without pipefail bash reports only the status of the last program, so a failing qnhost whose
  // empty output sqlite3 accepts would look like success.
  return Start({"/bin/bash", "-o", "pipefail", "-c", command}, launch);
}

// Makes one bash word of any text. A single quote cannot be escaped inside single quotes, so the
// word is closed, an escaped quote added and the word reopened: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A universe that loads and has problems: an empty class and a table no join reaches.
const char* const kUniverseWithProblems =
    R"({"format": "qn-universe", "version": 1, "name": "p", "tables": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"}],
        "classes": [{"id": 1, "name": "Empty"}]})";

// One command line and what it must give. The rows are filled by position, and the last two fields
// have defaults so that most rows can stop at the exit code. An environment entry of nullopt
// removes the variable, while an empty string sets it empty.
struct HostCase {
  const char* what;
  std::vector<std::string> args;
  const char* out;   // must appear on standard output ("" : anything)
  const char* err;   // must appear on standard error ("" : anything)
  int code;
  std::string input = {};
  std::map<std::string, std::optional<std::string>> environment = {};
};

// Searching for "" succeeds at position 0, which is why an empty expectation accepts any output. A
// test that needs a stream to be silent must compare it with "" itself.
void Check(const HostCase& c, const HostRun& r) {
  SCOPED_TRACE(c.what);
  EXPECT_EQ(r.code, c.code) << "stdout: " << r.out << "\nstderr: " << r.err;
  EXPECT_NE(r.out.find(c.out), std::string::npos) << "stdout: " << r.out;
  EXPECT_NE(r.err.find(c.err), std::string::npos) << "stderr: " << r.err;
}

// Pins the border between the two failure codes: 2 when the command line itself is wrong, 1 when
// it is well formed but the work fails, as with a file that does not exist.
TEST(QNHostCli, HelpVersionAndWrongCommandLines) {
  const std::string u = kUniverse.string(), q = (kQueries / "join-path.json").string();
  // The table keeps only the pointer from c_str(), so this string has to outlive the cases.
  const std::string exitCodes = "exit codes: 0 success, 1 failure";
  // Each row is a separate process. In the row with "--help" after "--", sql gets two operands, so
  // it passes the operand count and fails with 1 on its input instead of printing help with 0.
  const HostCase cases[] = {
      {"no command", {}, "", "usage: qnhost COMMAND", 2},
      {"--help", {"--help"}, "commands:", "", 0},
      {"-h", {"-h"}, "commands:", "", 0},
      {"help lists the exit codes", {"help"}, exitCodes.c_str(), "", 0},
      {"--version", {"--version"}, "qnhost 0.", "", 0},
      {"version takes nothing", {"version", "x"}, "", "usage: qnhost version", 2},
      {"help of an unknown command", {"help", "nosuch"}, "", "unknown command 'nosuch'", 2},
      {"unknown command", {"nosuch"}, "", "unknown command 'nosuch'", 2},
      {"unknown host option", {"--bogus"}, "", "unknown option '--bogus'", 2},
      {"help after -- is an operand", {"sql", u, "--", "--help"}, "", "qnhost sql: ", 1},
      {"sql: unknown option", {"sql", u, q, "--bogus"}, "", "unknown option '--bogus'", 2},
      {"sql: unknown option with a value", {"sql", u, q, "--bogus=1"}, "", "unknown option '--bogus'", 2},
      {"sql: one file", {"sql", u}, "", "usage: qnhost sql", 2},
      {"sql: three files", {"sql", u, q, q}, "", "usage: qnhost sql", 2},
      {"sql: value missing", {"sql", u, q, "--profile"}, "", "--profile needs a value", 2},
      {"sql: value to a flag", {"sql", u, q, "--trace=yes"}, "", "--trace takes no value", 2},
      {"sql: both from standard input", {"sql", "-", "-"}, "", "cannot both come from standard input", 2},
      {"sql: --opt=value", {"sql", u, q, "--profile=sqlite"}, "SELECT", "", 0},
      {"sql: --opt value before the files", {"sql", "--profile", "sqlite", u, q}, "SELECT", "", 0},
      {"sql: missing query file", {"sql", u, "/no/such/query.json"}, "", "/no/such/query.json", 1},
      {"sql: unknown profile lists them",
       {"sql", u, q, "--profile", "nosuch"},
       "",
       R"(unknown parameter profile "nosuch" (the profiles are "postgresql", "postgresql-odbc", "sqlite"))",
       1},
      {"run: unknown option", {"run", u, q, "--frob"}, "", "qnhost run: unknown option '--frob'", 2},
      {"run: a value missing", {"run", u, q, "--max-rows"}, "", "--max-rows", 2},
      {"query: unknown option", {"query", "SQLite", ":memory:", "--frob", "SELECT 1"}, "", "unknown option '--frob'", 2},
      {"query: -- before SQL that starts with -",
       {"query", "SQLite", ":memory:", "--", "-- a comment\nSELECT 7"}, "7\n", "", 0},
      {"query: too few operands", {"query", "SQLite"}, "", "usage: qnhost query", 2},
      {"universe: no file", {"universe"}, "", "usage: qnhost universe", 2},
      {"universe: two files", {"universe", u, u}, "", "usage: qnhost universe", 2},
      {"universe: unknown option", {"universe", u, "--frob"}, "", "unknown option '--frob'", 2},
      {"universe: missing file", {"universe", "/no/such/universe.json"}, "", "/no/such/universe.json", 1},
      {"universe: loads without problems", {"universe", u}, "no problems found", "", 0},
      {"universe: profile as --opt=value", {"universe", u, "--profile=postgresql"}, "no problems found", "", 0},
      {"samples: no target", {"samples"}, "", "--sqlite PATH or --postgres", 2},
      {"samples: unexpected operand", {"samples", "retail.sqlite"}, "", "unexpected argument 'retail.sqlite'", 2},
      {"samples: bad seed", {"samples", "--seed", "x", "--sqlite", "/tmp/never-written.sqlite"}, "", "bad seed", 2},
  };
  for (const HostCase& c : cases) Check(c, Host(c.args));
}

TEST(QNHostCli, EveryCommandHasHelpWithUsageAndAnExample) {
  const HostRun overview = Host({"help"});
  ASSERT_EQ(overview.code, 0);
  // The list is written out by hand, so a new command is covered only once it is added here.
  for (const char* command : {"help", "query", "run", "samples", "sql", "universe", "version"}) {
    SCOPED_TRACE(command);
    // The spaces on both sides match the name as an entry of the command list, not as part of a
    // longer word or inside a sentence.
    EXPECT_NE(overview.out.find(std::string("  ") + command + " "), std::string::npos) << overview.out;
    const HostRun viaHelp = Host({"help", command});
    const HostRun viaOption = Host({command, "--help"});
    // The stray operand shows that -h wins over a wrong command line: "version x" alone is a usage
    // error with code 2, yet "version x -h" must print the help with code 0.
    const HostRun viaShort = Host({command, "x", "-h"});
    for (const HostRun* r : {&viaHelp, &viaOption, &viaShort}) {
      EXPECT_EQ(r->code, 0) << r->err;
      // All three ways are held to the text of "help COMMAND", so the content checks after the
      // loop need to look at that one only.
      EXPECT_EQ(r->out, viaHelp.out);
      EXPECT_EQ(r->err, "");
    }
    EXPECT_NE(viaHelp.out.find(std::string("usage: qnhost ") + command), std::string::npos) << viaHelp.out;
    EXPECT_NE(viaHelp.out.find("exit codes: 0 success, 1 failure"), std::string::npos) << viaHelp.out;
    // version is the one command not required to show an example.
    if (std::string(command) != "version") {
      EXPECT_NE(viaHelp.out.find("example: qnhost "), std::string::npos) << viaHelp.out;
    }
  }
}

// Reading a file's text through "-" must give the same result as naming the file, and errors must
// then say "standard input" where a path would otherwise stand.
TEST(QNHostCli, StandardInputStandsForAFile) {
  const std::string u = kUniverse.string(), q = (kQueries / "join-path.json").string();
  // The reference output; the sql cases below have to reproduce it exactly, whichever of the two
  // files is piped in.
  const HostRun fromFiles = Host({"sql", u, q});
  ASSERT_EQ(fromFiles.code, 0) << fromFiles.err;
  const HostCase cases[] = {
      {"query from standard input", {"sql", u, "-"}, "SELECT", "", 0, ReadFile(q)},
      {"universe from standard input", {"sql", "-", q}, "SELECT", "", 0, ReadFile(u)},
      {"universe description from standard input", {"universe", "-"}, "no problems found", "", 0, ReadFile(u)},
      {"bad JSON on standard input", {"sql", u, "-"}, "", "standard input", 1, "{"},
      {"empty standard input", {"universe", "-"}, "", "standard input", 1, ""},
  };
  for (const HostCase& c : cases) {
    const HostRun r = Host(c.args, {.input = c.input});
    Check(c, r);
    // Only successful sql runs are comparable with the reference: universe prints a description,
    // and the failing cases have no statements to compare.
    if (c.code == 0 && c.args[0] == "sql") {
      EXPECT_EQ(r.out, fromFiles.out) << c.what;
    }
  }
}

// The universe here is valid JSON that loads, so the failure comes from the check of its content.
// The problems are listed on standard output, while their summary goes to standard error.
TEST(QNHostCli, UniverseProblemsFailTheCommand) {
  const fs::path dir = QNTestTempDir("qnhost-cli-problems");
  WriteFile(dir / "problems.json", kUniverseWithProblems);
  const HostRun r = Host({"universe", (dir / "problems.json").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("problem: class Empty: no objects or conditions"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("problem(s) found"), std::string::npos) << r.err;
  // The counterpart: the sample universe must pass, so the command cannot satisfy this test by
  // failing on everything.
  const HostRun clean = Host({"universe", kUniverse.string()});
  EXPECT_EQ(clean.code, 0) << clean.err;
  EXPECT_EQ(clean.out.find("problem:"), std::string::npos) << clean.out;
}

TEST(QNHostCli, TheEnvironmentChoosesTheProfileUnlessOneIsGiven) {
  const std::string u = kUniverse.string(), q = (kQueries / "join-path.json").string();
  // The unknown name "nosuch" serves as a probe: if the variable is used the command fails, so
  // success with --profile given proves that the variable was passed over. The empty input string
  // is there only to reach the environment field by position.
  const HostCase cases[] = {
      {"profile from the environment", {"universe", u}, "", R"(unknown parameter profile "nosuch")", 1, "",
       {{"QN_UNIVERSE_PROFILE", "nosuch"}}},
      {"--profile wins over the environment", {"sql", u, q, "--profile", "sqlite"}, "SELECT", "", 0, "",
       {{"QN_UNIVERSE_PROFILE", "nosuch"}}},
      {"an empty variable is no choice", {"sql", u, q}, "SELECT", "", 0, "", {{"QN_UNIVERSE_PROFILE", ""}}},
      {"a known profile from the environment", {"universe", u}, "no problems found", "", 0, "",
       {{"QN_UNIVERSE_PROFILE", "postgresql"}}},
  };
  for (const HostCase& c : cases) Check(c, Host(c.args, {.environment = c.environment}));
}

TEST(QNHostCli, TheTraceGoesToStandardErrorOrAFileNeverAmongTheStatements) {
  const fs::path dir = QNTestTempDir("qnhost-cli-trace");
  const std::string u = kUniverse.string(), q = (kQueries / "contexts.json").string();
  const char* const traceLine = "( Deducted Context -> Returns)";
  // The run without tracing is the reference: it shows the trace is off by default and gives the
  // exact statements the traced runs must still print.
  const HostRun plain = Host({"sql", u, q});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(plain.out.find(traceLine), std::string::npos);

  const HostRun traced = Host({"sql", u, q, "--trace"});
  ASSERT_EQ(traced.code, 0) << traced.err;
  // Equality is stronger than looking for the trace line: nothing at all may be added to standard
  // output, since it can be piped straight into a database shell.
  EXPECT_EQ(traced.out, plain.out);
  EXPECT_NE(traced.err.find(traceLine), std::string::npos) << traced.err;

  const fs::path file = dir / "trace.txt";
  const HostRun toFile = Host({"sql", u, q, "--trace-file=" + file.string()});
  ASSERT_EQ(toFile.code, 0) << toFile.err;
  EXPECT_EQ(toFile.out, plain.out);
  // With a file given, the trace goes there instead of to standard error, not to both.
  EXPECT_EQ(toFile.err, "");
  EXPECT_NE(ReadFile(file).find(traceLine), std::string::npos);

  // The folders do not exist, so the file cannot be opened. The option itself is well formed,
  // which makes this a failure (1) and not a usage error (2).
  const HostRun badFile = Host({"sql", u, q, "--trace-file", (dir / "no" / "such" / "t.txt").string()});
  EXPECT_EQ(badFile.code, 1);
  EXPECT_NE(badFile.err.find("cannot be written"), std::string::npos) << badFile.err;
}

// A fresh sample database, built once for the tests that read one.
const fs::path& SampleDatabase() {
  // The static's initialiser runs at the first call only, so later tests in the same process share
  // the file and must not change it. EXPECT is used because ASSERT returns without a value, which
  // a lambda returning a path does not allow.
  static const fs::path db = [] {
    const fs::path path = QNTestTempDir("qnhost-cli-db") / "retail.sqlite";
    const HostRun r = Host({"samples", "--sqlite", path.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    return path;
  }();
  return db;
}

TEST(QNHostCli, SamplesWritesOnlyWhereToldAndReplacesOnlyWithForce) {
  const fs::path dir = QNTestTempDir("qnhost-cli-samples");
  const fs::path target = dir / "retail.sqlite";
  // The content is deliberately not a database, so finding it unchanged after the refusal proves
  // that the target was not touched.
  WriteFile(target, "keep me");
  const HostRun refused = Host({"samples", "--sqlite", target.string()}, {.folder = dir});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("exists; give --force"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFile(target), "keep me");

  const HostRun forced = Host({"samples", "--force", "--sqlite=" + target.string()}, {.folder = dir});
  EXPECT_EQ(forced.code, 0) << forced.err;
  // rfind with position 0 tests for a prefix. A SQLite database file begins with this text, so the
  // placeholder really was replaced by a database.
  EXPECT_EQ(ReadFile(target).rfind("SQLite format 3", 0), 0u);

  // Nothing lands in the current folder without being named.
  const fs::path empty = dir / "empty";
  // A folder of its own makes the check exact: any file the command left in its current folder
  // would show up.
  fs::create_directories(empty);
  EXPECT_EQ(Host({"samples"}, {.folder = empty}).code, 2);
  EXPECT_TRUE(fs::is_empty(empty));
}

// The universe and its database lie in one folder and the command runs in another, so the rows can
// be found only if the path is resolved from the universe file.
TEST(QNHostCli, ARelativeDatabasePathIsReadAgainstTheUniverseFolder) {
  const fs::path dir = QNTestTempDir("qnhost-cli-relative");
  fs::create_directories(dir / "elsewhere");
  fs::copy_file(kUniverse, dir / "retail.json");
  fs::copy_file(SampleDatabase(), dir / "retail.sqlite");  // the file's "connect": "retail.sqlite"
  // QN_RETAIL_CONNECT is removed for this run, because a value set in the tester's shell could
  // point the sample universe at another database.
  const HostRun r = Host({"run", (dir / "retail.json").string(), (kQueries / "join-path.json").string()},
                         {.folder = dir / "elsewhere", .environment = {{"QN_RETAIL_CONNECT", std::nullopt}}});
  EXPECT_EQ(r.code, 0) << r.err;
  // Checks the header and the start of the first row, leaving the amount open.
  EXPECT_EQ(r.out.rfind("Country\tRevenue\nFrance\t", 0), 0u) << r.out;
  // SQLite by default creates a database file that is missing, so a path wrongly read against the
  // current folder could leave one here.
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

// Lines of output, without the header line run prints.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Takes every sample query through two roads to the same database: the printed SQL piped into
// sqlite3, and qnhost's own run. A query file added to the samples is picked up without a change
// here.
TEST(QNHostCli, TheDatabasesOwnShellRunsTheGeneratedSql) {
  const fs::path db = SampleDatabase();
  size_t queries = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kQueries)) {
    if (entry.path().extension() != ".json") continue;
    ++queries;
    SCOPED_TRACE(entry.path().filename().string());
    // -bail makes sqlite3 stop at the first failing statement rather than go on with the next. The
    // paths are quoted because bash splits this text into words.
    const HostRun piped = Pipeline(Quote(QNHOST_PATH) + " sql " + Quote(kUniverse.string()) + " " +
                                   Quote(entry.path().string()) + " | sqlite3 -bail " + Quote(db.string()));
    EXPECT_EQ(piped.code, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    const std::string& rows = piped.out;
    EXPECT_GT(Lines(rows), 0u);
    // The same rows as run fetches, whatever the number of statements.
    const HostRun run = Host({"run", kUniverse.string(), entry.path().string(), "--no-header"},
                             {.environment = {{"QN_RETAIL_CONNECT", db.string()}}});
    // Only the number of rows is compared, since the two print differently: sqlite3 separates
    // columns with "|" by default, run with a tab. Neither prints a header here. A query that run
    // does not complete is judged by the sqlite3 checks alone.
    if (run.code == 0) {
      EXPECT_EQ(Lines(rows), Lines(run.out)) << rows << "\n--- run:\n" << run.out;
    }
  }
  // Guards against a loop that saw too little: with no query files in the folder, every check
  // above would be skipped and the test would pass.
  EXPECT_GE(queries, 7u);
}

// The parser itself, over the shapes a command line takes.
TEST(QNHostCommandLine, SplitsOptionsAndOperands) {
  // The second member says whether the option takes a value.
  static constexpr QNHostOptionSpec kSpecs[] = {{"--name", true}, {"--flag", false}};
  // For a rejected command line only the error is compared, so the other expectations of such a
  // row have no effect. An empty name stands both for an option not given and for one given as
  // "--name=".
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string operands;  // joined by "|"
    std::string name;      // last --name
    bool flag;
    std::string error;
  };
  // The value ends at no further "=", so "--name=x=y" gives "x=y". An option that needs a value
  // takes the next word whatever it looks like, even "--flag", which then does not count as the
  // flag. Names must match in full: "--nam" is unknown.
  const Case cases[] = {
      {{"a", "--name", "x", "b"}, true, "a|b", "x", false, ""},
      {{"--name=x=y", "a"}, true, "a", "x=y", false, ""},
      {{"--name=", "a"}, true, "a", "", false, ""},
      {{"--name", "-", "-"}, true, "-", "-", false, ""},
      {{"--name", "--flag"}, true, "", "--flag", false, ""},
      {{"--flag", "--name", "1", "--name", "2"}, true, "", "2", true, ""},
      {{"--", "--flag", "-"}, true, "--flag|-", "", false, ""},
      {{"--flag=1"}, false, "", "", false, "--flag takes no value"},
      {{"--name"}, false, "", "", false, "--name needs a value"},
      {{"-x"}, false, "", "", false, "unknown option '-x'"},
      {{"--nam", "v"}, false, "", "", false, "unknown option '--nam'"},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    // The parser takes mutable char pointers, so it gets a copy of the constant row. The pointers
    // lead into these strings, which must be neither resized nor destroyed while argv and the
    // parsed views are in use. No program name is put in front.
    std::vector<std::string> storage = c.args;
    for (std::string& a : storage) argv.push_back(a.data());
    QNHostParsedArgs parsed;
    std::string error;
    const bool ok = QNHostParseArgs(argv, kSpecs, parsed, error);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ASSERT_EQ(ok, c.ok) << error;
    if (!ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    std::string operands;
    // Joins the operands for a single comparison: "a" and "b" become "a|b", so their order is
    // checked too.
    for (std::string_view o : parsed.operands) operands += (operands.empty() ? "" : "|") + std::string(o);
    EXPECT_EQ(operands, c.operands);
    // When an option is repeated the last value counts: "--name 1 --name 2" gives "2".
    EXPECT_EQ(parsed.Last("--name"), c.name);
    EXPECT_EQ(parsed.Has("--flag"), c.flag);
  }
}

}  // namespace
