// The "UNIVERS" service: universes on the process's bus (QNUniverseMessage,
// codes 1 and 5 get, 2 release, 4 presence), served by a folder repository
// that also becomes the bus's universe repository.
//
// Code 5 names a universe file; it is served only when the file lies
// directly in the repository's folder, so that a container reference cannot
// make the service read a file elsewhere.
#pragma once

#include <string_view>

#include "groundlib/success.h"
#include "universe_json/file_repository.h"

// Registers the service over a repository the caller keeps alive until
// QNUnregisterUniverseService. Fails when "UNIVERS" is registered already.
// A maker, when given, becomes the repository's maker of checking
// connections.
QNSuccess QNRegisterUniverseService(QNFileUniverseRepository& repository, QNCheckConnectionMaker maker = {});
// Registers the service over a repository of the folder, owned by the service.
QNSuccess QNRegisterUniverseService(std::string_view folder, QNCheckConnectionMaker maker = {});
// Unregisters the service (and the bus's repository, when it is the service's).
void QNUnregisterUniverseService();
