// A test "PFLINK" data access over QNDataAccessDriver: it records the two
// hand-overs of the kernel (the file's description, the expected result
// columns) and fills one result set from a small delimited text file: the
// first line names the columns, every further line is a row; the
// delimiter is the description's. Columns whose handed-over kind code is 2
// are numbers, the others text. With result columns handed over, the file
// must have exactly those columns, by name.
#pragma once

#include <string>
#include <vector>

#include "access_probe.h"
#include "provcore/driver.h"

// Counts the live personal-file data accesses in the component's probe.
void QNTestCountPersonalFile(int change);

class QNTestPersonalFileDriver final : public QNDataAccessDriver {
 public:
  QNTestPersonalFileDriver(void* context, void* storage);
  ~QNTestPersonalFileDriver() override;

  // Resource protocol: nothing to open; Load and Save keep nothing.
  QNSuccess OpenResource(int32_t) override { return QNSuccess::Ok(); }
  [[nodiscard]] void* GetResourceObject(void* object) override { return object; }
  QNSuccess CloseResource() override { return QNSuccess::Ok(); }
  QNSuccess Load(QNStorage*) override { return QNSuccess::Ok(); }
  QNSuccess Save(QNStorage*) override { return QNSuccess::Ok(); }

  QNSuccess SetFileDescription(const PDXSpecificInfo& description) override;
  QNSuccess SetResultColumns(const std::vector<QNString>& names, const std::vector<int32_t>& kindCodes) override;

  // Driver operations of the fetch engine.
  QNSuccess Open() override;
  QNSuccess Close() override;
  QNSuccess GetStatement(QNDAResultInfo*& statement) override;
  QNSuccess ExecuteStatement(QNDAResultInfo* statement) override;
  QNSuccess GetColumnName(QNString& name, int column) override;
  QNSuccess ConvertType(int column, int32_t& type, int32_t flag) override;
  QNSuccess GetColumnBufferSize(int column, uint32_t& bytes) override;
  QNSuccess BindColumn(int column, void* buffer, int32_t* indicators) override;
  QNSuccess SetPacketSize(uint32_t rows) override;
  QNSuccess FetchPacket(const QNPtrList<void>& values, const QNPtrList<int32_t>& indicators) override;
  QNSuccess ReportError(QNSuccess status, int32_t, int32_t) override { return status; }

  // What the kernel handed over.
  QNTestPersonalFileSeen seen;
  std::vector<QNString> names;
  std::vector<int32_t> kinds;

 private:
  struct Column {
    QNString name;
    bool number = false;
    void* buffer = nullptr;
    int32_t* indicators = nullptr;
  };
  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;
  size_t nextRow_ = 0;
  uint32_t packetRows_ = 1;
  bool statementGiven_ = false;
};
