// The in-memory form of an INI file: sections in file order, each with its
// lines; comments and blank lines are kept so that a rewrite changes only
// what was set. The root section (name "") holds the lines before the first
// section header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qn_settings {

struct IniLine {
  bool isEntry = false;
  std::string text;  // the whole line, for comments and blank lines
  std::string key;
  std::string value;  // decoded (quotes removed)
};

struct IniSection {
  std::string name;
  std::vector<IniLine> lines;
};

class IniFile {
 public:
  void Parse(std::string_view text);
  [[nodiscard]] std::string Serialize() const;

  [[nodiscard]] const IniSection* Find(std::string_view name) const;
  IniSection& FindOrAdd(std::string_view name);
  [[nodiscard]] static const IniLine* FindEntry(const IniSection& s, std::string_view key);
  void Set(std::string_view section, std::string_view key, std::string_view value);
  bool Erase(std::string_view section, std::string_view key);
  // Removes the section and every section below it ("name\...").
  bool EraseTree(std::string_view name);

 private:
  std::vector<IniSection> sections_;
};

[[nodiscard]] bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace qn_settings
