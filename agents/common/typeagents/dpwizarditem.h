// QNDPWizardItem: the command item by which a data-provider type is offered
// in the host's creation wizard.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/qnstring.h"
#include "switchboard/agent.h"

class QNDPWizardItem : public QNCommandItem {
 public:
  QNDPWizardItem() = default;
  ~QNDPWizardItem() override = default;

  // The wizard tells the item it was chosen or shown: nothing to do; the
  // item is always available.
  void OnCommand() override {}
  void OnUpdate() override {}
  [[nodiscard]] QNSuccess IsAvailable() const override { return QNSuccess::Ok(); }

  [[nodiscard]] int32_t GetFlag() const { return flag_; }
  void SetFlag(int32_t flag) { flag_ = flag; }
  [[nodiscard]] const QNString& GetLabel() const { return label_; }
  void SetLabel(std::string_view label) { label_ = QNString(label); }
  [[nodiscard]] int32_t GetValue() const { return value_; }

 private:
  int32_t flag_ = 0;
  QNString label_;
  int32_t value_ = 0;
};
