// QNDPResource: the persistent part of a data provider as the resource agent
// ("DP") sees it: saved into and loaded from its storage, with its list of
// data accesses and its columns. provcore's QNDPResourceImpl implements it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dataprovider/columnlist.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "textpool/resource.h"

class QNDataAccess;
class QNStorage;

// One data access of the resource, in creation order. Entry i lives in the
// sub-storage "DAC"+(i+1). A data access that failed to load stays as an
// entry without access: it keeps its position and what "DPG" stored for it,
// so that the next save writes it back; loops over the data accesses skip it.
struct QNDPDataAccessEntry {
  QNDataAccess* access = nullptr;  // not owned while listed (the "DA" messages delete it)
  QNString storedResultName;       // what "DPG" held: the first result-set name ...
  QNString storedTypeKey;          // ... and the data-access type
  // The handle of its "DAC"+n sub-storage, kept open while the data access
  // may use it (data accesses hold their storage as a plain pointer).
  std::shared_ptr<QNStorage> subStorage;
};
using QNDPDataAccessList = std::vector<QNDPDataAccessEntry>;

class QNDPResource : public QNResource {
  QN_DECLARE_CLASS(QNDPResource)

 public:
  QNDPResource() = default;
  QNDPResource(void* context, void* storage) : QNResource(context, storage) {}
  ~QNDPResource() override = default;

  // The resource protocol.
  QNSuccess OpenResource() override = 0;
  [[nodiscard]] void* GetResourceObject(void* object) override = 0;
  QNSuccess CloseResource() override = 0;

  // Writes the stream "DPG" into the storage.
  virtual QNSuccess Save(QNStorage* storage) = 0;
  virtual QNSuccess GetDAList(QNDPDataAccessList*& out) = 0;
  virtual QNSuccess GetColumnList(QNDPColumnList*& out) = 0;
  // The resource's own name (the storage's, "#DP#"+number).
  virtual QNSuccess SetName(const QNString& name) = 0;
  virtual QNSuccess GetName(QNString& out) = 0;
  // Reads the stream "DPG" of the storage and loads the data accesses it lists.
  virtual QNSuccess Load(QNStorage* storage) = 0;
  // Asks every data access for the column count of each of its result sets.
  virtual QNSuccess CheckDAs() = 0;
  // The number of loaded data accesses (entries without one are not counted).
  virtual QNSuccess GetDACount(uint32_t& out) = 0;
};
