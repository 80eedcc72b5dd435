// QNDAAgent: the named agent of a data-access type. Its bus name is the name
// the bus gives it; its key is always the library's type key. Activating it
// loads nothing: the implementing library is a component the bus loads.
#pragma once

#include <string_view>

#include "switchboard/agent.h"

class QNDAAgent : public QNNamedAgent {
 public:
  explicit QNDAAgent(std::string_view name);
  ~QNDAAgent() override = default;

  void Activate(QNSuccess& status) override;
  QNSuccess Release(int32_t value) override;
};
