// qnhost samples: builds the sample retail database, as an SQLite file and,
// with --postgres, in the schema "retail" of the server named by
// QN_PG_CONNECT.
//
//   qnhost samples [--large] [--seed N] [--sqlite PATH] [--postgres] [--force]
//
// It writes only where it is told, and never replaces an existing SQLite
// file unless --force is given.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "samples/retail_postgres.h"
#include "samples/retail_sqlite.h"

namespace {

// Turns the command line into one set of retail data options and hands it to one or two builders,
// SQLite first and PostgreSQL second. The checks of the arguments' form come before the first
// build, so a usage error leaves nothing written. Both targets get the same size and seed, and a
// failure in the first ends the command before the second is tried.
constexpr const char* kUsage = "usage: qnhost samples (--sqlite PATH | --postgres)... [--large] [--seed N] [--force]\n";

constexpr std::string_view kHelp =
    "usage: qnhost samples (--sqlite PATH | --postgres)... [--large] [--seed N] [--force]\n"
    "\n"
    "Builds the sample retail database that samples/retail.json describes.\n"
    "\n"
    "options:\n"
    "  --sqlite PATH  write it as the SQLite file PATH\n"
    "  --postgres     load it into the schema \"retail\" of the PostgreSQL server that\n"
    "                 QN_PG_CONNECT names (libpq keywords; its password= reaches psql\n"
    "                 through PGPASSWORD, else psql reads PGPASSWORD or ~/.pgpass)\n"
    "  --large        10 million order lines instead of 30 thousand\n"
    "  --seed N       the seed of the generated data (the same seed, the same data)\n"
    "  --force        replace an existing SQLite file\n"
    "  -h, --help     this text\n"
    "\n"
    "example: qnhost samples --sqlite /tmp/retail.sqlite\n";

// An empty reason prints the usage line alone. Returning the exit code lets a caller report and
// leave in one statement.
int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "qnhost samples: %s\n", why.c_str());
  std::fprintf(stderr, "%s", kUsage);
  return kQNHostExitUsage;
}

// Accepts a seed only when strtoull consumes the whole text: "42" stops at the terminator and
// passes, "42x" stops at the x and fails. A leading minus is refused because strtoull would wrap
// -1 to the largest unsigned value without an error. The seed parameter is written even when the
// result is false.
bool ParseSeed(std::string_view text, unsigned long long& seed) {
  // strtoull needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  // strtoull reports overflow through errno but does not clear it on success, so a value left from
  // an earlier call would reject a good seed.
  errno = 0;
  seed = std::strtoull(copy.c_str(), &end, 10);
  return !copy.empty() && copy[0] != '-' && errno == 0 && end && *end == '\0';
}

int RunSamples(std::span<char*> args) {
  static constexpr QNHostOptionSpec kOptions[] = {
      {"--large", false}, {"--postgres", false}, {"--force", false}, {"--sqlite", true}, {"--seed", true}};
  QNHostParsedArgs parsed;
  std::string error;
  if (!QNHostParseArgs(args, kOptions, parsed, error)) return Usage(error);
  if (!parsed.operands.empty()) return Usage("unexpected argument '" + std::string(parsed.operands[0]) + "'");
  RetailOptions options;
  if (parsed.Has("--large")) options.size = RetailSize::Large();
  if (parsed.Has("--seed")) {
    unsigned long long seed = 0;
    if (!ParseSeed(parsed.Last("--seed"), seed)) {
      std::fprintf(stderr, "qnhost samples: bad seed '%.*s'\n", static_cast<int>(parsed.Last("--seed").size()),
                   parsed.Last("--seed").data());
      return kQNHostExitUsage;
    }
    options.seed = seed;
  }
  const std::string sqlitePath(parsed.Last("--sqlite"));
  const bool postgres = parsed.Has("--postgres");
  // Once this check has passed, an empty sqlitePath means that SQLite was not asked for, and the
  // code below relies on that.
  if (parsed.Has("--sqlite") && sqlitePath.empty()) return Usage("--sqlite needs a file name");
  if (sqlitePath.empty() && !postgres) return Usage("say where to build it: --sqlite PATH or --postgres");

  if (!sqlitePath.empty()) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing and needs --force.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(sqlitePath, ec));
    if (exists && !parsed.Has("--force")) {
      std::fprintf(stderr, "qnhost samples: %s exists; give --force to replace it\n", sqlitePath.c_str());
      return kQNHostExitFailure;
    }
    // Even with --force, a directory or a symbolic link is refused: the status is that of the link
    // itself, not of the file it points to.
    if (exists && !std::filesystem::is_regular_file(std::filesystem::symlink_status(sqlitePath, ec))) {
      std::fprintf(stderr, "qnhost samples: %s is not a regular file; it is not replaced\n", sqlitePath.c_str());
      return kQNHostExitFailure;
    }
    if (BuildRetailSqlite(sqlitePath, options, error).IsFailure()) {
      std::fprintf(stderr, "qnhost samples: %s\n", error.c_str());
      return kQNHostExitFailure;
    }
    std::printf("sample database written to %s\n", sqlitePath.c_str());
  }
  if (postgres) {
    if (LoadRetailPostgres(RetailPostgresConnectionFromEnvironment(), "retail", options, error).IsFailure()) {
      std::fprintf(stderr, "qnhost samples: %s\n", error.c_str());
      return kQNHostExitFailure;
    }
    std::printf("sample database loaded into PostgreSQL schema retail\n");
  }
  return kQNHostExitSuccess;
}

const QNHostCommandRegistrar samplesCommand(
    {"samples", "build the sample retail database (SQLite, PostgreSQL)", &RunSamples, kHelp});

}  // namespace
