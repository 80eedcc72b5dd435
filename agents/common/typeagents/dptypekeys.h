// The key table of a data-provider type: what distinguishes the four type
// agent libraries, which share every other line. Each library defines
// kQNDPTypeKeys once (its src/typekeys.cpp).
#pragma once

#include <cstdint>
#include <string_view>

// How the resource agent loads the modules that implement the type.
enum class QNDPTypeModuleLoad {
  // Asks the agent base first, then loads every module through the module
  // loader of the bus object; answers the last load's status.
  kAgentBaseThenBusLoader,
  // Loads every module through groundlib by name; answers the last load's status.
  kGroundlibByName,
};

struct QNDPTypeKeys {
  static constexpr int kMaxModules = 2;

  std::string_view resourceKey;   // the resource agent's key ("QPAN")
  std::string_view resourcePath;  // the resource agent's path
  std::string_view modules[kMaxModules];  // loaded in order on activation; empty ends the list
  QNDPTypeModuleLoad moduleLoad;
  std::string_view componentKey;  // the client agent's key ("DOZUV")
  std::string_view clientPath;    // the client agent's path
  std::string_view wizardLabel;   // the command item's menu label
  int32_t itemFlag;               // the command item's flag
};

// Hidden: each library's agents bind to the library's own table.
extern const QNDPTypeKeys kQNDPTypeKeys __attribute__((visibility("hidden")));
