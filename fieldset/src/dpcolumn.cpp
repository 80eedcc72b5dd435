// QNDPColumn: copies, equality, accessors with a rule of their own, and the
// stored form.
#include "fieldset/dpcolumn.h"

#include <utility>

QN_IMPLEMENT_CLASS(QNDPColumn, QNObject::classQNObject)

QNDPColumn::QNDPColumn(const QNDPColumn& other) : QNObject() { *this = other; }

QNDPColumn::~QNDPColumn() = default;

QNDPColumn& QNDPColumn::operator=(const QNDPColumn& other) {
  if (this == &other) return *this;
  dataProviderName_ = other.dataProviderName_;
  position_ = other.position_;
  name_ = other.name_;
  secondName_ = other.secondName_;
  localName_ = other.localName_;
  tableName_ = other.tableName_;
  spareValue_ = other.spareValue_;
  kindCode_ = other.kindCode_;
  qualification_ = other.qualification_;
  typeCode_ = other.typeCode_;
  objectId_ = other.objectId_;
  universeRef_ = other.universeRef_;
  number_ = other.number_;
  hiddenFlag_ = other.hiddenFlag_;
  sortPosition_ = other.sortPosition_;
  descending_ = other.descending_;
  extraValue_ = other.extraValue_;
  cubeIdCache_ = other.cubeIdCache_;
  // The links are copied key by key into this column's own set: a set handed
  // out by GetLinks stays valid while both columns have links.
  if (other.links_) {
    if (links_) {
      links_->Clear();
    } else {
      links_ = std::make_unique<QNIntSet>();
    }
    links_->AddAll(*other.links_);
  } else {
    links_.reset();
  }
  return *this;
}

bool QNDPColumn::operator==(const QNDPColumn& other) const {
  if (localName_ != other.localName_ || tableName_ != other.tableName_) return false;
  return number_ == other.number_ || number_ < -1 || other.number_ < -1;
}

QNString QNDPColumn::GetDataProviderName(QNString& out) const {
  out = dataProviderName_;
  return out;
}

QNSuccess QNDPColumn::GetUniverseRef(QNUniverseRef& out) const {
  out = universeRef_;
  return universeRef_.IsValid() ? QNSuccess::Ok() : QNSuccess::Fail();
}

QNSuccess QNDPColumn::SetLinks(QNIntSet* links) {
  if (links != links_.get()) links_.reset(links);
  return QNSuccess::Ok();
}

QNSuccess QNDPColumn::Save(QNArchive& ar) const {
  ar.WriteString(dataProviderName_);
  ar.WriteLong(position_);
  ar.WriteString(localName_);
  ar.WriteString(name_);
  ar.WriteString(secondName_);
  ar.WriteString(tableName_);
  ar.WriteLong(spareValue_);
  ar.WriteLong(kindCode_);
  ar.WriteLong(qualification_);
  ar.WriteLong(typeCode_);
  ar.WriteLong(objectId_);
  ar.WriteLong(number_);
  ar.WriteLong(hiddenFlag_);
  (void)universeRef_.Write(ar);  // a failed write sets the archive's sticky error
  ar.WriteLong(sortPosition_);
  ar.WriteLong(descending_);
  ar.WriteLong(links_ ? links_->Count() : 0);
  if (links_) {
    for (int32_t key : *links_) ar.WriteLong(key);
  }
  ar.WriteLong(extraValue_);
  return ar.Status();
}

QNSuccess QNDPColumn::Restore(QNArchive& ar) {
  // Read into a copy so that a short or corrupt stream leaves this column as
  // it was; the copy also keeps the extra value of an older stream.
  QNDPColumn in(*this);
  ar.ReadString(in.dataProviderName_);
  ar.ReadLong(in.position_);
  ar.ReadString(in.localName_);
  ar.ReadString(in.name_);
  ar.ReadString(in.secondName_);
  ar.ReadString(in.tableName_);
  ar.ReadLong(in.spareValue_);
  ar.ReadLong(in.kindCode_);
  ar.ReadLong(in.qualification_);
  ar.ReadLong(in.typeCode_);
  ar.ReadLong(in.objectId_);
  ar.ReadLong(in.number_);
  ar.ReadLong(in.hiddenFlag_);
  if (ar.HasError()) return ar.Status();
  QNUniverseRef ref;
  if (QNSuccess s = ref.Read(ar); !s) {
    if (!ar.HasError()) ar.SetError(kQNArchiveTruncated);
    return ar.Status();
  }
  in.universeRef_ = ref;
  ar.ReadLong(in.sortPosition_);
  ar.ReadLong(in.descending_);
  uint32_t count = 0;
  if (!ar.ReadCount(count, sizeof(int32_t))) return ar.Status();
  in.links_.reset();
  if (count > 0) {
    in.links_ = std::make_unique<QNIntSet>();
    for (uint32_t i = 0; i < count; ++i) {
      int32_t key = 0;
      if (!ar.ReadLong(key)) return ar.Status();
      in.links_->Add(key);
    }
  }
  if (ar.CurrentVersion() > kQNDPColumnExtraValueAfter) ar.ReadLong(in.extraValue_);
  if (ar.HasError()) return ar.Status();
  *this = std::move(in);
  return QNSuccess::Ok();
}

namespace {
// The version the stream operators give a column that stands alone.
constexpr double kStandaloneVersion = 1.8;
}  // namespace

QNSuccess QNWriteDPColumn(QNByteStream& stream, const QNDPColumn& column) {
  QNArchive ar(stream, QNArchive::Direction::Store, QNArchive::kDefaultMode);
  ar.SetCurrentHeader(QNFormatHeader{"", "", kStandaloneVersion});
  return column.Save(ar);
}

QNSuccess QNReadDPColumn(QNByteStream& stream, QNDPColumn& column) {
  QNArchive ar(stream, QNArchive::Direction::Load, QNArchive::kDefaultMode);
  ar.SetCurrentHeader(QNFormatHeader{"", "", kStandaloneVersion});
  return column.Restore(ar);
}

QNSuccess QNReadDPColumnObject(QNArchive& ar, std::unique_ptr<QNDPColumn>& out) {
  return QNReadObjectAs(ar, out);
}
