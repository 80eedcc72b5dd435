// QNDPTypeClientAgent: the agent keyed by a type's component key; activating
// it provides the command item that shows the type in the host's wizard.
#pragma once

#include <memory>

#include "switchboard/agent.h"
#include "typeagents/dpwizarditem.h"

class QNDPTypeClientAgent : public QNAgent {
 public:
  explicit QNDPTypeClientAgent(QNBusClient* owner);
  ~QNDPTypeClientAgent() override = default;

  // Replaces the command item with a new one; answers success.
  void Activate(QNSuccess& status) override;
  // Deletes the command item, then ends the agent's activity.
  QNSuccess Release(int32_t value) override;
  [[nodiscard]] QNCommandItem* GetCommandItem() const override { return item_.get(); }

 private:
  std::unique_ptr<QNDPWizardItem> item_;
};
