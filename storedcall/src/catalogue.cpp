// The two catalogue reads of QNStoredProc: the list of procedures
// (procedures catalogue) and the parameters of one procedure
// (procedure-columns catalogue). Both log in, read the result set row by
// row to its end (the middleware's "no more rows"), and disconnect whatever
// happened in between.
#include <memory>

#include "session.h"
#include "storedcall/storedproc.h"

namespace {

// Runs the fetch loop; `row` reads one fetched row. The answer is success
// when the loop ended on "no more rows", else the fetch's failure.
template <typename Row>
QNSuccess ReadRows(QNSqnCursor& cursor, Row row) {
  for (;;) {
    QNSuccess s = storedcall::FetchRow(cursor);
    if (s.IsFailure()) return s.Code() == kQNSqnNoData ? QNSuccess::Ok() : s;
    row();
  }
}

// "name;number" (a procedure of a numbered group) is listed under the name alone.
QNString CutGroupNumber(const QNString& name) {
  const size_t semicolon = name.Find(';');
  return semicolon == QNString::npos ? name : name.Left(semicolon);
}

}  // namespace

QNSuccess QNStoredProc::GetList(List*& out) {
  out = nullptr;
  QNSuccess s = Login();
  if (storedcall::Usable(s)) {
    s = cursor_->Procedures(nullptr, nullptr, nullptr);
    if (s.IsSuccess()) {
      auto list = std::make_unique<List>();
      s = ReadRows(*cursor_, [&] {
        const QNString qualifier = storedcall::ReadText(*cursor_, 1, 128);
        const QNString owner = storedcall::ReadText(*cursor_, 2, 254);
        const QNString name = CutGroupNumber(storedcall::ReadText(*cursor_, 3, 128));
        const QNString remarks = storedcall::ReadText(*cursor_, 7, 254);
        auto proc = std::make_unique<QNStoredProc>(connection_[0], connection_[1], connection_[2], connection_[3]);
        (void)proc->SetAll(qualifier, owner, name, name, remarks);  // setters only store: always success
        list->Append(proc.release());
      });
      out = list.release();
    }
  }
  if (Disconnect().IsFailure()) s = QNSuccess::Fail();
  return s;
}

QNSuccess QNStoredProc::FreeList(List*& list) {
  if (list) {
    list->DeleteAll();
    delete list;
    list = nullptr;
  }
  return QNSuccess::Ok();
}

QNSuccess QNStoredProc::GetColumns() {
  if (paramsLoaded_) return QNSuccess::Ok();
  QNSuccess s = Login();
  bool catalogueRead = false;
  if (storedcall::Usable(s)) {
    s = cursor_->ProcedureColumns(qualifier_.IsEmpty() ? nullptr : qualifier_.c_str(),
                                  owner_.IsEmpty() ? nullptr : owner_.c_str(), procedureName_.c_str(), nullptr);
    if (s.IsSuccess()) {
      catalogueRead = true;
      params_.DeleteAll();
      s = ReadRows(*cursor_, [&] {
        // The setters only store their value: they always succeed.
        auto param = std::make_unique<QNStoredProcParam>();
        const QNString name = storedcall::ReadText(*cursor_, 4, 128);
        (void)param->SetName(name);
        (void)param->SetLabel(name);
        (void)param->SetRole(storedcall::ReadShort(*cursor_, 5));
        (void)param->SetDataType(storedcall::ReadShort(*cursor_, 6));
        (void)param->SetPrecision(storedcall::ReadLong(*cursor_, 8));
        (void)param->SetLength(storedcall::ReadLong(*cursor_, 9));
        (void)param->SetScale(storedcall::ReadShort(*cursor_, 10));
        (void)param->SetRadix(storedcall::ReadShort(*cursor_, 11));
        (void)param->SetNullable(storedcall::ReadShort(*cursor_, 12));
        (void)param->SetRemarks(storedcall::ReadText(*cursor_, 13, 254));
        params_.Append(param.release());
      });
    }
  }
  if (Disconnect().IsFailure()) return QNSuccess::Fail();
  // The parameters read so far stay loaded even when the loop ended on an
  // error: the catalogue answered, and asking again would give the same.
  if (catalogueRead) paramsLoaded_ = 1;
  return s;
}
