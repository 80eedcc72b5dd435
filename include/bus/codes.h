// The codes that travel on the message bus: request codes of component
// messages and plain requests, the bus's own notices, the names of the
// services and components, and the result codes of the bus's failures.
//
// Component messages (addressed to a component such as "DP", "DA", "DM"):
//   | code | meaning                                    |
//   |------|--------------------------------------------|
//   | 1    | create (argument: the storage to create in)|
//   | 2    | delete (object: the object to delete)      |
//   | 5    | create and load from the argument storage  |
//   | 11   | save the object into the argument storage  |
//   | 20   | open notice (sent before a save or use)    |
//   | 21   | close notice (sent after a save or use)    |
// Plain requests (addressed to a service such as "UNIVERS", "SQN"):
//   | code | meaning                                    |
//   |------|--------------------------------------------|
//   | 1, 5 | get (the object comes back in the request) |
//   | 2    | release the object carried by the request  |
//   | 4    | ask whether the service is present         |
// The open and close notices are answered with success by the bus itself;
// they never reach a component, so a receiver need answer only 1, 2, 5, 11.
#pragma once

#include <cstdint>

enum QNMessageCode : int32_t {
  kQNMsgCreate = 1,
  kQNMsgDelete = 2,
  kQNMsgLoad = 5,
  kQNMsgSave = 11,
  kQNMsgOpenNotice = 20,
  kQNMsgCloseNotice = 21,
};

enum QNRequestCode : int32_t {
  kQNRequestGet = 1,
  kQNRequestRelease = 2,
  kQNRequestIsPresent = 4,
  kQNRequestGetWithArgument = 5,
};

// Services registered on the bus by the layers that provide them.
inline constexpr const char kQNServiceUniverse[] = "UNIVERS";
inline constexpr const char kQNServiceLocalDatabase[] = "LDB";
inline constexpr const char kQNServiceMiddleware[] = "SQN";
inline constexpr const char kQNServiceListOfValues[] = "LOV";
inline constexpr const char kQNServiceScripter[] = "SCRIPTER";
inline constexpr const char kQNServiceConnections[] = "DAC";

// Components answered by the system's own component libraries.
inline constexpr const char kQNComponentDataProviderResource[] = "DP";
inline constexpr const char kQNComponentDataProviderControl[] = "DPC";
inline constexpr const char kQNComponentDataAccess[] = "DA";
inline constexpr const char kQNComponentDataManager[] = "DM";

// Result codes (upper half of a QNSuccess) of failures the bus itself gives.
enum QNBusCode : uint16_t {
  kQNBusUnknownAtom = 0x0401,       // nothing on the bus answers the message's atom
  kQNBusNoAddress = 0x0402,         // the message carries atom 0
  kQNBusActivationFailed = 0x0403,  // the agent of the atom refused to activate
  kQNBusNoHandler = 0x0404,         // the component library gave no handler for the kind
  kQNBusComponentFailed = 0x0405,   // the component library did not load or initialise
  kQNBusTooDeep = 0x0406,           // messages nested beyond the bus's depth limit
  kQNBusBadArgument = 0x0407,       // a registration with an empty name or no handler
  kQNBusDuplicate = 0x0408,         // a service of that name is registered already
};
