// Parsing and writing of INI text, case-insensitive lookup of sections and
// keys.
#include "ini_file.h"

#include <algorithm>

namespace qn_settings {

namespace {

// Turns INI text into sections of lines and back, and finds, changes or removes entries in
// between. Parse fills the section list, starting with the unnamed root; lookups compare names
// through EqualsNoCase, and Serialize writes the list out in its stored order. Values are held
// decoded: quotes come off in Parse and go back on in Serialize, so the methods in between work on
// plain text. Changes stay in memory until the caller stores the serialized text.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A carriage return is dropped at the end only, which is where a CRLF file leaves it once the text
// is split at line feeds.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Decode(std::string_view v) {
  v = Trim(v);
  // Blanks outside the quotes are already gone here, while those inside survive. A lone quote is
  // too short to be a pair and stays in the value.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return std::string(v);
}

std::string Encode(std::string_view v) {
  // A leading quote forces quoting too, because Decode takes one pair off: "a" is written as ""a""
  // and reads back as "a".
  bool quote = !v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' ||
                              v.back() == '\t' || v.front() == '"');
  return quote ? "\"" + std::string(v) + "\"" : std::string(v);
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Comparing the sizes first keeps std::equal from reading past the end of b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

void IniFile::Parse(std::string_view text) {
  sections_.clear();
  sections_.push_back({});
  // This points into the vector, which FindOrAdd may reallocate, so every header line takes the
  // pointer afresh from the returned reference.
  IniSection* current = &sections_.front();
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    std::string_view line = Trim(raw);
    if (!line.empty() && line.front() == '[' && line.back() == ']') {
      // A repeated header continues the section it names.
      current = &FindOrAdd(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    IniLine l;
    size_t eq = line.find('=');
    // A line with nothing before its equals sign, such as "=x", is no entry and is kept as text,
    // like a comment.
    if (!line.empty() && line.front() != ';' && line.front() != '#' && eq != std::string_view::npos &&
        !Trim(line.substr(0, eq)).empty()) {
      l.isEntry = true;
      l.key = std::string(Trim(line.substr(0, eq)));
      l.value = Decode(line.substr(eq + 1));
    } else {
      l.text = std::string(raw.ends_with('\r') ? raw.substr(0, raw.size() - 1) : raw);
    }
    current->lines.push_back(std::move(l));
  }
}

std::string IniFile::Serialize() const {
  std::string out;
  for (const IniSection& s : sections_) {
    if (!s.name.empty()) {
      if (!out.empty() && out.back() != '\n') out += '\n';
      out += "[" + s.name + "]\n";
    } else if (s.lines.empty()) {
      // The root has no header, so without lines it leaves no trace; a named section without lines
      // still gets its header.
      continue;
    }
    for (const IniLine& l : s.lines) out += (l.isEntry ? l.key + "=" + Encode(l.value) : l.text) + "\n";
  }
  return out;
}

const IniSection* IniFile::Find(std::string_view name) const {
  for (const IniSection& s : sections_)
    if (EqualsNoCase(s.name, name)) return &s;
  return nullptr;
}

IniSection& IniFile::FindOrAdd(std::string_view name) {
  // The root must come first: its lines have no header, so after another section they would be
  // read back as part of that one.
  if (sections_.empty()) sections_.push_back({});
  for (IniSection& s : sections_)
    if (EqualsNoCase(s.name, name)) return s;
  sections_.push_back({std::string(name), {}});
  return sections_.back();
}

const IniLine* IniFile::FindEntry(const IniSection& s, std::string_view key) {
  for (const IniLine& l : s.lines)
    if (l.isEntry && EqualsNoCase(l.key, key)) return &l;
  return nullptr;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  IniSection& s = FindOrAdd(section);
  for (IniLine& l : s.lines) {
    if (l.isEntry && EqualsNoCase(l.key, key)) {
      // Only the value changes, so the key keeps its first spelling. This is the entry FindEntry
      // returns for the key.
      l.value = std::string(value);
      return;
    }
  }
  // New entries go after the last entry, before trailing blank lines.
  auto at = s.lines.end();
  while (at != s.lines.begin() && !(at - 1)->isEntry && Trim((at - 1)->text).empty()) --at;
  IniLine l;
  l.isEntry = true;
  l.key = std::string(key);
  l.value = std::string(value);
  s.lines.insert(at, std::move(l));
}

// Parse merges repeated headers into one section, so the search can end at the first section of
// that name.
bool IniFile::Erase(std::string_view section, std::string_view key) {
  for (IniSection& s : sections_) {
    if (!EqualsNoCase(s.name, section)) continue;
    auto it = std::find_if(s.lines.begin(), s.lines.end(),
                           [&](const IniLine& l) { return l.isEntry && EqualsNoCase(l.key, key); });
    if (it == s.lines.end()) return false;
    s.lines.erase(it);
    return true;
  }
  return false;
}

bool IniFile::EraseTree(std::string_view name) {
  bool erased = false;
  for (auto it = sections_.begin(); it != sections_.end();) {
    // The backslash must follow the name directly: for "Application" this takes
    // "Application\Panel" but not "Applications".
    bool below = it->name.size() > name.size() && it->name[name.size()] == '\\' &&
                 EqualsNoCase(std::string_view(it->name).substr(0, name.size()), name);
    bool inTree = name.empty() ? true : (EqualsNoCase(it->name, name) || below);
    if (inTree) {
      // An empty root does not count as erased, so clearing a file that holds nothing returns
      // false.
      erased = erased || !it->lines.empty() || !it->name.empty();
      if (it->name.empty()) {
        it->lines.clear();  // the root section itself stays, emptied
        ++it;
      } else {
        it = sections_.erase(it);
      }
    } else {
      ++it;
    }
  }
  return erased;
}

}  // namespace qn_settings
