// libFuzzer target: any bytes given to the query description reader either
// build a query over the sample universe, which the SQL generator then
// takes in batch mode, or fail with a status and a message and build
// nothing. Whether the generation succeeds does not matter for arbitrary
// input; only a crash, a leak or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "query/query.h"
#include "queryjson/query_reader.h"
#include "stmtforge/sql_generator.h"
#include "universe_json/file_universe.h"
#include "utilkit/batchmode.h"

namespace {

QNFileUniverse* SampleUniverse() {
  static std::unique_ptr<QNFileUniverse> universe = [] {
    std::unique_ptr<QNFileUniverse> u;
    QNString error;
    QNUniverseLoadOptions options;
    options.profile = "sqlite";
    if (QNFileUniverse::FromFile(QN_SAMPLE_UNIVERSE, options, u, error).IsFailure()) __builtin_trap();
    return u;
  }();
  return universe.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<_QNQuery> query;
  std::string error;
  if (QNReadQueryJson(text, *SampleUniverse(), query, error).IsFailure()) {
    if (error.empty() || query != nullptr) __builtin_trap();  // a failure says why and builds nothing
    return 0;
  }
  if (query == nullptr || query->GetRequestCount() == 0) __builtin_trap();
  _QNSqlGenerator generator(query.get());
  QNBatchModeScope batch(true);
  // Either answer is right for arbitrary input.
  (void)generator.Generate(nullptr, nullptr);
  return 0;
}
