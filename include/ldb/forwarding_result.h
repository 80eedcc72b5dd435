// QNLDBForwardingResult: a result set that passes every call on to another
// one. A class that stands in for a result (a second handle on it, a
// decorator that watches what is stored) derives from it and overrides only
// the calls it changes, so that an operation added to the interface is
// forwarded everywhere by one edit here.
#pragma once

#include "ldb/interfaces.h"

class QNLDBForwardingResult : public QNLDBResult {
 public:
  // The target must outlive this object.
  explicit QNLDBForwardingResult(QNLDBResult& target) : target_(target) {}

  QNSuccess GetName(QNString& out) const override { return target_.GetName(out); }
  uint32_t GetColumnCount() const override { return target_.GetColumnCount(); }
  uint32_t GetRowCount() const override { return target_.GetRowCount(); }
  QNLDBColumn* GetColumn(uint32_t index) override { return target_.GetColumn(index); }
  QNLDBColumn* GetColumnByName(const QNString& name) override { return target_.GetColumnByName(name); }
  QNSuccess GetAttribute(const QNString& name, QNLDBAttribute*& out, int32_t create) override {
    return target_.GetAttribute(name, out, create);
  }
  QNSuccess CommitAttribute(const QNString& name) override { return target_.CommitAttribute(name); }
  QNSuccess Commit() override { return target_.Commit(); }
  QNSuccess Mark(int32_t value) override { return target_.Mark(value); }
  int32_t GetMark() const override { return target_.GetMark(); }
  QNSuccess AddSortKey(char order, const QNString& column) override { return target_.AddSortKey(order, column); }
  QNSuccess StorePacket(std::span<const QNLSPacketColumn> packet, uint32_t rows) override {
    return target_.StorePacket(packet, rows);
  }
  QNSuccess EndOfRows() override { return target_.EndOfRows(); }
  QNSuccess BeginRefresh() override { return target_.BeginRefresh(); }
  QNSuccess EndRefresh() override { return target_.EndRefresh(); }
  QNSuccess AddColumn(const QNDAColumn& column) override { return target_.AddColumn(column); }
  QNSuccess VisitColumns(const std::function<QNSuccess(QNLDBColumn&)>& visitor) override {
    return target_.VisitColumns(visitor);
  }

 private:
  QNLDBResult& target_;
};
