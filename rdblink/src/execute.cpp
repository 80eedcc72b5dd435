// Statement execution of the RDBMS data access: the passes of split mode,
// the statement of each pass, prompts, preparing and executing with polling
// and one retry after a lost connection, further result sets, the logging
// procedure of Sybase connections, and checking statements before a run.
#include <cstdio>

#include "columns.h"
#include "middleware_options.h"
#include "polling.h"
#include "prochook.h"
#include "statementtext.h"
#include "utilkit/batchmode.h"
#include "utilkit/datetime.h"
#include "utilkit/restext.h"
#include "valuekit/variables.h"
#include "viewkit/ui.h"

namespace {

QNString DateTimeText(const QNDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Date().Year(), t.Date().Month(),
                t.Date().Day(), t.Time().Hour(), t.Time().Minute(), t.Time().Second());
  return QNString(text);
}

}  // namespace

bool QNSQLDataAccessImpl::AskCancel() {
  QNWaitCursor wait;
  return QNUI::Ask(QNResourceFormat(rdblink::kQNRdbTextConfirmCancel).view()) == kQNAnswerYes;
}

bool QNSQLDataAccessImpl::IsSybase() const { return networkLayer_.Find("Sybase") != QNString::npos; }

void QNSQLDataAccessImpl::PreparePasses(int32_t& count) {
  // Every run starts at the first statement, also on a connection an
  // earlier run left open.
  statementIndex_ = 0;
  count = 0;
  if (!splitMode_) {
    statementCount_ = 0;
    drainDecided_ = true;
  } else if (!statements_.IsEmpty()) {
    statementCount_ = statements_.Count();
    count = statementCount_;
    drainDecided_ = false;
  } else {
    rdblink::StatementPlan plan = rdblink::AnalyseStatements(sqlText_.view());
    if (plan.kind == rdblink::StatementPlan::Kind::Split) {
      statementCount_ = 0;
      if (plan.pieces.size() > 1) {
        for (QNString& piece : plan.pieces) statements_.Append(std::move(piece));
        statementCount_ = statements_.Count();
      }
      // Each piece is a statement of its own, started on a reset cursor:
      // nothing needs reading to its end once the row limit is reached.
      drainDecided_ = false;
    } else {
      procedureText_ = plan.kind == rdblink::StatementPlan::Kind::Procedure;
      statementCount_ = 0;
      splitMode_ = false;
      drainDecided_ = true;
    }
    count = statementCount_;
  }
  SetDrain(drainDecided_);
}

QNSuccess QNSQLDataAccessImpl::SetPacketSize(uint32_t rows) {
  if (!connection_) return QNSuccess::Fail();
  QNSuccess s = QNSuccess::Ok();
  // 0 (no row limit) leaves the connection's own packet size.
  if (rows > 0) s = connection_->SetOption(kQNSqnOptionRowsPerFetch, QNString::FromLong(rows).view());
  // The engine has set the drain flag for the passes; what the statement
  // analysis decided holds, and a connection that needs no result read to
  // its end never drains.
  const QNString mustDrain = rdblink::ConnectionOptionOr(*connection_, kQNSqnOptionDrainResults, "Y");
  SetDrain(drainDecided_ && mustDrain != "N");
  return s;
}

QNSuccess QNSQLDataAccessImpl::GetStatement(QNDAResultInfo*& statement) {
  QNString text;
  QNSuccess s = QNSuccess::Ok();
  if (statementCount_ == 0)
    text = sqlText_;
  else if (statementIndex_ < statementCount_ && statementIndex_ < statements_.Count())
    text = statements_.At(statementIndex_);
  else
    s = QNSuccess::Fail(kQNDANoMoreResults);
  statement = new QNSQLStatement(text.view());
  return s;
}

QNSuccess QNSQLDataAccessImpl::NextPass() {
  ++statementIndex_;
  return QNSuccess::Ok();
}

QNSuccess QNSQLDataAccessImpl::SubstitutePrompts(QNString& sql) {
  if (!variables_) return QNSuccess::Ok();
  // The connection only keeps the object, for the layers that read variables.
  if (connection_) (void)connection_->SetVariables(variables_);
  QNVKVariables& prompts = variables_->Holder();
  std::vector<QNString> found;
  if (prompts.ListPrompts(sql, &found).IsFailure()) return QNSuccess::Fail(kQNDAPromptsRefused);
  if (found.empty()) return QNSuccess::Ok();
  // Nobody can answer in batch mode: only answers given beforehand run.
  if (QNBatchMode::IsOn()) {
    for (const QNString& question : found) {
      const QNVKPrompt* prompt = prompts.Find(question);
      if (prompt == nullptr || !prompt->answered) return QNSuccess::Fail(kQNDAPromptsRefused);
    }
  }
  if (prompts.ObtainAnswers().IsFailure()) return QNSuccess::Fail(kQNDAPromptsRefused);
  if (prompts.Substitute(sql).IsFailure()) return QNSuccess::Fail(kQNDAPromptsRefused);
  promptsAnswered_ = true;
  return QNSuccess::Ok();
}

void QNSQLDataAccessImpl::ShowStatementBeforeRun(bool asQuestion, QNSuccess& status) {
  if (QNBatchMode::IsOn() || !connection_ || !cursor_) return;
  const QNString ask = rdblink::ConnectionOptionOr(*connection_, kQNSqnOptionAskBeforeExecute, "N");
  int32_t canShow = 0;
  if (ask != "Y" || connection_->GetInfoNumber(kQNSqnInfoCanShowStatement, canShow).IsFailure() || canShow != 1)
    return;
  QNString text;
  // A cursor that cannot tell its text (one still running) shows an empty one;
  // the question is asked all the same.
  (void)cursor_->GetInfo(kQNSqnInfoStatementText, text);
  if (!asQuestion) {
    rdblink::Inform(text.view(), connectionName_.view());
    return;
  }
  const QNString question = QNResourceFormat(rdblink::kQNRdbTextShowStatement, text) + "\n" +
                            QNResourceFormat(rdblink::kQNRdbTextRunOn, connectionName_);
  if (QNUI::Ask(question.view(), {}, QNButtonsYesNo()) != kQNAnswerYes) status = QNSuccess::Fail(kQNDAAlreadyReported);
}

void QNSQLDataAccessImpl::RunProcedureHook(const QNString& cleaned) {
  if (!IsConfigured() || !IsSybase()) return;
  QNUniverseRef universe;
  GetUniverseRef(universe);
  if (!universe.IsValid()) return;
  const QNString name = rdblink::ConfiguredHookProcedure();
  if (name.IsEmpty()) return;
  rdblink::HookArguments args;
  args.firstDescriptor = universe.GetText();
  args.dateTime = DateTimeText(QNDateTime::Now());
  args.sql = cleaned;
  const QNString command = rdblink::ProcedureHookCommand(name.view(), args);
  if (command.IsEmpty()) return;
  bool cancelled = false;
  // Its outcome does not touch the statement's.
  QNSuccess s = Poll(Loop::Prepare, [&] { return cursor_->Prepare(command.view()); }, cancelled);
  if (s.IsSuccess()) (void)Poll(Loop::Execute, [&] { return cursor_->Execute(); }, cancelled);
  (void)cursor_->Reset(1);  // always success: it drops the hook's statement
}

QNSuccess QNSQLDataAccessImpl::RunAttempt(const QNString& cleaned, bool lastAttempt) {
  if (StatusReporter())
    StatusReporter()->SetCurrentState(statementIndex_ == 0 ? kQNDAStateExecuting : kQNDAStateExecutingNext);
  QNDAPumpMessages();
  // "1" and "0" are the option's two values, and a reset always succeeds.
  (void)connection_->SetOption(kQNSqnOptionReset, ResetMarker() == 1 ? "1" : "0");
  (void)cursor_->Reset(1);
  // The logging procedure runs once, before the statement's first prepare
  // call: running it again while the statement is still being prepared
  // would take the cursor away from it.
  RunProcedureHook(cleaned);
  bool prepareCancelled = false;
  QNSuccess s = Poll(Loop::Prepare, [&] { return cursor_->Prepare(cleaned.view()); }, prepareCancelled);
  if (prepareCancelled) s = QNSuccess::Fail(kQNDAStatementFailed);
  if (s.IsSuccess()) ShowStatementBeforeRun(true, s);
  SetStatementRunning(true);
  uint32_t maxRows = 0;
  GetMaxRows(maxRows);
  if (s.IsSuccess() && (maxRows != 0 || !IsConfigured())) {
    bool executeCancelled = false;
    s = Poll(Loop::Execute, [&] {
      QNSuccess answer = cursor_->Execute();
      SetLastResultCode(answer.Code());
      return answer;
    }, executeCancelled);
    if (executeCancelled) s = QNSuccess::Fail(kQNDAAlreadyReported);
  }
  const bool failed = s.IsFailure();
  s = FormatError(s);
  // A lost connection is shown only when the retry cannot help any more.
  if (!QNBatchMode::IsOn() && failed && !errorText_.IsEmpty() &&
      (s.Code() != kQNDALostConnection || lastAttempt)) {
    rdblink::Inform(QNResourceFormat(rdblink::kQNRdbTextExecutionFailed, errorText_).view());
    s = QNSuccess::Fail(kQNDAAlreadyReported);
  }
  if (StatusReporter()) {
    StatusReporter()->SetCurrentTime(static_cast<int32_t>(UpdateElapsedTime()));
    StatusReporter()->SetCurrentState(kQNDAStateIdle);
  }
  return s;
}

QNSuccess QNSQLDataAccessImpl::ExecuteFirst(const QNString& text) {
  // The prompts were answered once, into this copy; the retry runs the same text.
  const QNString cleaned = rdblink::CleanStatement(text.view());
  QNSuccess s = RunAttempt(cleaned, false);
  if (s.IsFailure() && s.Code() == kQNDALostConnection) {
    const QNSuccess reconnected = Reconnect();
    if (reconnected.IsFailure()) return FormatError(reconnected);
    s = RunAttempt(cleaned, true);
  }
  return s;
}

QNSuccess QNSQLDataAccessImpl::NextResultSet() {
  if (splitMode_) {
    // Each statement of split mode gives one result set.
    (void)cursor_->Reset(1);  // always success
    SetStatementRunning(false);
    return QNSuccess::Fail(kQNDANoMoreResults);
  }
  if (StatusReporter()) StatusReporter()->SetCurrentState(kQNDAStateExecutingNext);
  QNDAPumpMessages();
  bool cancelled = false;
  QNSuccess s = Poll(Loop::NextResult, [&] { return cursor_->NextResult(); }, cancelled);
  if (s.IsFailure()) {
    const bool noMore = s.Code() == kQNSqnNoData;
    if (!noMore) s = FormatError(s);
    (void)cursor_->Reset(1);  // always success; the status answered is NextResult's
    SetStatementRunning(false);
    if (noMore) s = QNSuccess::Fail(kQNDANoMoreResults);
  }
  if (StatusReporter()) StatusReporter()->SetCurrentState(kQNDAStateIdle);
  return s;
}

QNSuccess QNSQLDataAccessImpl::ExecuteStatement(QNDAResultInfo* statement) {
  if (!GetRetrieveData()) return DescribeStoredOnly();
  if (!cursor_ || !connection_) return QNSuccess::Fail(kQNDAStatementFailed);
  QNSuccess s;
  if (!StatementRunning()) {
    auto* record = dynamic_cast<QNSQLStatement*>(statement);
    if (!record) return QNSuccess::Fail(kQNDAStatementFailed);
    // Answers go into a copy: the record and the stored statements keep their prompts.
    QNString text = record->sqlText;
    s = SubstitutePrompts(text);
    if (s.IsFailure()) return s;
    s = ExecuteFirst(text);
  } else {
    s = NextResultSet();
    if (s.Code() == kQNDANoMoreResults) return s;
  }
  if (s.IsSuccess()) return DescribeColumns();
  if (s.Code() != kQNDAAlreadyReported) s = QNSuccess::Fail(kQNDAStatementFailed);
  return s;
}

QNSuccess QNSQLDataAccessImpl::PrepareForChecking(const QNString& text, bool show) {
  const QNString cleaned = rdblink::CleanStatement(text.view());
  // "1" and "0" are the option's two values: it always takes them.
  (void)connection_->SetOption(kQNSqnOptionReset, ResetMarker() == 1 ? "1" : "0");
  bool cancelled = false;
  QNSuccess s = Poll(Loop::Prepare, [&] { return cursor_->Prepare(cleaned.view()); }, cancelled);
  if (cancelled) return QNSuccess::Fail(kQNDAStatementFailed);
  if (s.IsSuccess() && show) ShowStatementBeforeRun(false, s);
  return s;
}

QNSuccess QNSQLDataAccessImpl::RunStatements(const QNString& sql, int32_t runFlag, int32_t closeFlag) {
  if (!GetRetrieveData()) {
    if (variables_) {
      // A malformed prompt only ends the listing: the prompts found before it
      // still get empty answers, and a check without data succeeds whatever
      // the text holds.
      (void)variables_->Holder().ListPrompts(sql);
      variables_->Holder().AnswerEmptyWhereUnanswered();
    }
    return QNSuccess::Ok();
  }
  QNSuccess s = Open();
  if (s.IsSuccess()) {
    if (runFlag) {
      // The given text is checked, not the pieces an older text was split into.
      (void)SetSQL(sql);  // always success
      int32_t count = 0;
      PreparePasses(count);
      if (count == 0) {
        QNString copy = sqlText_;
        s = SubstitutePrompts(copy);
        if (s.IsSuccess()) s = PrepareForChecking(copy, closeFlag != 0);
      } else {
        for (int i = 0; i < statements_.Count() && s.IsSuccess(); ++i) {
          QNString copy = statements_.At(i);
          s = SubstitutePrompts(copy);
          if (s.IsSuccess()) s = PrepareForChecking(copy, closeFlag != 0);
        }
      }
    }
    s = FormatError(s);
    // Best effort: the status answered is the check's.
    if (closeFlag || s.IsFailure()) (void)Close();
  }
  (void)ReportError(s, runFlag && closeFlag ? 1 : 0, 0);  // only shows s
  return s;
}
