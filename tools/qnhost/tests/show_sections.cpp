// Reading qnhost show's output back (show_sections.h).
#include "show_sections.h"

#include <sstream>

namespace qnhost_tests {

// An empty part between two separators is kept, but nothing follows a final one: "a,,b" split by a
// comma gives three parts, "a," gives one and an empty text gives none.
std::vector<std::string> SplitText(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

::testing::AssertionResult ParseShowSections(const std::string& text, std::vector<ShowSection>& out) {
  const std::vector<std::string> lines = SplitText(text, '\n');
  size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].rfind("## ", 0) != 0) return ::testing::AssertionFailure() << "not a section line: " << lines[i];
    ShowSection section;
    section.words = SplitText(lines[i].substr(3), ' ');
    // The count is taken from the end because the optional RESULT word shifts its position.
    const std::string& count = section.words.empty() ? lines[i] : section.words.back();
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos)
      return ::testing::AssertionFailure() << "no row count: " << lines[i];
    const size_t rows = std::stoul(count);
    // A section takes its own line, a header and its rows: with i = 0 and 3 rows, at least 5 lines
    // must exist.
    if (i + 2 + rows > lines.size()) return ::testing::AssertionFailure() << "section cut short: " << lines[i];
    section.header = lines[i + 1];
    section.rows.assign(lines.begin() + static_cast<ptrdiff_t>(i + 2),
                        lines.begin() + static_cast<ptrdiff_t>(i + 2 + rows));
    // Stepping by the count keeps a row that itself starts with "## " from being read as a section
    // line.
    i += 2 + rows;
    out.push_back(std::move(section));
  }
  return ::testing::AssertionSuccess();
}

// The pointer refers into the caller's vector, so it holds only while that vector is unchanged.
const ShowSection* FindSection(const std::vector<ShowSection>& sections, const std::string& name) {
  for (const ShowSection& s : sections)
    if (s.words.size() > 1 && s.words[1] == name) return &s;
  return nullptr;
}

std::vector<std::string> SectionColumn(const ShowSection& section, const std::string& name) {
  const std::vector<std::string> header = SplitText(section.header, '\t');
  size_t at = 0;
  while (at < header.size() && header[at] != name) ++at;
  std::vector<std::string> values;
  for (const std::string& row : section.rows) {
    const std::vector<std::string> cells = SplitText(row, '\t');
    // One value is added per row, so results stay aligned with section.rows even when a row is
    // short.
    values.push_back(at < cells.size() ? cells[at] : std::string("<missing>"));
  }
  return values;
}

}  // namespace qnhost_tests
