// The generated template table (generate_templates.cmake writes its
// definition) and the lookup over any such table, so that tests can read
// a table generated from their own fixtures.
#pragma once

#include <span>

#include "viewkit/templates.h"

namespace qn_viewkit {

// Ascending by number; kTemplateCount excludes the placeholder an empty
// table holds.
extern const QNTemplateControl kTemplateLines[];
extern const QNTemplate kTemplates[];
extern const int kTemplateCount;

// Null for a number the table lacks.
[[nodiscard]] const QNTemplate* FindTemplateIn(std::span<const QNTemplate> table, int32_t number);

}  // namespace qn_viewkit
