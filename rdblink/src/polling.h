// The polling loops of the RDBMS data access: a middleware operation that
// answers "still running" (code 5) is called again until it answers
// something else, letting the user interface breathe and offering the user
// to cancel in between. A code 2 at the end is traced and becomes success.
//
// Trace lines (groundlib's trace), kept as the system has always written them:
//   | loop    | after each call        | on each code 5                          | cancel requested                        |
//   |---------|------------------------|-----------------------------------------|-----------------------------------------|
//   | prepare | "Apres Prepare!"       | "SQLQN me rend la main dans Prepare!!"  | "GUI me rend la main dans Prepare apres Cancel!!" |
//   | execute | "Apres ExecSQLQN!"     | "SQLQN me rend la main apres Exec!"     | "QNGui me rend la main apres Cancel Exec!" |
//   | fetch   | -                      | "SQLQN me rend la main dans un paquet Fetch!" | "QNGui me rend la main apres Cancel dans un paquet Fetch!" |
// The NextResult loop traces nothing and asks nothing.
#pragma once

#include "errors.h"
#include "groundlib/trace.h"
#include "rdblink/sqldataaccessimpl.h"
#include "sqlqn/sqlqn.h"

namespace rdblink {

struct LoopTexts {
  const char* afterCall;
  const char* running;
  const char* cancel;
};

inline LoopTexts TextsOf(int loop) {
  switch (loop) {
    case 0: return {"Apres Prepare!\n", "SQLQN me rend la main dans Prepare!!\n",
                    "GUI me rend la main dans Prepare apres Cancel!!\n"};
    case 1: return {"Apres ExecSQLQN!\n", "SQLQN me rend la main apres Exec!\n",
                    "QNGui me rend la main apres Cancel Exec!\n"};
    case 2: return {nullptr, "SQLQN me rend la main dans un paquet Fetch!\n",
                    "QNGui me rend la main apres Cancel dans un paquet Fetch!\n"};
    default: return {nullptr, nullptr, nullptr};
  }
}

inline void TraceText(const char* text) {
  if (text && QNTrace::IsOn()) QNTrace::Write(text);
}

}  // namespace rdblink

template <typename Op>
QNSuccess QNSQLDataAccessImpl::Poll(Loop loop, Op op, bool& cancelled, const int32_t* rowsSoFar) {
  const rdblink::LoopTexts texts = rdblink::TextsOf(static_cast<int>(loop));
  QNSuccess s = op();
  rdblink::TraceText(texts.afterCall);
  while (s.IsFailure() && s.Code() == kQNSqnRunning) {
    rdblink::TraceText(texts.running);
    QNDAPumpMessages();
    const bool mayCancel = loop != Loop::NextResult && !cancelled && (!rowsSoFar || *rowsSoFar == 0);
    if (mayCancel && StatusReporter() && StatusReporter()->IsCancelled()) {
      rdblink::TraceText(texts.cancel);
      if (AskCancel()) {
        (void)cursor_->Cancel();  // the next call of op answers how the statement ended
        cancelled = true;
      }
    }
    if (StatusReporter()) StatusReporter()->SetCurrentTime(static_cast<int32_t>(UpdateElapsedTime()));
    s = op();
    rdblink::TraceText(texts.afterCall);
  }
  return rdblink::TraceInfo(s, {cursor_, connection_, service_}, networkLayer_.view(), errorText_);
}
