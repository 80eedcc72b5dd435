// The query panel without a window system: a query-technique provider over
// the sample retail universe (samples/retail.json, no database), its owner
// granting the rights of a table, a panel callback that records every call,
// and the controller with its window open on a dialog state of the test
// (QNPanelBase::OpenWindow), so that commands, tab events and pane clicks are
// delivered one by one without a modal loop. Settings go to a folder of the
// test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataprovider/panel_callback.h"
#include "groundlib/collections.h"
#include "qpan/dataprovider.h"
#include "qpan/query_panel.h"
#include "switchboard/busclient.h"
#include "testkit/environment.h"
#include "viewkit/dialog.h"

class QNFileUniverse;
class QNUniverseItem;

namespace qpan_panel {

// The rights the owner grants: code -> answer; a code not in the table is
// refused (0). Every question is recorded.
class RightsOwner : public QNBusClient {
 public:
  int IsRightGranted(int32_t code) override;

  std::map<int32_t, int> rights;
  std::vector<int32_t> asked;
};

// One call of the panel callback, as the callback saw it.
struct CallbackCall {
  int32_t code = 0;
  QNPanelCallbackRecord record;
  bool extraGiven = false;
};

// What the recording callback answers and fills: the answer per code (0
// when not given) and the values of the host list (code 1).
struct CallbackScript {
  std::map<int32_t, int> answers;
  QNStringList hostValues;
  std::vector<CallbackCall> calls;

  [[nodiscard]] int CountOf(int32_t code) const;
};

// The callback handed to panels: records into the fixture's script.
int RecordingCallback(int32_t code, QNPanelCallbackRecord* record, void* extra);

// Every right of the panel granted.
[[nodiscard]] std::map<int32_t, int> AllRights();

class QueryPanelFixture : public ::testing::Test {
 protected:
  QueryPanelFixture();
  ~QueryPanelFixture() override;
  void SetUp() override;
  void TearDown() override;

  // The provider's query read from a query description (docs/query-format.md)
  // over the sample universe.
  ::testing::AssertionResult SetQueryJson(const std::string& json);
  // A panel on the provider in `mode` (default: the default panel), built
  // but not open; the previous panel goes first.
  QNQueryPanel& MakePanel(int32_t mode = kQNPanelModeDefault, bool withCallback = true,
                          std::optional<int32_t> excludedObject = std::nullopt);
  // MakePanel, then its window opened on the fixture's state.
  ::testing::AssertionResult OpenPanel(int32_t mode = kQNPanelModeDefault, bool withCallback = true);
  // Closes the window (settings saved) and deletes the panel.
  void ClosePanel();

  // Delivers one event to the open window: a press on a control (a command,
  // a button), a tab event.
  bool Press(int control);
  bool ClickTab(int tab);

  // The universe object (or predefined condition) named "Class\Name"; null
  // when the universe has none.
  [[nodiscard]] QNUniverseItem* FindObject(std::string_view path) const;
  [[nodiscard]] int32_t ObjectId(std::string_view path) const;
  [[nodiscard]] QNUniverseItem* FindCondition(std::string_view path) const;
  // Selects the object (or class, for a path without "\") in the panel's
  // class-and-object tree; false when the tree or the node is missing.
  bool SelectInTree(std::string_view path);

  // The "Query" stream form of a query (what a document stores).
  [[nodiscard]] static std::vector<uint8_t> QueryBytes(const _QNQuery& query);
  // The provider's query's stream form.
  [[nodiscard]] std::vector<uint8_t> ProviderQueryBytes() const;

  std::filesystem::path dir_;
  QNTestEnvironment environment_;
  std::unique_ptr<QNFileUniverse> universe_;
  RightsOwner owner_;
  std::unique_ptr<QNQpanDataProvider> provider_;
  CallbackScript callback_;
  std::unique_ptr<QNDialogState> state_;
  std::unique_ptr<QNQueryPanel> panel_;
  int waitDepthAtStart_ = 0;
};

// A query of one request showing the given objects ("Class\Name" each).
[[nodiscard]] std::string ResultsQuery(const std::vector<std::string>& objects);

}  // namespace qpan_panel
