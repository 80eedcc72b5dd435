// Module loading by name.
//
// The system asks for modules by name ("da", "qpan", "docdata", ...), never by
// path. A name maps through the alias table (built-in defaults, overridable
// by the setting "Modules"/<name>) to a library base name, which becomes
// lib<base>.so searched in the module path. The module path is the setting
// "Modules"/"Path" (a colon list), defaulting to the folder holding
// groundlib's own library. A name holding a path separator or ".." is refused.
#pragma once

#include <memory>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class QNModule {
 public:
  QNModule(const QNModule&) = delete;
  QNModule& operator=(const QNModule&) = delete;
  ~QNModule();  // unloads (dlclose)

  // Loads a module by name; null (and a message in `error`) on failure.
  static std::unique_ptr<QNModule> Load(std::string_view name, QNString* error = nullptr);
  // The address of an exported (extern "C") symbol, null when absent.
  [[nodiscard]] void* Symbol(std::string_view symbol) const;
  template <typename Fn>
  [[nodiscard]] Fn Function(std::string_view symbol) const {
    return reinterpret_cast<Fn>(Symbol(symbol));
  }
  [[nodiscard]] const QNString& Name() const { return name_; }
  [[nodiscard]] const QNString& Path() const { return path_; }

  // The alias table and path; settingslib installs a provider at load time so
  // that both come from the settings. A set alias overrides the built-in one
  // of the same name ("da" -> fetchcore); ClearAliases forgets the set ones.
  static void SetAlias(std::string_view name, std::string_view libraryBase);
  static void ClearAliases();
  [[nodiscard]] static QNString ResolveLibraryBase(std::string_view name);
  static void SetSearchPath(std::string_view colonList);  // empty: the default
  [[nodiscard]] static QNString SearchPath();
  [[nodiscard]] static QNString DefaultSearchPath();

 private:
  QNModule(QNString name, QNString path, void* handle);
  QNString name_;
  QNString path_;
  void* handle_;
};
