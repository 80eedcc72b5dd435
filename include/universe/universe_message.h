// QNUniverseMessage: the "UNIVERS" request of the bus, through which bus
// objects get and release universes.
//
//   | code | request                               | answer                    |
//   |------|---------------------------------------|---------------------------|
//   | 1    | get the universe named by the request | the universe, in GetObject |
//   | 5    | get the universe of the container     | the universe, in GetObject |
//   | 2    | release the universe in GetObject     | GetObject cleared          |
//   | 4    | is the service present                | success                   |
// A universe got here is released with code 2, never deleted by its holder.
#pragma once

#include <string_view>

#include "bus/codes.h"
#include "groundlib/qnstring.h"
#include "switchboard/message.h"
#include "universe/universe.h"

class QNUniverseMessage : public QNNamedRequest {
 public:
  explicit QNUniverseMessage(QNBusClient* sender) : QNNamedRequest(sender, kQNServiceUniverse) {}

  // Code 1: the universe's name.
  void SetUniverseName(std::string_view name) { universeName_ = QNString(name); }
  [[nodiscard]] const QNString& GetUniverseName() const { return universeName_; }
  // Code 5: the container the universe is kept in (here: its file).
  void SetContainer(std::string_view container) { container_ = QNString(container); }
  [[nodiscard]] const QNString& GetContainer() const { return container_; }

  [[nodiscard]] QNUniverse* GetUniverse() const { return static_cast<QNUniverse*>(GetObject()); }
  void SetUniverse(QNUniverse* universe) { SetObject(universe); }

 private:
  QNString universeName_;
  QNString container_;
};
