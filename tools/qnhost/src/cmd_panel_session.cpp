// The panel sessions of `qnhost panel` (cmd_panel_session.h).
#include "cmd_panel_session.h"

#include <memory>
#include <utility>

#include "qpan/query_panel.h"
#include "stmtforge/sql_generator.h"

// Passes every call to the registered factory's session and notes how it ended.
class QNHostPanelSessions::RecordingSession : public QNQpanPanelSession {
 public:
  // Takes over the inner session but only refers to the owner, which must outlive it.
  RecordingSession(QNHostPanelSessions& owner, std::unique_ptr<QNQpanPanelSession> inner)
      : owner_(owner), inner_(std::move(inner)) {}

  void SetKeepSQL(int32_t flag) override { inner_->SetKeepSQL(flag); }
  void SetGenerator(std::unique_ptr<_QNSqlGenerator> generator) override { inner_->SetGenerator(std::move(generator)); }
  int32_t RunModal() override {
    const int32_t answer = inner_->RunModal();
    // Zero means the panel did not open: the count and the last exit code then stay untouched, so
    // a caller should look at the count before trusting the code.
    if (answer != 0) {
      ++owner_.opened_;
      owner_.lastExitCode_ = inner_->GetExitCode();
    }
    return answer;
  }
  [[nodiscard]] int32_t GetExitCode() const override { return inner_->GetExitCode(); }
  [[nodiscard]] int32_t GetKeepSQL() const override { return inner_->GetKeepSQL(); }
  std::unique_ptr<_QNSqlGenerator> TakeGenerator() override { return inner_->TakeGenerator(); }

 private:
  QNHostPanelSessions& owner_;
  std::unique_ptr<QNQpanPanelSession> inner_;
};

// A query panel of the host's own, known to the host while it runs.
class QNHostPanelSessions::HeldSession : public QNQpanPanelSession {
 public:
  // The panel is a member, built together with the session, so it exists before RunModal and its
  // settings can be passed on at once.
  HeldSession(QNHostPanelSessions& owner, const QNQpanPanelArguments& arguments)
      : owner_(owner),
        panel_(arguments.provider, arguments.prefix.view(), arguments.title.view(), arguments.mode,
               arguments.callback, arguments.excludedObject) {}

  void SetKeepSQL(int32_t flag) override { panel_.SetKeepSQL(flag); }
  void SetGenerator(std::unique_ptr<_QNSqlGenerator> generator) override { panel_.SetGenerator(std::move(generator)); }
  int32_t RunModal() override {
    // Set only for the length of the modal call, so that the host can reach the open panel
    // meanwhile. It is cleared afterwards because the panel dies with this session.
    owner_.running_ = &panel_;
    const int32_t answer = panel_.RunModal();
    owner_.running_ = nullptr;
    if (answer != 0) {
      ++owner_.opened_;
      owner_.lastExitCode_ = panel_.GetExitCode();
    }
    return answer;
  }
  [[nodiscard]] int32_t GetExitCode() const override { return panel_.GetExitCode(); }
  [[nodiscard]] int32_t GetKeepSQL() const override { return panel_.GetKeepSQL(); }
  std::unique_ptr<_QNSqlGenerator> TakeGenerator() override { return panel_.TakeGenerator(); }

 private:
  QNHostPanelSessions& owner_;
  QNQueryPanel panel_;
};

// Puts a wrapper in place of the panel factory for as long as this object lives.
QNHostPanelSessions::QNHostPanelSessions(Source source) {
  // The query panel's own factory first, so that the one before it is what
  // comes back at the end.
  previous_ = QNRegisterQueryPanel();
  // Registering an empty factory hands back the current one, here the query panel's own, which the
  // wrapper then calls.
  registered_ = QNRegisterQpanPanelFactory({});
  QNQpanPanelFactory wrapper;
  if (source == Source::Held) {
    // The wrapper captures this object, so it must not stay registered after the object is gone;
    // the destructor sees to that.
    wrapper = [this](const QNQpanPanelArguments& arguments) -> std::unique_ptr<QNQpanPanelSession> {
      ++built_;
      return std::make_unique<HeldSession>(*this, arguments);
    };
  } else {
    wrapper = [this](const QNQpanPanelArguments& arguments) -> std::unique_ptr<QNQpanPanelSession> {
      std::unique_ptr<QNQpanPanelSession> inner = registered_ ? registered_(arguments) : nullptr;
      // A panel that could not be made is not counted, which keeps "none built" apart from "built
      // but never opened".
      if (!inner) return nullptr;
      ++built_;
      return std::make_unique<RecordingSession>(*this, std::move(inner));
    };
  }
  (void)QNRegisterQpanPanelFactory(std::move(wrapper));
}

// Puts back the factory found before construction, not the query panel's own. Nested objects must
// therefore end in reverse order.
QNHostPanelSessions::~QNHostPanelSessions() { (void)QNRegisterQpanPanelFactory(std::move(previous_)); }
