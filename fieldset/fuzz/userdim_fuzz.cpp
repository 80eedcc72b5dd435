// libFuzzer target: reading "UserDim" bytes must answer success or a clean
// failure, leave a failed accessor as it was, and what reads must write and
// read back to the same dimensions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fieldset/userdim.h"

namespace {

bool SameDimensions(const _QNUserDimensionAccessor& a, const _QNUserDimensionAccessor& b) {
  if (a.GetCount() != b.GetCount() || a.GetNextId() != b.GetNextId()) return false;
  for (uint32_t i = 0; i < a.GetCount(); ++i) {
    const _QNUserDimension* x = a.GetAt(i);
    const _QNUserDimension* y = b.GetAt(i);
    if (x->GetName() != y->GetName() || x->GetId() != y->GetId() ||
        x->GetSourceId() != y->GetSourceId() || x->GetFlag() != y->GetFlag() ||
        x->GetColumnIdCount() != y->GetColumnIdCount()) {
      return false;
    }
    for (uint32_t j = 0; j < x->GetColumnIdCount(); ++j) {
      if (x->GetColumnIdAt(j) != y->GetColumnIdAt(j)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  _QNUserDimensionAccessor accessor;
  accessor.AddNewDimension();  // something a failed read must keep
  QNMemoryStream in(data, size);
  if (!QNLoadUserDimStream(accessor, in)) {
    if (accessor.GetCount() != 1 || accessor.GetNextId() != 1) std::abort();
    return 0;
  }
  QNMemoryStream out;
  if (!QNSaveUserDimStream(accessor, out)) std::abort();
  out.Rewind();
  _QNUserDimensionAccessor again;
  if (!QNLoadUserDimStream(again, out) || !SameDimensions(accessor, again)) std::abort();
  return 0;
}
