// The blank-picture judge on images made to sit either side of its line.
#include "picture_check.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// A 100 x 100 grey image with `marked` pixels of another colour.
QImage GreyWithMarks(int marked) {
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(QColor(240, 240, 240));
  for (int i = 0; i < marked; ++i) image.setPixel(i % 100, i / 100, qRgb(0, 0, 0));
  return image;
}

}  // namespace

TEST(PictureCheck, MoreThanOnePercentDifferingIsContent) {
  struct Case {
    int marked;
    bool content;
  };
  for (const Case& c : {Case{0, false}, Case{100, false}, Case{101, true}, Case{5000, true}}) {
    SCOPED_TRACE(c.marked);
    const QNPictureVerdict verdict = QNJudgePicture(GreyWithMarks(c.marked));
    EXPECT_EQ(verdict.width, 100);
    EXPECT_EQ(verdict.height, 100);
    EXPECT_DOUBLE_EQ(verdict.differingFraction, c.marked / 10000.0);
    EXPECT_EQ(verdict.hasContent, c.content);
  }
}

TEST(PictureCheck, TheDominantColourIsTheBackgroundWhateverItIs) {
  // Mostly black with a white band: the band is what differs.
  QImage image(50, 50, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter(&image).fillRect(0, 0, 50, 10, Qt::white);
  const QNPictureVerdict verdict = QNJudgePicture(image);
  EXPECT_DOUBLE_EQ(verdict.differingFraction, 0.2);
  EXPECT_TRUE(verdict.hasContent);
}

TEST(PictureCheck, AnEmptyImageIsBlank) {
  const QNPictureVerdict verdict = QNJudgePicture(QImage());
  EXPECT_EQ(verdict.width, 0);
  EXPECT_FALSE(verdict.hasContent);
}
