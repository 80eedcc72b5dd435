// How the query-technique provider reaches universes: the repository of its
// bus owner, ready for use, and the way a universe it opened goes back.
#pragma once

class QNQpanDataProvider;
class QNUniverse;
class QNUniverseRepository;

// The provider's universe repository, initialised with the provider when it
// says it is not yet; null when there is none or it cannot be initialised.
QNUniverseRepository* QNQpanReadyRepository(QNQpanDataProvider& provider);

// Gives back a universe the provider opened: through the "UNIVERS" service,
// or to the repository when no service takes it, so that it is never left open.
void QNQpanGiveBackUniverse(QNQpanDataProvider& provider, QNUniverse* universe);
