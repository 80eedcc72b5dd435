// The frame without a window: commands with their enabling and checks, the
// message filter, accelerators, bars from templates, the tab control, panes
// and help contexts, and the settings round trip.
#include <gtest/gtest.h>

#include <cstdlib>

#include "panelbase/frame.h"
#include "settingslib/settings.h"
#include "testkit/temp_dir.h"

namespace {

// viewkit's indicator summary: three statics, 1001 to 1003.
constexpr int kBarTemplate = 24112;
// Bar ids are the caller's choice. The tests use the next value, 0xE806, as the id of a bar that
// does not exist.
constexpr int kHelpBar = 0xE805;

TEST(CommandTable, EnablingAndChecksComeFromTheUpdaters) {
  QNCommandTable table;
  int runs = 0;
  // The updater captures these locals by reference and is asked again on each Status call, so
  // changing them below changes the command's state without adding it again.
  bool enabled = false;
  bool checked = true;
  ASSERT_TRUE(table.Add(41906, [&] { ++runs; }, [&] { return QNCommandStatus{enabled, checked}; }));
  ASSERT_TRUE(table.Add(42117, [&] { runs += 10; }));
  ASSERT_TRUE(table.Add(41782, nullptr));
  // A refused Add leaves the first registration alone. The Execute of 41906 further down still
  // reaches the counting handler, not this empty one.
  EXPECT_FALSE(table.Add(41906, [] {})) << "an id twice";
  EXPECT_FALSE(table.Add(0, [] {})) << "id 0";

  // The check is reported even while the command is disabled, but Execute checks the enabling
  // first and refuses without running the handler.
  EXPECT_EQ(table.Status(41906), (QNCommandStatus{false, true}));
  EXPECT_FALSE(table.Execute(41906));
  enabled = true;
  checked = false;
  EXPECT_EQ(table.Status(41906), (QNCommandStatus{true, false}));
  EXPECT_TRUE(table.Execute(41906));
  // A command added without an updater counts as enabled and unchecked as long as it has a
  // handler.
  EXPECT_EQ(table.Status(42117), (QNCommandStatus{true, false}));
  EXPECT_TRUE(table.Execute(42117));
  // One run of 41906 adds 1 and one run of 42117 adds 10. Had the refused Execute run its handler
  // as well, the sum would be 12.
  EXPECT_EQ(runs, 11);
  // A command without a handler is shown but runs nothing; an unknown one
  // is disabled.
  EXPECT_FALSE(table.Status(41782).enabled);
  EXPECT_FALSE(table.Execute(41782));
  EXPECT_FALSE(table.Status(1).enabled);
  EXPECT_FALSE(table.Execute(1));
  // Ids come back in the order of adding, not sorted: 41782 is the smallest and stands last. The
  // refused duplicate and id 0 left no entry.
  EXPECT_EQ(table.Ids(), (std::vector<int>{41906, 42117, 41782}));
}

// A frame whose filter takes the keys and commands of a "mode 1" panel.
class FilteringFrame : public C3PaneFrameWnd {
 public:
  FilteringFrame() : C3PaneFrameWnd("Query Panel", 6448) {}
  bool filtering = false;
  std::vector<std::pair<QNPanelMessage::Kind, int>> filtered;
  // Each message is recorded before the answer is chosen, so the list also shows those the filter
  // let through. A nonzero answer means handled and stops the frame's own processing.
  int FilterMessage(const QNPanelMessage& message) override {
    filtered.emplace_back(message.kind, message.value);
    return filtering ? 1 : 0;
  }
};

TEST(Frame, FilterSeesKeysAndCommandsFirst) {
  FilteringFrame frame;
  int help = 0;
  frame.Commands().Add(42257, [&] { ++help; });
  // No command 41000 is in the table, so the help count can reach 2 only if the key now leads to
  // 42257.
  frame.SetAccelerator(kQNKeyF1, 41000);
  frame.SetAccelerator(kQNKeyF1, 42257);  // replaces the first mapping
  EXPECT_TRUE(frame.HandleKey(kQNKeyF1));
  EXPECT_TRUE(frame.HandleCommand(42257));
  EXPECT_EQ(help, 2);
  EXPECT_FALSE(frame.HandleKey(kQNKeyEscape)) << "no accelerator";
  EXPECT_FALSE(frame.HandleCommand(4711)) << "no command";

  frame.filtering = true;
  EXPECT_TRUE(frame.HandleKey(kQNKeyF1));
  EXPECT_TRUE(frame.HandleCommand(42257));
  EXPECT_EQ(help, 2) << "handled by the filter";
  // Four calls came before filtering was switched on, including the unanswered Escape and 4711,
  // and two after. F1 counts once: the command its accelerator leads to is not offered to the
  // filter a second time, which would make more than six.
  ASSERT_EQ(frame.filtered.size(), 6u);
  EXPECT_EQ(frame.filtered[4], std::make_pair(QNPanelMessage::Kind::Key, kQNKeyF1));
  EXPECT_EQ(frame.filtered[5], std::make_pair(QNPanelMessage::Kind::Command, 42257));
}

TEST(Frame, CommandControlsFollowTheUpdaters) {
  C3PaneFrameWnd frame("Panel", 0);
  bool wrap = false;
  // The handler flips the flag that the updater reports, so running the command changes its own
  // check.
  frame.Commands().Add(41906, [&] { wrap = !wrap; }, [&] { return QNCommandStatus{true, wrap}; });
  frame.Commands().Add(41908, [] {}, [] { return QNCommandStatus{false, false}; });
  QNDialogState state;
  ASSERT_TRUE(frame.Create(state));
  // A control the window already has (a combo box of a form) stays itself.
  state.AddControl(41908, QNControlKind::Combo);
  // The combo box has to exist before this call, since an id the window already has is left as it
  // is and only its state is driven by the command.
  frame.AddCommandControls();
  EXPECT_EQ(state.Kind(41908), QNControlKind::Combo);
  // Every other command got a button of its own.
  ASSERT_TRUE(state.Has(41906));
  EXPECT_EQ(state.Kind(41906), QNControlKind::Button);
  // The updaters were already applied while the controls were added; no separate update has been
  // asked for yet.
  EXPECT_FALSE(state.IsEnabled(41908));
  EXPECT_EQ(state.Check(41906), 0);
  ASSERT_TRUE(frame.HandleCommand(41906));
  frame.UpdateCommandControls();
  EXPECT_EQ(state.Check(41906), 1);
}

TEST(Frame, BarsComeFromTemplatesAndShowOrHideTogether) {
  C3PaneFrameWnd frame("Panel", 0);
  // A bar puts its template's controls into the window's dialog state, so it is refused until
  // Create has supplied one.
  EXPECT_FALSE(frame.CreateBar(kHelpBar, kBarTemplate)) << "no window yet";
  QNDialogState state;
  ASSERT_TRUE(frame.Create(state));
  ASSERT_TRUE(frame.CreateBar(kHelpBar, kBarTemplate));
  EXPECT_FALSE(frame.CreateBar(kHelpBar, kBarTemplate)) << "a bar id twice";
  EXPECT_FALSE(frame.CreateBar(0xE806, 65000)) << "no such template";
  EXPECT_EQ(frame.BarControls(kHelpBar), (std::vector<int>{1001, 1002, 1003}));
  EXPECT_EQ(frame.BarIds(), std::vector<int>{kHelpBar}) << "the refused bars are not kept";
  EXPECT_EQ(frame.BarTemplate(kHelpBar), kBarTemplate);
  // An unknown bar id answers template 0 here, and false from ShowBar and IsBarShown below, rather
  // than being an error.
  EXPECT_EQ(frame.BarTemplate(0xE806), 0);
  EXPECT_TRUE(state.Has(1003));
  EXPECT_TRUE(frame.IsBarShown(kHelpBar));
  ASSERT_TRUE(frame.ShowBar(kHelpBar, false));
  EXPECT_FALSE(frame.IsBarShown(kHelpBar));
  // A bar is hidden through its controls: each one from its template turns invisible in the dialog
  // state.
  for (const int id : {1001, 1002, 1003}) EXPECT_FALSE(state.IsVisible(id)) << id;
  EXPECT_FALSE(frame.ShowBar(0xE806, true));
  EXPECT_FALSE(frame.IsBarShown(0xE806));
  // Control 1002 is the bar's static here, so no tab control can be made.
  EXPECT_EQ(frame.CreateTabControl(), nullptr);
}

TEST(Frame, TabControlStartsHiddenAndLivesInTheWindow) {
  C3PaneFrameWnd frame("Panel", 0);
  EXPECT_EQ(frame.CreateTabControl(), nullptr);
  QNDialogState state;
  ASSERT_TRUE(frame.Create(state));
  QNTabControl* tabs = frame.CreateTabControl();
  ASSERT_NE(tabs, nullptr);
  // Asking again returns the existing control, so callers need not remember whether it was made.
  EXPECT_EQ(frame.CreateTabControl(), tabs);
  EXPECT_FALSE(frame.IsTabBarShown());
  EXPECT_FALSE(state.IsVisible(kQNPanelTabControlId));
  tabs->InsertItem(-1, "Request 1");
  tabs->InsertItem(-1, "Request 2");
  frame.ShowTabBar(true);
  EXPECT_TRUE(frame.IsTabBarShown());
  EXPECT_TRUE(state.IsVisible(kQNPanelTabControlId));
  // The count is read through the window's state, which shows that the tabs are kept there and not
  // in a copy held by the frame.
  EXPECT_EQ(state.Items(kQNPanelTabControlId).Count(), 2);
  frame.Detach();
  // After Detach the frame has no window state, so it hands out no tab control either.
  EXPECT_EQ(frame.TabControl(), nullptr);
}

TEST(Frame, PanesShowHideAndKeepHelpContexts) {
  C3PaneFrameWnd frame("Panel", 6448);
  EXPECT_EQ(frame.HelpContext(), 6448);
  for (int i = 0; i < kQNPanelPaneCount; ++i) EXPECT_TRUE(frame.IsPaneShown(i));
  EXPECT_TRUE(frame.ShowPane(0, false));
  EXPECT_FALSE(frame.IsPaneShown(0));
  // Pane indexes run from 0 to kQNPanelPaneCount - 1. With three panes, 3 and -1 are refused by
  // the setters or answered with false or 0.
  EXPECT_FALSE(frame.ShowPane(3, false));
  EXPECT_FALSE(frame.IsPaneShown(-1));
  for (int i = 0; i < kQNPanelPaneCount; ++i) EXPECT_TRUE(frame.SetPaneHelpContext(i, 6449 + i));
  // The loop gave pane i the context 6449 + i, so pane 2 holds 6451. The frame's own context 6448
  // is separate.
  EXPECT_EQ(frame.PaneHelpContext(2), 6451);
  EXPECT_FALSE(frame.SetPaneHelpContext(3, 1));
  EXPECT_EQ(frame.PaneHelpContext(3), 0);
  EXPECT_FALSE(frame.SetPaneExtent(1, -5));
}

class FrameSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QNTestTempDir("panelbase-settings");
    // The settings are redirected before a test body touches a section. Both tests use the same
    // section name, and the second expects it never written, so they must not share a directory.
    setenv("QN_CONFIG_DIR", dir_.c_str(), 1);
  }
  void TearDown() override { unsetenv("QN_CONFIG_DIR"); }
  std::filesystem::path dir_;
};

TEST_F(FrameSettings, SaveAndLoadRoundTrip) {
  QNRegisterySection section("Panels\\QN");
  C3PaneFrameWnd saved("Panel", 0);
  saved.ShowPane(0, false);
  saved.SetPaneExtent(0, 180);
  saved.SetPaneExtent(2, 320);
  ASSERT_TRUE(saved.SaveSettings(section).IsSuccess());

  // A second frame still in its initial state proves that the values come from the section and not
  // from the saving object.
  C3PaneFrameWnd loaded("Panel", 0);
  ASSERT_TRUE(loaded.LoadSettings(section).IsSuccess());
  EXPECT_FALSE(loaded.IsPaneShown(0));
  EXPECT_TRUE(loaded.IsPaneShown(1));
  EXPECT_EQ(loaded.PaneExtent(0), 180);
  // Pane 1 was given no extent before saving, so it reads 0 after loading.
  EXPECT_EQ(loaded.PaneExtent(1), 0);
  EXPECT_EQ(loaded.PaneExtent(2), 320);
}

TEST_F(FrameSettings, MissingValuesKeepTheStateABadOneChangesNothing) {
  QNRegisterySection section("Panels\\QN");
  C3PaneFrameWnd frame("Panel", 0);
  frame.SetPaneExtent(1, 99);
  // A section never written: every value missing, nothing changes.
  ASSERT_TRUE(frame.LoadSettings(section).IsSuccess());
  EXPECT_EQ(frame.PaneExtent(1), 99);
  EXPECT_TRUE(frame.IsPaneShown(2));

  // A stored 0 would hide pane 0 if applied. Loading reads the values before it applies them, so
  // the text in "Pane 2 Size" makes the whole load fail with the frame unchanged.
  ASSERT_TRUE(section.SetNumber("Pane 0", 0).IsSuccess());
  ASSERT_TRUE(section.SetString("Pane 2 Size", "wide").IsSuccess());
  const QNSuccess s = frame.LoadSettings(section);
  EXPECT_FALSE(s.IsSuccess());
  EXPECT_EQ(s.Code(), kQNSettingsNotANumber);
  // The readable "Pane 0" before the bad value was not applied either.
  EXPECT_TRUE(frame.IsPaneShown(0));
  EXPECT_EQ(frame.PaneExtent(1), 99);
}

}  // namespace
