// The generation trace: a readable dump of the select tree (combinations,
// the context of every select and whether it was deduced or chosen, and the
// SQL of every select), into a stream or a trace file named after the query.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "stmtforge/sql_generator.h"

// Walks the select tree once in pre-order and appends text to a string, which is then sent either
// to a caller's stream or to a file. Nodes with members print an operator line from
// CombinationLine, while leaves print a context heading and their SQL. DumpTrace and
// WriteTraceFile both build the whole text in memory before writing, and without a tree neither
// fails for that reason. Only the file version puts the generation date first, and it needs a
// usable path from TraceFilePath.
void _QNSqlGenerator::TraceTree(_QNGenSelect& root, QNString& out) {
  // Each member one level deeper than its combination, numbered from 1.
  struct Entry {
    _QNGenSelect* node;
    int number;
    size_t depth;
  };
  constexpr size_t kIndentPerLevel = 5;
  std::vector<Entry> pending{{&root, 0, 0}};
  while (!pending.empty()) {
    const Entry entry = pending.back();
    pending.pop_back();
    _QNGenSelect& node = *entry.node;
    const QNString indent(kIndentPerLevel * entry.depth, ' ');
    if (node.GetChildCount() > 0) {
      out += indent + CombinationLine(node) + "\n";
      // Pushed last to first so that the stack pops the first member first. The number comes from
      // the position, so a null member leaves a gap: with the second of three null, the headings
      // read Select1 and Select3.
      for (int i = node.GetChildCount() - 1; i >= 0; --i)
        if (_QNGenSelect* member = node.GetChild(i)) pending.push_back({member, i + 1, entry.depth + 1});
      continue;
    }
    QNString line = indent;
    // A root without members has no number, so its line holds at most the context and may be
    // blank.
    if (entry.depth != 0)
      line += "*******************   Select" + QNString::FromLong(entry.number) + "   *******************";
    if (const QNUniverseContext* context = node.GetContext()) {
      const QNString name = context->GetName(1);
      if (!name.IsEmpty())
        line += (node.IsDeduced() ? "( Deducted Context -> " : "( Choosen Context -> ") + name + ")";
    }
    out += line + "\n";
    out += node.GetSQL();
  }
}

QNString _QNSqlGenerator::CombinationLine(const _QNGenSelect& node) const {
  auto axisNames = [&]() {
    QNString names;
    QNUniverseDictionary* dictionary = universe_ != nullptr ? universe_->GetDictionary() : nullptr;
    bool first = true;
    for (int i = 0; i < node.GetAxisCount(); ++i) {
      const QNUniverseItem* item = dictionary != nullptr ? dictionary->GetObject(node.GetAxisObject(i)) : nullptr;
      if (item == nullptr) continue;
      const QNString name = item->GetName(1);
      if (name.IsEmpty()) continue;
      // A flag rather than the index decides the comma, since unresolved or unnamed axes are
      // skipped: A, unknown, C gives "A,C".
      if (!first) names += ",";
      first = false;
      names += name;
    }
    return names;
  };
  switch (node.GetCombineKind()) {
    case kQNSelectUnion: return "** UNION";
    case kQNSelectMinus: return "** MINUS";
    case kQNSelectIntersect: return "** INTERSECT";
    case kQNSelectJoin: return "** JOIN WITH AXIS:" + axisNames();
    case kQNSelectSynchro: return "** SYNCHRO WITH AXIS:" + axisNames();
    default: return {};
  }
}

QNSuccess _QNSqlGenerator::DumpTrace(QNByteStream& output) {
  QNString text;
  if (tree_) TraceTree(*tree_, text);
  if (!output.Write(text.data(), text.Length())) return QNSuccess::Fail();
  return QNSuccess::Ok();
}

QNString _QNSqlGenerator::TraceFilePath(std::string_view queryName) {
  // The query name is user text: it names a file only when it cannot reach
  // outside the trace folder.
  if (queryName.empty() || queryName == "." || queryName.find("..") != std::string_view::npos) return {};
  // The cast matters where char is signed: bytes from 0x80 up would be negative there, and
  // accented names would be refused as control characters.
  for (char c : queryName)
    if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return {};
  const char* folder = std::getenv("QN_TRACE_DIR");
  std::error_code ec;
  // An unset or empty variable selects the system temporary folder. With ec the lookup returns an
  // empty path on error instead of throwing, which the next check catches.
  std::filesystem::path dir = folder != nullptr && *folder != '\0' ? std::filesystem::path(folder)
                                                                   : std::filesystem::temp_directory_path(ec);
  if (dir.empty()) return {};
  return QNString((dir / (std::string(queryName) + ".trc")).string());
}

QNSuccess _QNSqlGenerator::WriteTraceFile() {
  const QNString path = TraceFilePath(queryName_);
  if (path.IsEmpty()) return QNSuccess::Fail();
  std::ofstream file(path.str(), std::ios::binary | std::ios::trunc);
  if (!file) return QNSuccess::Fail();
  const QNDate date = generationDate_.Date();
  const QNTime time = generationDate_.Time();
  QNString text = QNString::Format("Date Last Generation: %u/%u/%u/%uh%umn%us\n", 
                                   static_cast<unsigned>(date.Day()), static_cast<unsigned>(date.Month()),
                                   static_cast<unsigned>(date.Year()), static_cast<unsigned>(time.Hour()),
                                   static_cast<unsigned>(time.Minute()), static_cast<unsigned>(time.Second()));
  if (tree_) TraceTree(*tree_, text);
  file.write(text.data(), static_cast<std::streamsize>(text.Length()));
  // Closing flushes buffered bytes, so the stream is tested only afterwards; a failed flush then
  // counts as a failure.
  file.close();
  return file ? QNSuccess::Ok() : QNSuccess::Fail();
}
