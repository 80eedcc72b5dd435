// The column list of a data provider: its QNDPColumns in column order, owned
// by the data provider's resource. Include fieldset/dpcolumn.h to use them.
#pragma once

#include <memory>
#include <vector>

class QNDPColumn;

using QNDPColumnList = std::vector<std::unique_ptr<QNDPColumn>>;
