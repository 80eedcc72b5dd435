// HeldListOfValues: a list-of-values provider taken from the "LOV" service
// for a sender and given back, whatever happens in between. Get() is null
// when no service answered.
#pragma once

#include "lov/message.h"
#include "lov/provider.h"

class QNBusClient;

class HeldListOfValues {
 public:
  explicit HeldListOfValues(QNBusClient* sender) : sender_(sender) {
    QNLOVMessage get(sender_);
    get.SetGet();
    if (get.Send().IsSuccess()) provider_ = get.GetProvider();
  }
  ~HeldListOfValues() {
    if (provider_ == nullptr) return;
    QNLOVMessage release(sender_);
    release.SetRelease(provider_);
    (void)release.Send();
  }
  HeldListOfValues(const HeldListOfValues&) = delete;
  HeldListOfValues& operator=(const HeldListOfValues&) = delete;
  [[nodiscard]] QNLOVProvider* Get() const { return provider_; }

 private:
  QNBusClient* sender_;
  QNLOVProvider* provider_ = nullptr;
};
