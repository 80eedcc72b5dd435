// The fetch engine's statements: the next result set of a pass, its name,
// the result set it replaces, and the description of its columns to the owner.
#include <vector>

#include "column_names.h"
#include "engine.h"
#include "fetchcore/texts.h"
#include "localstore/column.h"

namespace {

// The column of that name in a result, walking its columns in order.
QNLDBColumn* FindColumn(QNLDBResult& result, const QNString& name) {
  const uint32_t count = result.GetColumnCount();
  for (uint32_t i = 0; i < count; ++i) {
    QNLDBColumn* column = result.GetColumn(i);
    QNString columnName;
    if (column && column->GetName(columnName).IsSuccess() && columnName == name) return column;
  }
  return nullptr;
}

}  // namespace

void QNDataAccessBase::AddResultSet(uint32_t index, const QNString& name) {
  while (resultNames_.Count() <= static_cast<int>(index)) resultNames_.Append(QNString());
  resultNames_.At(static_cast<int>(index)) = name;
  resultSets_.resize(index);
  resultSets_.emplace_back();
  resultCount_ = index + 1;
}

void QNDataAccessBase::RemoveResultSet(uint32_t index) {
  resultCount_ = index;
  (void)resultNames_.RemoveAt(static_cast<int>(index));  // the entry AddResultSet made: always there
  resultSets_.resize(index);
}

QNSuccess QNDataAccessBase::NextStatement(RunState& run) {
  statement_.reset();
  QNDAResultInfo* made = nullptr;
  QNSuccess s = GetStatement(made);
  statement_.reset(made);
  // A failure keeps its own code: only a driver's 103 means "no further
  // result set", whatever record an earlier result set or run left behind.
  if (s.IsFailure()) {
    statement_.reset();
    return s;
  }
  if (!statement_) return QNSuccess::Fail(kQNDAStatementFailed);

  const uint32_t index = resultCount_;
  const QNString name = ResultSetName(index + 1);
  AddResultSet(index, name);

  previous_ = nullptr;
  backup_ = nullptr;
  current_ = nullptr;
  bool previousExists = false;
  QNLDBResult* found = nullptr;
  if (owner_ && owner_->GetResult(name, found, 0).IsSuccess() && found) {
    statement_->result = found;
    previous_ = found;
    if (owner_->GetResult(name, backup_, 1).IsFailure()) backup_ = nullptr;
    previousExists = true;
  }

  bool ownerRefused = false;
  s = DescribeColumns(previousExists, ownerRefused);
  if (s.Code() == kQNDANotStored) {
    // Described but not to be stored: fetched without storing. When it is
    // the owner that could not take the set, the run fails once fetched.
    s = QNSuccess::Ok();
    resultSets_[index].store = false;
    if (ownerRefused) run.notStored = true;
  } else if (s.IsFailure()) {
    RemoveResultSet(index);
    statement_.reset();
  }
  if (s.IsSuccess()) resultSets_[index].defined = current_;
  if (previousExists && backup_) {
    if (current_ && s.IsSuccess()) {
      // The run now replaces an existing result set: it may be restored.
      resultSets_[index].previous = previous_;
      resultSets_[index].backup = backup_;
      restoreDisabled_ = false;
    } else {
      // Nothing replaced it (the description failed): the old result stays
      // under its name and needs no second handle.
      (void)owner_->Release(backup_);  // a handle the owner just gave: nothing else to do if it refuses
    }
  }
  backup_ = nullptr;
  return s;
}

QNSuccess QNDataAccessBase::DescribeColumns(bool previousExists, bool& ownerRefused) {
  ownerRefused = false;
  QNSuccess s = ExecuteStatement(statement_.get());
  if (s.IsSuccess() && columnCount_ == 0) {
    Message(kQNTextNoColumns);
    s = QNSuccess::Ok(kQNDAAlreadyReported);
  }
  if (s.IsFailure()) return s;

  const int count = columnCount_ > 0 ? columnCount_ : 0;
  std::vector<QNString> raw(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (GetColumnName(raw[static_cast<size_t>(i)], i).IsFailure()) raw[static_cast<size_t>(i)].Empty();
  }
  const std::vector<QNString> names = QNDAUniqueColumnNames(raw);

  std::vector<QNDAColumn> columns(static_cast<size_t>(count));
  QNString resultName;
  if (QNSuccess named = GetResultName(resultName, resultCount_ - 1); named.IsFailure()) return named;
  for (int i = 0; i < count && s.IsSuccess(); ++i) {
    QNDAColumn& c = columns[static_cast<size_t>(i)];
    c.name = resultName + "." + names[static_cast<size_t>(i)];
    // A rerun keeps the types the previous result's columns had.
    QNLDBColumn* old = previousExists && previous_ && !configured_ ? FindColumn(*previous_, c.name) : nullptr;
    if (old)
      c.type = old->GetValueType();
    else
      s = ConvertType(i, c.type, 1);
    c.kind = c.type == kQNLSColText ? kQNDAColumnText : kQNDAColumnPlain;
  }
  if (s.IsFailure()) return s;

  statement_->resultName = resultName;
  statement_->columnCount = count;
  statement_->columns = columns.data();
  if (previousExists && owner_ && statement_->result) {
    // Not a handle: the old result stays under its name, held by the backup.
    (void)owner_->Release(statement_->result);
  }
  statement_->result = nullptr;
  QNSuccess defined = owner_ ? owner_->DefineResult(*statement_) : QNSuccess::Fail();
  // The owner keeps its own description.
  statement_->columns = nullptr;
  if (defined.IsFailure() || !statement_->result) {
    statement_->result = nullptr;
    ownerRefused = owner_ != nullptr;
    return QNSuccess::Fail(kQNDANotStored);
  }
  current_ = statement_->result;
  return s;
}
