// The universe's options (QNUniverseOptions) and its RDBMS parameters and
// connection (QNParameters). The connection is that of the parameter profile
// in use: a connection definition (name, network layer, connect string,
// RDBMS, extra text, value B) with its id, value A and credentials.
//
// RDBMS parameters are keys in sections and sub-sections; the system reads
// section "RDBMS", sub-section "GENERAL" (kQNRdbmsSection, kQNGeneralSection).
// GetString and GetInt answer failure for an absent key and leave `out`
// unchanged.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

inline constexpr std::string_view kQNRdbmsSection = "RDBMS";
inline constexpr std::string_view kQNGeneralSection = "GENERAL";

// An operator the RDBMS offers: its parameter name ("EQUAL" .. "NOT_MATCH")
// and its SQL text.
struct QNOperatorEntry {
  QNString name;
  QNString sql;
};

class QNUniverseOptions : public QNObject {
 public:
  QNUniverseOptions() = default;
  ~QNUniverseOptions() override = default;
  [[nodiscard]] virtual QNString GetUniverseName() const = 0;
  [[nodiscard]] virtual QNString GetDisplayName() const = 0;
  // Reason 0 or 1 of QNUniverse::AreObjectsCompatible; 0 for another reason.
  [[nodiscard]] virtual QNBool IsSplitAllowed(int32_t reason) const = 0;
  [[nodiscard]] virtual QNBool IsCartesianForbidden() const = 0;
  [[nodiscard]] virtual QNBool AreCombinedRequestsAllowed() const = 0;
  // The two switches the query panel's operand list receives (0 and 1).
  [[nodiscard]] virtual QNBool GetOperandListSwitch(int32_t which) const = 0;
};

// Text keys of QNParameters::GetText.
enum : int32_t {
  kQNTextSourceName = 1,    // the universe's short name
  kQNTextRdbmsName = 2,
  kQNTextNetworkLayer = 3,
  kQNTextConnectionName = 4,
  kQNTextDescription = 5,   // the universe's description
  kQNTextDisplayName = 9,   // the universe's display name
};

class QNParameters : public QNObject {
 public:
  QNParameters() = default;
  ~QNParameters() override = default;

  // The name the universe was opened by (QNOpenUniverse gives it).
  virtual void SetName(std::string_view name) = 0;
  [[nodiscard]] virtual QNString GetName() const = 0;
  virtual QNSuccess GetText(int32_t key, QNString& out) const = 0;

  // Connection values.
  [[nodiscard]] virtual QNString GetSourceName() const = 0;
  [[nodiscard]] virtual QNString GetConnectionName() const = 0;
  [[nodiscard]] virtual QNString GetRdbmsName() const = 0;
  [[nodiscard]] virtual QNString GetNetworkLayer() const = 0;
  // May hold a password (one taken from the environment): never log it.
  [[nodiscard]] virtual QNString GetConnectString() const = 0;
  [[nodiscard]] virtual QNString GetExtraText() const = 0;
  // From the environment or a setting, else the user the universe names.
  [[nodiscard]] virtual QNString GetUserName() const = 0;
  // From the environment or a setting, never from the universe itself;
  // empty when none is configured. Never log or show it.
  [[nodiscard]] virtual QNString GetPassword() const = 0;
  [[nodiscard]] virtual int16_t GetConnectionId() const = 0;
  [[nodiscard]] virtual int32_t GetConnectionValueA() const = 0;
  [[nodiscard]] virtual int32_t GetConnectionValueB() const = 0;

  // Limits; a Get answers 0 when the limit is not set.
  [[nodiscard]] virtual QNBool IsRowLimitSet() const = 0;
  [[nodiscard]] virtual int32_t GetRowLimit() const = 0;
  [[nodiscard]] virtual QNBool IsTimeLimitSet() const = 0;
  [[nodiscard]] virtual int32_t GetTimeLimit() const = 0;  // seconds
  [[nodiscard]] virtual QNBool IsLongTextLimitSet() const = 0;
  [[nodiscard]] virtual int32_t GetLongTextLimit() const = 0;  // bytes

  // The operator of that name; null when the RDBMS does not offer it (no
  // entry or an empty SQL text).
  [[nodiscard]] virtual const QNOperatorEntry* GetOperator(std::string_view name) const = 0;
  virtual QNSuccess GetString(std::string_view section, std::string_view subsection,
                              std::string_view key, QNString& out) const = 0;
  virtual QNSuccess GetInt(std::string_view section, std::string_view subsection,
                           std::string_view key, int32_t& out) const = 0;
  // Set-operator keywords; empty when the RDBMS does not offer them.
  [[nodiscard]] virtual QNString GetUnionText() const = 0;
  [[nodiscard]] virtual QNString GetIntersectText() const = 0;
  [[nodiscard]] virtual QNString GetMinusText() const = 0;
  [[nodiscard]] virtual QNBool IsGroupByPosition() const = 0;
  [[nodiscard]] virtual QNBool IsWithoutContexts() const = 0;
  [[nodiscard]] virtual QNBool IsColumnAliasing() const = 0;
  [[nodiscard]] virtual QNBool IsDistinctAvailable() const = 0;  // not "NO_DISTINCT" = 1
};
