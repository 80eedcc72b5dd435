// The seam between the query-technique data provider and the windows that
// edit its query. The provider's panel-and-run loop (RunPanel) works on an
// abstract panel session; the windows layer registers the factory that
// builds the real query panel, tests register a scripted one. Without a
// registered factory there is no panel: RunPanel fails as for a panel that
// did not open.
//
// One session is one modal editing:
//   1. the loop hands it the keep-SQL flag and the generator (the session
//      owns the generator while it runs: the SQL dialog may replace it);
//   2. RunModal answers 0 when the panel did not open, else its answer;
//   3. the loop reads the exit code (2 cancel, 41783 accept, 42116 run),
//      the keep-SQL flag, and takes the generator back (which may be null).
// An accepted or run panel commits its working query through
// QNQpanDataProvider::SetQuery before it ends.
//
// The contexts chooser is the second hook of the windows: the SQL
// generator asks it which contexts a request is to use when the universe
// offers several. Without one, no context is chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dataprovider/dataprovider.h"
#include "groundlib/collections.h"
#include "groundlib/qnstring.h"

class QNQpanDataProvider;
class QNUniverseContext;
class _QNSqlGenerator;

// Exit codes of a panel session.
inline constexpr int32_t kQNPanelExitCancel = 2;
inline constexpr int32_t kQNPanelExitAccept = 41783;
inline constexpr int32_t kQNPanelExitRun = 42116;

// Panel modes the provider chooses (what differs is the panel's business).
inline constexpr int32_t kQNPanelModeNotOpened = -1;
inline constexpr int32_t kQNPanelModeCallback = 1;
inline constexpr int32_t kQNPanelModeDefault = 2;
inline constexpr int32_t kQNPanelModeAllPermissions = 4;
inline constexpr int32_t kQNPanelModeListOfValues = 5;

// What the loop builds a panel with.
inline constexpr const char kQNPanelPrefix[] = "QN";
inline constexpr const char kQNPanelTitle[] = "Classes and &Objects";

class QNQpanPanelSession {
 public:
  QNQpanPanelSession() = default;
  QNQpanPanelSession(const QNQpanPanelSession&) = delete;
  QNQpanPanelSession& operator=(const QNQpanPanelSession&) = delete;
  virtual ~QNQpanPanelSession() = default;

  // Before RunModal.
  virtual void SetKeepSQL(int32_t flag) = 0;
  virtual void SetGenerator(std::unique_ptr<_QNSqlGenerator> generator) = 0;

  // Opens the panel and returns when it closes; 0 when it did not open.
  virtual int32_t RunModal() = 0;

  // After RunModal.
  [[nodiscard]] virtual int32_t GetExitCode() const = 0;
  [[nodiscard]] virtual int32_t GetKeepSQL() const = 0;
  virtual std::unique_ptr<_QNSqlGenerator> TakeGenerator() = 0;
};

// The panel's constructor arguments.
struct QNQpanPanelArguments {
  QNQpanDataProvider* provider = nullptr;  // borrowed; holds a query with a universe
  QNString prefix;
  QNString title;
  int32_t mode = kQNPanelModeNotOpened;
  QNPanelCallback callback = nullptr;
  std::optional<int32_t> excludedObject;   // the object whose list of values is defined
};

// Builds a session, or null when no panel can be made.
using QNQpanPanelFactory = std::function<std::unique_ptr<QNQpanPanelSession>(const QNQpanPanelArguments&)>;

// Registers the factory (an empty one removes it) and answers the one it replaced.
QNQpanPanelFactory QNRegisterQpanPanelFactory(QNQpanPanelFactory factory);
// A session from the registered factory; null without factory.
std::unique_ptr<QNQpanPanelSession> QNMakeQpanPanel(const QNQpanPanelArguments& arguments);

// Chooses among the candidate contexts of one request (named `requestName`).
// Answers the chosen ones (borrowed from the universe, like the candidates);
// an empty answer chooses none.
using QNQpanContextChooser = std::function<std::vector<QNUniverseContext*>(
    const QNPtrList<QNUniverseContext>& candidates, const QNString& requestName)>;

// Registers the chooser (an empty one removes it) and answers the one it replaced.
QNQpanContextChooser QNRegisterQpanContextChooser(QNQpanContextChooser chooser);
// The registered chooser; empty when none.
[[nodiscard]] const QNQpanContextChooser& QNGetQpanContextChooser();
