// QNFileUniverseRepository: the universe repository over a folder of
// universe files, "<folder>/<name>.json".
//
// A reference (a universe name) becomes a file name only when it is a plain
// name: not empty, at most 128 bytes, no "/" or "\", no "..", no control
// character and not starting with "."; anything else is refused before the
// file system is touched.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "universe_json/file_universe.h"
#include "universe/universe_repository.h"

// Makes the checking connection of a universe the repository opens (null:
// the universe gets none). The host supplies it: the middleware's lies
// outside this layer.
using QNCheckConnectionMaker = std::function<std::unique_ptr<QNUniverseCheckConnection>(const QNUniverse&)>;

// Whether a universe name may become a file name.
[[nodiscard]] bool QNIsPlainUniverseName(std::string_view name);

class QNFileUniverseRepository final : public QNUniverseRepository {
 public:
  // options.profile empty: the environment's QN_UNIVERSE_PROFILE, if set.
  explicit QNFileUniverseRepository(std::string_view folder, QNUniverseLoadOptions options = {});
  ~QNFileUniverseRepository() override;

  // Every universe opened from now on gets a checking connection of the
  // maker, kept by the repository and deleted before the universe.
  void SetCheckConnectionMaker(QNCheckConnectionMaker maker) { checkMaker_ = std::move(maker); }

  // The file of a reference; failure (kQNUniverseBadName) for a name that is
  // not plain.
  QNSuccess FileOf(std::string_view reference, QNString& path) const;
  // The message of the last failed open, describe or refresh.
  [[nodiscard]] const QNString& GetLastError() const { return lastError_; }
  [[nodiscard]] int OpenCount() const { return static_cast<int>(open_.size()); }
  // The open universe that is this object, null when none is. Compares
  // addresses only, so a stale pointer from a message is never followed.
  [[nodiscard]] QNFileUniverse* FindOpen(const QNObject* object) const;

  // QNUniverseRepository
  [[nodiscard]] QNBool IsInitialised() const override { return QNToBool(initialised_); }
  QNSuccess Initialise(QNObject* requester) override;
  [[nodiscard]] int32_t CheckAccess(std::string_view reference) override;
  QNSuccess Describe(std::string_view reference, QNUniverseDescriptor& out) override;
  QNUniverse* Open(std::string_view reference, QNObject* requester) override;
  QNSuccess Release(QNUniverse* universe) override;
  QNSuccess Refresh(QNUniverse* universe) override;

 private:
  QNSuccess Load(std::string_view reference, std::unique_ptr<QNFileUniverse>& out);
  QNString folder_;
  QNUniverseLoadOptions options_;
  bool initialised_ = false;
  QNString lastError_;
  std::vector<std::unique_ptr<QNFileUniverse>> open_;
  QNCheckConnectionMaker checkMaker_;
  // Declared after open_, so that connections go before their universes.
  std::map<const QNUniverse*, std::unique_ptr<QNUniverseCheckConnection>> checks_;
};
