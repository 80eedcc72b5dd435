// Fuzzes the reader of the variables object's stored form: nothing may
// crash, hang or allocate beyond the input's bounds; a read that succeeds
// must write back bytes that read again to the same prompts and the same
// bytes, in either stored form.
#include <cstdint>
#include <cstdlib>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "valuekit/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QNMemoryStream in(data, size);
  QNArchive ar(in, QNArchive::Direction::Load);
  QNVKVariables vars;
  if (vars.Read(ar).IsFailure()) return 0;

  QNMemoryStream out;
  QNArchive writer(out, QNArchive::Direction::Store);
  if (vars.Write(writer).IsFailure()) std::abort();
  QNMemoryStream again(out.Bytes());
  QNArchive reader(again, QNArchive::Direction::Load);
  QNVKVariables copy;
  if (copy.Read(reader).IsFailure() || copy.Names() != vars.Names()) std::abort();
  // Every field survives: the copy writes the same bytes.
  QNMemoryStream rewritten;
  QNArchive rewriter(rewritten, QNArchive::Direction::Store);
  if (copy.Write(rewriter).IsFailure() || rewritten.Bytes() != out.Bytes()) std::abort();
  return 0;
}
