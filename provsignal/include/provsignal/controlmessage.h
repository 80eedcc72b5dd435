// QNDPControlMessage: the "DPC" bus message with which the global document
// manager asks for a data provider to be created, loaded from a container
// storage or deleted, and in which the answering handler leaves the data
// provider it created.
//
// Addressing: the message travels to the atom of "DPC" (set at construction
// when the bus base leaves the atom 0); its target name says who must answer
// it: "DPC" for the data-provider controller, or a data-provider type's
// client key such as "DOZUV", whose library creates its own data provider.
//
// Request codes (the bus message's code): 1 create, 2 delete, 5 load.
//   | request     | code | carries                                         |
//   |-------------|------|-------------------------------------------------|
//   | SetCreate   | 1    | an optional value handed on (kept when 0)       |
//   | SetLoad     | 5    | the container storage to load from              |
//   | SetDelete   | 2    | the data provider to release (null clears it)   |
// A load request's storage is a pointer on this platform, so it has a member
// of its own (GetStorage) beside the 32-bit argument.
//
// Error channel: sending is the bus's (QNSuccess with a QNBusCode when
// nothing answers); the handler answers success and leaves the data provider
// in the message.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "switchboard/message.h"

class QNDataProvider;  // the data provider of the data-provider kernel
class QNStorage;       // vaultlib's container storage
class QNBusClient;

inline constexpr const char kQNDPControlName[] = "DPC";
inline constexpr const char kQNDPControlTypeName[] = "Data Provider";

class QNDPControlMessage : public QNMessage {
 public:
  // Built with the sender and the process-wide default owner.
  explicit QNDPControlMessage(QNBusClient* sender);
  ~QNDPControlMessage() override = default;

  // Code 1; the argument is stored only when it is not 0.
  void SetCreate(int32_t argument);
  // Code 5, from that storage.
  void SetLoad(QNStorage* storage);
  // Code 2 for that data provider. A null data provider clears one set
  // earlier, so that a delete never reaches a data provider it does not name.
  void SetDelete(QNDataProvider* dataProvider);

  void GetArgument(int32_t& out) const { out = argument_; }
  [[nodiscard]] QNStorage* GetStorage() const { return storage_; }
  QNDPControlMessage& SetDataProvider(QNDataProvider* dataProvider);
  [[nodiscard]] QNDataProvider* GetDataProvider() const { return dataProvider_; }
  void SetTarget(std::string_view name) { target_ = QNString(name); }
  void GetTarget(QNString& out) const { out = target_; }
  void SetTypeName(std::string_view name) { typeName_ = QNString(name); }
  void GetTypeName(QNString& out) const { out = typeName_; }
  // 1 when the target is "DPC" (exact comparison), else 0.
  [[nodiscard]] int32_t IsForController() const;

  // The process-wide owner handed to every new control message (null until set).
  static void SetDefaultOwner(QNBusClient* owner);
  [[nodiscard]] static QNBusClient* GetDefaultOwner();

 private:
  QNString target_;
  QNString typeName_;
  QNDataProvider* dataProvider_ = nullptr;
  int32_t argument_ = 0;
  QNStorage* storage_ = nullptr;
};
