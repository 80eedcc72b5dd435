// The query panel fixture: the sample universe, the provider, the owner's
// rights, the recording callback and the panel's window on a test state.
#include "query_panel_fixture.h"

#include <utility>

#include "objpick/cls_obj_tree_list.h"
#include "qpan/panel_list_objects.h"
#include "qpan/query_panes.h"
#include "queryjson/query_reader.h"
#include "streams.h"
#include "testkit/temp_dir.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "universe_json/file_universe.h"
#include "utilkit/batchmode.h"
#include "viewkit/notify_codes.h"
#include "viewkit/ui.h"

namespace qpan_panel {

namespace {

// The bus-client kind of a document manager's providers: their panel opens
// in its default mode and the operator list shows every operator.
constexpr int32_t kDefaultProviderKind = 1;

// RecordingCallback is a free function that is handed no fixture, so it finds the running test's
// script through this pointer. SetUp points it at callback_ and TearDown clears it once the panel
// is gone. There is one pointer for the whole program, so two fixtures cannot record at once.
CallbackScript* gScript = nullptr;

// "Class\Name" split at its first backslash; the name empty without one.
std::pair<std::string_view, std::string_view> SplitPath(std::string_view path) {
  // Later backslashes stay in the name: "A\B\C" gives "A" and "B\C". Both parts are views into the
  // caller's characters and must not outlive them.
  const size_t at = path.find('\\');
  if (at == std::string_view::npos) return {path, {}};
  return {path.substr(0, at), path.substr(at + 1)};
}

}  // namespace

// The question is logged before the lookup, so refused and unknown codes show up in asked too, in
// order and with repeats. find is used because operator[] would add a 0 entry to the table for an
// unknown code.
int RightsOwner::IsRightGranted(int32_t code) {
  asked.push_back(code);
  const auto at = rights.find(code);
  return at == rights.end() ? 0 : at->second;
}

// Neither SetUp nor TearDown clears the calls, so the count runs on when a test calls both between
// its cases.
int CallbackScript::CountOf(int32_t code) const {
  int count = 0;
  for (const CallbackCall& call : calls) count += call.code == code ? 1 : 0;
  return count;
}

int RecordingCallback(int32_t code, QNPanelCallbackRecord* record, void* extra) {
  if (gScript == nullptr) return 0;
  CallbackCall call;
  call.code = code;
  // The record is copied so that a test can still read it after the call; a null record leaves the
  // default values.
  if (record != nullptr) call.record = *record;
  call.extraGiven = extra != nullptr;
  gScript->calls.push_back(call);
  // The cast trusts the code: extra is taken as a QNStringList for this one code and is otherwise
  // just noted as given or not. The list is filled even when no answer is set and the call returns
  // 0.
  if (code == kQNPanelCallbackFillHostList && extra != nullptr)
    *static_cast<QNStringList*>(extra) = gScript->hostValues;
  const auto at = gScript->answers.find(code);
  return at == gScript->answers.end() ? 0 : at->second;
}

std::map<int32_t, int> AllRights() {
  return {{kQNRightViewSQL, 1},
          {kQNRightEditQuery, 1},
          {kQNRightEditSQL, 1},
          {kQNRightRefreshUniverse, 1},
          {kQNRightListsOfValues, 1}};
}

// ResultsQuery({"A\B"}) lists one result, {"class": "A", "object": "B"}. The names go in without
// JSON escaping, so they must hold no quotes or further backslashes.
std::string ResultsQuery(const std::vector<std::string>& objects) {
  std::string results;
  for (const std::string& object : objects) {
    const auto [cls, name] = SplitPath(object);
    if (!results.empty()) results += ", ";
    results += R"({"class": ")" + std::string(cls) + R"(", "object": ")" + std::string(name) + R"("})";
  }
  return R"({"name": "Panel", "requests": [{"results": [)" + results + "]}]}";
}

QueryPanelFixture::QueryPanelFixture() = default;

QueryPanelFixture::~QueryPanelFixture() = default;

void QueryPanelFixture::SetUp() {
  dir_ = QNTestTempDir("qpan-panel");
  // A failed ASSERT ends SetUp and skips the test body, but TearDown still runs, so TearDown has
  // to cope with members that were not made yet.
  ASSERT_TRUE(environment_.Set("QN_CONFIG_DIR", dir_.string()));
  QNBatchMode::Set(false);
  QNString error;
  ASSERT_TRUE(QNFileUniverse::FromFile(QN_RETAIL_UNIVERSE, {}, universe_, error).IsSuccess()) << error.str();
  owner_.rights = AllRights();
  provider_ = std::make_unique<QNQpanDataProvider>(&owner_);
  provider_->SetKind(kDefaultProviderKind);
  gScript = &callback_;
  waitDepthAtStart_ = QNUI::WaitDepth();
}

// The order matters: the panel holds a plain pointer to the provider, so it goes first, and
// gScript is cleared after that so that calls made while closing are still recorded.
void QueryPanelFixture::TearDown() {
  ClosePanel();
  // Every panel operation leaves the wait state as it found it.
  EXPECT_EQ(QNUI::WaitDepth(), waitDepthAtStart_);
  provider_.reset();
  universe_.reset();
  gScript = nullptr;
  environment_.Restore();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

::testing::AssertionResult QueryPanelFixture::SetQueryJson(const std::string& json) {
  // The provider gets the query after a successful read; on failure it keeps the one it had.
  std::unique_ptr<_QNQuery> query;
  std::string error;
  if (QNReadQueryJson(json, *universe_, query, error).IsFailure()) return ::testing::AssertionFailure() << error;
  provider_->SetQuery(std::move(query));
  return ::testing::AssertionSuccess();
}

// The returned reference ends with the next MakePanel, OpenPanel or ClosePanel.
QNQueryPanel& QueryPanelFixture::MakePanel(int32_t mode, bool withCallback, std::optional<int32_t> excludedObject) {
  ClosePanel();
  panel_ = std::make_unique<QNQueryPanel>(provider_.get(), kQNPanelPrefix, kQNPanelTitle, mode,
                                          withCallback ? &RecordingCallback : nullptr, excludedObject);
  return *panel_;
}

::testing::AssertionResult QueryPanelFixture::OpenPanel(int32_t mode, bool withCallback) {
  QNQueryPanel& panel = MakePanel(mode, withCallback);
  // The state is made after MakePanel, whose ClosePanel call would otherwise delete it again.
  state_ = std::make_unique<QNDialogState>();
  if (panel.GetEditorPane() == nullptr) return ::testing::AssertionFailure() << "no condition-editor pane";
  if (!panel.OpenWindow(*state_, panel.GetEditorPane())) return ::testing::AssertionFailure() << "window not opened";
  return ::testing::AssertionSuccess();
}

// The window was opened on state_, so the state is deleted last. Calling this twice, or with no
// panel, does no harm.
void QueryPanelFixture::ClosePanel() {
  if (panel_) panel_->CloseWindow();
  panel_.reset();
  state_.reset();
}

bool QueryPanelFixture::Press(int control) {
  if (!panel_) return false;
  QNDialogEvent event;
  event.control = control;
  event.code = kQNNotifyPress;
  return panel_->Deliver(event);
}

bool QueryPanelFixture::ClickTab(int tab) {
  if (!panel_) return false;
  QNDialogEvent event;
  event.kind = QNDialogEvent::Kind::Select;
  event.control = kQNPanelTabControlId;
  event.code = kQNNotifyListSelect;
  event.detail = tab;
  return panel_->Deliver(event);
}

QNUniverseItem* QueryPanelFixture::FindObject(std::string_view path) const {
  const auto [cls, name] = SplitPath(path);
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  const int32_t id = dictionary->FindObjectId(cls, name);
  return id > 0 ? dictionary->GetObject(id) : nullptr;
}

int32_t QueryPanelFixture::ObjectId(std::string_view path) const {
  QNUniverseItem* item = FindObject(path);
  return item ? item->GetId() : 0;
}

QNUniverseItem* QueryPanelFixture::FindCondition(std::string_view path) const {
  const auto [cls, name] = SplitPath(path);
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  const int32_t id = dictionary->FindConditionId(cls, name);
  return id > 0 ? dictionary->GetCondition(id) : nullptr;
}

// A name that is both an object and a predefined condition selects the object, because the
// condition is looked up second.
bool QueryPanelFixture::SelectInTree(std::string_view path) {
  QNCOTreeList* tree = panel_ ? panel_->GetTree() : nullptr;
  if (tree == nullptr) return false;
  const auto [cls, name] = SplitPath(path);
  QNUniverseItem* item = nullptr;
  if (name.empty()) {
    QNUniverseDictionary* dictionary = universe_->GetDictionary();
    const int32_t id = dictionary->FindClassId(cls);
    item = id > 0 ? dictionary->GetClass(id) : nullptr;
  } else {
    item = FindObject(path);
    if (item == nullptr) item = FindCondition(path);
  }
  if (item == nullptr || tree->SelectItem(item) < 0) return false;
  (void)tree->GatherSelection();
  return true;
}

std::vector<uint8_t> QueryPanelFixture::QueryBytes(const _QNQuery& query) {
  std::vector<uint8_t> bytes;
  // A failed encoding marks the test as failed but does not stop it; the bytes written so far are
  // returned.
  EXPECT_TRUE(QNQpanEncodeQuery(query, bytes).IsSuccess());
  return bytes;
}

std::vector<uint8_t> QueryPanelFixture::ProviderQueryBytes() const {
  const _QNQuery* query = provider_->GetQpanQuery();
  return query ? QueryBytes(*query) : std::vector<uint8_t>{};
}

}  // namespace qpan_panel
