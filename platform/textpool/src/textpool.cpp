// Lookup in the generated table of resource texts (binary search by number).
#include "textpool/textpool.h"

#include <algorithm>

#include "text_table.h"

using qn_textpool::kTextCount;
using qn_textpool::kTextTable;
using qn_textpool::QNTextEntry;

std::string_view QNTextPool::Find(int32_t number, bool& found) {
  const QNTextEntry* begin = kTextTable;
  const QNTextEntry* end = kTextTable + kTextCount;
  const QNTextEntry* it = std::lower_bound(
      begin, end, number, [](const QNTextEntry& e, int32_t n) { return e.number < n; });
  found = it != end && it->number == number;
  return found ? std::string_view(it->text) : std::string_view();
}

bool QNTextPool::Contains(int32_t number) {
  bool found = false;
  // Only whether the text is there matters, not the text.
  (void)Find(number, found);
  return found;
}

int QNTextPool::Count() { return kTextCount; }
