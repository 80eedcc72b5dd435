// The fetch dialogs and the progress window in real windows, offscreen: the
// interrupt dialog's choices, the progress dialog's bar and stop button,
// every template control shown with its text, pictures that are not blank,
// and the progress window's stop button pressed while a real SQLite fetch
// runs on the UI thread.
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fetchcore/dialogs.h"
#include "fetchcore/texts.h"
#include "fixture.h"
#include "qtview/offscreen.h"
#include "testkit/temp_dir.h"
#include "utilkit/restext.h"
#include "viewkit/templates.h"

namespace {

QNString Text(int32_t n) { return QNResourceString(n); }

// The text a template line shows: its resource text or its literal.
QNString TemplateText(const QNTemplateControl& line) { return line.Text(); }

void ExpectEveryTemplateControlShown(const QNOffscreenDialog& window, int templateId) {
  const QNTemplate* layout = QNFindTemplate(templateId);
  ASSERT_NE(layout, nullptr) << templateId;
  for (const QNTemplateControl& line : layout->Controls()) {
    SCOPED_TRACE(line.id);
    EXPECT_TRUE(window.Has(line.id));
    EXPECT_TRUE(window.IsVisible(line.id));
    if (line.kind == QNControlKind::Button || line.kind == QNControlKind::Radio ||
        line.kind == QNControlKind::Static) {
      EXPECT_EQ(window.Text(line.id), TemplateText(line));
    }
  }
}

void ExpectPictureWithContent(const QNOffscreenDialog& window, const std::string& name) {
  const QNOffscreenPicture picture = window.Judge();
  EXPECT_TRUE(picture.hasContent) << picture.differingFraction;
  EXPECT_EQ(picture.width, picture.windowWidth);
  const std::filesystem::path png = QNTestTempDir("fetchcore-windows") / (name + ".png");
  EXPECT_TRUE(window.SavePng(png.string()));
  EXPECT_GT(std::filesystem::file_size(png), 0u);
}

struct FetchWindows : ::testing::Test {
  void SetUp() override { (void)QNOffscreenSession(); }
};

}  // namespace

TEST_F(FetchWindows, TheInterruptDialogOffersNoRestoreWithoutAResultToPutBack) {
  QNDAInterruptDlg logic(true, "DAC1");
  QNOffscreenDialog window(logic);
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.Title(), Text(kQNTextInterruptCaption));
  EXPECT_FALSE(window.IsEnabled(QNDAInterruptDlg::kControlFirstChoice + kQNDAChoiceRestore));
  EXPECT_EQ(window.Check(QNDAInterruptDlg::kControlFirstChoice + kQNDAChoiceKeep), 1);
  // A click on the disabled choice changes nothing.
  EXPECT_FALSE(window.Click(QNDAInterruptDlg::kControlFirstChoice + kQNDAChoiceRestore));
  EXPECT_EQ(window.Check(QNDAInterruptDlg::kControlFirstChoice + kQNDAChoiceRestore), 0);

  ASSERT_TRUE(window.Click(QNDAInterruptDlg::kControlFirstChoice + kQNDAChoiceDiscard));
  EXPECT_EQ(window.Check(QNDAInterruptDlg::kControlFirstChoice + kQNDAChoiceDiscard), 1);
  EXPECT_EQ(window.Check(QNDAInterruptDlg::kControlFirstChoice + kQNDAChoiceKeep), 0);
  EXPECT_EQ(logic.Choice(), kQNDAChoiceDiscard);
  ASSERT_TRUE(window.Click(kQNControlOK));
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), kQNDAChoiceDiscard);
}

TEST_F(FetchWindows, TheInterruptDialogShowsEveryControlWithItsTextAndThePicture) {
  QNDAInterruptDlg logic(false, "DAC1");
  QNOffscreenDialog window(logic);
  ASSERT_TRUE(window.IsOpen());
  ExpectEveryTemplateControlShown(window, QNDAInterruptDlg::kTemplate);
  EXPECT_TRUE(window.IsEnabled(QNDAInterruptDlg::kControlFirstChoice + kQNDAChoiceRestore));
  EXPECT_EQ(window.Text(QNDAInterruptDlg::kControlExplanation), Text(kQNTextInterruptExplanation));
  EXPECT_TRUE(window.HasImage(QNDAInterruptDlg::kControlPicture));
  ExpectPictureWithContent(window, "interrupt");
  // Escape is the cancel command: fetching goes on.
  window.Escape();
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), kQNDAChoiceGoOn);
}

TEST_F(FetchWindows, TheProgressDialogShowsItsRangeAndStops) {
  QNDAFetchProgressDlg logic(250, 0);
  QNOffscreenDialog window(logic);
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.Title(), "Fetching Progress ");
  ExpectEveryTemplateControlShown(window, QNDAFetchProgressDlg::kTemplate);
  EXPECT_EQ(window.Minimum(QNDAFetchProgressDlg::kControlProgress), 0);
  EXPECT_EQ(window.Maximum(QNDAFetchProgressDlg::kControlProgress), 250);
  ExpectPictureWithContent(window, "progress");
  EXPECT_FALSE(logic.StopRequested());
  ASSERT_TRUE(window.Click(QNDAFetchProgressDlg::kControlStop));
  EXPECT_TRUE(logic.StopRequested());
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), QNDAFetchProgressDlg::kControlStop);
}

TEST_F(FetchWindows, TheProgressWindowsStopIsSeenBetweenPacketsOfARealFetch) {
  const std::string file = NumberedRows("windows-stop", 250);
  QNSpyOwner owner;
  QNTestSqlAccess da("SQLite", file, {{"SELECT id FROM t ORDER BY id"}}, 10);
  da.SetName("DAC1");
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  // On the UI thread the factory makes the progress window itself, shown.
  ASSERT_NE(da.CreateStatusReporter(&QNMakeDAStatusReporter), nullptr);

  bool stopPressed = false;
  int rowsShownAtStop = -1;
  da.beforeFetch = [&](uint32_t packet) {
    if (packet != 3) return;
    // Queued, not sent: only the pump between packets delivers the press.
    QTimer::singleShot(0, [&] {
      for (QNModelessId id : QNUI::OpenModelessWindows()) {
        std::unique_ptr<QNOffscreenDialog> window = QNOffscreenDialog::ForModeless(id);
        if (!window || !window->Has(QNStatusText2Progress::kControlRowsBar)) continue;
        rowsShownAtStop = window->Value(QNStatusText2Progress::kControlRowsBar);
        stopPressed = window->Click(QNStatusIndicator::kControlStop);
      }
    });
  };
  // The interrupt dialog the stop brings up: stop and keep the rows.
  QNString modalTitle;
  QNOffscreenOnModal answer([&](QNOffscreenModal& modal) {
    modalTitle = modal.Title();
    if (QNOffscreenDialog* dialog = modal.Dialog()) (void)dialog->Click(kQNControlOK);
  });

  ASSERT_TRUE(da.Execute(1000, 0).IsSuccess()) << da.lastError;
  EXPECT_TRUE(stopPressed);
  // The window followed the reporter: its rows bar stood at the rows stored
  // when the second packet came in (the first packet's ten).
  EXPECT_EQ(rowsShownAtStop, 10);
  ASSERT_TRUE(answer.Seen());
  EXPECT_EQ(modalTitle, Text(kQNTextInterruptCaption));
  // Packets 1 and 2 are kept; the third, fetched as the user pressed stop, is not.
  EXPECT_EQ(RowCountOf(owner, "DAC1#1"), 20);
  EXPECT_EQ(da.IsPartial(), 1);
}
