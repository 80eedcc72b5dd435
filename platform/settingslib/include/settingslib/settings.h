// Registry sections and values, kept in an INI file.
//
// The settings live in "qn.ini" in the settings folder: $QN_CONFIG_DIR when
// set (tests), else $XDG_CONFIG_HOME/qn, else $HOME/.config/qn. A section is
// a path of names joined by "\" below the root section ("Application",
// "Application\Supervisor"); it is the INI section of that name, and the
// root's own values are the lines before the first section. Section names and
// keys compare without regard to ASCII case and keep the case they were
// first written with; values are text, numbers are stored as decimal text.
// A value with blanks at either end is written between double quotes so that
// it reads back as written.
//
// Every write re-reads the file, changes it and replaces it atomically (a
// temporary file in the same folder, then rename), so that a failed write
// never leaves a half-written file and values written by another process in
// the meantime are kept. The folder is created with mode 0700 and the file
// with 0600: it may hold the text key of the cipher.
//
// Error channel: QNSuccess with the codes below; nothing throws.
//
// At load, settingslib installs into groundlib the module search path
// ("Modules"/"Path"), one module alias per other key of "Modules", and the
// cipher key ("Security"/"TextKey"), when they are set.
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

enum QNSettingsCode : uint16_t {
  kQNSettingsMissing = 1,      // no such value (or section)
  kQNSettingsBadName = 2,      // a key, section name or value that the file cannot hold
  kQNSettingsIOError = 3,      // the settings folder or file could not be read or written
  kQNSettingsNotANumber = 4,   // the value is not a decimal 32-bit number
};

// The name of the supervisor's application section, below the root.
extern const char* const lpSupervApplSection;

// The settings folder and file in force (empty when no folder can be found).
[[nodiscard]] QNString QNSettingsDirectory();
[[nodiscard]] QNString QNSettingsFilePath();

class QNRegisterySection {
 public:
  // The section at `path` of the settings file in force (the root when empty).
  explicit QNRegisterySection(std::string_view path = {});
  // The section at `path` of a given file.
  QNRegisterySection(std::string_view filePath, std::string_view path);

  [[nodiscard]] QNRegisterySection SubSection(std::string_view name) const;
  [[nodiscard]] const QNString& Path() const { return path_; }
  [[nodiscard]] const QNString& FilePath() const { return file_; }

  QNSuccess GetString(std::string_view key, QNString& out) const;
  QNSuccess SetString(std::string_view key, std::string_view value);
  QNSuccess GetNumber(std::string_view key, int32_t& out) const;
  QNSuccess SetNumber(std::string_view key, int32_t value);
  QNSuccess DeleteValue(std::string_view key);
  // Deletes the section's values and those of every section below it.
  QNSuccess DeleteSection();
  // The section's keys, in file order.
  QNSuccess GetKeys(QNStringList& out) const;
  [[nodiscard]] bool Exists() const;

 private:
  QNString file_;
  QNString path_;
  bool validPath_ = true;
};

// The root section of the settings in force.
[[nodiscard]] QNRegisterySection QNPrf_GetRootSection();
// The application's section ("Application" below the root).
[[nodiscard]] QNRegisterySection QNPrf_GetApplSection();

// The universe folder: where a universe is looked up by its plain name.
// "Universes"/"Folder" when set (a relative path is taken from the settings
// folder), else "universes" in the settings folder; empty when there is no
// settings folder and the value is not an absolute path.
inline constexpr const char* kQNUniverseSettingsSection = "Universes";
inline constexpr const char* kQNUniverseFolderKey = "Folder";
[[nodiscard]] QNString QNUniverseFolder();

// Installs the module path, module aliases and cipher key from the settings
// in force into groundlib (done once at load; call again after changing them).
void QNApplyPlatformSettings();
