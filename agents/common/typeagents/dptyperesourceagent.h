// QNDPTypeResourceAgent: the agent keyed by a type's resource key; the bus
// activates it before the type's resources are used, and activating it
// loads the modules that implement the type.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "groundlib/module.h"
#include "switchboard/agent.h"

class QNDPTypeResourceAgent : public QNAgent {
 public:
  explicit QNDPTypeResourceAgent(QNBusClient* owner);
  ~QNDPTypeResourceAgent() override = default;

  void Activate(QNSuccess& status) override;
  QNSuccess Release(int32_t value) override;

 private:
  QNSuccess LoadThroughBus();
  QNSuccess LoadThroughGroundlib();
  [[nodiscard]] bool Holds(std::string_view module) const;

  // Modules loaded through groundlib stay loaded as long as the agent lives,
  // that is until the bus ends.
  std::vector<std::unique_ptr<QNModule>> modules_;
};
