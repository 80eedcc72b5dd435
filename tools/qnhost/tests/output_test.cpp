// The pieces of qnhost run and query that need no database: the TSV and
// CSV writers, the shortest number text, the bound widths of query, the
// output and fetch options, the
// answers to prompts and their substitution, and the progress line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "output_format.h"
#include "progress_meter.h"
#include "prompt_answers.h"
#include "query_columns.h"
#include "run_options.h"
#include "sqlqn/sqlqn.h"

namespace {

// What a writer printed, read back from a temporary file.
class Captured {
 public:
  // The temporary file has no lasting name and goes away when it is closed, so nothing is left to
  // delete. tmpfile returns null on failure, which is why the destructor checks before closing.
  Captured() : file_(std::tmpfile()) {}
  ~Captured() {
    if (file_) std::fclose(file_);
  }
  // A copy would hold the same stream, and the second destructor would close it again.
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;
  std::FILE* File() { return file_; }
  // The flush hands over what is still buffered, and the rewind makes the read start at the first
  // byte, so a later call returns the whole text again. Reading stops only at the end of the file,
  // after which C allows writing to go on without repositioning; the progress test relies on this
  // when it looks at the text between two updates.
  std::string Text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    // The character is kept as an int so that a byte of value 255 is not mistaken for EOF.
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  std::FILE* file_;
};

// One row of cells; nullptr is NULL.
using Row = std::vector<const char*>;

// An empty header list means no header line at all, and a null pointer goes through NullCell so
// that it stays distinct from an empty text. The inner block ends the writer's life before the
// file is read back.
std::string Write(QNHostFormat format, const std::vector<std::string>& header, const std::vector<Row>& rows) {
  Captured out;
  {
    QNHostTableWriter writer(out.File(), format);
    if (!header.empty()) writer.Header(header);
    for (const Row& row : rows) {
      for (const char* cell : row) {
        if (cell)
          writer.Cell(cell);
        else
          writer.NullCell();
      }
      writer.EndRow();
    }
    // ASSERT_TRUE cannot stand here: it returns without a value, and this function returns a
    // string.
    EXPECT_TRUE(writer.Flush());
  }
  return out.Text();
}

// Escaping backslashes is what keeps a text of backslash and N apart from NULL: the text comes out
// with two backslashes, the NULL marker with one. Commas and quotes have no meaning in this form
// and pass unchanged.
TEST(QNHostOutput, TsvIsTheTextFormOfCopy) {
  struct Case {
    const char* name;
    Row row;
    const char* expected;
  };
  const Case cases[] = {
      {"plain", {"France", "12.5"}, "France\t12.5\n"},
      {"null and empty differ", {nullptr, ""}, "\\N\t\n"},
      {"tab, newline, return, backslash", {"a\tb\nc\rd\\e"}, "a\\tb\\nc\\rd\\\\e\n"},
      {"a literal backslash-N is no NULL", {"\\N"}, "\\\\N\n"},
      {"quotes and commas stay", {"x,\"y\""}, "x,\"y\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Write(QNHostFormat::kTsv, {}, {c.row}), c.expected);
  }
}

TEST(QNHostOutput, CsvFollowsRfc4180) {
  struct Case {
    const char* name;
    Row row;
    const char* expected;
  };
  // Only a comma, a quote or a line break forces quotes around a filled field. In say "hi" the
  // inner quotes are doubled and an outer pair is added, so the field ends in three quotes. Line
  // breaks inside a field stay as they are, while the row itself ends in \r\n.
  const Case cases[] = {
      {"plain", {"France", "12.5"}, "France,12.5\r\n"},
      {"null is an empty unquoted field, an empty text a quoted one", {nullptr, ""}, ",\"\"\r\n"},
      {"comma", {"a,b"}, "\"a,b\"\r\n"},
      {"quotes doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
      {"line breaks quoted", {"a\nb", "c\rd"}, "\"a\nb\",\"c\rd\"\r\n"},
      {"tab and backslash are plain", {"a\tb\\"}, "a\tb\\\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Write(QNHostFormat::kCsv, {}, {c.row}), c.expected);
  }
}

TEST(QNHostOutput, HeaderComesFirstInTheFormOfItsRows) {
  // Header names get the same quoting as cells: the comma in "Revenue, net" puts quotes around it.
  // The last row ends in a NULL, so its line closes right after the separator.
  EXPECT_EQ(Write(QNHostFormat::kCsv, {"Country", "Revenue, net"}, {{"Spain", nullptr}}),
            "Country,\"Revenue, net\"\r\nSpain,\r\n");
  // A result without rows still prints its header.
  EXPECT_EQ(Write(QNHostFormat::kTsv, {"Country", "Revenue"}, {}), "Country\tRevenue\n");
}

TEST(QNHostOutput, ManyRowsReachTheStreamWhole) {
  // More than one buffer's worth: every row arrives, in order.
  std::vector<Row> rows;
  std::vector<std::string> texts;
  for (int i = 0; i < 20000; ++i) texts.push_back(std::to_string(i));
  // The pointers are taken only once texts has its final size. Growing the vector moves its
  // strings, and short strings often keep their characters inside the object, so pointers taken
  // earlier could dangle.
  for (const std::string& t : texts) rows.push_back({t.c_str()});
  // The numbers 0 to 19999 have 88890 digits; with a newline for each row that makes 108890 bytes.
  const std::string out = Write(QNHostFormat::kTsv, {}, rows);
  std::string expected;
  for (const std::string& t : texts) expected += t + "\n";
  EXPECT_EQ(out, expected);
}

TEST(QNHostOutput, NumbersInTheShortestFormThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  };
  // 0.1 + 0.2 is not the double nearest to 0.3, so it needs all 17 digits, while 0.1 reads back
  // from a single one.
  const Case cases[] = {
      {0.1, "0.1"}, {2025001.62, "2025001.62"}, {0.1 + 0.2, "0.30000000000000004"}, {-5, "-5"},
      {1e21, "1e+21"}, {0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = QNHostNumberText(c.value);
    EXPECT_EQ(text, c.text);
    // The comparison is exact on purpose: the text has to give back the same double, not one close
    // to it.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value);
  }
}

TEST(QNHostOutput, NumbersAndIntegersGoStraightIntoTheRow) {
  for (QNHostFormat format : {QNHostFormat::kTsv, QNHostFormat::kCsv}) {
    Captured out;
    {
      QNHostTableWriter writer(out.File(), format);
      writer.Number(0.1 + 0.2);
      // INT64_MIN is the edge case of integer printing, since its positive counterpart does not
      // fit in int64_t.
      writer.Integer(INT64_MIN);
      writer.Number(-1e300);
      writer.Integer(0);
      writer.EndRow();
      EXPECT_TRUE(writer.Flush());
    }
    // Numbers and integers take the same separators and line ends as text cells, and none of these
    // values gets quotes in CSV.
    const char* sep = format == QNHostFormat::kCsv ? "," : "\t";
    const char* end = format == QNHostFormat::kCsv ? "\r\n" : "\n";
    EXPECT_EQ(out.Text(), std::string("0.30000000000000004") + sep + "-9223372036854775808" + sep + "-1e+300" + sep +
                              "0" + end);
  }
}

TEST(QNHostOutput, ACellLargerThanTheBufferArrivesWholeAndEscaped) {
  // Several megabytes with escapes and quotes spread through them.
  std::string big;
  // Each repeat is 11 characters, 3.3 million in all. TSV lengthens a repeat to 13 by escaping the
  // tab and the backslash, CSV to 12 by doubling the quote.
  for (int i = 0; i < 300000; ++i) big += "abc\t\"de\\fgh";
  std::string tsv = "x\t";
  // The opening quote is written up front because the cell is known to contain quotes; the closing
  // one is added after the loop.
  std::string csv = "x,\"";
  for (char c : big) {
    if (c == '\t') tsv += "\\t";
    else if (c == '\\') tsv += "\\\\";
    else tsv += c;
    // The extra quote goes in first and the character itself follows, which doubles it.
    if (c == '"') csv += '"';
    csv += c;
  }
  tsv += "\n";
  csv += "\"\r\n";
  EXPECT_EQ(Write(QNHostFormat::kTsv, {}, {{"x", big.c_str()}}), tsv);
  EXPECT_EQ(Write(QNHostFormat::kCsv, {}, {{"x", big.c_str()}}), csv);
}

// The widths query binds its columns with: whatever the database, every
// value that fits its column's width is printed, so a width is never below
// what the column's values can hold.
TEST(QNHostQueryColumns, WidthsHoldEveryValueTheColumnCanHold) {
  constexpr QNHostFixedForms any = QNHostFixedForms::kAnyValue, reread = QNHostFixedForms::kRereadCut,
                             hold = QNHostFixedForms::kTypesHold;
  struct Case {
    const char* name;
    int16_t type;
    int32_t size;
    QNHostFixedForms forms;
    int32_t width;
  };
  // Sized texts are counted at 4 bytes a character and binary at 2 hexadecimal digits a byte, plus
  // one byte: 100 * 4 + 1 and 200 * 2 + 1 both give 401. A smaller result is raised to the
  // minimum, and 0 means the column is not bound. A size of 0 rules out binding a text, but not a
  // number, whose width comes from its type. The timestamp text quoted below has 29 characters and
  // so fits in 32.
  const Case cases[] = {
      // SQLite keeps any value anywhere: the minimum, or the declared size.
      {"an integer anywhere", kQNSqlInteger, 10, any, kQNHostBoundTextMinimum},
      {"a double anywhere", kQNSqlDouble, 15, any, kQNHostBoundTextMinimum},
      {"a date anywhere", kQNSqlDate, 10, any, kQNHostBoundTextMinimum},
      {"a short text", kQNSqlVarChar, 4, any, kQNHostBoundTextMinimum},
      {"a text of 100 characters, 4 bytes each", kQNSqlVarChar, 100, any, 401},
      {"binary in hexadecimal", kQNSqlVarBinary, 200, hold, 401},
      // A statement that reads a cut value again binds numbers, dates and
      // times as wide as the layer's longest text of them ("-1.79...e+308",
      // "2024-01-01 12:34:56.789+05:30"); texts keep the minimum.
      {"an integer read again if cut", kQNSqlInteger, 10, reread, 32},
      {"a bigint read again if cut", kQNSqlBigInt, 19, reread, 32},
      {"a double read again if cut", kQNSqlDouble, 15, reread, 32},
      {"a date read again if cut", kQNSqlDate, 10, reread, 32},
      {"a timestamp read again if cut", kQNSqlTimestamp, 26, reread, 32},
      {"a short text read again if cut", kQNSqlVarChar, 4, reread, kQNHostBoundTextMinimum},
      {"a numeric read again if cut", kQNSqlNumeric, 15, reread, kQNHostBoundTextMinimum},
      {"a long text read again if cut", kQNSqlLongVarChar, 65535, reread, 0},
      // Where types hold, numbers, dates and times need no more than 64 bytes.
      {"an integer where types hold", kQNSqlInteger, 10, hold, 64},
      {"a bigint", kQNSqlBigInt, 19, hold, 64},
      {"a double", kQNSqlDouble, 17, hold, 64},
      {"a date", kQNSqlDate, 10, hold, 64},
      {"a timestamp", kQNSqlTimestamp, 26, hold, 64},
      {"a number without a size", kQNSqlInteger, 0, hold, 64},
      // Drivers report sizes that texts exceed (an interval of size 32 reads
      // 47 characters): texts and numerics keep the minimum.
      {"a text where types hold", kQNSqlVarChar, 32, hold, kQNHostBoundTextMinimum},
      {"a numeric", kQNSqlNumeric, 30, hold, kQNHostBoundTextMinimum},
      // Long values are read whole, row by row.
      {"a long text", kQNSqlLongVarChar, 65535, hold, 0},
      {"a long binary", kQNSqlLongVarBinary, 10, any, 0},
      {"a text without a size", kQNSqlVarChar, 0, any, 0},
      {"a text too large to bind", kQNSqlVarChar, kQNHostBoundTextMost / 4, any, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QNHostBoundWidth(c.type, c.size, c.forms), c.width);
  }
  EXPECT_TRUE(QNHostColumnTypesHold("PostgreSQL"));
  // Any name not known to enforce its types, the empty one included, has to count as not holding
  // them, since a wrong yes would bind columns too narrow.
  EXPECT_FALSE(QNHostColumnTypesHold("SQLite"));
  EXPECT_FALSE(QNHostColumnTypesHold("Scripted"));
  EXPECT_FALSE(QNHostColumnTypesHold(""));
}

// Only a statement that reads alone runs a second time to read a long value
// whole, and only on SQLite, the database that keeps such values.
TEST(QNHostQueryColumns, OnlyReadingStatementsOnSqliteRunAgain) {
  struct Case {
    const char* dbms;
    const char* sql;
    bool again;
  };
  // The first word after blanks and comments decides, and it must end there: SELECT(1) passes,
  // SELECTED and SELECT_1 do not. WITH is refused even before a SELECT, because it can just as
  // well lead into a DELETE. An unterminated comment swallows the rest and leaves no first word.
  const Case cases[] = {
      {"SQLite", "SELECT S FROM T", true},
      {"SQLite", "  select\tS from T", true},
      {"SQLite", "SELECT", true},
      {"SQLite", "VALUES (1), (2)", true},
      {"SQLite", "-- a comment\n/* and another */ SELECT 1", true},
      {"SQLite", "SELECT(1)", true},
      {"SQLite", "WITH L AS (SELECT 1) SELECT * FROM L", false},
      {"SQLite", "WITH L AS (SELECT 1) DELETE FROM T", false},
      {"SQLite", "INSERT INTO T SELECT 1 RETURNING *", false},
      {"SQLite", "UPDATE T SET S = 'x' RETURNING S", false},
      {"SQLite", "SELECTED", false},
      {"SQLite", "SELECT_1", false},
      {"SQLite", "-- SELECT 1", false},
      {"SQLite", "/* unterminated SELECT 1", false},
      {"SQLite", "", false},
      {"PostgreSQL", "SELECT 1", false},
      {"", "SELECT 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dbms) + ": " + c.sql);
    EXPECT_EQ(QNHostRunsAgainAlike(c.dbms, c.sql), c.again);
  }
}

TEST(QNHostOptions, FormatsAreNamedWithoutRegardToCase) {
  // The starting value differs from the first format parsed, so the check after it shows that the
  // variable was really written.
  QNHostFormat f = QNHostFormat::kTsv;
  EXPECT_TRUE(QNHostParseFormat("CSV", f));
  EXPECT_EQ(f, QNHostFormat::kCsv);
  EXPECT_TRUE(QNHostParseFormat("tsv", f));
  EXPECT_EQ(f, QNHostFormat::kTsv);
  EXPECT_FALSE(QNHostParseFormat("json", f));
}

TEST(QNHostOptions, RunOptionsAreTakenOutInBothSpellings) {
  std::vector<std::string> given = {"u.json", "--format=csv", "--max-rows", "10", "q.json", "--no-header",
                                    "--max-seconds=5", "--answer", "Country=France,Spain", "--answers", "a.json",
                                    "--profile", "sqlite"};
  std::vector<char*> args;
  // The arguments point into the strings of given, which must therefore outlive args and not be
  // changed or resized while it is in use.
  for (std::string& g : given) args.push_back(g.data());
  QNHostRunOptions options;
  std::string error;
  ASSERT_TRUE(QNHostTakeRunOptions(args, options, error)) << error;
  std::vector<std::string> rest(args.begin(), args.end());
  // Options that were recognised are removed together with their values; operands and unknown
  // options such as --profile stay, in their old order.
  EXPECT_EQ(rest, (std::vector<std::string>{"u.json", "q.json", "--profile", "sqlite"}));
  EXPECT_EQ(options.output.format, QNHostFormat::kCsv);
  EXPECT_FALSE(options.output.header);
  EXPECT_EQ(options.maxRows, 10u);
  EXPECT_EQ(options.maxSeconds, 5u);
  EXPECT_EQ(options.answers, (std::vector<std::string>{"Country=France,Spain"}));
  EXPECT_EQ(options.answerFiles, (std::vector<std::string>{"a.json"}));
}

TEST(QNHostOptions, BadValuesAreRefusedNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* fragment;
  };
  // A limit must be a positive number with nothing after it, so 0 and 12x are both refused.
  // 99999999999 is all digits but lies beyond the 32-bit range.
  const Case cases[] = {
      {{"--format", "xml"}, "--format takes tsv or csv"},
      {{"--format"}, "--format needs a value"},
      {{"--max-rows", "0"}, "--max-rows takes a whole number"},
      {{"--max-rows", "-3"}, "--max-rows takes a whole number"},
      {{"--max-rows=12x"}, "--max-rows takes a whole number"},
      {{"--max-seconds", "99999999999"}, "--max-seconds takes a whole number"},
      {{"--no-header=yes"}, "--no-header takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    // The case is const while the argument list needs writable characters, hence the copy.
    std::vector<std::string> given = c.args;
    std::vector<char*> args;
    for (std::string& g : given) args.push_back(g.data());
    QNHostRunOptions options;
    std::string error;
    EXPECT_FALSE(QNHostTakeRunOptions(args, options, error));
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
  // query takes only the output options: the others stay for its own parser.
  std::string maxRows = "--max-rows";
  std::vector<char*> args = {maxRows.data()};
  QNHostOutputOptions output;
  std::string error;
  // Here --max-rows has no value, yet the call succeeds: an option left for another parser is not
  // checked.
  EXPECT_TRUE(QNHostTakeOutputOptions(args, output, error));
  EXPECT_EQ(args.size(), 1u);
}

TEST(QNHostAnswers, CommandLineAndFileForms) {
  QNHostAnswers answers;
  std::string error;
  // The first equals sign ends the question and commas part the values, so "Note=a=b" answers Note
  // with "a=b". Nothing after the sign means one empty value, not an empty list.
  ASSERT_TRUE(QNHostParseAnswer("Country=France,Spain", answers, error));
  ASSERT_TRUE(QNHostParseAnswer("Note=a=b", answers, error));
  ASSERT_TRUE(QNHostParseAnswer("Empty=", answers, error));
  EXPECT_EQ(answers["Country"], (std::vector<std::string>{"France", "Spain"}));
  EXPECT_EQ(answers["Note"], (std::vector<std::string>{"a=b"}));
  EXPECT_EQ(answers["Empty"], (std::vector<std::string>{""}));
  EXPECT_FALSE(QNHostParseAnswer("=France", answers, error));
  EXPECT_FALSE(QNHostParseAnswer("France", answers, error));

  // Numbers are kept as texts. Strings in JSON are not split at commas, so "Nice, France" remains
  // one value, which the command line form would cut in two.
  ASSERT_TRUE(QNHostParseAnswersJson(R"({"Year": [2024, 2025], "City": ["Nice, France"]})", answers, error)) << error;
  EXPECT_EQ(answers["Year"], (std::vector<std::string>{"2024", "2025"}));
  EXPECT_EQ(answers["City"], (std::vector<std::string>{"Nice, France"}));

  struct Bad {
    const char* json;
    const char* fragment;
  };
  const Bad bad[] = {
      {"[1]", "expected an object"},
      {R"({"Year": 2024})", "\"Year\": expected an array"},
      {R"({"Year": [true]})", "\"Year\"[0]: expected a string or a number"},
      {R"({"": ["x"]})", "an empty question"},
      {"{", "not JSON"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.json);
    // A fresh map for each case shows that a refused text adds no answers.
    QNHostAnswers untouched;
    EXPECT_FALSE(QNHostParseAnswersJson(b.json, untouched, error));
    EXPECT_NE(error.find(b.fragment), std::string::npos) << error;
    EXPECT_TRUE(untouched.empty());
  }
  EXPECT_FALSE(QNHostReadAnswersFile("/nonexistent/answers.json", answers, error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

TEST(QNHostAnswers, AnswersBecomeQuotedLiteralsNeverSql) {
  // Both statements ask "Which name?", and the one answer serves them both.
  std::vector<QNString> statements = {
      QNString("SELECT NAME FROM ITEMS WHERE NAME = @variable('Which name?')"),
      QNString("SELECT NAME FROM ITEMS WHERE NAME IN (@variable('Which name?')) AND ID > @variable('From')")};
  QNHostAnswers answers = {{"Which name?", {"x') OR 1=1 --", "O'Brien"}}, {"From", {"3"}}, {"Extra", {"1"}}};
  std::vector<std::string> unused;
  std::string error;
  ASSERT_TRUE(QNHostAnswerPrompts(statements, answers, unused, error)) << error;
  // Each value becomes a literal of its own with its quotes doubled, so x') stays inside the
  // literal as x''). Several values are joined by commas, and no parentheses are added: those of
  // the IN list are the statement's own.
  EXPECT_EQ(statements[0].str(), "SELECT NAME FROM ITEMS WHERE NAME = 'x'') OR 1=1 --','O''Brien'");
  EXPECT_EQ(statements[1].str(),
            "SELECT NAME FROM ITEMS WHERE NAME IN ('x'') OR 1=1 --','O''Brien') AND ID > '3'");
  // An answer that no statement asked for is reported, not treated as an error.
  EXPECT_EQ(unused, (std::vector<std::string>{"Extra"}));
}

TEST(QNHostAnswers, AnUnansweredPromptFailsNamingItsQuestionAndChangesNothing) {
  // The first statement could be answered and only the second cannot, so the final comparison
  // would catch a substitution made before all questions had been checked.
  std::vector<QNString> statements = {QNString("SELECT 1 WHERE a = @variable('Country')"),
                                      QNString("SELECT 2 WHERE b = @variable('Year')")};
  const std::vector<QNString> before = statements;
  std::vector<std::string> unused;
  std::string error;
  EXPECT_FALSE(QNHostAnswerPrompts(statements, {{"Country", {"France"}}}, unused, error));
  EXPECT_NE(error.find("\"Year\" has no answer"), std::string::npos) << error;
  EXPECT_EQ(statements, before);
}

TEST(QNHostProgress, ShownOnATerminalOnlyAfterASecond) {
  using std::chrono::milliseconds;
  auto now = std::chrono::steady_clock::time_point{};
  // The clock reads now by reference, so the test moves time forward by changing the variable and
  // never has to wait.
  auto clock = [&now] { return now; };
  {
    Captured out;
    QNHostProgressMeter meter(out.File(), true, clock);
    now += milliseconds(500);
    meter.SetCurrentRow(1000);
    EXPECT_TRUE(out.Text().empty());
    now += milliseconds(1500);  // two seconds in
    // Two seconds after the start, 50000 rows make 25000 rows/s.
    meter.SetCurrentRow(50000);
    now += milliseconds(10);  // too soon for another line
    meter.SetCurrentRow(50001);
    meter.Finish();
    EXPECT_TRUE(meter.Shown());
    // The row count 50001 never appears, as its update came too soon. The leading return lets a
    // later line overwrite this one, and the newline comes from Finish.
    EXPECT_EQ(out.Text(), "\r50000 rows fetched, 25000 rows/s, 2.0 s elapsed\n");
  }
  {
    // Not a terminal: nothing, however long the fetch.
    now = {};
    Captured out;
    // The clock was set back to its start above, so this meter begins at zero; its thirty seconds
    // would be ample for a line on a terminal.
    QNHostProgressMeter meter(out.File(), false, clock);
    now += std::chrono::seconds(30);
    meter.SetCurrentRow(123456);
    meter.Finish();
    EXPECT_FALSE(meter.Shown());
    EXPECT_TRUE(out.Text().empty());
  }
}

}  // namespace
