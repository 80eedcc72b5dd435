// Fuzz target of the "SQL_Tree" reader: any bytes either load into a tree
// that saves again, or fail cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "stmtforge/sql_generator.h"
#include "universe_json/builder.h"

namespace {

QNFileUniverse* Universe() {
  static std::unique_ptr<QNFileUniverse> universe = [] {
    QNUniverseBuilder b("fuzz");
    b.Table(1, "A").Table(2, "B").Class(100, "Things");
    b.Object({.id = 200, .name = "Name", .classId = 100, .select = "@T(A).name"});
    b.Join(10, 1, 2, "@T(A).x = @T(B).x").Context(1, "X", {10});
    return b.Build();
  }();
  return universe.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  _QNSqlGenerator generator(Universe());
  QNMemoryStream in(data, size);
  QNArchive ar(in, QNArchive::Direction::Load);
  if (generator.Load(ar)) {
    // A tree that loaded must save and trace: memory streams refuse nothing.
    QNMemoryStream out;
    QNArchive w(out, QNArchive::Direction::Store);
    if (!generator.Save(w)) std::abort();
    QNMemoryStream trace;
    if (!generator.DumpTrace(trace)) std::abort();
  }
  return 0;
}
