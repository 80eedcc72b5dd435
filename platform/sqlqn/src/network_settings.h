// Time bounds of the network layers that talk to a server, read from the
// settings (section "Network") each time a connection is made, so that a
// server that accepts the connection and never answers cannot hold a caller
// forever.
//
//   key             meaning                                           default
//   LoginTimeout    seconds a connect and login may take              15
//   ConnectTimeout  seconds any other request on an open connection   15
//                   may go unanswered (not the run of a statement)
//
// Values are whole seconds from 1 to kQNSqnMaxTimeoutSeconds; there is no
// "wait forever".
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class QNSqnDiagnostics;

inline constexpr std::string_view kQNSqnNetworkSection = "Network";
inline constexpr std::string_view kQNSqnLoginTimeoutKey = "LoginTimeout";
inline constexpr std::string_view kQNSqnConnectTimeoutKey = "ConnectTimeout";
inline constexpr int32_t kQNSqnDefaultTimeoutSeconds = 15;
inline constexpr int32_t kQNSqnMaxTimeoutSeconds = 3600;

struct QNSqnTimeouts {
  int32_t loginSeconds = kQNSqnDefaultTimeoutSeconds;
  int32_t connectSeconds = kQNSqnDefaultTimeoutSeconds;
};

// Reads the bounds from the settings in force. A value that is absent keeps
// its default; one that is no number of seconds in range keeps its default
// too, and the answer is a failure posted into d naming the setting (state
// HY024), so that a connect refuses to start with a bound nobody meant.
QNSuccess QNSqnReadTimeouts(QNSqnTimeouts& out, QNSqnDiagnostics& d);

// "Network\LoginTimeout": how a message names a setting.
[[nodiscard]] QNString QNSqnSettingName(std::string_view key);
