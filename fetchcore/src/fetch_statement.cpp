// The fetch engine's statements: the next result set of a pass, its name,
// the result set it replaces, and the description of its columns to the owner.
#include <vector>

#include "column_names.h"
#include "engine.h"
#include "fetchcore/texts.h"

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
  while (resultNames_.Count() <= static_cast<int>(index)) resultNames_.Append(QNString());
  while (storeFlags_.Count() <= static_cast<int>(index)) storeFlags_.Append(0);
  resultNames_.At(static_cast<int>(index)) = name;
  storeFlags_[static_cast<int>(index)] = 1;
  resultCount_ = index + 1;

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

  s = DescribeColumns(previousExists);
  if (s.Code() == kQNDANotStored) {
    // Described but not to be stored: fetched without storing.
    s = QNSuccess::Ok();
    storeFlags_[static_cast<int>(index)] = 0;
  } else if (s.IsFailure()) {
    resultCount_ = index;
    resultNames_.RemoveAt(static_cast<int>(index));
    storeFlags_.RemoveAt(static_cast<int>(index));
    statement_.reset();
  }
  if (previousExists && backup_) {
    if (current_) {
      // The run now replaces an existing result set: it may be restored.
      run.replaced.push_back({previous_, backup_, current_});
      restoreDisabled_ = false;
    } else {
      // Nothing replaced it (the description failed): the old result stays
      // under its name and needs no second handle.
      (void)owner_->Release(backup_);
    }
  }
  backup_ = nullptr;
  return s;
}

QNSuccess QNDataAccessBase::DescribeColumns(bool previousExists) {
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
  (void)GetResultName(resultName, resultCount_ - 1);
  for (int i = 0; i < count && s.IsSuccess(); ++i) {
    QNDAColumn& c = columns[static_cast<size_t>(i)];
    c.name = resultName + "." + names[static_cast<size_t>(i)];
    bool typed = false;
    if (previousExists && previous_ && !configured_) {
      // A rerun keeps the types the previous result's columns had.
      (void)previous_->VisitColumns([&](QNLDBColumn& old) {
        QNString oldName;
        if (old.GetName(oldName).IsSuccess() && oldName == c.name) {
          c.type = old.GetValueType();
          typed = true;
          return QNSuccess::Fail();  // found: stop the walk
        }
        return QNSuccess::Ok();
      });
    }
    if (!typed) s = ConvertType(i, c.type, 1);
    c.kind = c.type == 6 ? 3 : 1;
  }
  if (s.IsFailure()) return s;

  statement_->resultName = resultName;
  statement_->columnCount = count;
  statement_->columns = columns.data();
  if (previousExists && owner_ && statement_->result) (void)owner_->Release(statement_->result);
  statement_->result = nullptr;
  QNSuccess defined = owner_ ? owner_->DefineResult(*statement_) : QNSuccess::Fail();
  // The owner keeps its own description.
  statement_->columns = nullptr;
  if (defined.IsFailure() || !statement_->result) {
    statement_->result = nullptr;
    return QNSuccess::Fail(kQNDANotStored);
  }
  current_ = statement_->result;
  return s;
}
