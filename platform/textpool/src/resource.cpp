// The resource base: its class record and the resource record it persists.
#include "textpool/resource.h"

QN_IMPLEMENT_CLASS(QNResource, QNObject::classQNObject)

QNSuccess QNResource::Read(QNArchive& ar) {
  int32_t number = 0;
  QNString name;
  ar.ReadLong(number);
  ar.ReadString(name);
  QNSuccess status = ar.Status();
  // A failed read leaves the record as it was.
  if (status.IsSuccess()) {
    number_ = number;
    name_ = std::move(name);
  }
  return status;
}

QNSuccess QNResource::Write(QNArchive& ar) const {
  ar.WriteLong(number_);
  ar.WriteString(name_.view());
  return ar.Status();
}
