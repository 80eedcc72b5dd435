// Reading qnhost show's output back as its layout tells readers to: a
// section line "## PROVIDER SECTION [RESULT] ROWS", a header line and ROWS
// rows, whatever the rows hold.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qnhost_tests {

struct ShowSection {
  std::vector<std::string> words;  // PROVIDER SECTION [RESULT] ROWS
  std::string header;
  std::vector<std::string> rows;
};

std::vector<std::string> SplitText(const std::string& text, char by);
::testing::AssertionResult ParseShowSections(const std::string& text, std::vector<ShowSection>& out);
// The first section of that name (the second word), null when none.
const ShowSection* FindSection(const std::vector<ShowSection>& sections, const std::string& name);
// The values of one TSV column of a section, by its header name.
std::vector<std::string> SectionColumn(const ShowSection& section, const std::string& name);

}  // namespace qnhost_tests
