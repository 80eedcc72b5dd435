// Hot paths of the local database: storing packets, distinct counts, and
// saving and loading a large table next to a plain file write.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ldb_store/document.h"
#include "testkit/scratch_files.h"
#include "valuekit/tableformulas.h"

namespace {
// Measures how fast the local store takes in packets, evaluates a distinct projection, and saves
// and loads a table, with a plain file write as the yardstick. The storing benchmarks replay one
// prepared packet until the row count is reached, so making the data stays outside the timed loop.
// Saving, loading and the file write share one table of a million rows, which Saved() builds on
// first use. Random values come from fixed seeds, so runs work on the same data.
constexpr uint32_t kPacket = 500;
constexpr int kColumns = 20;

// A set-up step or a measured call that fails would measure nothing, so every
// failure stops its benchmark with SkipWithError.

// One packet per call pattern: 20 columns cycling integer, number, date, text.
struct Packets {
  // These vectors own the bytes, and the entries of columns point into buffers and indicators.
  // They must not be resized once the pointers are taken, and a copied Packets would still point
  // into the original.
  std::vector<std::vector<uint8_t>> buffers;
  std::vector<QNLSPacketColumn> columns;
  std::vector<int32_t> indicators;
  Packets() : buffers(kColumns), columns(kColumns), indicators(kPacket, 0) {
    std::mt19937 rng(1);
    for (int c = 0; c < kColumns; ++c) {
      const int kind = c % 4;
      // The stride is the cell width in bytes: 8 for a double, 24 for text, 4 for an integer or a
      // date. The longest text, "value-4999", needs 11 bytes with its terminator.
      const uint32_t stride = kind == 1 ? 8 : (kind == 3 ? 24 : 4);
      buffers[c].assign(stride * kPacket, 0);
      for (uint32_t r = 0; r < kPacket; ++r) {
        // Cells are written with memcpy because the buffer is plain bytes, not an array of int32_t
        // or double.
        uint8_t* cell = buffers[c].data() + r * stride;
        if (kind == 0 || kind == 2) { int32_t v = static_cast<int32_t>(rng() % 1000); std::memcpy(cell, &v, 4); }
        if (kind == 1) { double v = rng() / 7.0; std::memcpy(cell, &v, 8); }
        if (kind == 3) std::snprintf(reinterpret_cast<char*>(cell), stride, "value-%u", static_cast<unsigned>(rng() % 5000));
      }
      const int32_t form = kind == 0 ? kQNLSStoredInt32 : kind == 1 ? kQNLSStoredDouble : kind == 2 ? kQNLSStoredDate : kQNLSStoredText;
      // The pointer stays valid because buffers got its full length in the constructor and this
      // column's bytes are not assigned again. All columns share the one array of zero indicators.
      columns[c] = {buffers[c].data(), indicators.data(), stride, form, QNLSPacketForm::Stored};
    }
  }
};

// The document owns the result returned here, and null means the definition was refused. The
// column array is local, which is enough because DefineResult reads it only during the call.
QNLDBResult* DefineWide(QNLDBDocument& doc, const char* name) {
  std::vector<QNDAColumn> cols(kColumns);
  const int32_t types[4] = {kQNLSColInteger, kQNLSColNumber, kQNLSColDate, kQNLSColText};
  for (int c = 0; c < kColumns; ++c) {
    cols[c].name = QNString::Format("%s.c%d", name, c);
    cols[c].type = types[c % 4];
  }
  QNDAResultInfo info;
  info.resultName = name;
  info.columnCount = kColumns;
  info.columns = cols.data();
  return doc.DefineResult(info).IsSuccess() ? info.result : nullptr;
}

// A wide result of `rows` rows stored packet by packet; false when a step fails.
bool DefineAndFill(QNLDBDocument& doc, const Packets& p, size_t rows) {
  QNLDBResult* r = DefineWide(doc, "R");
  if (!r) return false;
  // Whole packets are stored, so the count rounds up: 1,200 rows would become three packets, or
  // 1,500 rows. The million used here is exactly 2,000 packets.
  for (size_t done = 0; done < rows; done += kPacket)
    if (r->StorePacket(p.columns, kPacket).IsFailure()) return false;
  return true;
}

void BM_StorePackets(benchmark::State& state) {
  const Packets p;
  const size_t rows = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    // The document is created and destroyed inside the timed loop, so defining the result, growing
    // its columns and freeing them all count.
    QNLDBDocument doc;
    if (!DefineAndFill(doc, p, rows)) {
      state.SkipWithError("the result could not be defined or filled");
      break;
    }
    benchmark::DoNotOptimize(doc.LiveObjectCount());
  }
  // kIsRate divides the total by the elapsed time. One round of a million rows counts as 20
  // million cells.
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(rows) * kColumns * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StorePackets)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The same packets into a table whose columns keep their capacity between
// rounds: the decoding and appending alone, without the page faults of
// fresh memory that dominate BM_StorePackets.
void BM_StorePacketsWarm(benchmark::State& state) {
  const Packets p;
  const size_t rows = static_cast<size_t>(state.range(0));
  // The table lives outside the loop so that its columns survive from round to round. Only the
  // first round has to grow them from nothing.
  QNLSTable t("R");
  const int32_t types[4] = {kQNLSColInteger, kQNLSColNumber, kQNLSColDate, kQNLSColText};
  for (int c = 0; c < kColumns; ++c) {
    if (t.AddColumn(QNString::Format("R.c%d", c), types[c % 4]).IsFailure()) {
      state.SkipWithError("the table's columns could not be added");
      return;
    }
  }
  for (auto _ : state) {
    t.ClearRows();
    for (size_t done = 0; done < rows; done += kPacket) {
      if (t.StorePacket(p.columns, kPacket).IsFailure()) {
        state.SkipWithError("a packet could not be stored");
        return;
      }
    }
    benchmark::DoNotOptimize(t.RowCount());
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(rows) * kColumns * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StorePacketsWarm)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Packets as the fetch engine hands them over from SQLite (fetchcore_bench):
// 100 rows of ten integers, five doubles and five short texts in their
// binding codes, into a warm table.
void BM_StoreFetchedPacketsWarm(benchmark::State& state) {
  constexpr uint32_t kRowsPerPacket = 100;
  // The longest text is "row 99019", from row 99 and column 19, which takes 10 bytes with its
  // terminator and so fits the stride.
  constexpr uint32_t kTextStride = 17;
  const size_t rows = static_cast<size_t>(state.range(0));
  std::vector<std::vector<uint8_t>> buffers(kColumns);
  std::vector<QNLSPacketColumn> packet(kColumns);
  std::vector<int32_t> indicators(kRowsPerPacket, 0);
  QNLSTable t("R");
  for (int c = 0; c < kColumns; ++c) {
    // Columns 0 to 9 are integers, 10 to 14 doubles and 15 to 19 texts.
    const int kind = c < 10 ? 0 : (c < 15 ? 1 : 2);
    const uint32_t stride = kind == 0 ? 4 : (kind == 1 ? 8 : kTextStride);
    buffers[c].assign(stride * kRowsPerPacket, 0);
    for (uint32_t r = 0; r < kRowsPerPacket; ++r) {
      uint8_t* cell = buffers[c].data() + r * stride;
      if (kind == 0) { const int32_t v = static_cast<int32_t>(r * 7 + c); std::memcpy(cell, &v, 4); }
      if (kind == 1) { const double v = r * 0.5 + c; std::memcpy(cell, &v, 8); }
      if (kind == 2) std::snprintf(reinterpret_cast<char*>(cell), stride, "row %u", r * 1000 + c);
    }
    const int32_t code = kind == 0 ? kQNLSBindInteger : (kind == 1 ? kQNLSBindDouble : kQNLSBindChar);
    // Form and code go together: with QNLSPacketForm::Binding the code is a kQNLSBind value,
    // whereas Packets pairs Stored with the kQNLSStored values.
    packet[c] = {buffers[c].data(), indicators.data(), stride, code, QNLSPacketForm::Binding};
    const int32_t type = kind == 0 ? kQNLSColInteger : (kind == 1 ? kQNLSColNumber : kQNLSColText);
    if (t.AddColumn(QNString::Format("R.c%d", c), type).IsFailure()) {
      state.SkipWithError("the table's columns could not be added");
      return;
    }
  }
  for (auto _ : state) {
    t.ClearRows();
    for (size_t done = 0; done < rows; done += kRowsPerPacket) {
      if (t.StorePacket(packet, kRowsPerPacket).IsFailure()) {
        state.SkipWithError("a packet could not be stored");
        return;
      }
    }
    benchmark::DoNotOptimize(t.RowCount());
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(rows) * kColumns * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoreFetchedPacketsWarm)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Answers each table name with the same table, so the name in the formula is not checked. The
// pointer is not owned and has no initial value, so it must be set before an evaluation.
struct One : QNVKTableSource {
  const QNLSTable* t;
  const QNLSTable* FindTable(std::string_view) override { return t; }
};

void BM_ProjectionDistinct(benchmark::State& state) {
  const size_t rows = static_cast<size_t>(state.range(0));
  QNLSTable t("T");
  QNLSColumn *a = nullptr, *b = nullptr;
  if (t.AddColumn("a", kQNLSColText, &a).IsFailure() || t.AddColumn("b", kQNLSColInteger, &b).IsFailure()) {
    state.SkipWithError("the table's columns could not be added");
    return;
  }
  std::mt19937 rng(2);
  char buf[32];
  for (size_t r = 0; r < rows; ++r) {
    QNLSCell c;
    c.kind = QNLSCell::Kind::Text;
    // The view points into buf, which the next row overwrites, so the cell is appended before buf
    // is used again.
    c.s = std::string_view(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "city-%u", static_cast<unsigned>(rng() % 100000))));
    a->Append(c);
    QNLSCell n;
    n.kind = QNLSCell::Kind::Integer;
    n.i = rng() % 50;
    b->Append(n);
  }
  // The cells went straight into the columns, past the table, so its row count has to be brought
  // into line before the table is read.
  if (t.SyncRowCount().IsFailure()) {
    state.SkipWithError("the columns differ in length");
    return;
  }
  One src;
  src.t = &t;
  size_t distinct = 0;
  for (auto _ : state) {
    std::unique_ptr<QNLSTable> out;
    // The pairs are drawn from 100,000 cities times 50 numbers, 5 million possible ones. A million
    // rows are therefore mostly distinct, while ten million must repeat many pairs, so the two
    // sizes stress different sides of the duplicate check.
    if (QNVKEvaluateTable("PROJECTION(T,T/a,T/b)", src, out).IsFailure() || !out) {
      state.SkipWithError("the projection does not evaluate");
      break;
    }
    distinct = out->RowCount();
  }
  state.counters["distinct"] = static_cast<double>(distinct);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProjectionDistinct)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

struct SavedTable {
  QNLDBDocument doc;
  std::vector<uint8_t> bytes;
  const char* error = nullptr;  // the set-up step that failed, if any
  // A constructor has no benchmark state to report to, so a failed step leaves its text in error
  // and bytes stays empty. Save and load look at error before they measure.
  SavedTable() {
    const Packets p;
    if (!DefineAndFill(doc, p, 1'000'000)) {
      error = "the table could not be defined or filled";
      return;
    }
    QNMemoryStream s;
    if (doc.Save(s).IsFailure()) {
      error = "the table could not be saved";
      return;
    }
    bytes = s.TakeBytes();
  }
};
SavedTable& Saved() {
  // A function-local static is built on the first call, so the million rows cost nothing when none
  // of these benchmarks is selected. The callers fetch it before their timed loop.
  static SavedTable t;
  return t;
}

void BM_Save(benchmark::State& state) {
  SavedTable& t = Saved();
  if (t.error) {
    state.SkipWithError(t.error);
    return;
  }
  for (auto _ : state) {
    // Each round writes to a new stream, so growing its memory is part of the measured cost.
    QNMemoryStream s;
    if (t.doc.Save(s).IsFailure()) {
      state.SkipWithError("the table could not be saved");
      break;
    }
    benchmark::DoNotOptimize(s.Bytes().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(t.bytes.size()) * state.iterations());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  SavedTable& t = Saved();
  if (t.error) {
    state.SkipWithError(t.error);
    return;
  }
  for (auto _ : state) {
    // A new document each round makes the load start from empty. Its destruction is timed too.
    QNLDBDocument doc;
    QNMemoryStream s(t.bytes);
    if (doc.Load(s).IsFailure()) {
      state.SkipWithError("the saved table does not load");
      break;
    }
    benchmark::DoNotOptimize(doc.LiveObjectCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(t.bytes.size()) * state.iterations());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// For comparison: writing the same number of bytes to a plain file.
void BM_PlainFileWrite(benchmark::State& state) {
  SavedTable& t = Saved();
  // A file of this process: benches may run side by side.
  static const std::string path = QNScratchFile("ldb-bench", "plain.bin").string();
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) { state.SkipWithError("cannot open the file"); break; }
    std::fwrite(t.bytes.data(), 1, t.bytes.size(), f);
    // Closing inside the loop counts the flush of the stdio buffer. Nothing forces the data to the
    // disk, so this measures handing it to the system.
    std::fclose(f);
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(t.bytes.size()) * state.iterations());
}
BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
