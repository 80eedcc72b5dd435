// User dimensions: named drill paths (ordered lists of column ids, coarsest
// level first) and the accessor that holds the user dimensions of one owner,
// numbers them and stores them in the stream "UserDim".
//
// Stream "UserDim" (little-endian):
//   | field                 | form                                        |
//   |-----------------------|---------------------------------------------|
//   | version text          | string (4-byte length + bytes): "V1.0"      |
//   | format name           | string: "Halcyon"                           |
//   | version               | double: 1.0                                 |
//   | next id               | long                                        |
//   | dimension count n     | long                                        |
//   | n dimensions          | each as below                               |
// One dimension:
//   | field                 | form                                        |
//   |-----------------------|---------------------------------------------|
//   | name                  | string                                      |
//   | source id             | long                                        |
//   | flag                  | long                                        |
//   | id                    | long                                        |
//   | column id count m     | long                                        |
//   | m column ids          | long each                                   |
// Counts are checked against the bytes left before anything is allocated.
//
// Names used by the document data manager, side by side with the names of
// these classes (same operations):
//   | document data manager     | this class         |
//   |---------------------------|--------------------|
//   | GetDimensionCount         | GetCount           |
//   | GetDimension              | GetAt              |
//   | GetDimensionId            | GetIdAt            |
//   | FindDimension             | FindById           |
//   | IndexOfDimension          | IndexOfId          |
//   | NewDimension              | AddNewDimension    |
//   | RemoveAllDimensions       | Clear              |
//   | GetColumnCount            | GetColumnIdCount   |
//   | GetColumnId               | GetColumnIdAt      |
//
// Error channel: list operations answer ids, indexes, 0/1 or null as their
// comments say (an index out of range never touches memory); Restore,
// LoadFromStorage and SaveToStorage answer QNSuccess with the archive's or
// the container's code. A failed load or save leaves the accessor and the
// stored stream as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "groundlib/archive.h"
#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class QNStorage;  // vaultlib's container storage

inline constexpr const char kQNUserDimStreamName[] = "UserDim";
inline constexpr const char kQNUserDimFormatName[] = "Halcyon";
inline constexpr const char kQNUserDimVersionText[] = "V1.0";
inline constexpr double kQNUserDimVersion = 1.0;

class QNUserDimension : public QNObject {
 public:
  QNUserDimension() = default;
  ~QNUserDimension() override = default;

  virtual void Reserved() = 0;
  virtual void ClearColumnIds() = 0;
  [[nodiscard]] virtual uint32_t GetColumnIdCount() const = 0;
  // 0 for an index not below the count.
  [[nodiscard]] virtual int32_t GetColumnIdAt(uint32_t index) const = 0;
  // Does nothing for an index not below the count.
  virtual void SetColumnIdAt(int32_t value, uint32_t index) = 0;
  virtual uint32_t InsertColumnId(int32_t value, uint32_t position) = 0;
  virtual uint32_t AddColumnId(int32_t value) = 0;
  virtual int32_t RemoveColumnId(int32_t value) = 0;
  [[nodiscard]] virtual int32_t GetSourceId() const = 0;
  virtual int32_t SetSourceId(int32_t value) = 0;
  [[nodiscard]] virtual int32_t GetFlag() const = 0;
  virtual int32_t SetFlag(int32_t value) = 0;
  [[nodiscard]] virtual int32_t GetId() const = 0;
  virtual int32_t SetId(int32_t value) = 0;
  virtual void SetName(std::string_view name) = 0;
  [[nodiscard]] virtual const QNString& GetName() const = 0;

  // The document data manager's names for the same operations.
  [[nodiscard]] uint32_t GetColumnCount() const { return GetColumnIdCount(); }
  [[nodiscard]] int32_t GetColumnId(uint32_t index) const { return GetColumnIdAt(index); }
};

class _QNUserDimension : public QNUserDimension {
  QN_DECLARE_CLASS(_QNUserDimension)

 public:
  _QNUserDimension() = default;
  _QNUserDimension(const _QNUserDimension& other);
  _QNUserDimension& operator=(const _QNUserDimension&) = delete;
  ~_QNUserDimension() override = default;

  QNSuccess Restore(QNArchive& ar);
  QNSuccess Save(QNArchive& ar) const;
  QNSuccess Read(QNArchive& ar) override { return Restore(ar); }
  QNSuccess Write(QNArchive& ar) const override { return Save(ar); }
  [[nodiscard]] QNObject* Clone() const override { return new _QNUserDimension(*this); }

  void Reserved() override {}
  void ClearColumnIds() override { columnIds_.Clear(); }
  [[nodiscard]] uint32_t GetColumnIdCount() const override;
  [[nodiscard]] int32_t GetColumnIdAt(uint32_t index) const override;
  void SetColumnIdAt(int32_t value, uint32_t index) override;
  // Inserts at the smaller of position and count; answers the index used.
  uint32_t InsertColumnId(int32_t value, uint32_t position) override;
  // Appends; answers the new index.
  uint32_t AddColumnId(int32_t value) override;
  // Removes the first occurrence: 1, or 0 when there is none.
  int32_t RemoveColumnId(int32_t value) override;
  [[nodiscard]] int32_t GetSourceId() const override { return sourceId_; }
  int32_t SetSourceId(int32_t value) override { return sourceId_ = value; }
  [[nodiscard]] int32_t GetFlag() const override { return flag_; }
  int32_t SetFlag(int32_t value) override { return flag_ = value; }
  [[nodiscard]] int32_t GetId() const override { return id_; }
  int32_t SetId(int32_t value) override { return id_ = value; }
  void SetName(std::string_view name) override { name_ = QNString(name); }
  [[nodiscard]] const QNString& GetName() const override { return name_; }

 private:
  QNString name_;
  int32_t sourceId_ = 0;  // a new dimension comes from nowhere: 0
  QNIntArray columnIds_;
  int32_t id_ = 0;
  int32_t flag_ = 0;
};

class QNUserDimensionAccessor : public QNObject {
 public:
  QNUserDimensionAccessor() = default;
  ~QNUserDimensionAccessor() override = default;

  virtual void Clear() = 0;
  [[nodiscard]] virtual uint32_t GetCount() const = 0;
  [[nodiscard]] virtual int32_t GetIdAt(uint32_t index) const = 0;
  [[nodiscard]] virtual _QNUserDimension* GetAt(uint32_t index) const = 0;
  [[nodiscard]] virtual _QNUserDimension* FindById(int32_t id) const = 0;
  [[nodiscard]] virtual int32_t IndexOfId(int32_t id) const = 0;
  virtual int32_t AddDimension(const _QNUserDimension& dimension) = 0;
  virtual int32_t AddNewDimension() = 0;
  virtual int32_t InsertDimension(const _QNUserDimension& dimension, uint32_t position) = 0;
  virtual int32_t MoveDimension(int32_t id, int32_t position) = 0;
  virtual int32_t RemoveDimension(int32_t id) = 0;
  virtual int32_t Reserved() = 0;
  virtual QNSuccess LoadFromStorage(QNStorage& storage) = 0;
  virtual QNSuccess SaveToStorage(QNStorage& storage) = 0;

  // The document data manager's names for the same operations.
  [[nodiscard]] uint32_t GetDimensionCount() const { return GetCount(); }
  [[nodiscard]] _QNUserDimension* GetDimension(uint32_t index) const { return GetAt(index); }
  [[nodiscard]] int32_t GetDimensionId(uint32_t index) const { return GetIdAt(index); }
  [[nodiscard]] _QNUserDimension* FindDimension(int32_t id) const { return FindById(id); }
  [[nodiscard]] int32_t IndexOfDimension(int32_t id) const { return IndexOfId(id); }
  int32_t NewDimension() { return AddNewDimension(); }
  void RemoveAllDimensions() { Clear(); }
};

class _QNUserDimensionAccessor : public QNUserDimensionAccessor {
  QN_DECLARE_CLASS(_QNUserDimensionAccessor)

 public:
  _QNUserDimensionAccessor() = default;
  _QNUserDimensionAccessor(const _QNUserDimensionAccessor&) = delete;
  _QNUserDimensionAccessor& operator=(const _QNUserDimensionAccessor&) = delete;
  ~_QNUserDimensionAccessor() override { Clear(); }

  // Restore replaces what the accessor held (dimensions and next id); on a
  // corrupt stream it keeps what it held.
  QNSuccess Restore(QNArchive& ar);
  QNSuccess Save(QNArchive& ar) const;
  QNSuccess Read(QNArchive& ar) override { return Restore(ar); }
  QNSuccess Write(QNArchive& ar) const override { return Save(ar); }

  // Deletes every dimension and sets the next id back to 0.
  void Clear() override;
  [[nodiscard]] uint32_t GetCount() const override;
  // -1 for an index not below the count.
  [[nodiscard]] int32_t GetIdAt(uint32_t index) const override;
  // Null for an index not below the count.
  [[nodiscard]] _QNUserDimension* GetAt(uint32_t index) const override;
  // The first dimension with that id; null when none.
  [[nodiscard]] _QNUserDimension* FindById(int32_t id) const override;
  [[nodiscard]] int32_t IndexOfId(int32_t id) const override;
  // Appends a copy; answers its id.
  int32_t AddDimension(const _QNUserDimension& dimension) override;
  // Appends a default dimension; answers its id.
  int32_t AddNewDimension() override;
  // Inserts a copy (the caller keeps its own dimension) at the smaller of
  // position and count, with the next id, which advances; answers the id.
  int32_t InsertDimension(const _QNUserDimension& dimension, uint32_t position) override;
  // 1 when moved (or already there), 0 for a position not below the count,
  // a negative one, or an unknown id.
  int32_t MoveDimension(int32_t id, int32_t position) override;
  // 1 when that dimension was removed and deleted, else 0.
  int32_t RemoveDimension(int32_t id) override;
  int32_t Reserved() override { return 0; }
  // Fails (the accessor unchanged) when "UserDim" is absent or unreadable.
  QNSuccess LoadFromStorage(QNStorage& storage) override;
  // Fails when the stream cannot be opened or created or the bytes cannot be
  // written; the stored stream then keeps its previous contents.
  QNSuccess SaveToStorage(QNStorage& storage) override;

  [[nodiscard]] int32_t GetNextId() const { return nextId_; }

 private:
  std::vector<std::unique_ptr<_QNUserDimension>> dimensions_;
  int32_t nextId_ = 0;
};

// Objects read by class record (class name, then fields).
QNSuccess QNReadUserDimension(QNArchive& ar, std::unique_ptr<_QNUserDimension>& out);
QNSuccess QNReadUserDimensionAccessor(QNArchive& ar, std::unique_ptr<_QNUserDimensionAccessor>& out);
// The "UserDim" form over any byte stream (header included), for the
// container code and for tools and fuzzing.
QNSuccess QNSaveUserDimStream(const _QNUserDimensionAccessor& accessor, QNByteStream& stream);
QNSuccess QNLoadUserDimStream(_QNUserDimensionAccessor& accessor, QNByteStream& stream);
