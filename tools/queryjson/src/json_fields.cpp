/*
 * Reads typed members out of a JSON object and keeps the first problem met in the Fields instance.
 * A getter looks its key up, checks the type and any limits, and reports a mismatch through Fail,
 * whose false result lets callers chain checks and return at once. KnownKeys should run first on a
 * value: it establishes that the value is an object, while the getters would just find their key
 * absent in anything else. The free functions build the paths and the lists of allowed words used
 * in the messages.
 */
#include "json_fields.h"

#include <algorithm>

namespace queryjson_internal {
namespace {

// Folds ASCII letters alone, so the result does not depend on the locale. The sizes are compared
// first because std::equal is given no end for b.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return fold(x) == fold(y);
         });
}

std::string Joined(std::initializer_list<std::string_view> names) {
  std::string out;
  size_t i = 0;
  for (std::string_view n : names) {
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += n;
    ++i;
  }
  return out;
}

}  // namespace

std::string At(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string At(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Counts brackets without checking that they match, leaving malformed text to the parser. With
// maxDepth 1, "[[1]]" answers true at the second bracket.
bool NestedDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skipping the escaped character keeps \" from closing the string; in "\\" the second
      // backslash is skipped and the quote after it closes the string. Without this, brackets
      // inside strings could be counted as nesting.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool Fields::Fail(const std::string& path, const std::string& message) {
  // A later Fail on the way out cannot replace the first, most precise message. An empty path
  // stands for the top object and gets no prefix.
  if (error_.empty()) error_ = path.empty() ? message : path + ": " + message;
  return false;
}

bool Fields::KnownKeys(const json& value, const std::string& path, std::initializer_list<std::string_view> allowed) {
  if (!value.is_object()) return Fail(path, "expected an object");
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    if (!key.empty() && key[0] == '_') continue;
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      return Fail(At(path, key), "unknown key (allowed: " + Joined(allowed) + ")");
  }
  return true;
}

bool Fields::String(const json& object, const std::string& path, std::string_view key, bool required,
                    std::string& out) {
  auto it = object.find(key);
  if (it == object.end()) return required ? Fail(At(path, key), "missing") : true;
  if (!it->is_string()) return Fail(At(path, key), "expected a string");
  const std::string& text = it->get_ref<const std::string&>();
  if (text.empty()) return Fail(At(path, key), "empty string");
  if (text.find('\0') != std::string::npos) return Fail(At(path, key), "a NUL character inside the string");
  out = text;
  return true;
}

bool Fields::Bool(const json& object, const std::string& path, std::string_view key, bool& out) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  if (!it->is_boolean()) return Fail(At(path, key), "expected true or false");
  out = it->get<bool>();
  return true;
}

bool Fields::Int(const json& object, const std::string& path, std::string_view key, int64_t min, int64_t max,
                 int64_t& out) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  const std::string range = std::to_string(min) + ".." + std::to_string(max);
  // The JSON type decides, not the value: 3.0 is a float and is refused although it is whole.
  if (!it->is_number_integer()) return Fail(At(path, key), "expected an integer " + range);
  // Non-negative integers are kept unsigned; compare each kind in its own type.
  bool inRange = false;
  if (it->is_number_unsigned()) {
    const uint64_t v = it->get<uint64_t>();
    // A negative limit must not be cast to unsigned: a min of -5 would become 18446744073709551611
    // and refuse the value 3. Hence min <= 0 passes without a cast, and a negative max refuses
    // every unsigned value.
    inRange = max >= 0 && v <= static_cast<uint64_t>(max) && (min <= 0 || v >= static_cast<uint64_t>(min));
  } else {
    const int64_t v = it->get<int64_t>();
    inRange = v >= min && v <= max;
  }
  if (!inRange) return Fail(At(path, key), it->dump() + " is out of the range " + range);
  // The cast cannot overflow, because the range test has already held the value to max, itself an
  // int64_t.
  out = it->is_number_unsigned() ? static_cast<int64_t>(it->get<uint64_t>()) : it->get<int64_t>();
  return true;
}

bool Fields::Array(const json& object, const std::string& path, std::string_view key, bool required,
                   const json*& out) {
  // Null is how callers tell an absent key from an empty array; they must test it before looping
  // over an optional one.
  out = nullptr;
  auto it = object.find(key);
  if (it == object.end()) return required ? Fail(At(path, key), "missing") : true;
  if (!it->is_array()) return Fail(At(path, key), "expected an array");
  // Points into the caller's document and is valid while that document lives unchanged.
  out = &*it;
  return true;
}

bool Fields::Choice(const json& object, const std::string& path, std::string_view key,
                    std::span<const Keyword> allowed, std::string_view what, int32_t& out) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  const std::string at = At(path, key);
  if (!it->is_string()) return Fail(at, "expected a string: " + KeywordList(allowed));
  const std::string& name = it->get_ref<const std::string&>();
  const int32_t code = FindKeyword(name, allowed);
  // Code 0 is FindKeyword's answer for no match, so a keyword given code 0 in a table would be
  // refused as unknown.
  if (code == 0) return Fail(at, "unknown " + std::string(what) + " " + Quote(name) + " (allowed: " + KeywordList(allowed) + ")");
  out = code;
  return true;
}

int32_t FindKeyword(std::string_view name, std::span<const Keyword> keywords) {
  for (const Keyword& k : keywords)
    if (EqualsNoCase(name, k.name)) return k.code;
  return 0;
}

std::string KeywordList(std::span<const Keyword> keywords) {
  std::string out;
  for (size_t i = 0; i < keywords.size(); ++i) {
    if (i > 0) out += i + 1 == keywords.size() ? " or " : ", ";
    out += keywords[i].name;
  }
  return out;
}

}  // namespace queryjson_internal
