// Why a data provider's run failed, in words: the database's message of the
// data access that failed, a universe the repository refused, or the code.
#pragma once

#include <string>

#include "groundlib/success.h"

class QNDataProviderImpl;
class QNUniverseRepository;

[[nodiscard]] std::string QNHostDescribeRunFailure(QNDataProviderImpl& provider, QNSuccess status,
                                                   QNUniverseRepository* universes);
