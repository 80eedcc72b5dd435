// The generated table of resource texts: one entry per number, sorted by
// number, written by cmake/generate_texts.cmake from the texts.tsv files.
#pragma once

#include <cstdint>

namespace qn_textpool {

struct QNTextEntry {
  int32_t number;
  const char* text;
};

// Sorted by number; kTextCount entries (the array may hold one unused
// element when the table is empty).
extern const QNTextEntry kTextTable[];
extern const int kTextCount;

}  // namespace qn_textpool
