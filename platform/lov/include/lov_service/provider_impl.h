// QNLOVProviderImpl: the list-of-values provider the "LOV" service hands
// out. It opens its universe through the universe repository of its owner
// chain (and gives it back when it goes), has the service's request maker
// write the object's statement, reads the values on the universe's own
// connection and shows them in the layer's list window through the UI
// service.
//
// Values: at most "ListOfValues"/"MaxRows" of the settings (default 1000),
// in the order the statement sorts them; nulls are left out. A date
// object's values are written in its date format, else in the universe's
// (RDBMS parameter "DATE_FORMAT" of section RDBMS, GENERAL), else as
// yyyy-mm-dd.
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "lov/provider.h"

class QNLOVRequestMaker;
class QNUniverse;
class QNUniverseRepository;

// Settings of the values read.
inline constexpr const char* kQNLOVSettingsSection = "ListOfValues";
inline constexpr const char* kQNLOVMaxRowsKey = "MaxRows";
inline constexpr int32_t kQNLOVDefaultMaxRows = 1000;
// A value longer than this is cut (at a whole UTF-8 character).
inline constexpr int32_t kQNLOVMaxValueBytes = 4096;

class QNLOVProviderImpl final : public QNLOVProvider {
 public:
  // The maker must outlive the provider.
  QNLOVProviderImpl(QNBusClient* owner, QNLOVRequestMaker& maker);
  ~QNLOVProviderImpl() override;

  QNSuccess SetUniverseRef(const QNUniverseRef& reference) override;
  QNSuccess SetObject(int32_t objectId) override;
  QNSuccess SetSelectedValues(const QNStringList& values) override;
  int32_t Show(int32_t selectionMode) override;
  [[nodiscard]] int32_t GetValueCount() const override { return chosen_.Count(); }
  [[nodiscard]] QNString GetValue(int32_t index) const override;
  QNSuccess Refresh() override;
  [[nodiscard]] QNString GetLastError() const override { return lastError_; }

  // The values read (reading them first when they are not yet).
  QNSuccess ReadValues();
  [[nodiscard]] const QNStringList& Values() const { return values_; }
  // Whether the last reading stopped at the row limit (the database may
  // have had no more).
  [[nodiscard]] bool IsCut() const { return cut_; }

 private:
  void ReleaseUniverse();
  QNSuccess Fail(std::string_view why);

  QNLOVRequestMaker& maker_;
  QNUniverseRepository* repository_ = nullptr;
  QNUniverse* universe_ = nullptr;
  int32_t objectId_ = 0;
  bool read_ = false;
  bool cut_ = false;
  QNStringList values_;
  QNStringList chosen_;
  QNString lastError_;
};

// The row limit of the settings in force.
[[nodiscard]] int32_t QNLOVMaxRows();
