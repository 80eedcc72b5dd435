// Strict reading of the JSON values of a query description: every key of
// an object must be one the reader knows, every value must have the type
// its key takes, and keywords are read without regard to case. The first
// problem is kept with the JSON path of the value at fault and what is
// allowed there; nothing here throws.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace queryjson_internal {

using json = nlohmann::json;

// A keyword of the format and the code it stands for.
struct Keyword {
  std::string_view name;
  int32_t code;
};

std::string At(const std::string& path, std::string_view key);
std::string At(const std::string& path, size_t index);
std::string Quote(std::string_view text);

// True when the text nests arrays and objects deeper than maxDepth; read
// without parsing, so that no parser or destructor recursion runs on it.
bool NestedDeeperThan(std::string_view text, int maxDepth);

class Fields {
 public:
  // Records the problem (the first one only) and answers false.
  bool Fail(const std::string& path, const std::string& message);
  [[nodiscard]] const std::string& Error() const { return error_; }

  // An object whose keys are all in allowed; keys beginning with "_" are
  // comments.
  bool KnownKeys(const json& value, const std::string& path, std::initializer_list<std::string_view> allowed);
  // A non-empty string without NUL characters; absent: true, out unchanged
  // (unless required).
  bool String(const json& object, const std::string& path, std::string_view key, bool required, std::string& out);
  bool Bool(const json& object, const std::string& path, std::string_view key, bool& out);
  bool Int(const json& object, const std::string& path, std::string_view key, int64_t min, int64_t max,
           int64_t& out);
  // An array; absent: true with out null.
  bool Array(const json& object, const std::string& path, std::string_view key, bool required, const json*& out);
  // One of the keywords, compared without case; absent: true, out unchanged.
  bool Choice(const json& object, const std::string& path, std::string_view key, std::span<const Keyword> allowed,
              std::string_view what, int32_t& out);

 private:
  std::string error_;
};

// The keyword's code, compared without case; 0 when none matches.
int32_t FindKeyword(std::string_view name, std::span<const Keyword> keywords);
// "a, b or c", for the messages that say what is allowed.
std::string KeywordList(std::span<const Keyword> keywords);

}  // namespace queryjson_internal
