// Error texts from the middleware's pending messages, the lost-connection
// code, the boxes that report failures and the trace of messages that
// came with a success.
#include "errors.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "dataaccess/dataaccess.h"
#include "groundlib/trace.h"
#include "utilkit/batchmode.h"
#include "viewkit/ui.h"

namespace {

// A cursor that only answers its pending messages.
class MessageCursor final : public QNSqnCursor {
 public:
  // The front entry is the next one reported. Tests fill this directly, and checking that it is
  // empty afterwards shows that the code under test read every message.
  std::deque<QNSqnError> pending;

  // Each call hands out one message and removes it, so a loop that reads until failure ends with
  // kQNSqnNoData. On that failure the three outputs keep their old values.
  QNSuccess GetError(QNString& message, QNString& state, int32_t& native) override {
    if (pending.empty()) return QNSuccess::Fail(kQNSqnNoData);
    message = pending.front().message;
    state = pending.front().state;
    native = pending.front().native;
    pending.pop_front();
    return QNSuccess::Ok();
  }
  // The remaining overrides exist to make the class concrete. They report success without writing
  // their output parameters, so nothing may be read from those after a call.
  QNSuccess Start() override { return QNSuccess::Ok(); }
  QNSuccess Reset(int) override { return QNSuccess::Ok(); }
  QNSuccess Close() override { return QNSuccess::Ok(); }
  QNSuccess Prepare(std::string_view) override { return QNSuccess::Ok(); }
  QNSuccess Execute() override { return QNSuccess::Ok(); }
  QNSuccess ExecuteDirect(std::string_view) override { return QNSuccess::Ok(); }
  QNSuccess GetColumnCount(int16_t&) override { return QNSuccess::Ok(); }
  QNSuccess DescribeColumn(int, QNString&, int16_t&, int32_t&, int16_t&, int16_t&) override { return QNSuccess::Ok(); }
  QNSuccess BindColumn(int, int16_t, void*, int32_t, int32_t*) override { return QNSuccess::Ok(); }
  QNSuccess Fetch(int32_t&) override { return QNSuccess::Ok(); }
  QNSuccess GetData(int, int16_t, void*, int32_t, int32_t&) override { return QNSuccess::Ok(); }
  QNSuccess NextResult() override { return QNSuccess::Ok(); }
  QNSuccess Cancel() override { return QNSuccess::Ok(); }
  QNSuccess Procedures(const char*, const char*, const char*) override { return QNSuccess::Ok(); }
  QNSuccess ProcedureColumns(const char*, const char*, const char*, const char*) override { return QNSuccess::Ok(); }
  QNSuccess SetOption(int, std::string_view) override { return QNSuccess::Ok(); }
  QNSuccess GetInfo(int, QNString&) override { return QNSuccess::Ok(); }
};

// Each row gives a status, the first pending message and the layer name, then the text and status
// expected back. The native code follows the message after a space, and a line break becomes " :",
// with "\r\n" counting as one break: "line one\r\nline two" with native 7 gives "line one :line
// two 7". An informational success comes back as plain success.
TEST(FormatError, OneLineWithTheNativeCodeAndTheLostConnectionCode) {
  struct Case {
    QNSuccess status;
    QNSqnError message;
    const char* layer;
    const char* text;
    QNSuccess answer;
  };
  const Case cases[] = {
      {QNSuccess::Fail(kQNSqnError), {"ORA-00942: table or view\ndoes not exist", "42S02", 942}, "SQL*Net",
       "ORA-00942: table or view :does not exist 942", QNSuccess::Fail(kQNSqnError)},
      {QNSuccess::Fail(kQNSqnError), {"line one\r\nline two", "", 7}, "ODBC", "line one :line two 7",
       QNSuccess::Fail(kQNSqnError)},
      {QNSuccess::Ok(kQNSqnInfo), {"truncated", "01004", 0}, "ODBC", "truncated 0", QNSuccess::Ok()},
      {QNSuccess::Fail(kQNSqnError), {"server closed the connection", "08S01", 17}, "odbc",
       "server closed the connection 17", QNSuccess::Fail(kQNDALostConnection)},
      {QNSuccess::Fail(kQNSqnError), {"terminating connection", "57P01", 17}, "PostgreSQL",
       "terminating connection 17", QNSuccess::Fail(kQNDALostConnection)},
      // Native 17 means a lost connection only on the ODBC and PostgreSQL layers.
      {QNSuccess::Fail(kQNSqnError), {"other", "", 17}, "Sybase", "other 17", QNSuccess::Fail(kQNSqnError)},
      // Codes other than 1 and 2 ask for no message.
      {QNSuccess::Fail(kQNDAAlreadyReported), {"stale", "", 1}, "ODBC", "",
       QNSuccess::Fail(kQNDAAlreadyReported)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MessageCursor cursor;
    // The second message must not reach the text, which comes from the front one alone, but it
    // still has to be read, or it would be taken for the message of a later call.
    cursor.pending = {c.message, {"older message", "", 2}};
    // Starting from a non-empty text proves that the row expecting "" has it cleared, not merely
    // left alone.
    QNString text = "previous";
    const QNSuccess s = rdblink::FormatError(c.status, {&cursor, nullptr, nullptr}, c.layer, text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(s, c.answer);
    // For other statuses no message is asked for, so nothing is claimed about the queue.
    if (c.status.Code() == kQNSqnError || c.status.Code() == kQNSqnInfo) {
      EXPECT_TRUE(cursor.pending.empty()) << "older messages are dropped";
    }
  }
}

TEST(FormatError, WithoutCursorOrConnectionAsksWhatIsThere) {
  QNString text = "previous";
  // With all three sources null there is nobody to ask: the text is cleared and the failure comes
  // back unchanged.
  EXPECT_EQ(rdblink::FormatError(QNSuccess::Fail(kQNSqnError), {}, "ODBC", text), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(text, "");

  // A failed OpenNetwork leaves its message on the service object.
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  const QNSuccess open = service.OpenNetwork("NoSuchLayer", network);
  ASSERT_TRUE(open.IsFailure());
  // No cursor or connection exists at this point, so the service in the third place is the only
  // source of the message.
  EXPECT_TRUE(rdblink::FormatError(open, {nullptr, nullptr, &service}, "NoSuchLayer", text).IsFailure());
  EXPECT_FALSE(text.IsEmpty());
}

TEST(ReportError, BoxesByStatusAndNothingInBatchMode) {
  struct Case {
    QNSuccess status;
    bool confirm;
    const char* errorText;
    const char* boxContains;  // null: no box
  };
  // An error without text still gets a box, which names the data source "sales db". An already
  // reported failure is shown only if a text is left, refused prompts and a failed statement stay
  // silent even with one, and a success is shown only when confirmation is asked for.
  const Case cases[] = {
      {QNSuccess::Fail(kQNSqnError), false, "ORA-1 bad 1", "ORA-1 bad 1"},
      {QNSuccess::Fail(kQNSqnError), false, "", "sales db"},
      {QNSuccess::Fail(kQNDAAlreadyReported), false, "", nullptr},
      {QNSuccess::Fail(kQNDAAlreadyReported), false, "shown once more", "shown once more"},
      {QNSuccess::Fail(kQNDAPromptsRefused), false, "text", nullptr},
      {QNSuccess::Fail(kQNDAStatementFailed), false, "text", nullptr},
      {QNSuccess::Ok(), true, "", "checked"},
      {QNSuccess::Ok(), false, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxContains ? c.boxContains : "no box");
    QNUIScript script;
    if (c.boxContains) script.AnswerMessage(kQNAnswerOK, c.boxContains);
    QNUIScriptScope scope(script);
    QNString text = c.errorText;
    // The result tells whether reporting worked, so it is a success even when the reported status
    // is a failure.
    EXPECT_TRUE(rdblink::ReportError(c.status, c.confirm, text, "sales db").IsSuccess());
    EXPECT_EQ(script.Shown().size(), c.boxContains ? 1u : 0u);
    EXPECT_TRUE(script.Errors().empty());
    // A shown error text is used up. Reporting the same failure again as kQNDAAlreadyReported then
    // meets an empty text and shows nothing, as in the third row.
    if (c.status.IsFailure() && c.boxContains) {
      EXPECT_TRUE(text.IsEmpty());
    }
  }
  // Same status and text as the first row, which did show a box, so batch mode alone accounts for
  // the silence here.
  QNBatchModeScope batch(true);
  QNUIScript script;
  QNUIScriptScope scope(script);
  QNString text = "ORA-1 bad 1";
  EXPECT_TRUE(rdblink::ReportError(QNSuccess::Fail(kQNSqnError), false, text, "db").IsSuccess());
  EXPECT_TRUE(script.Shown().empty());
}

TEST(TraceInfo, MessagesOfASuccessAreTracedAndTheStatusIsPlainSuccess) {
  QNTrace::Enable(true);
  // The process id keeps test processes running at the same time from sharing one trace file.
  const std::string path = std::string(std::getenv("QN_BINARY_DIR") ? std::getenv("QN_BINARY_DIR") : "/tmp") +
                           "/rdblink-trace-" + std::to_string(getpid()) + ".txt";
  QNTrace::SetFile(path);
  MessageCursor cursor;
  cursor.pending = {{"changed database context", "01000", 5701}};
  QNString text;
  EXPECT_EQ(rdblink::TraceInfo(QNSuccess::Ok(kQNSqnInfo), {&cursor, nullptr, nullptr}, "ODBC", text),
            QNSuccess::Ok());
  // The first call is expected to have taken the only message. A failure passes through with its
  // code intact; only a success is reduced to plain success.
  EXPECT_EQ(rdblink::TraceInfo(QNSuccess::Fail(kQNSqnError), {&cursor, nullptr, nullptr}, "ODBC", text),
            QNSuccess::Fail(kQNSqnError));
  // Trace settings are global to the process, so they are undone before the checks below, where a
  // failed assertion would leave the test early.
  QNTrace::SetFile("");
  QNTrace::Enable(false);
  FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  // At most 255 bytes are read, so the expected lines must lie near the start of the trace.
  char buffer[256] = {0};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  // Removed before the last check, so a mismatch leaves no file behind.
  std::remove(path.c_str());
  // Searched for, not compared whole, because the trace may hold other text around it. The message
  // has the same form as in FormatError, with native code 5701 at its end.
  EXPECT_NE(std::string(buffer, n).find("From RDBMS:\nchanged database context 5701\n"), std::string::npos);
}

}  // namespace
