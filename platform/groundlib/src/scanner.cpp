// The prototype scanner: "%b" fields separated by literal text.
#include "groundlib/scanner.h"

#include <vector>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

int QNScan(std::string_view input, std::string_view pattern, std::initializer_list<QNString*> fields) {
  std::vector<QNString*> outs(fields);
  for (QNString* f : outs)
    if (f) f->Empty();
  size_t in = 0;
  size_t pi = 0;
  size_t field = 0;
  int filled = 0;
  while (pi < pattern.size()) {
    if (pattern.compare(pi, 2, "%b") == 0) {
      pi += 2;
      // The literal that ends this field: pattern text up to the next field.
      size_t next = pattern.find("%b", pi);
      std::string_view stop = pattern.substr(pi, next == std::string_view::npos ? std::string_view::npos : next - pi);
      // Blanks in the stop literal are flexible; the field ends at the first
      // non-blank character of the literal.
      size_t firstNonBlank = stop.find_first_not_of(" \t");
      size_t end;
      if (next == std::string_view::npos && firstNonBlank == std::string_view::npos) {
        end = input.size();  // the last field takes the rest
      } else if (firstNonBlank == std::string_view::npos) {
        // Only blanks separate this field from the next: stop at a blank.
        end = in;
        while (end < input.size() && IsBlank(input[end])) ++end;  // skip leading blanks
        while (end < input.size() && !IsBlank(input[end])) ++end;
      } else {
        end = input.find(stop[firstNonBlank], in);
        if (end == std::string_view::npos) return filled;
      }
      QNString value(input.substr(in, end - in));
      value.Trim();
      // A field that takes no text ends the scan, except the last one (an
      // empty rest is still a rest).
      if (value.IsEmpty() && next != std::string_view::npos) return filled;
      if (field < outs.size() && outs[field]) *outs[field] = value;
      ++field;
      ++filled;
      in = end;
      continue;
    }
    char pc = pattern[pi];
    if (IsBlank(pc)) {
      while (in < input.size() && IsBlank(input[in])) ++in;
      ++pi;
      continue;
    }
    while (in < input.size() && IsBlank(input[in])) ++in;
    if (in >= input.size() || input[in] != pc) return filled;
    ++in;
    ++pi;
  }
  return filled;
}
