// Registry sections over the settings file: locating the file, reading it,
// replacing it atomically, and installing the platform settings at load.
#include "settingslib/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "groundlib/cipher.h"
#include "groundlib/module.h"
#include "ini_file.h"

using qn_settings::IniFile;

// Reads and writes registry sections by loading the whole settings file for each call, so no
// parsed copy is kept between calls. A section object holds only a file path, a section path and
// whether that path is valid; a bad name is reported by the later calls, not by the constructor.
// Writers check names, take the file lock, load, change the IniFile and store it, all under one
// lock. At load, a static object passes module and cipher settings on to groundlib through the
// same section calls.
const char* const lpSupervApplSection = "Supervisor";

namespace {

// One process-wide lock: the read-change-replace of a write must not
// interleave with another thread's.
std::mutex g_fileMutex;

// An unset variable and an empty one both come back empty, so the callers treat them alike.
QNString EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? QNString(v) : QNString();
}

// The refused characters are those that Parse would take for a header, a comment, the end of a key
// or the end of a line.
bool ValidName(std::string_view name) {
  return !name.empty() && name.find_first_of("[]\r\n=") == std::string_view::npos &&
         name.front() != ';' && name.front() != '#' && name.front() != ' ' && name.back() != ' ';
}

bool ValidValue(std::string_view value) { return value.find_first_of("\r\n") == std::string_view::npos; }

// Fills ini from the file, or with an empty root when there is no file. Other failures to open
// must be errors: a write that took an unreadable file for an empty one would go on to replace it
// and lose its settings.
QNSuccess Load(const QNString& file, IniFile& ini) {
  if (file.IsEmpty()) return QNSuccess::Fail(kQNSettingsIOError);
  std::ifstream in(file.c_str(), std::ios::binary);
  if (!in) {
    // No file yet means no settings yet.
    if (access(file.c_str(), F_OK) != 0 && errno == ENOENT) {
      ini.Parse({});
      return QNSuccess::Ok();
    }
    return QNSuccess::Fail(kQNSettingsIOError);
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return QNSuccess::Fail(kQNSettingsIOError);
  ini.Parse(text.str());
  return QNSuccess::Ok();
}

bool MakeDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  // Starts at 1 so that the leading slash does not give an empty first part. For "/a/b" it makes
  // "/a", then "/a/b", where no further slash ends the loop. Folders that exist already are
  // accepted and keep their modes.
  for (size_t pos = 1;; ++pos) {
    pos = dir.find('/', pos);
    std::string part = dir.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (pos == std::string::npos) return true;
  }
}

// Writes a temporary file and renames it over the settings file, so a reader sees either the old
// content or the new. The caller must hold the file lock, since the temporary name is the same for
// all threads of the process.
QNSuccess Store(const QNString& file, const IniFile& ini) {
  const std::string path = file.str();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || !MakeDirectories(path.substr(0, slash)))
    return QNSuccess::Fail(kQNSettingsIOError);
  // The temporary file sits beside the target because rename cannot cross file systems; the
  // process id keeps two processes from writing to the same one.
  const std::string temp = path + ".tmp." + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return QNSuccess::Fail(kQNSettingsIOError);
  const std::string text = ini.Serialize();
  size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    // write may take only part of the text, so the loop goes on from what is done. An interrupted
    // call is repeated; a result of zero counts as failure, so the loop cannot spin.
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the settings name on a
  // file without its content.
  ok = ok && fsync(fd) == 0;
  // close stands first in the condition so that the descriptor is released even when an earlier
  // step failed.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return QNSuccess::Fail(kQNSettingsIOError);
  }
  return QNSuccess::Ok();
}

}  // namespace

QNString QNSettingsDirectory() {
  QNString dir = EnvValue("QN_CONFIG_DIR");
  if (!dir.IsEmpty()) return dir;
  QNString xdg = EnvValue("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over in favour of HOME, while QN_CONFIG_DIR is taken as
  // it stands.
  if (xdg.StartsWith("/")) return xdg + "/qn";
  QNString home = EnvValue("HOME");
  if (!home.IsEmpty()) return home + "/.config/qn";
  return QNString();
}

QNString QNSettingsFilePath() {
  QNString dir = QNSettingsDirectory();
  return dir.IsEmpty() ? QNString() : dir + "/qn.ini";
}

// The file path is worked out here once; a section built before the environment changes keeps
// using the old file.
QNRegisterySection::QNRegisterySection(std::string_view path)
    : QNRegisterySection(QNSettingsFilePath().view(), path) {}

QNRegisterySection::QNRegisterySection(std::string_view filePath, std::string_view path)
    : file_(filePath), path_(path) {
  // Every name along the path must be one the file can hold.
  for (size_t start = 0; !path.empty() && validPath_;) {
    size_t sep = path.find('\\', start);
    validPath_ = ValidName(path.substr(start, sep == std::string_view::npos ? sep : sep - start));
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
}

// The constructor alone would accept two cases that are refused here: an empty name below the
// root, which would stand for the root itself, and a name with a backslash, which would pass as
// two levels.
QNRegisterySection QNRegisterySection::SubSection(std::string_view name) const {
  QNRegisterySection sub(file_.view(), path_.IsEmpty() ? name : (path_ + "\\" + name).view());
  // An invalid name anywhere keeps the sub-section unusable, even "a\b" given as one name.
  sub.validPath_ = validPath_ && ValidName(name) && name.find('\\') == std::string_view::npos;
  return sub;
}

// Leaves out untouched on failure. A missing section and a missing key give the same code.
QNSuccess QNRegisterySection::GetString(std::string_view key, QNString& out) const {
  if (!validPath_ || !ValidName(key)) return QNSuccess::Fail(kQNSettingsBadName);
  std::lock_guard lock(g_fileMutex);
  IniFile ini;
  QNSuccess s = Load(file_, ini);
  if (s.IsFailure()) return s;
  const qn_settings::IniSection* section = ini.Find(path_.view());
  const qn_settings::IniLine* entry = section ? IniFile::FindEntry(*section, key) : nullptr;
  if (!entry) return QNSuccess::Fail(kQNSettingsMissing);
  out = QNString(entry->value);
  return QNSuccess::Ok();
}

QNSuccess QNRegisterySection::SetString(std::string_view key, std::string_view value) {
  if (!validPath_ || !ValidName(key) || !ValidValue(value)) return QNSuccess::Fail(kQNSettingsBadName);
  std::lock_guard lock(g_fileMutex);
  IniFile ini;
  QNSuccess s = Load(file_, ini);
  if (s.IsFailure()) return s;
  ini.Set(path_.view(), key, value);
  return Store(file_, ini);
}

// Takes no lock itself: GetString locks the mutex, which is not recursive. The number goes through
// a local so that out keeps its value when the text is not a number.
QNSuccess QNRegisterySection::GetNumber(std::string_view key, int32_t& out) const {
  QNString text;
  QNSuccess s = GetString(key, text);
  if (s.IsFailure()) return s;
  int32_t v = 0;
  if (!text.ToInt(v)) return QNSuccess::Fail(kQNSettingsNotANumber);
  out = v;
  return QNSuccess::Ok();
}

QNSuccess QNRegisterySection::SetNumber(std::string_view key, int32_t value) {
  return SetString(key, QNString::FromLong(value).view());
}

QNSuccess QNRegisterySection::DeleteValue(std::string_view key) {
  if (!validPath_ || !ValidName(key)) return QNSuccess::Fail(kQNSettingsBadName);
  std::lock_guard lock(g_fileMutex);
  IniFile ini;
  QNSuccess s = Load(file_, ini);
  if (s.IsFailure()) return s;
  // Nothing to delete returns before Store, so the file is not rewritten.
  if (!ini.Erase(path_.view(), key)) return QNSuccess::Fail(kQNSettingsMissing);
  return Store(file_, ini);
}

// On the root, whose path is empty, this clears the whole file.
QNSuccess QNRegisterySection::DeleteSection() {
  if (!validPath_) return QNSuccess::Fail(kQNSettingsBadName);
  std::lock_guard lock(g_fileMutex);
  IniFile ini;
  QNSuccess s = Load(file_, ini);
  if (s.IsFailure()) return s;
  if (!ini.EraseTree(path_.view())) return QNSuccess::Fail(kQNSettingsMissing);
  return Store(file_, ini);
}

// A section that is not there gives success with an empty list, unlike GetString.
QNSuccess QNRegisterySection::GetKeys(QNStringList& out) const {
  if (!validPath_) return QNSuccess::Fail(kQNSettingsBadName);
  std::lock_guard lock(g_fileMutex);
  IniFile ini;
  QNSuccess s = Load(file_, ini);
  if (s.IsFailure()) return s;
  QNStringList keys;
  if (const qn_settings::IniSection* section = ini.Find(path_.view()))
    for (const qn_settings::IniLine& l : section->lines)
      if (l.isEntry) keys.Append(QNString(l.key));
  out = std::move(keys);
  return QNSuccess::Ok();
}

// A section counts as soon as its header is there, even with its last value deleted. The root
// exists whenever the file can be loaded or is not there yet.
bool QNRegisterySection::Exists() const {
  if (!validPath_) return false;
  std::lock_guard lock(g_fileMutex);
  IniFile ini;
  return Load(file_, ini).IsSuccess() && ini.Find(path_.view()) != nullptr;
}

QNRegisterySection QNPrf_GetRootSection() { return QNRegisterySection(); }
QNRegisterySection QNPrf_GetApplSection() { return QNRegisterySection("Application"); }

// Only values that are present are passed on, so deleting one and calling this again does not undo
// what was installed before.
void QNApplyPlatformSettings() {
  QNRegisterySection root = QNPrf_GetRootSection();
  QNRegisterySection modules = root.SubSection("Modules");
  QNStringList keys;
  if (modules.GetKeys(keys).IsSuccess()) {
    for (const QNString& key : keys) {
      QNString value;
      // Each call reads the file anew, so a key listed a moment ago may be gone by now.
      if (modules.GetString(key.view(), value).IsFailure()) continue;
      if (key.EqualsNoCase("Path")) QNModule::SetSearchPath(value.view());
      else if (!value.IsEmpty()) QNModule::SetAlias(key.view(), value.view());
    }
  }
  QNString textKey;
  if (root.SubSection("Security").GetString("TextKey", textKey).IsSuccess() && !textKey.IsEmpty())
    QNCipher::SetKey(textKey.view());
}

namespace {
// Installs the platform settings when the library is loaded.
struct PlatformSettingsInstaller {
  // Runs during static initialization, so the environment must name the settings folder before the
  // library is loaded.
  PlatformSettingsInstaller() { QNApplyPlatformSettings(); }
} const g_platformSettingsInstaller;
}  // namespace
