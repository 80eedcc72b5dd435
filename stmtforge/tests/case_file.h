// The generator's case files (cases/README.md): finding them, reading and
// checking one, the universe it runs over, and the text helpers that compare
// a generated text with an expected one line by line and name the line of
// the case file that holds the first difference.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stmtforge_cases {

using json = nlohmann::json;

struct CaseFile {
  std::filesystem::path path;
  json doc;       // the case
  json universe;  // its universe document, patched
  std::map<std::string, int> lines;  // JSON pointer of each value -> its line in the file

  // The line of the value at pointer, else of the nearest value holding it.
  [[nodiscard]] int LineOf(const std::string& pointer) const;
  // Each expectation set with the profile it is generated under ("" for the
  // universe's default): expect alone, or expect merged into each profile's.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> ExpectationPointers() const;
  // The engines the run section names; empty without a run section.
  [[nodiscard]] std::vector<std::string> Engines() const;
};

// The case files of folder (*.json, not those of its universes/ folder), sorted.
std::vector<std::filesystem::path> FindCaseFiles(const std::filesystem::path& folder);

// Reads and checks a case: known keys only (keys beginning with "_" are
// comments), the universe found (a name in universes/ beside the case, a
// path from sourceRoot, or inline) and its patch applied.
bool LoadCaseFile(const std::filesystem::path& path, const std::filesystem::path& sourceRoot, CaseFile& out,
                  std::string& error);

// The JSON pointer -> line map of a JSON text (already known to parse).
std::map<std::string, int> ValueLines(std::string_view text);

// An expected text: a string is the text itself; an array holds one line per
// string, each ended by "\r\n" unless it ends with "\n" itself.
std::string ExpectedText(const json& value);
// Lines of a text, each with its own line end; a last line without one too.
std::vector<std::string> SplitLines(std::string_view text);
// A text in the form a case file writes it (lines when it ends with a line end).
json CaseForm(std::string_view text);

struct TextDifference {
  size_t line = 0;  // index of the first differing line
  std::string expected;
  std::string actual;
};
std::optional<TextDifference> FirstDifference(std::string_view expected, std::string_view actual);

// The JSON pointer of line k of an expected text at pointer: the array's
// element, or the string itself.
std::string LinePointer(const json& value, const std::string& pointer, size_t k);

// A text with its line ends and other controls visible, in JSON quotes.
std::string Visible(std::string_view text);

}  // namespace stmtforge_cases
