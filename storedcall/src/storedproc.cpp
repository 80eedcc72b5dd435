// QNStoredProc's fields: construction, the procedure texts and the
// per-parameter getters over the parameters read by GetColumns.
#include "storedcall/storedproc.h"

// There is no default constructor, so an instance has its four connection texts from the start.
QN_IMPLEMENT_ABSTRACT_CLASS(QNStoredProc, QNObject::classQNObject)

QNStoredProc::QNStoredProc(const QNString& text1, const QNString& text2, const QNString& text3,
                           const QNString& text4)
    : connection_{text1, text2, text3, text4} {}

QNStoredProc::~QNStoredProc() {
  // A call always disconnects before it returns; this only guards against
  // a session left by an interrupted caller.
  if (service_) (void)Disconnect();  // always success
  params_.DeleteAll();
}

// Qualifier, owner and procedure name select the parameters GetColumns asks for, so set them
// before the first parameter read: parameters already loaded are kept when the names change later.
QNSuccess QNStoredProc::SetAll(const QNString& qualifier, const QNString& owner, const QNString& procedureName,
                               const QNString& name, const QNString& remarks) {
  qualifier_ = qualifier;
  owner_ = owner;
  procedureName_ = procedureName;
  name_ = name;
  remarks_ = remarks;
  return QNSuccess::Ok();
}

const QNString& QNStoredProc::ConnectionText(int number) const {
  // Static, so that the reference returned for a number outside 1 to 4 outlives the call. Number 3
  // gives connection_[2], the connect string.
  static const QNString none;
  return number >= 1 && number <= 4 ? connection_[static_cast<size_t>(number - 1)] : none;
}

const QNStoredProcParam* QNStoredProc::Param(int index) {
  if (GetColumns().IsFailure()) return nullptr;
  return params_.At(index);
}

QNSuccess QNStoredProc::GetParamCount(int32_t& count) {
  const QNSuccess s = GetColumns();
  // Filled in on failure too: 0 if the catalogue gave no answer, otherwise the rows read before a
  // fetch broke off.
  count = paramsLoaded_ ? params_.Count() : 0;
  return s;
}

// The name is pasted into both methods, so Scale defines GetParamScale on top of GetScale; `out`
// stays untouched when Param gives null.
#define QN_STOREDPROC_PARAM_GETTER(Getter, Type)                  \
  QNSuccess QNStoredProc::GetParam##Getter(int index, Type& out) { \
    const QNStoredProcParam* p = Param(index);                     \
    return p ? p->Get##Getter(out) : QNSuccess::Fail();            \
  }
QN_STOREDPROC_PARAM_GETTER(Name, QNString)
QN_STOREDPROC_PARAM_GETTER(Label, QNString)
QN_STOREDPROC_PARAM_GETTER(Remarks, QNString)
QN_STOREDPROC_PARAM_GETTER(Role, int16_t)
QN_STOREDPROC_PARAM_GETTER(DataType, int16_t)
QN_STOREDPROC_PARAM_GETTER(Precision, int32_t)
QN_STOREDPROC_PARAM_GETTER(Length, int32_t)
QN_STOREDPROC_PARAM_GETTER(Scale, int16_t)
QN_STOREDPROC_PARAM_GETTER(Radix, int16_t)
QN_STOREDPROC_PARAM_GETTER(Nullable, int16_t)
#undef QN_STOREDPROC_PARAM_GETTER

QNSuccess QNStoredProc::GetParamValue(int, QNString&) { return QNSuccess::Fail(); }
