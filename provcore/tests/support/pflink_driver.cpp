// The test "PFLINK" data access: the hand-overs it records and the rows of
// its delimited text file.
#include "pflink_driver.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "dataaccess/statement.h"
#include "provextra/specificinfo.h"

namespace {

// Binding codes of the middleware's buffers, which the owner's store reads:
// zero-terminated text and doubles; the owner's value types for them.
constexpr int32_t kBindText = 0;
constexpr int32_t kBindDouble = 18;
constexpr int32_t kOwnerText = 6;
constexpr int32_t kOwnerNumber = 2;
// Bytes of one text cell with its terminating zero, so at most 63 bytes of a value fit.
// GetColumnBufferSize reports this width and FetchPacket steps by it; the two must agree.
constexpr uint32_t kTextWidth = 64;
constexpr int32_t kKindNumber = 2;

// Keeps empty fields and returns at least one: "a;;b" split at ";" gives "a", "" and "b", and "a;"
// gives "a" and "". An empty delimiter leaves the whole line as one field.
std::vector<std::string> Split(const std::string& line, const std::string& delimiter) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t next = delimiter.empty() ? std::string::npos : line.find(delimiter, at);
    out.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return out;
    at = next + delimiter.size();
  }
}

}  // namespace

QNTestPersonalFileDriver::QNTestPersonalFileDriver(void* context, void* storage)
    : QNDataAccessDriver(context, storage) {
  QNTestCountPersonalFile(1);
}

QNTestPersonalFileDriver::~QNTestPersonalFileDriver() {
  // Only an access still open is closed, so an earlier Close by the owner is not repeated.
  if (IsOpen()) (void)Close();
  QNTestCountPersonalFile(-1);
}

// Only records; the file is first touched in Open, which takes the path and delimiter from here,
// so the description must come before it.
QNSuccess QNTestPersonalFileDriver::SetFileDescription(const PDXSpecificInfo& description) {
  ++seen.descriptions;
  seen.path = std::string(description.GetFilePath().view());
  seen.fileType = description.GetType();
  seen.secondTypeValue = description.GetSecondTypeValue();
  seen.delimiter = std::string(description.GetDelimiter().view());
  return QNSuccess::Ok();
}

// The call is counted even when it fails. Lists of unequal length are refused with the earlier
// ones kept, so names and kinds stay parallel and Open can index both with one counter.
QNSuccess QNTestPersonalFileDriver::SetResultColumns(const std::vector<QNString>& columnNames,
                                                     const std::vector<int32_t>& kindCodes) {
  ++seen.columnHandOvers;
  if (columnNames.size() != kindCodes.size()) return QNSuccess::Fail();
  names = columnNames;
  kinds = kindCodes;
  return QNSuccess::Ok();
}

// Reads the whole file into memory, so the fetches later touch only rows_. A file that cannot be
// opened, has no first line, or does not match the expected columns fails.
QNSuccess QNTestPersonalFileDriver::Open() {
  (void)QNDataAccessBase::Open();  // always success
  // Binary mode leaves line ends untranslated and getline removes only the newline, so a carriage
  // return would stay in a line's last field.
  std::ifstream in(seen.path, std::ios::binary);
  if (!in) return QNSuccess::Fail(kQNDAStatementFailed);
  std::string line;
  if (!std::getline(in, line)) return QNSuccess::Fail(kQNDAStatementFailed);
  columns_.clear();
  for (const std::string& name : Split(line, seen.delimiter)) columns_.push_back(Column{QNString(name)});
  // Without handed-over columns the file's own names are taken unchecked and the columns stay
  // text.
  if (!names.empty()) {
    // Equal counts are checked first, so the index below is valid for names, kinds and columns_
    // alike. The names must also match in order.
    if (names.size() != columns_.size()) return QNSuccess::Fail(kQNDAStatementFailed);
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] != columns_[i].name) return QNSuccess::Fail(kQNDAStatementFailed);
      columns_[i].number = kinds[i] == kKindNumber;
    }
  }
  rows_.clear();
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    rows_.push_back(Split(line, seen.delimiter));
    // From here on each stored row has as many fields as there are columns; FetchPacket indexes
    // the row by column without a check of its own.
    if (rows_.back().size() != columns_.size()) return QNSuccess::Fail(kQNDAStatementFailed);
  }
  // Reopening starts again at the first row and offers the statement once more.
  nextRow_ = 0;
  statementGiven_ = false;
  SetDriverPacketSize(packetRows_);
  return QNSuccess::Ok();
}

QNSuccess QNTestPersonalFileDriver::Close() { return QNDataAccessBase::Close(); }

// Gives one statement for each Open, its text being the file path. The next call leaves the
// pointer null and answers kQNDANoMoreResults, which marks the end of the results.
QNSuccess QNTestPersonalFileDriver::GetStatement(QNDAResultInfo*& statement) {
  statement = nullptr;
  if (statementGiven_) return QNSuccess::Fail(kQNDANoMoreResults);
  statementGiven_ = true;
  statement = new QNSQLStatement(seen.path);
  return QNSuccess::Ok();
}

QNSuccess QNTestPersonalFileDriver::ExecuteStatement(QNDAResultInfo*) {
  SetColumnCountField(static_cast<int16_t>(columns_.size()));
  return QNSuccess::Ok();
}

QNSuccess QNTestPersonalFileDriver::GetColumnName(QNString& name, int column) {
  if (column < 0 || static_cast<size_t>(column) >= columns_.size()) return QNSuccess::Fail();
  name = columns_[static_cast<size_t>(column)].name;
  return QNSuccess::Ok();
}

// Flag 0 asks for the binding code of the buffer, any other flag for the owner's value type: a
// number column answers 18 or 2, a text column 0 or 6.
QNSuccess QNTestPersonalFileDriver::ConvertType(int column, int32_t& type, int32_t flag) {
  if (column < 0 || static_cast<size_t>(column) >= columns_.size()) return QNSuccess::Fail();
  const bool number = columns_[static_cast<size_t>(column)].number;
  if (flag == 0) {
    type = number ? kBindDouble : kBindText;
  } else {
    type = number ? kOwnerNumber : kOwnerText;
  }
  return QNSuccess::Ok();
}

QNSuccess QNTestPersonalFileDriver::GetColumnBufferSize(int column, uint32_t& bytes) {
  if (column < 0 || static_cast<size_t>(column) >= columns_.size()) return QNSuccess::Fail();
  bytes = columns_[static_cast<size_t>(column)].number ? sizeof(double) : kTextWidth;
  return QNSuccess::Ok();
}

// Only the pointers are kept; the buffers remain the caller's and need room for a full packet of
// cells. Open rebuilds columns_ and so drops the bindings, which must therefore be made after it.
QNSuccess QNTestPersonalFileDriver::BindColumn(int column, void* buffer, int32_t* indicators) {
  if (column < 0 || static_cast<size_t>(column) >= columns_.size()) return QNSuccess::Fail();
  columns_[static_cast<size_t>(column)].buffer = buffer;
  columns_[static_cast<size_t>(column)].indicators = indicators;
  return QNSuccess::Ok();
}

QNSuccess QNTestPersonalFileDriver::SetPacketSize(uint32_t rows) {
  // Zero is ignored and the former size kept: with a packet of no rows FetchPacket would never
  // advance.
  if (rows > 0) packetRows_ = rows;
  SetDriverPacketSize(packetRows_);
  return QNSuccess::Ok();
}

// Writes through the pointers given to BindColumn, not through the two lists. The end is reported
// together with the last rows: five rows in packets of two come as 2, 2 and 1, and the third call
// already answers kQNDAEndOfData. A file without rows answers it at once with a count of 0.
QNSuccess QNTestPersonalFileDriver::FetchPacket(const QNPtrList<void>&, const QNPtrList<int32_t>&) {
  // nextRow_ never passes the row count, so the subtraction cannot wrap around.
  const size_t count = std::min<size_t>(packetRows_, rows_.size() - nextRow_);
  for (size_t r = 0; r < count; ++r) {
    const std::vector<std::string>& row = rows_[nextRow_ + r];
    for (size_t c = 0; c < columns_.size(); ++c) {
      Column& column = columns_[c];
      // A column that was not bound is passed over and the others are still filled.
      if (column.buffer == nullptr || column.indicators == nullptr) continue;
      if (column.number) {
        // Text that does not start with a number, an empty field included, becomes 0.0 and not a
        // null.
        const double value = std::strtod(row[c].c_str(), nullptr);
        std::memcpy(static_cast<char*>(column.buffer) + r * sizeof(double), &value, sizeof value);
        column.indicators[r] = sizeof value;
      } else {
        char* cell = static_cast<char*>(column.buffer) + r * kTextWidth;
        // One byte is kept for the terminating zero: a field of 70 bytes is cut to 63, and its
        // indicator says 63.
        const size_t n = std::min<size_t>(row[c].size(), kTextWidth - 1);
        std::memcpy(cell, row[c].data(), n);
        cell[n] = '\0';
        column.indicators[r] = static_cast<int32_t>(n);
      }
    }
  }
  nextRow_ += count;
  SetPacketRowCount(static_cast<uint32_t>(count));
  return nextRow_ >= rows_.size() ? QNSuccess::Fail(kQNDAEndOfData) : QNSuccess::Ok();
}
