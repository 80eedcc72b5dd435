// The data-provider options dialog: reads the provider's options into the
// controls when it opens and writes them back on OK.
#include "qpan/options_dialog.h"

#include "dataprovider/dataprovider.h"
#include "qpan/texts.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

namespace {

struct ControlText {
  int control;
  int32_t text;
};

// The row count field is bound in OnInit but has no entry, since it shows a number instead of a
// label.
constexpr ControlText kControlTexts[] = {
    {kQNControlOK, kQNTextOptionsOK},
    {kQNControlCancel, kQNTextOptionsCancel},
    {QNDPOptionsDialog::kControlHelp, kQNTextOptionsHelp},
    {QNDPOptionsDialog::kControlOptionsGroup, kQNTextOptionsGroup},
    {QNDPOptionsDialog::kControlDuplicatesGroup, kQNTextOptionsDuplicatesGroup},
    {QNDPOptionsDialog::kControlKeepDuplicates, kQNTextOptionsKeepDuplicates},
    {QNDPOptionsDialog::kControlRemoveDuplicates, kQNTextOptionsRemoveDuplicates},
    {QNDPOptionsDialog::kControlRowsGroup, kQNTextOptionsRowsGroup},
    {QNDPOptionsDialog::kControlAllRows, kQNTextOptionsAllRows},
    {QNDPOptionsDialog::kControlTenRows, kQNTextOptionsTenRows},
    {QNDPOptionsDialog::kControlTwentyRows, kQNTextOptionsTwentyRows},
    {QNDPOptionsDialog::kControlCustomRows, kQNTextOptionsCustomRows},
    {QNDPOptionsDialog::kControlNoRetrieve, kQNTextOptionsNoRetrieve},
};

struct RowChoiceButton {
  int control;
  QNDPRowLimitChoice choice;
};

// Read both ways: ShowChoices finds the button to check for a choice, OnEvent the choice for a
// clicked button. A row choice without an entry could be neither shown nor clicked.
constexpr RowChoiceButton kRowChoiceButtons[] = {
    {QNDPOptionsDialog::kControlAllRows, QNDPRowLimitChoice::AllRows},
    {QNDPOptionsDialog::kControlTenRows, QNDPRowLimitChoice::TenRows},
    {QNDPOptionsDialog::kControlTwentyRows, QNDPRowLimitChoice::TwentyRows},
    {QNDPOptionsDialog::kControlCustomRows, QNDPRowLimitChoice::Custom},
};

// A universe limit outside 1..32000 (none, or one the field cannot show)
// leaves the field its own upper end.
int32_t CountFieldMaximum(int32_t universeLimit) {
  // A limit of 5000 becomes the maximum as it is; 0 and 40000 both give 32000.
  return universeLimit >= 1 && universeLimit <= QNDPOptionsDialog::kCountFieldMaximum
             ? universeLimit
             : QNDPOptionsDialog::kCountFieldMaximum;
}

// The universe limit is compared first, so it wins over the fixed choices. Under a limit of 500, a
// row limit of 500 or 800 reads as AllRows; a smaller one is then matched against the two presets
// and is Custom if neither fits.
QNDPRowLimitChoice ChoiceOfLimit(int32_t rowLimit, int32_t universeLimit) {
  if (rowLimit >= universeLimit) return QNDPRowLimitChoice::AllRows;
  if (rowLimit == QNDPOptionsDialog::kTenRows) return QNDPRowLimitChoice::TenRows;
  if (rowLimit == QNDPOptionsDialog::kTwentyRows) return QNDPRowLimitChoice::TwentyRows;
  return QNDPRowLimitChoice::Custom;
}

}  // namespace

// The provider is written to only in Apply, which runs on OK, so a dialog ended another way leaves
// the options as they were.
int QNDPOptionsDialog::Run() { return QNUI::RunModal(*this, kQNControlCancel); }

QNString QNDPOptionsDialog::Title() const { return QNResourceString(kQNTextOptionsCaption); }

bool QNDPOptionsDialog::OnInit(QNDialogState& state) {
  if (!state.Bind({kQNControlOK, kQNControlCancel, kControlHelp, kControlKeepDuplicates, kControlRemoveDuplicates,
                   kControlAllRows, kControlTenRows, kControlTwentyRows, kControlCustomRows, kControlRowCount,
                   kControlNoRetrieve, kControlDuplicatesGroup, kControlRowsGroup, kControlOptionsGroup}))
    return false;
  for (const ControlText& entry : kControlTexts) state.SetText(entry.control, QNResourceString(entry.text));

  // A provider without resource answers failures: the dialog then shows all
  // rows, no duplicate choice and retrieval on.
  rowLimit_ = kAllRows;
  universeLimit_ = 0;
  (void)provider_.GetMaxRows(rowLimit_);
  (void)provider_.GetUniverseMaxRows(universeLimit_);
  state.SetNumberRange(kControlRowCount, 0, CountFieldMaximum(universeLimit_));
  state.SetNumberStep(kControlRowCount, kCountFieldStep);

  rowChoice_ = ChoiceOfLimit(rowLimit_, universeLimit_);
  if (rowChoice_ == QNDPRowLimitChoice::Custom) state.SetNumber(kControlRowCount, rowLimit_);

  int32_t keep = 0;
  // Only 1 means keep; any other value read means remove. A failed read gives NotRead, which
  // checks neither button and keeps Apply from writing a value the user never chose.
  if (provider_.GetDuplicateRows(keep)) {
    duplicates_ = keep == 1 ? QNDPDuplicateChoice::Keep : QNDPDuplicateChoice::Remove;
  } else {
    duplicates_ = QNDPDuplicateChoice::NotRead;
  }

  int32_t retrieve = 1;
  provider_.GetRetrieveData(retrieve);
  // The box states the opposite of the provider's option: a stored 0 ticks it, and Apply turns the
  // tick back into 0.
  noRetrieve_ = retrieve == 0;
  state.SetCheck(kControlNoRetrieve, noRetrieve_ ? 1 : 0);
  state.Enable(kControlNoRetrieve, true);

  ShowChoices(state);
  return true;
}

// Redraws the duplicate and row choices from the members; the buttons only mirror them. It has to
// run after each change to duplicates_ or rowChoice_.
void QNDPOptionsDialog::ShowChoices(QNDialogState& state) const {
  state.SetCheck(kControlKeepDuplicates, duplicates_ == QNDPDuplicateChoice::Keep ? 1 : 0);
  state.SetCheck(kControlRemoveDuplicates, duplicates_ == QNDPDuplicateChoice::Remove ? 1 : 0);
  for (const RowChoiceButton& button : kRowChoiceButtons)
    state.SetCheck(button.control, button.choice == rowChoice_ ? 1 : 0);
  const bool custom = rowChoice_ == QNDPRowLimitChoice::Custom;
  state.Enable(kControlRowCount, custom);
  state.Show(kControlRowCount, custom);
}

bool QNDPOptionsDialog::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  // The count is kept in rowLimit_ at each change, because Apply takes the custom count from there
  // and has no access to the controls.
  if (event.kind == QNDialogEvent::Kind::Change && event.control == kControlRowCount) {
    rowLimit_ = state.NumberValue(kControlRowCount);
    return true;
  }
  if (event.kind != QNDialogEvent::Kind::Click) return false;
  switch (event.control) {
    case kControlKeepDuplicates: duplicates_ = QNDPDuplicateChoice::Keep; break;
    case kControlRemoveDuplicates: duplicates_ = QNDPDuplicateChoice::Remove; break;
    // Returns at once, as ShowChoices does not draw this box.
    case kControlNoRetrieve: noRetrieve_ = state.Check(kControlNoRetrieve) != 0; return true;
    case kQNControlOK:
      Apply();
      state.End(kQNControlOK);
      return true;
    default: {
      // A control with neither a case above nor a table entry, such as Cancel or Help, is reported
      // as unhandled and changes nothing.
      bool handled = false;
      for (const RowChoiceButton& button : kRowChoiceButtons) {
        if (button.control != event.control) continue;
        rowChoice_ = button.choice;
        handled = true;
      }
      if (!handled) return false;
      break;
    }
  }
  ShowChoices(state);
  return true;
}

void QNDPOptionsDialog::Apply() {
  // Starting value for AllRows, whose case below changes nothing.
  int32_t rows = kAllRows;
  switch (rowChoice_) {
    case QNDPRowLimitChoice::TenRows: rows = kTenRows; break;
    case QNDPRowLimitChoice::TwentyRows: rows = kTwentyRows; break;
    case QNDPRowLimitChoice::Custom:
      rows = rowLimit_;
      // A universe limit of 0 sets no cap. With a limit of 500, a custom 800 is written as 500 and
      // 300 stays 300.
      if (universeLimit_ != 0 && universeLimit_ < rows) rows = universeLimit_;
      break;
    case QNDPRowLimitChoice::AllRows: break;
  }
  (void)provider_.SetMaxRows(rows);
  if (duplicates_ != QNDPDuplicateChoice::NotRead)
    (void)provider_.SetDuplicateRows(duplicates_ == QNDPDuplicateChoice::Keep ? 1 : 0);
  provider_.SetRetrieveData(noRetrieve_ ? 0 : 1);
}
