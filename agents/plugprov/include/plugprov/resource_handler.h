// The "DP" handler of plugprov: the data-provider resource component.
//
// The message must be a QNDPMessage (a type message QNDPTypeMessage is one).
// Its name says who answers it:
//   | name      | re-addressed to      | answer                                 |
//   |-----------|----------------------|----------------------------------------|
//   | "DP"      | "DP", part 0         | by code, below                         |
//   | any other | the name, part 1     | the send's status (the type's library) |
// Codes of a "DP" message:
//   | code | answer                                                            |
//   |------|-------------------------------------------------------------------|
//   | 1    | a new QNDPResourceImpl in the message's storage, named after the  |
//   |      | storage, owned by the sender's data provider, left as the result  |
//   | 2    | deletes the result when it is a QNDPResourceImpl and clears it;   |
//   |      | success also without result; any other object: 0, kept           |
//   | 5    | as 1, then Load from the storage; on failure it is deleted and    |
//   |      | the load's status answered (0 without storage)                    |
//   | 11   | Save of the result (a QNDPResourceImpl) into the storage          |
//   | else | 0, nothing done                                                   |
// Every object the handler creates belongs to the sender from then on.
// Error channel: the answered QNSuccess; a load or save failure carries its
// code (groundlib's, vaultlib's or provcore's).
#pragma once

#include "groundlib/success.h"

class QNMessage;

extern "C" void QNHandleDPResourceMessage(QNSuccess& result, QNMessage& message);
