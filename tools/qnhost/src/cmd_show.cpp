// qnhost show DOC [--universes DIR] [--format tsv|csv]: prints each data
// provider of a document (its limits, history, columns, user dimensions,
// and the rows of each result from the document's local database) in
// sections that other tools can read (document_report.h); a
// query-technique provider adds its universe, query, SQL and columns. The
// document is only read.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "document_report.h"
#include "document_session.h"
#include "host_services.h"

namespace {

// Opens a document and writes a report of each of its data providers to standard output, in the
// order in which the document hands them over. A provider with a qpan is first opened on its
// universe, then gets the general report, then its query sections, so the extra sections follow
// directly on its own. The first error ends the command, and the reports of earlier providers have
// by then been handed to the output.
constexpr const char* kUsage = "usage: qnhost show DOC [--universes DIR] [--profile NAME] [--format tsv|csv]\n";

constexpr std::string_view kHelp =
    "usage: qnhost show DOC [--universes DIR] [--profile NAME] [--format tsv|csv]\n"
    "\n"
    "Prints every data provider of the document DOC, in the order of their\n"
    "numbers, as sections. Each section starts with one line\n"
    "    ## PROVIDER SECTION [RESULT] ROWS\n"
    "(PROVIDER: the data provider's storage, #DP#n; RESULT: the result's name, in\n"
    "result sections only; ROWS: the number of data rows that follow), then a\n"
    "header line and ROWS rows in the chosen form:\n"
    "  limits      max_rows universe_max_rows user_max_rows max_seconds duplicate_rows\n"
    "              partial refreshed (one row; 2147483647 is no limit)\n"
    "  history     date time rows seconds (newest first, at most five)\n"
    "  columns     position name table local_name number kind qualification object_id\n"
    "  dimensions  dimension name level column_id column (one row per level)\n"
    "  result      the result's columns and its rows from the local database\n"
    "\n"
    "A query-technique data provider (one whose storage holds the resource's own\n"
    "stream, named after the storage, whose header names the \"QPAN Format\")\n"
    "is opened on its universe, found by reference in DIR (DIR/NAME.json), and\n"
    "adds four sections after those:\n"
    "  universe       reference name (one row)\n"
    "  query          request class object (the result objects of each request)\n"
    "  sql            statement (one row per statement)\n"
    "  query_columns  name kind qualification type_code table local_name\n"
    "Nothing is run and nothing is written.\n"
    "\n"
    "options:\n"
    "  --universes DIR   the folder of the universe files (default: the current folder)\n"
    "  --profile NAME    the universes' parameter profile (default: QN_UNIVERSE_PROFILE,\n"
    "                    else each file's default_profile)\n"
    "  --format tsv|csv  tsv (default): PostgreSQL's COPY text, \\N for NULL, LF;\n"
    "                    csv: RFC 4180, NULL as an empty field, CRLF\n"
    "  -h, --help        this text\n"
    "\n"
    "example: qnhost show /tmp/revenue.qnd --universes samples --format csv\n";

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "qnhost show: %s\n", why.c_str());
  std::fprintf(stderr, "%s", kUsage);
  return kQNHostExitUsage;
}

// For a run whose command line was good but whose work failed: it leaves out the usage text and
// returns the failure code, so a script can tell the two cases apart.
int Fail(const std::string& why) {
  std::fprintf(stderr, "qnhost show: %s\n", why.c_str());
  return kQNHostExitFailure;
}

int RunShow(std::span<char*> args) {
  // The flag beside each name says that the option takes a value, as all three do here.
  static constexpr QNHostOptionSpec kOptions[] = {{"--format", true}, {"--universes", true}, {"--profile", true}};
  QNHostParsedArgs parsed;
  std::string error;
  if (!QNHostParseArgs(args, kOptions, parsed, error)) return Usage(error);
  // Exactly one document is accepted. None and several get different messages, but both are usage
  // errors.
  if (parsed.operands.size() != 1)
    return Usage(parsed.operands.empty() ? "say which document to show" : "one document at a time");
  QNHostReportOptions options;
  // The parsed form goes straight into options.format; without --format the default of
  // QNHostReportOptions stays.
  if (parsed.Has("--format") && !QNHostParseFormat(parsed.Last("--format"), options.format))
    return Usage("unknown format '" + std::string(parsed.Last("--format")) + "' (tsv or csv)");
  // An empty folder name is refused, while a missing option falls back to "." below.
  if (parsed.Has("--universes") && parsed.Last("--universes").empty()) return Usage("--universes needs a folder");
  const std::string path(parsed.operands[0]);
  const std::string folder = parsed.Has("--universes") ? std::string(parsed.Last("--universes")) : ".";

  // Only a query-technique provider opens its universe; nothing runs.
  QNHostServices services(folder, std::string(parsed.Last("--profile")));
  // Declared after services, so it is destroyed first, while the services object still exists.
  // Keep this order: services is not named again but lives until the function returns.
  std::unique_ptr<QNHostDocument> document;
  if (!QNHostDocument::Open(path, false, document, error)) return Fail(error);
  // Taken by reference, so that the qpan opened for an entry is the one its report reads a few
  // lines later.
  for (QNHostDataProvider& entry : document->DataProviders()) {
    // Opening comes before the general report, so a provider whose universe cannot be opened
    // prints nothing. If the second of three providers fails here, the first one's sections are
    // already written and the third is not reached.
    if (entry.qpan != nullptr && !QNHostOpenQpan(entry, error)) return Fail(error);
    if (!QNHostWriteDataProviderReport(stdout, entry, *document->Database(), options, error)) return Fail(error);
    if (entry.qpan != nullptr && !QNHostWriteQpanReport(stdout, entry, options, error)) return Fail(error);
  }
  // Output to stdout is buffered, so a full disk or a closed pipe may show up no earlier than this
  // flush. Its result therefore decides the exit code.
  return std::fflush(stdout) == 0 ? kQNHostExitSuccess : Fail("the report cannot be written to standard output");
}

const QNHostCommandRegistrar showCommand(
    {"show", "print a document's data providers and their results", &RunShow, kHelp});

}  // namespace
