// The "DPC" handler of plugprovctl: the data-provider controller.
//
// The message must be a QNDPControlMessage. Its target says who answers it:
//   | target    | answer                                                       |
//   |-----------|--------------------------------------------------------------|
//   | "DPC"     | by code, below; the type name becomes "Data Provider"        |
//   | any other | sent on to the target (part 0): the type's library answers   |
// In both cases the message's atom is the same after the call as before.
// Codes for target "DPC":
//   | code | answer                                                            |
//   |------|-------------------------------------------------------------------|
//   | 1    | a new plain QNDataProviderImpl owned by the sender, left in the   |
//   |      | message                                                           |
//   | 2    | deletes the message's data provider when it is a                  |
//   |      | QNDataProviderImpl and clears it; 0 without one or for another    |
//   |      | object, which is kept                                             |
//   | 5    | as 1, then a "DP" load (QNDPMessage code 5) from the new data     |
//   |      | provider with the message's storage; the answered resource        |
//   |      | becomes the data provider's. When the load fails the data         |
//   |      | provider is deleted, cleared from the message and the failure     |
//   |      | answered, so that no caller holds a provider without resource     |
//   | else | 0, nothing done                                                   |
// Error channel: the answered QNSuccess; a failed load answers the "DP"
// message's status (a bus code when nothing answered it).
#pragma once

#include "groundlib/success.h"

class QNMessage;
class QNDPControlMessage;

extern "C" {
// The bus's entry: checks the message's class and runs the implementation.
void QNHandleDataProviderMessage(QNSuccess& result, QNMessage& message);
void QNHandleDataProviderMessageImpl(QNSuccess& result, QNDPControlMessage& message);
}
