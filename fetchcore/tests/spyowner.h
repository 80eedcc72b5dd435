// A local database that watches what the fetch engine does with the results
// it defines: every result handed out by DefineResult is a spy that counts
// packets, stored rows and end-of-rows notices before passing them on to a
// real QNLDBDocument.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "forwarding_owner.h"
#include "ldb/forwarding_result.h"

class QNSpyResult final : public QNLDBForwardingResult {
 public:
  QNSpyResult(QNLDBResult& target, QNString name)
      : QNLDBForwardingResult(target), target_(target), name_(std::move(name)) {}
  QNLDBResult& Target() { return target_; }
  const QNString& Name() const { return name_; }

  int packets = 0;
  uint64_t rowsStored = 0;
  int endOfRows = 0;
  bool storedAfterEnd = false;

  QNSuccess StorePacket(std::span<const QNLSPacketColumn> packet, uint32_t rows) override {
    ++packets;
    rowsStored += rows;
    if (endOfRows) storedAfterEnd = true;
    return QNLDBForwardingResult::StorePacket(packet, rows);
  }
  QNSuccess EndOfRows() override {
    ++endOfRows;
    return QNLDBForwardingResult::EndOfRows();
  }

 private:
  QNLDBResult& target_;
  QNString name_;
};

class QNSpyOwner final : public QNForwardingOwner {
 public:
  // Every result defined, oldest first (kept alive for inspection).
  std::vector<std::unique_ptr<QNSpyResult>> defined;
  std::vector<QNString> dropped;
  int releases = 0;
  int takeBacks = 0;
  // Refuses every result definition, as the local database refuses a result
  // whose names it cannot take: the engine then fetches without storing.
  bool refuseDefinitions = false;

  QNSpyResult* LastDefined(const QNString& name) {
    for (auto it = defined.rbegin(); it != defined.rend(); ++it)
      if ((*it)->Name() == name) return it->get();
    return nullptr;
  }

  QNSuccess DefineResult(QNDAResultInfo& info) override {
    if (refuseDefinitions) return QNSuccess::Fail(kQNLDBBadName);
    QNSuccess s = doc.DefineResult(info);
    if (s.IsSuccess() && info.result) {
      defined.push_back(std::make_unique<QNSpyResult>(*info.result, info.resultName));
      info.result = defined.back().get();
    }
    return s;
  }
  QNSuccess DropResult(const QNString& name) override {
    QNSuccess s = doc.DropResult(name);
    if (s.IsSuccess()) dropped.push_back(name);
    return s;
  }
  QNSuccess Release(QNLDBTable* object) override {
    ++releases;
    return QNForwardingOwner::Release(object);
  }
  QNSuccess TakeBack(QNLDBTable* previous, const QNString& name) override {
    ++takeBacks;
    return QNForwardingOwner::TakeBack(previous, name);
  }

 private:
  QNLDBTable* Unwrap(QNLDBTable* object) override {
    for (auto& spy : defined)
      if (spy.get() == object) return &spy->Target();
    return object;
  }
};
