// Atoms: component and service names interned to small numbers, process-wide.
//
// The bus routes a message by its atom. An address pairs an atom with an
// address part: 0 for a message addressed to a bus class ("DP", "DA"), 1 for
// one re-addressed to a type of that class ("QPAN", "RDBLINK"). Atom 0 is no
// atom; names compare exactly (groundlib string equality).
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/qnstring.h"

using QNAtom = uint32_t;
inline constexpr QNAtom kQNNoAtom = 0;

struct QNAddress {
  QNAtom atom = kQNNoAtom;
  uint16_t part = 0;
  friend bool operator==(const QNAddress&, const QNAddress&) = default;
};

// The atom of a name, interned on first use; 0 for an empty name.
[[nodiscard]] QNAtom QNAtomOf(std::string_view name);
// The atom of a name when it was interned already, else 0 (interns nothing).
[[nodiscard]] QNAtom QNFindAtom(std::string_view name);
// The name of an atom; empty for 0 or an atom never handed out.
[[nodiscard]] QNString QNAtomName(QNAtom atom);
