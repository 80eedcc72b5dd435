// QNFileUniverse: a universe read from a JSON universe file (the format is
// docs/universe-format.md), served through the universe interfaces.
//
// Error channel: loading answers QNSuccess with a QNUniverseCode and a
// message naming the first problem found (with its JSON path). Exceptions
// of the JSON library never leave this layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "pagekit/connection.h"
#include "universe/universe.h"

// Result codes (upper half of a QNSuccess) of the universe layer.
enum QNUniverseCode : uint16_t {
  kQNUniverseFileError = 0x0C01,    // the file cannot be read
  kQNUniverseSyntaxError = 0x0C02,  // not JSON, or nested too deep
  kQNUniverseInvalid = 0x0C03,      // JSON, but not a valid universe
  kQNUniverseBadName = 0x0C04,      // a universe name that cannot name a file
  kQNUniverseNotFound = 0x0C05,     // no universe of that name
  kQNUniverseNotOpened = 0x0C06,    // the universe was not opened here
};

struct QNUniverseLoadOptions {
  // The parameter profile to use; empty: the file's default profile.
  QNString profile;
  // The folder a relative SQLite database path in `connect` is read against;
  // empty: as given. FromFile uses the universe file's folder when empty.
  QNString baseFolder;
};

// The profile of QN_UNIVERSE_PROFILE when `given` is empty and the variable
// is set and not empty; else `given`.
[[nodiscard]] QNString QNUniverseProfileOrEnvironment(const QNString& given);

namespace qn_universe {
struct UniverseModel;
}

class QNFileUniverse final : public QNUniverse {
 public:
  // Reads a universe from JSON text; `error` names the first problem.
  static QNSuccess FromText(std::string_view json, const QNUniverseLoadOptions& options,
                            std::unique_ptr<QNFileUniverse>& out, QNString& error);
  // Reads a universe file: a regular file of at most the size limit (the
  // setting "Universes"/"MaxFileBytes", else 64 MB). Anything else fails
  // with kQNUniverseFileError and a message giving the kind or the size.
  static QNSuccess FromFile(std::string_view path, const QNUniverseLoadOptions& options,
                            std::unique_ptr<QNFileUniverse>& out, QNString& error);

  QNFileUniverse(const QNFileUniverse&) = delete;
  QNFileUniverse& operator=(const QNFileUniverse&) = delete;
  ~QNFileUniverse() override;

  // Replaces the universe's content by a new reading of `json` (same rules as
  // FromText). On failure nothing changes. On success the interfaces answer
  // from the new content; items, tables, joins and contexts handed out before
  // stay alive (unchanged) until the universe is deleted, so that a holder of
  // one never dangles.
  QNSuccess Reload(std::string_view json, const QNUniverseLoadOptions& options, QNString& error);

  // The connection on which edited SQL is checked; not owned.
  void SetCheckConnection(QNUniverseCheckConnection* connection);
  // The parameter profile in use (empty for a file with a single one).
  [[nodiscard]] QNString GetProfile() const;
  // The connection of the profile in use, as pagekit keeps connections (its
  // value is connection value B); empty when the file gives none. The
  // credentials are not part of it: QNParameters::GetUserName and
  // GetPassword look them up. The connect string may come from the
  // environment and hold a password: show it only through DisplayText().
  [[nodiscard]] QNConnectionDefinition GetConnectionDefinition() const;

  // QNUniverse
  [[nodiscard]] QNUniverseOptions* GetOptions() const override;
  [[nodiscard]] QNParameters* GetParameters() const override;
  [[nodiscard]] QNUniverseDictionary* GetDictionary() const override;
  [[nodiscard]] QNUniverseJoins* GetJoins() const override;
  [[nodiscard]] QNUniverseContexts* GetContexts() const override;
  [[nodiscard]] QNUniverseTables* GetTables() const override;
  [[nodiscard]] QNUniverseHierarchyProvider* GetHierarchyProvider() const override;
  [[nodiscard]] QNBool AreObjectsCompatible(const QNUniverseItem& a, const QNUniverseItem& b,
                                            int32_t& reason) const override;
  [[nodiscard]] int32_t AreCompatible(int32_t itemIdA, int32_t itemIdB) const override;
  [[nodiscard]] int32_t GetUserAccessLevel() const override;
  void SetUserAccessLevel(int32_t level) override;
  [[nodiscard]] QNBool IsItemAvailable(int32_t itemId) const override;
  [[nodiscard]] QNUniverseObjectFilter* GetObjectFilter() override;
  void ReleaseObjectFilter(QNUniverseObjectFilter* filter) override;
  [[nodiscard]] int32_t GetStateValue() const override;
  void SetStateValue(int32_t value, int32_t notify) override;
  QNSuccess Prepare() override;
  QNSuccess AfterRefresh() override;
  [[nodiscard]] QNString GetContainerRef() const override;
  void SetContainerRef(std::string_view ref, int32_t flag) override;
  [[nodiscard]] QNObject* GetSender() const override;
  void SetSender(QNObject* sender) override;
  [[nodiscard]] QNString GetText(int32_t key) const override;
  [[nodiscard]] QNBool AcceptsStatement(std::string_view sql) const override;
  [[nodiscard]] QNUniverseCheckConnection* GetCheckConnection() const override;

 private:
  struct State;
  explicit QNFileUniverse(std::unique_ptr<qn_universe::UniverseModel> model);
  std::unique_ptr<State> state_;
};
