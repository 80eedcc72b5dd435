// The universe repository over a folder of universe files.
#include "universe_json/file_repository.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "file_text.h"

namespace fs = std::filesystem;

// Accepts 1 to 128 bytes without a path separator, a control character, a leading dot or "..":
// "sales.v2" passes, ".sales" and "a..b" do not. Bytes from 0x80 up pass, since the cast keeps
// them from being read as negative numbers below 0x20.
bool QNIsPlainUniverseName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

QNFileUniverseRepository::QNFileUniverseRepository(std::string_view folder, QNUniverseLoadOptions options)
    : folder_(folder), options_(std::move(options)) {
  // The profile is settled here once; Load and Refresh then pass the same one.
  options_.profile = QNUniverseProfileOrEnvironment(options_.profile);
}

QNFileUniverseRepository::~QNFileUniverseRepository() = default;

QNSuccess QNFileUniverseRepository::Initialise(QNObject*) {
  std::error_code ec;
  if (!fs::is_directory(fs::path(folder_.str()), ec)) {
    lastError_ = QNString("no universe folder " + folder_.str());
    return QNSuccess::Fail(kQNUniverseFileError);
  }
  initialised_ = true;
  return QNSuccess::Ok();
}

QNSuccess QNFileUniverseRepository::FileOf(std::string_view reference, QNString& path) const {
  // The name is checked before the path is built, because the "/" of a path drops the folder when
  // its right side is absolute. "sales" gives sales.json in the folder.
  if (!QNIsPlainUniverseName(reference)) return QNSuccess::Fail(kQNUniverseBadName);
  path = QNString((fs::path(folder_.str()) / (std::string(reference) + ".json")).string());
  return QNSuccess::Ok();
}

QNSuccess QNFileUniverseRepository::Load(std::string_view reference, std::unique_ptr<QNFileUniverse>& out) {
  QNString path;
  if (QNSuccess s = FileOf(reference, path); s.IsFailure()) {
    lastError_ = QNString("not a plain universe name: \"" + std::string(reference) + "\"");
    return s;
  }
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(path.str()), ec)) {
    lastError_ = QNString("no universe \"" + std::string(reference) + "\"");
    return QNSuccess::Fail(kQNUniverseNotFound);
  }
  QNSuccess s = QNFileUniverse::FromFile(path, options_, out, lastError_);
  return s;
}

int32_t QNFileUniverseRepository::CheckAccess(std::string_view reference) {
  std::unique_ptr<QNFileUniverse> u;
  // The whole file is read for this, so a file that does not load is refused just like a missing
  // one.
  return Load(reference, u).IsSuccess() ? kQNUniverseAccessGranted : kQNUniverseAccessRefused;
}

QNSuccess QNFileUniverseRepository::Describe(std::string_view reference, QNUniverseDescriptor& out) {
  std::unique_ptr<QNFileUniverse> u;
  if (QNSuccess s = Load(reference, u); s.IsFailure()) return s;
  out.name = QNString(reference);
  out.displayName = u->GetOptions()->GetDisplayName();
  out.description = u->GetText(kQNTextDescription);
  // Cannot fail: Load above has accepted the name.
  (void)FileOf(reference, out.fileName);
  std::error_code ec;
  auto when = fs::last_write_time(fs::path(out.fileName.str()), ec);
  // The stamp counts seconds since 1970, or is 0 when the time cannot be read.
  out.stamp = ec ? 0
                 : std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::file_clock::to_sys(when).time_since_epoch())
                       .count();
  return QNSuccess::Ok();
}

// Opening the same reference twice gives two separate universes. The repository owns them, and the
// pointer is good until Release.
QNUniverse* QNFileUniverseRepository::Open(std::string_view reference, QNObject* requester) {
  std::unique_ptr<QNFileUniverse> u;
  if (Load(reference, u).IsFailure()) return nullptr;
  u->SetSender(requester);
  if (checkMaker_) {
    if (std::unique_ptr<QNUniverseCheckConnection> check = checkMaker_(*u)) {
      u->SetCheckConnection(check.get());
      // The connection is kept here because the universe holds a bare pointer to it. The key is
      // taken before u is moved; the universe's address stays the same after the move.
      checks_[u.get()] = std::move(check);
    }
  }
  open_.push_back(std::move(u));
  return open_.back().get();
}

// Compares addresses and does not look into the object, so a pointer that is not an open universe
// gives null.
QNFileUniverse* QNFileUniverseRepository::FindOpen(const QNObject* object) const {
  for (const auto& p : open_)
    if (static_cast<const QNObject*>(p.get()) == object) return p.get();
  return nullptr;
}

QNSuccess QNFileUniverseRepository::Release(QNUniverse* universe) {
  auto it = std::find_if(open_.begin(), open_.end(), [universe](const auto& p) { return p.get() == universe; });
  if (it == open_.end()) return QNSuccess::Fail(kQNUniverseNotOpened);
  checks_.erase(universe);
  // The items and facades reached through the universe are gone with it.
  open_.erase(it);
  return QNSuccess::Ok();
}

// Reads the file again into the same universe, so callers keep their pointer. A failed read, or a
// text that does not load, leaves the old model in use.
QNSuccess QNFileUniverseRepository::Refresh(QNUniverse* universe) {
  auto it = std::find_if(open_.begin(), open_.end(), [universe](const auto& p) { return p.get() == universe; });
  if (it == open_.end()) return QNSuccess::Fail(kQNUniverseNotOpened);
  std::string text, why;
  const std::string path = (*it)->GetContainerRef().str();
  if (QNSuccess s = qn_universe::ReadUniverseFile(path, qn_universe::MaxUniverseFileBytes(), text, why);
      s.IsFailure()) {
    lastError_ = QNString(why);
    return s;
  }
  QNSuccess s = (*it)->Reload(text, options_, lastError_);
  if (s.IsSuccess()) s = (*it)->AfterRefresh();
  return s;
}
