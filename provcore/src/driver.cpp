// QNDataAccessDriver: the destructor is defined here so that the class's
// table of virtual operations lives in provcore.
#include "provcore/driver.h"

QNDataAccessDriver::~QNDataAccessDriver() = default;
