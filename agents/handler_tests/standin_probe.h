// What the stand-in component records, read by the tests through its
// exported probe (the tests never link it, so the bus loads it by name).
#pragma once

#include <cstdint>

#include "switchboard/atom.h"

struct QNStandInProbe {
  // One record per handler kind: 1 the type's resource handler ("QPAN"),
  // 2 its data-provider handler ("DOZUV"), 3 a data-access type ("PFLINK").
  struct Calls {
    int32_t count = 0;
    const void* message = nullptr;  // the last message, to prove it is the one sent
    QNAtom atom = kQNNoAtom;        // its atom and address part on arrival
    uint16_t part = 0;
    int32_t code = 0;
  };
  Calls resource;
  Calls provider;
  Calls access;
};

// The answer code each handler gives, so that a test sees who answered.
inline constexpr uint16_t kQNStandInResourceAnswer = 0x5101;
inline constexpr uint16_t kQNStandInProviderAnswer = 0x5102;
inline constexpr uint16_t kQNStandInAccessAnswer = 0x5103;
inline constexpr int16_t kQNStandInAccessKind = 3;

using QNStandInProbeFn = QNStandInProbe* (*)();
