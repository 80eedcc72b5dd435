// QNIssuingService: the request handling of a bus service that hands out
// objects it makes and deletes them when they are given back.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <utility>

#include "groundlib/object.h"
#include "groundlib/success.h"
#include "switchboard/message.h"

class QNIssuingService {
 public:
  // Makes the object a get request receives (never null).
  using Maker = std::function<QNObject*(QNMessage& request)>;

  // notHandedOut: the answer to releasing anything this service did not hand
  // out, or handed out and already took back.
  QNIssuingService(Maker make, QNSuccess notHandedOut) : make_(std::move(make)), notHandedOut_(notHandedOut) {}

  // Get (with or without argument): a new object, kept as handed out, is the
  // message's result. Release: only an object handed out and not yet given
  // back is deleted (anything else is a foreign pointer or a second release,
  // and is only compared), and the message's object is cleared. Presence:
  // success. Any other code fails.
  void Handle(QNSuccess& result, QNMessage& message);
  // Deletes every object still handed out (the service is going away).
  void DeleteHandedOut();
  [[nodiscard]] int HandedOut() const;

 private:
  Maker make_;
  QNSuccess notHandedOut_;
  mutable std::mutex lock_;
  std::set<QNObject*> handedOut_;
};
