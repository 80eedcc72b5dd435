// Fuzzes the archive reader: the first byte of the input picks a sequence of
// field reads (counts, strings, blocks, objects); nothing may crash, hang or
// allocate beyond the input's size. The statuses of the reads are discarded
// on purpose: for arbitrary input either answer is right.
#include <cstdint>
#include <memory>

#include "groundlib/archive.h"
#include "groundlib/object.h"

namespace {
class FuzzItem : public QNObject {
  QN_DECLARE_CLASS(FuzzItem)
 public:
  QNString name;
  int32_t n = 0;
  QNSuccess Read(QNArchive& ar) override {
    ar.ReadString(name);
    ar.ReadLong(n);
    return ar.Status();
  }
};
QN_IMPLEMENT_CLASS(FuzzItem, QNObject::classQNObject)
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t program = data[0];
  QNMemoryStream s(data + 1, size - 1);
  QNArchive ar(s, QNArchive::Direction::Load);
  for (int step = 0; step < 64 && !ar.HasError(); ++step) {
    switch ((program >> (step % 4 * 2)) & 3) {
      case 0: {
        uint32_t n = 0;
        if (ar.ReadCount(n, 4))
          for (uint32_t i = 0; i < n; ++i) {
            int32_t v;
            ar.ReadLong(v);
          }
        break;
      }
      case 1: {
        QNString str;
        ar.ReadString(str);
        break;
      }
      case 2: {
        std::vector<uint8_t> b;
        ar.ReadBlock(b);
        break;
      }
      case 3: {
        std::unique_ptr<QNObject> obj;
        (void)QNReadObject(ar, QNObject::classQNObject, obj);
        break;
      }
    }
  }
  return 0;
}
