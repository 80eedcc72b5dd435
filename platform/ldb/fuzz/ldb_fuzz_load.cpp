// Feeds arbitrary bytes to the "LDB" stream reader: it must refuse or load,
// never crash, and a loaded database must save and compute without fault.
// The statuses below are discarded on purpose: for arbitrary input either
// answer is right; only a crash, a leak or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>

#include "groundlib/archive.h"
#include "ldb_store/document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An odd first byte puts a valid format header before the rest, so that
  // the fuzzer reaches the body of the stream and not only the header check.
  QNMemoryStream in;
  if (size > 0 && (data[0] & 1)) {
    QNArchive ar(in, QNArchive::Direction::Store);
    ar.WriteHeader(QNFormatHeader{"fuzz", "LDB Format V1.0", 1.0});
    ar.WriteBytes(data + 1, size - 1);
  } else {
    (void)in.Write(data, size);
  }
  QNLDBDocument doc;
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
