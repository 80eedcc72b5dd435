// Tests of the text table: the generated fixture table carries every
// character through, and the real table holds exactly what the built
// libraries' texts files say.
#include "textpool/textpool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "text_table.h"

namespace qn_textpool_fixture {
// The fixture table has the entry type of the real table but its own namespace, so both can be
// linked into one test program.
extern const qn_textpool::QNTextEntry kTextTable[];
extern const int kTextCount;
}  // namespace qn_textpool_fixture

namespace {

TEST(TextTableGenerator, CarriesEveryCharacterAndSortsByNumber) {
  struct Case {
    int32_t number;
    const char* text;
  };
  // Listed in ascending order: comparing index by index therefore checks the sorting too, which
  // the binary search in QNTextPool::Find depends on.
  const Case expected[] = {
      {.number = 10, .text = "plain text"},
      {.number = 11, .text = "line one\r\nline two\ttabbed \\ backslash"},
      {.number = 12, .text = "semicolon; [brackets] and \"quotes\""},
      {.number = 13, .text = ""},
      {.number = 14, .text = "UTF-8: caf\xc3\xa9 \xe2\x82\xac"},
      {.number = 15, .text = "  spaced  "},
  };
  // Must stop the test on a mismatch, or the loop could index past the end of a shorter table.
  ASSERT_EQ(qn_textpool_fixture::kTextCount, static_cast<int>(std::size(expected)));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].number);
    EXPECT_EQ(qn_textpool_fixture::kTextTable[i].number, expected[i].number);
    EXPECT_STREQ(qn_textpool_fixture::kTextTable[i].text, expected[i].text);
  }
}

// Reads one texts.tsv the way the generator does (comments, blank lines,
// escapes), independently of the generator's code.
void ReadTextFile(const std::filesystem::path& file, std::map<int32_t, std::string>& out) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Drops the carriage return of a CRLF line end, which binary mode leaves in place. An escaped
    // one is still a backslash and an "r" here, so it survives.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    // A fatal assertion returns from this function only, and needs it to return void; hence the
    // map is an out parameter.
    ASSERT_NE(tab, std::string::npos) << file << ": " << line;
    int32_t number = std::stoi(line.substr(0, tab));
    std::string text;
    for (size_t i = tab + 1; i < line.size(); ++i) {
      if (line[i] != '\\') {
        text += line[i];
        continue;
      }
      // A backslash at the end of a line has nothing to escape; failing here keeps the read below
      // inside the line.
      ASSERT_LT(i + 1, line.size()) << file << ": " << line;
      char e = line[++i];
      // Any character other than n, r and t stands for itself, so two backslashes give one.
      text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    }
    // emplace keeps the first text of a repeated number and reports the second as a failure.
    EXPECT_TRUE(out.emplace(number, text).second) << "number " << number << " twice";
  }
}

TEST(TextPool, HoldsExactlyTheTextsOfTheDeclaredFiles) {
  const std::string declared = QN_TEXT_FILES_DECLARED;
  std::map<int32_t, std::string> expected;
  // Splits the list at each bar. For "a|b", start 0 gives "a", start 2 finds no further bar and
  // gives "b", and start 4 ends the loop.
  for (size_t start = 0; start < declared.size();) {
    size_t bar = declared.find('|', start);
    if (bar == std::string::npos) bar = declared.size();
    const std::filesystem::path file = declared.substr(start, bar - start);
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    ReadTextFile(file, expected);
    start = bar + 1;
  }
  // Equal counts, together with every expected number being found below, rule out extra entries in
  // the table.
  EXPECT_EQ(QNTextPool::Count(), static_cast<int>(expected.size()));
  for (const auto& [number, text] : expected) {
    SCOPED_TRACE(number);
    bool found = false;
    EXPECT_EQ(QNTextPool::Find(number, found), text);
    EXPECT_TRUE(found);
    EXPECT_TRUE(QNTextPool::Contains(number));
  }
}

TEST(TextPool, AbsentNumbersAreNotFound) {
  for (int32_t number : {0, -1, 65536, 2147483647}) {
    SCOPED_TRACE(number);
    // Starts as true so that the test proves Find clears it.
    bool found = true;
    EXPECT_TRUE(QNTextPool::Find(number, found).empty());
    EXPECT_FALSE(found);
    EXPECT_FALSE(QNTextPool::Contains(number));
  }
}

}  // namespace
