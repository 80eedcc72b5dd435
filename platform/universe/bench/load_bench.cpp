// Loading a large universe: 1000 tables joined in a chain with cross links,
// 20 contexts and 20,000 objects in 200 classes, from text and from a file.
// The target is well under a second per load.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "universe_json/file_universe.h"

namespace {

// Builds the same text on every call, so the benchmarks below all work on identical input.
std::string LargeUniverse() {
  std::string s = R"({"format": "qn-universe", "version": 1, "name": "large",
    "parameters": {"RDBMS": {"GENERAL": {"EQUAL": "=", "UNION": "UNION"}}}, "tables": [)";
  const int kTables = 1000, kClasses = 200, kObjects = 20000;
  for (int t = 1; t <= kTables; ++t)
    s += (t > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(t) + R"(, "name": "T)" + std::to_string(t) +
         R"(", "weight": )" + std::to_string(t % 17) + "}";
  s += R"(], "joins": [)";
  // Numbers chain joins and cross links in one sequence: 999 chain joins and 100 links end at
  // 1099, and the contexts below rely on that last value.
  int join = 0;
  for (int t = 2; t <= kTables; ++t) {
    // Taken before the increment, so only the very first join goes without a comma.
    const char* comma = join ? "," : "";
    ++join;
    s += comma + std::string(R"({"id": )") + std::to_string(join) + R"(, "tables": [)" +
         std::to_string(t - 1) + "," + std::to_string(t) + R"(], "sql": "@T(T)" + std::to_string(t - 1) +
         ").ID = @T(T" + std::to_string(t) + ").PARENT_ID\"}";
    // Every tenth table is also linked to the one nine before it: T10 to T1, for instance, which
    // closes a loop with the nine chain joins between them.
    if (t % 10 == 0) {
      ++join;
      s += R"(,{"id": )" + std::to_string(join) + R"(, "tables": [)" + std::to_string(t - 9) + "," +
           std::to_string(t) + R"(], "sql": "@T(T)" + std::to_string(t - 9) + ").X = @T(T" + std::to_string(t) +
           ").X\"}";
    }
  }
  s += R"(], "contexts": [)";
  for (int c = 1; c <= 20; ++c) {
    s += (c > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(c) + R"(, "name": "K)" + std::to_string(c) +
         R"(", "joins": [)";
    // Deals the joins out in steps of 20, so each belongs to exactly one context: context 1 gets
    // 1, 21, 41 and so on, 55 in all.
    for (int j = c; j <= join; j += 20) s += (j > c ? "," : "") + std::to_string(j);
    s += "]}";
  }
  s += R"(], "classes": [)";
  // The first 20 classes have parent 0 and the others hang under one of those, class 21 under
  // class 2 for example, so the tree is two levels deep and free of cycles.
  for (int c = 1; c <= kClasses; ++c)
    s += (c > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(c) + R"(, "name": "Class )" +
         std::to_string(c) + R"(", "parent": )" + std::to_string(c > 20 ? (c % 20) + 1 : 0) + "}";
  s += R"(], "objects": [)";
  for (int o = 1; o <= kObjects; ++o) {
    // Spreads the objects evenly, 20 to a table; object 1000 wraps round to table 1.
    int t = (o % kTables) + 1;
    // Object ids start at 100001, well clear of the class ids. Every fifth object is a numeric
    // measure.
    s += (o > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(100000 + o) + R"(, "name": "Object )" +
         std::to_string(o) + R"(", "class": )" + std::to_string((o % kClasses) + 1) +
         R"(, "select": "@T(T)" + std::to_string(t) + ").C" + std::to_string(o) + R"(", "where": "@T(T)" +
         std::to_string(t) + ").FLAG = 1\"" + (o % 5 == 0 ? R"(, "qualification": "measure", "type": "number")" : "") +
         "}";
  }
  s += "]}";
  return s;
}

void BM_LoadLargeUniverse(benchmark::State& state) {
  // Built before the timed loop, so generating the text does not count.
  const std::string text = LargeUniverse();
  for (auto _ : state) {
    // Declared inside the loop, so each iteration starts with no universe and its time includes
    // deleting the one it loaded.
    std::unique_ptr<QNFileUniverse> u;
    QNString error;
    if (QNFileUniverse::FromText(text, {}, u, error).IsFailure()) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(u.get());
  }
  // Turns the timing into a throughput over the JSON text.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadLargeUniverse)->Unit(benchmark::kMillisecond);

// The same universe from a file: the bounded read into one buffer, then the
// reading that frees the buffer and each element of the document as it goes.
void BM_LoadLargeUniverseFile(benchmark::State& state) {
  const std::string text = LargeUniverse();
  // The process id keeps benchmark runs going on at the same time from sharing a file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qn-universe-bench-" + std::to_string(getpid()) + ".json");
  {
    // The block closes the stream, and so flushes it, before the first load reads the file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.good()) {
      state.SkipWithError("cannot write the universe file");
      return;
    }
  }
  for (auto _ : state) {
    std::unique_ptr<QNFileUniverse> u;
    QNString error;
    if (QNFileUniverse::FromFile(file.string(), {}, u, error).IsFailure()) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(u.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // A failed load breaks out of the loop and still gets here, so the file is removed then too. The
  // error_code form keeps a failed removal from throwing.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}
BENCHMARK(BM_LoadLargeUniverseFile)->Unit(benchmark::kMillisecond);

void BM_RenderObjectSql(benchmark::State& state) {
  // Loaded once, outside the timed loop, so that only the rendering is measured.
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  if (QNFileUniverse::FromText(LargeUniverse(), {}, u, error).IsFailure()) {
    state.SkipWithError(error.c_str());
    return;
  }
  QNTableTextMap map;
  // Table 3 is the one the chosen object uses: id 100002 is object 2, whose table is 2 % 1000 + 1
  // = 3 and whose select text is "@T(T3).C2".
  map.Set(3, "Table__3");
  QNUniverseItem* item = u->GetDictionary()->GetObject(100002);
  if (!item) {
    state.SkipWithError("the large universe has no object 100002");
    return;
  }
  QNString sql;
  for (auto _ : state) {
    // After SkipWithError the loop has to be left explicitly, as in the load benchmarks.
    if (item->GetSelectSql(sql, map, kQNSqlRender).IsFailure()) {
      state.SkipWithError("the object's SELECT text does not render");
      break;
    }
    benchmark::DoNotOptimize(sql);
  }
}
BENCHMARK(BM_RenderObjectSql);

}  // namespace

BENCHMARK_MAIN();
