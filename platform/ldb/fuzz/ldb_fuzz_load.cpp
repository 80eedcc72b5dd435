// Feeds arbitrary bytes to the "LDB" stream reader: it must refuse or load,
// never crash, and a loaded database must save and compute without fault.
#include <cstddef>
#include <cstdint>

#include "ldb/document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QNLDBDocument doc;
  QNMemoryStream in(data, size);
  if (doc.Load(in).IsSuccess()) {
    for (const QNString& n : doc.Names()) {
      QNLDBTable* t = nullptr;
      if (doc.GetTable(n, t).IsSuccess()) {
        (void)t->Commit();
        QNString text;
        for (uint32_t c = 0; c < t->GetColumnCount(); ++c)
          for (uint32_t r = 0; r < t->GetRowCount() && r < 4; ++r) (void)t->GetColumn(c)->GetCellText(r, text);
      }
    }
    QNMemoryStream out;
    (void)doc.Save(out);
  }
  return 0;
}
