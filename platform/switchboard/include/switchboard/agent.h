// Agents and command items: what agent libraries add to the bus's agent list.
//
// An agent is keyed by an atom; the first message addressed to that atom
// activates it (once), and the bus then hands the message to the component
// library registered for the key. A resource agent (kind 1) loads the modules
// that implement a type when it activates; a client agent (kind 2) provides
// the command item that offers the type to the user; a named agent (kind 3)
// is created by name through ordinal 1. The path and label say where the
// host shows the agent; the bus only keeps them.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/qnstring.h"
#include "switchboard/atom.h"
#include "switchboard/busclient.h"

// A command a client agent offers (for example a data-provider type in the
// host's creation wizard).
class QNCommandItem : public QNObject {
 public:
  QNCommandItem() = default;
  ~QNCommandItem() override = default;
  // The host tells the item it was chosen or shown; the base does nothing.
  virtual void OnCommand() {}
  virtual void OnUpdate() {}
  // Whether the item can be used now; the base answers success.
  [[nodiscard]] virtual QNSuccess IsAvailable() const { return QNSuccess::Ok(); }
};

class QNAgent : public QNBusClient {
 public:
  enum Kind : int32_t { kResource = 1, kClient = 2, kNamed = 3 };

  QNAgent(int32_t kind, QNBusClient* owner) : QNBusClient(owner, kind) {}
  ~QNAgent() override = default;

  // The atom messages reach this agent by; derived agents set it when built.
  [[nodiscard]] QNAtom GetKey() const { return key_; }
  void SetKey(QNAtom key) { key_ = key; }
  [[nodiscard]] const QNString& GetPath() const { return path_; }
  void SetPath(std::string_view path) { path_ = QNString(path); }
  [[nodiscard]] const QNString& GetLabel() const { return label_; }
  void SetLabel(std::string_view label) { label_ = QNString(label); }

  // The base answers whether the agent may activate: success unless it is
  // active already. Derived agents call it first and then do their work.
  virtual void Activate(QNSuccess& status);
  // Ends the agent's activity; the base marks it inactive and answers success.
  virtual QNSuccess Release(int32_t value);
  // The command item of a client agent; null for the others.
  [[nodiscard]] virtual QNCommandItem* GetCommandItem() const { return nullptr; }

  [[nodiscard]] bool IsActive() const { return active_; }
  // Set by the bus once Activate succeeded.
  void MarkActive(bool active) { active_ = active; }

 private:
  QNAtom key_ = kQNNoAtom;
  QNString path_;
  QNString label_;
  bool active_ = false;
};

// An agent created by name (ordinal 1 of a data-access agent library).
class QNNamedAgent : public QNAgent {
 public:
  explicit QNNamedAgent(std::string_view name, QNBusClient* owner = nullptr)
      : QNAgent(kNamed, owner), name_(name) {}
  [[nodiscard]] const QNString& GetName() const { return name_; }

 private:
  QNString name_;
};
