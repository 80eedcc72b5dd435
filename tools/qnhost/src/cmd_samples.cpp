// qnhost samples: builds the sample retail database, as an SQLite file and,
// with --postgres, in the schema "retail" of the server named by
// QN_PG_CONNECT.
//
//   qnhost samples [--large] [--seed N] [--sqlite PATH] [--postgres]
//
// Without --sqlite and --postgres it writes retail.sqlite in the current
// folder; --large makes 10 million order lines instead of 30 thousand.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "samples/retail_postgres.h"
#include "samples/retail_sqlite.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: qnhost samples [--large] [--seed N] [--sqlite PATH] [--postgres]\n");
  return 2;
}

int RunSamples(std::span<char*> args) {
  RetailOptions options;
  std::string sqlitePath;
  bool postgres = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--large") {
      options.size = RetailSize::Large();
    } else if (arg == "--postgres") {
      postgres = true;
    } else if (arg == "--sqlite" && hasValue) {
      sqlitePath = args[++i];
    } else if (arg == "--seed" && hasValue) {
      char* end = nullptr;
      errno = 0;
      const unsigned long long seed = std::strtoull(args[++i], &end, 10);
      if (errno != 0 || !end || *end != '\0' || args[i][0] == '-') {
        std::fprintf(stderr, "qnhost samples: bad seed '%s'\n", args[i]);
        return 2;
      }
      options.seed = seed;
    } else {
      return Usage();
    }
  }
  if (sqlitePath.empty() && !postgres) sqlitePath = "retail.sqlite";

  std::string error;
  if (!sqlitePath.empty()) {
    if (BuildRetailSqlite(sqlitePath, options, error).IsFailure()) {
      std::fprintf(stderr, "qnhost samples: %s\n", error.c_str());
      return 1;
    }
    std::printf("sample database written to %s\n", sqlitePath.c_str());
  }
  if (postgres) {
    if (LoadRetailPostgres(RetailPostgresConnectionFromEnvironment(), "retail", options, error)
            .IsFailure()) {
      std::fprintf(stderr, "qnhost samples: %s\n", error.c_str());
      return 1;
    }
    std::printf("sample database loaded into PostgreSQL schema retail\n");
  }
  return 0;
}

const QNHostCommandRegistrar samplesCommand(
    {"samples", "build the sample retail database (SQLite, PostgreSQL)", &RunSamples});

}  // namespace
