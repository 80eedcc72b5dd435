// The query panel's sample dialogs of `qnhost windows`.
#include "cmd_windows_panel.h"

#include <memory>
#include <string>
#include <vector>

#include "cmd_windows_pictures.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "qpan/condition_wizard.h"
#include "qpan/dataprovider.h"
#include "qpan/options_dialog.h"
#include "qpan/scope_dialog.h"
#include "qpan/sort_dialog.h"
#include "qpan/sql_dialog.h"
#include "qpan/value_choice.h"
#include "qtview/offscreen.h"
#include "query/condition.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "queryjson/query_reader.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "universe/universe_joins.h"
#include "universe_json/file_universe.h"
#include "valuekit/variables.h"

namespace {

// Revenue by country, sorted by country: every dialog's sample query.
constexpr const char* kSampleQuery = R"({"name": "Revenue by country", "requests": [{
  "results": [{"class": "Geography", "object": "Country"}, {"class": "Sales Measures", "object": "Revenue"}],
  "sorts": [{"class": "Geography", "object": "Country"}]}]})";
// The prompts the choice list offers: those of a statement the provider holds.
constexpr const char* kPromptedSql =
    "SELECT CITY_NAME FROM CITIES WHERE COUNTRY_NAME = @variable('Which country?')"
    " AND POPULATION > @variable('Above which population?')";
// The sample provider's row limits.
constexpr int32_t kUniverseMaxRows = 5000;
// Lower than the universe's 5000; QNHostDrawPanelOptions sets the universe's limit first, then
// this one.
constexpr int32_t kSampleMaxRows = 250;

// A data provider with the resource its options live in.
struct SampleProvider {
  SampleProvider() { provider.SetResource(resource.get()); }
  // The provider holds a plain pointer to the resource, so it is detached before the members are
  // destroyed.
  ~SampleProvider() { provider.SetResource(nullptr); }
  SampleProvider(const SampleProvider&) = delete;
  SampleProvider& operator=(const SampleProvider&) = delete;
  // Owns the resource. Declared before the provider, so it is destroyed after it.
  std::unique_ptr<QNDPResourceImpl> resource = std::make_unique<QNDPResourceImpl>();
  QNDataProviderImpl provider;
};

// The sample query on the universe, and its first request.
struct SampleQuery {
  std::unique_ptr<_QNQuery> query;
  // Valid only after ReadSampleQuery succeeded, which checks that request 0 exists. The query
  // keeps ownership, so the pointer must not outlive the sample.
  [[nodiscard]] _QNRequest* Request() const { return query->RequestAt(0); }
};

// On success the query is set and has a first request; the drawing functions rely on this and do
// not check again.
bool ReadSampleQuery(QNFileUniverse& universe, SampleQuery& sample, std::string& error) {
  std::string why;
  if (QNReadQueryJson(kSampleQuery, universe, sample.query, why).IsFailure() || !sample.query ||
      sample.query->RequestAt(0) == nullptr) {
    error = "the panel's sample query (revenue by country) does not fit the universe: " + why;
    return false;
  }
  return true;
}

bool DrawValueSelect(QNHostPictureFolder& pictures, QNFileUniverse& universe, const SampleQuery& sample,
                     std::string& error) {
  // The universe's contexts, as the SQL generator asks which to use.
  std::vector<QNValueSelectItem> items;
  // A universe may answer no contexts object or no list; both leave items empty. A list that was
  // given is handed back through ReleaseList once its rows are collected.
  if (QNUniverseContexts* contexts = universe.GetContexts()) {
    QNPtrList<QNUniverseContext>* list = contexts->GetContextList(0, 2);
    for (int i = 0; list != nullptr && i < list->Count(); ++i) {
      const QNUniverseContext* context = list->At(i);
      items.push_back({context->GetName(0), context->GetDescription()});
    }
    if (list != nullptr) contexts->ReleaseList(list);
  }
  // Keeps the dialog from opening with no rows when the universe has no contexts.
  if (items.empty()) items.push_back({QNString("Every table"), QNString("The universe has no contexts")});
  CQPValueSelectDialog logic;
  // The dialog gets the vector's address, so items is declared before logic and outlives it.
  logic.SetItems(&items);
  logic.SetName(*sample.query->GetName());
  QNOffscreenDialog window(logic);
  return pictures.Write(&window, "value-select.png", error);
}

// Generates the SQL before any dialog exists, so a failure ends with the generator's error number
// and no window.
bool DrawSqlDialog(QNHostPictureFolder& pictures, const SampleQuery& sample, std::string& error) {
  // The sample's tables meet in one context: no question is asked.
  auto generator = std::make_unique<_QNSqlGenerator>(sample.query.get());
  // Success needs both the answer 1 and a select tree.
  if (generator->Generate(QNChooseContexts, QNConfirmCartesianProduct) != 1 || generator->GetSelectTree() == nullptr) {
    error = "sql.png: the sample query's SQL cannot be generated: error " + std::to_string(generator->GetLastError());
    return false;
  }
  QNQpanDataProvider provider;
  CQPSqlDialog logic(nullptr, &provider, sample.query.get(), 1);
  // The dialog takes ownership here and the local pointer is empty afterwards, so the generator's
  // error has to be read above.
  logic.SetGenerator(std::move(generator));
  QNOffscreenDialog window(logic);
  return pictures.Write(&window, "sql.png", error);
}

bool DrawSortDialog(QNHostPictureFolder& pictures, const SampleQuery& sample, std::string& error) {
  CQPSortDialog logic(nullptr, sample.Request());
  // The window refers to logic, here as in the other drawing functions; declaring it second makes
  // it go first.
  QNOffscreenDialog window(logic);
  return pictures.Write(&window, "sort.png", error);
}

bool DrawScopeDialog(QNHostPictureFolder& pictures, const SampleQuery& sample, std::string& error) {
  QNScopeDialog logic(sample.query.get(), nullptr, nullptr);
  QNOffscreenDialog window(logic);
  return pictures.Write(&window, "scope.png", error);
}

// The wizard runs its own modal loop: its first page is drawn while it runs,
// then it is cancelled, leaving the condition as it was.
bool DrawWizard(QNHostPictureFolder& pictures, QNFileUniverse& universe, const SampleQuery& sample,
                std::string& error) {
  _QNRequest* request = sample.Request();
  _QNReqResultPart* results = request->ResultPart();
  // The last result is taken as the measure, so at least one other must stand before it. In the
  // sample, Country is at 0 and Revenue at 1: the count of 2 passes and index 1 is compared.
  if (results == nullptr || results->GetObjectCount() < 2) {
    error = "wizard.png: the sample query has no measure to compare";
    return false;
  }
  // Revenue compared with an aggregate, correlated on the other results.
  _QNReqCondition condition(request);
  condition.SetObjectId(results->GetObjectId(results->GetObjectCount() - 1), 0);
  condition.AddOperand(kQNOperandConstant);
  QNIntArray candidates;
  for (int i = 0; i < results->GetObjectCount(); ++i) candidates.Append(results->GetObjectId(i));
  bool drawn = false;
  // Must exist before Run, because the drawing happens inside the wizard's loop. Whatever window
  // opens is cancelled, so Run comes back even when the window was not the wizard or the picture
  // failed.
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    if (modal.WindowKind() != QNOffscreenModal::Kind::Wizard) {
      error = "wizard.png: another window opened in place of the wizard";
    } else {
      drawn = pictures.WriteModal(modal, "wizard.png", error);
    }
    modal.Cancel();
  });
  CQPComplexConditionWizard wizard(&universe, &condition, 0, &candidates, "Complex Condition Wizard");
  (void)wizard.Run();
  // Without a window the callback never ran, so drawn is still false and error needs a reason. A
  // reason already there is kept.
  if (!steps.Seen() && error.empty()) error = "wizard.png: the wizard did not open";
  return drawn;
}

}  // namespace

// Draws both pictures from one provider. If the second fails, options.png has already been
// written.
bool QNHostDrawPanelOptions(QNHostPictureFolder& pictures, std::string& error) {
  SampleProvider sample;
  if (sample.provider.SetUniverseMaxRows(kUniverseMaxRows).IsFailure() ||
      sample.provider.SetMaxRows(kSampleMaxRows).IsFailure()) {
    error = "options.png: the sample provider takes no row limit";
    return false;
  }
  {
    // The inner block closes the options window and its dialog before the prompts are listed and
    // the next dialog is built on the same provider.
    QNDPOptionsDialog logic(nullptr, sample.provider);
    QNOffscreenDialog window(logic);
    if (!pictures.Write(&window, "options.png", error)) return false;
  }
  // Run on the resource the provider points to, so the prompts are listed before the choice list
  // is built on that provider. The name passed to the dialog below repeats the statement's first
  // @variable text exactly.
  if (sample.resource->GetVariables()->ListPrompts(QNString(kPromptedSql)).IsFailure()) {
    error = "choice-list.png: the sample statement's prompts cannot be listed";
    return false;
  }
  CQPChoiceListDialog logic(nullptr, sample.provider, QNString("Which country?"));
  QNOffscreenDialog window(logic);
  return pictures.Write(&window, "choice-list.png", error);
}

// One sample query serves all five dialogs and outlives them. The && chain stops at the first
// failure, so error tells of that picture; those before it stay written and those after it are not
// tried.
bool QNHostDrawPanelDialogs(QNHostPictureFolder& pictures, QNFileUniverse& universe, std::string& error) {
  SampleQuery sample;
  if (!ReadSampleQuery(universe, sample, error)) return false;
  return DrawValueSelect(pictures, universe, sample, error) && DrawSqlDialog(pictures, sample, error) &&
         DrawSortDialog(pictures, sample, error) && DrawScopeDialog(pictures, sample, error) &&
         DrawWizard(pictures, universe, sample, error);
}
