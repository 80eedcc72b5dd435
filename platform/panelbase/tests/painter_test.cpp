// The recording painter and item drawing: fixed metrics, the colours of a
// selected and a plain item, palette fills, sort marks and ranks.
#include <gtest/gtest.h>

#include "panelbase/item.h"
#include "panelbase/recording_painter.h"

namespace {

TEST(RecordingPainter, FixedMetricsCountCodePoints) {
  QNRecordingPainter painter;
  // Width is the number of characters times a fixed character width, and height is one line of 14,
  // so expected values do not depend on installed fonts.
  EXPECT_EQ(painter.TextExtent("abc"), (QNSize{3 * QNRecordingPainter::kCharWidth, 14}));
  // "é" is two bytes and one character.
  EXPECT_EQ(painter.TextExtent("d\xC3\xA9" "but").width, 5 * QNRecordingPainter::kCharWidth);
  const QNFontMeasure m = painter.MeasureFont();
  EXPECT_EQ(m.LineHeight(), m.ascent + m.descent + m.leading);
  // A row of twice the line holds one line and a half-line margin each side.
  EXPECT_EQ(m.RowHeight(), 28);
}

TEST(RecordingPainter, RecordsEveryOperationAndIgnoresFillsOutsideThePalette) {
  QNRecordingPainter painter;
  painter.SelectFont({QNString("DejaVu Sans"), 10, true});
  painter.DrawText({4, 5}, "Year", kQNColourText, kQNColourWindow);
  painter.FillRect({0, 0, 10, 10}, kQNPaletteThird);
  // Palette indexes 0 and 5 are dropped without a record. The exact list below would show them,
  // and the count of "fill" entries stays 1.
  painter.FillRect({0, 0, 10, 10}, 0);
  painter.FillRect({0, 0, 10, 10}, 5);
  painter.FillColour({1, 2, 3, 4}, kQNColourSelection);
  painter.DrawLine({1, 1}, {1, 9});
  painter.DrawFrame({0, 0, 5, 5});
  EXPECT_EQ(painter.Operations(),
            (std::vector<QNString>{QNString("font DejaVu Sans 10 bold"), QNString("text 4,5 \"Year\" 2/0"),
                                   QNString("fill 0,0,10,10 3"), QNString("colour 1,2,3,4 3"),
                                   QNString("line 1,1 1,9"), QNString("frame 0,0,5,5")}));
  EXPECT_EQ(painter.Operations("fill").size(), 1u);
  EXPECT_EQ(painter.Operations("font").size(), 1u);
}

TEST(PanelItem, DrawsInSelectionOrWindowColoursCentredInItsRow) {
  QNRecordingPainter painter;
  QNPanelItem item("Revenue", 42);
  // The rectangle is 28 high, exactly one row, so the 14 high text line leaves 7 above and below.
  item.SetRect({10, 20, 100, 48});
  item.Draw(painter);
  // (28 - 14) / 2 = 7 below the top; padding 3 from the left.
  EXPECT_EQ(painter.Operations("text"), (std::vector<QNString>{QNString("text 13,27 \"Revenue\" 2/0")}));
  EXPECT_TRUE(painter.Operations("colour").empty());
  painter.Clear();
  item.SetSelected(true);
  item.Draw(painter);
  // The order matters: the selection colour is filled first and the text drawn over it. A plain
  // item, as above, fills nothing.
  EXPECT_EQ(painter.Operations(), (std::vector<QNString>{QNString("colour 10,20,100,48 3"),
                                                         QNString("text 13,27 \"Revenue\" 4/3")}));
}

TEST(PanelItem, SortMarksTakeTheRightEndAndShowTheRank) {
  QNRecordingPainter painter;
  QNPanelItem item("Year");
  item.SetSortMark(kQNSortDescending);
  item.SetSecondSortMark(true);
  item.SetFeature(kQNItemShowsRank, true);
  item.SetSortRank(2);
  item.FitToLabel(painter);
  // That is 4 * 7 = 28 for the label, 6 for the padding and 20 for two marks, 54 in all.
  EXPECT_EQ(item.Rect().Width(), 4 * 7 + 2 * QNPanelItem::kPadding + 2 * QNPanelItem::kSortMarkWidth);
  EXPECT_EQ(item.Rect().Height(), 28);
  item.Draw(painter);
  const int right = item.Rect().right;
  // With the right edge at 54, the order mark and its rank start at 44, the rank at the top of the
  // row, and the second mark at 34.
  EXPECT_EQ(painter.Operations("text"),
            (std::vector<QNString>{QNString("text 3,7 \"Year\" 2/0"), QNString::Format("text %d,7 \"v\" 2/0", right - 10),
                                   QNString::Format("text %d,0 \"2\" 2/0", right - 10),
                                   QNString::Format("text %d,7 \"*\" 2/0", right - 20)}));
  // Point 53 lies in the order mark (44 to 53) and 39 in the second mark (34 to 43). Point 1 is on
  // the label, and 54 is already outside because the right edge is exclusive.
  EXPECT_EQ(item.SortMarkAt({right - 1, 5}), 0);
  EXPECT_EQ(item.SortMarkAt({right - 15, 5}), 5);
  EXPECT_EQ(item.SortMarkAt({1, 5}), -1);
  EXPECT_EQ(item.SortMarkAt({right, 5}), -1);
  // An unknown sort value is refused and the mark set before stays.
  EXPECT_FALSE(item.SetSortMark(3));
  EXPECT_EQ(item.SortMark(), kQNSortDescending);
}

}  // namespace
