// QNDataAccessDriver: the data access that a data provider drives over a
// source of its own kind (the personal-file type "PFLINK"). It keeps the
// fetch engine of QNDataAccessBase and adds the two hand-overs the kernel
// makes before a run of a personal file (LoadFromFileDA): the file's
// description, and the names and kind codes of the columns the query
// expects. The resource protocol and Load stay the concrete type's.
#pragma once

#include <cstdint>
#include <vector>

#include "fetchcore/dataaccessbase.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class PDXSpecificInfo;

class QNDataAccessDriver : public QNDataAccessBase {
 public:
  QNDataAccessDriver() = default;
  QNDataAccessDriver(void* context, void* storage) : QNDataAccessBase(context, storage) {}
  ~QNDataAccessDriver() override;

  QNSuccess OpenResource(int32_t value) override = 0;
  [[nodiscard]] void* GetResourceObject(void* object) override = 0;
  QNSuccess CloseResource() override = 0;
  QNSuccess Load(QNStorage* storage) override = 0;

  // The personal file to read: its path, type and delimiter.
  virtual QNSuccess SetFileDescription(const PDXSpecificInfo& description) = 0;
  // The result columns the query expects, in order, with their kind codes
  // (0 character, 1 date, 2 number); both lists have the same length.
  virtual QNSuccess SetResultColumns(const std::vector<QNString>& names,
                                     const std::vector<int32_t>& kindCodes) = 0;
};
