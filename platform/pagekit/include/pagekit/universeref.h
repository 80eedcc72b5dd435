// QNUniverseRef: the value that names a universe (a text part and two
// numbers), kept by data providers, data accesses and columns.
//
// A reference is valid when its text part is not empty. Its stored form:
//   | # | field       | form              |
//   |---|-------------|-------------------|
//   | 1 | text part   | string (4 + n)    |
//   | 2 | first number| long (4)          |
//   | 3 | second number| long (4)         |
// Read fails on a short stream and then leaves the value as it was.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/archive.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class QNUniverseRef {
 public:
  QNUniverseRef() = default;
  explicit QNUniverseRef(std::string_view text, int32_t first = 0, int32_t second = 0)
      : text_(text), first_(first), second_(second) {}

  [[nodiscard]] const QNString& GetText() const { return text_; }
  [[nodiscard]] int32_t GetFirst() const { return first_; }
  [[nodiscard]] int32_t GetSecond() const { return second_; }
  void SetText(std::string_view text) { text_ = QNString(text); }
  void SetFirst(int32_t v) { first_ = v; }
  void SetSecond(int32_t v) { second_ = v; }

  [[nodiscard]] bool IsValid() const { return !text_.IsEmpty(); }
  void Clear() { *this = QNUniverseRef(); }

  friend bool operator==(const QNUniverseRef& a, const QNUniverseRef& b) {
    return a.first_ == b.first_ && a.second_ == b.second_ && a.text_ == b.text_;
  }

  QNSuccess Write(QNArchive& ar) const;
  QNSuccess Read(QNArchive& ar);

 private:
  QNString text_;
  int32_t first_ = 0;
  int32_t second_ = 0;
};
