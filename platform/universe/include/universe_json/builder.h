// QNUniverseBuilder: builds universes in memory, for tests and tools.
//
// The builder writes the same JSON a universe file holds (docs/
// universe-format.md) and reads it back through the file reader, so a built
// universe is checked exactly as a file is. Items can be removed again
// between two builds, which is how tests make objects disappear between the
// save and the load of a document.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "universe_json/file_universe.h"

struct QNObjectSpec {
  int32_t id = 0;
  std::string_view name{};
  int32_t classId = 0;
  std::string_view select{};
  std::string_view where{};
  int32_t dataType = 2;       // 1 number, 2 character, 3 date, 4 other, 5 long text
  int32_t qualification = 0;  // 0 dimension, 1 detail, 2 measure
  int aggregate = -1;         // -1: the default of the qualification
  int32_t dimension = 0;
  int32_t access = 0;
  bool correlatable = true;
  bool shown = true;
};

class QNUniverseBuilder {
 public:
  explicit QNUniverseBuilder(std::string_view name);
  QNUniverseBuilder(const QNUniverseBuilder&) = delete;
  QNUniverseBuilder& operator=(const QNUniverseBuilder&) = delete;
  ~QNUniverseBuilder();

  // Parameters of section "RDBMS", sub-section "GENERAL" (any section with
  // the three-argument forms).
  QNUniverseBuilder& Parameter(std::string_view key, std::string_view value);
  QNUniverseBuilder& Parameter(std::string_view key, int32_t value);
  QNUniverseBuilder& Parameter(std::string_view section, std::string_view subsection, std::string_view key,
                               std::string_view value);
  // The usual operator texts ("=", "<>", ... "NOT LIKE") and set operators.
  QNUniverseBuilder& StandardOperators();
  QNUniverseBuilder& Option(std::string_view key, bool value);
  QNUniverseBuilder& Limit(std::string_view key, int32_t value);

  QNUniverseBuilder& Table(int32_t id, std::string_view name, int32_t weight = 0);
  QNUniverseBuilder& Alias(int32_t id, std::string_view name, int32_t aliasOf, int32_t weight = 0);
  QNUniverseBuilder& Derived(int32_t id, std::string_view name, std::string_view definition, int32_t weight = 0);
  QNUniverseBuilder& Restriction(int32_t tableId, std::string_view sql);
  QNUniverseBuilder& Join(int32_t id, int32_t first, int32_t second, std::string_view sql, int32_t outer = 0,
                          bool shortcut = false);
  QNUniverseBuilder& Context(int32_t id, std::string_view name, std::initializer_list<int32_t> joins);
  QNUniverseBuilder& Class(int32_t id, std::string_view name, int32_t parent = 0, bool shown = true);
  QNUniverseBuilder& Object(const QNObjectSpec& spec);
  // Adds a version to an object added before.
  QNUniverseBuilder& Version(int32_t objectId, std::string_view key, std::string_view select,
                             std::initializer_list<int32_t> incompatible = {});
  QNUniverseBuilder& Condition(int32_t id, std::string_view name, int32_t classId, std::string_view where);
  QNUniverseBuilder& Hierarchy(int32_t id, std::string_view name, std::initializer_list<int32_t> levels,
                               int32_t mode = 0);
  QNUniverseBuilder& Incompatible(int32_t itemA, int32_t itemB, int32_t reason = 0);

  // Removes a class, object or predefined condition (and the hierarchy
  // levels and rules that name it); false when none has that id.
  bool RemoveItem(int32_t id);

  [[nodiscard]] QNString ToJson() const;
  // Reads the universe written so far; `error` names the first problem.
  QNSuccess Build(std::unique_ptr<QNFileUniverse>& out, QNString& error) const;
  // Build for tests: null when the universe is not valid.
  [[nodiscard]] std::unique_ptr<QNFileUniverse> Build() const;

 private:
  struct Doc;
  std::unique_ptr<Doc> doc_;
};
