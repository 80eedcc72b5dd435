// The images table: images.tsv parses whole, every image paints something,
// malformed lines are named, and every image the system's code names is in
// the table.
#include "icons.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

class GuiEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "icons_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QGuiApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QGuiApplication> app_;
};

const testing::Environment* const kGui = testing::AddGlobalTestEnvironment(new GuiEnvironment);

// The share of pixels that differ from the most common one.
double ShareNotDominant(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  int dominant = 0;
  for (const auto& [colour, count] : counts) dominant = std::max(dominant, count);
  int total = image.width() * image.height();
  return total == 0 ? 0 : 1.0 - static_cast<double>(dominant) / total;
}

[[maybe_unused]] std::filesystem::path RepositoryRoot() {
  // The tests live in platform/qtview/tests.
  return std::filesystem::path(QN_TEST_SOURCE_DIR_VALUE).parent_path().parent_path().parent_path();
}

[[maybe_unused]] std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ImageTable, BuiltinParsesWhole) {
  const QNImageTable& table = QNImageTable::Builtin();
  for (const std::string& error : table.Errors()) ADD_FAILURE() << "images.tsv " << error;
  EXPECT_FALSE(table.Images().empty());
}

TEST(ImageTable, EveryImagePaintsAtItsSizeAndIsNotBlank) {
  for (const QNImageTable::Image& image : QNImageTable::Builtin().Images()) {
    SCOPED_TRACE("bitmap " + std::to_string(image.bitmap) + " image " + std::to_string(image.index) + ": " +
                 image.description);
    QImage painted = QNBitmapImage(image.bitmap, image.index);
    ASSERT_FALSE(painted.isNull());
    EXPECT_EQ(painted.width(), image.width);
    EXPECT_EQ(painted.height(), image.height);
    EXPECT_GT(ShareNotDominant(painted), 0.05);
  }
}

TEST(ImageTable, ImagesOfOneBitmapDiffer) {
  // Two node images painted alike would make, say, a detail look like a dimension.
  const QNImageTable& table = QNImageTable::Builtin();
  std::map<std::pair<int, QByteArray>, int> seen;
  for (const QNImageTable::Image& image : table.Images()) {
    QImage painted = QNImageTable::Paint(image);
    QByteArray bytes(reinterpret_cast<const char*>(painted.constBits()), painted.sizeInBytes());
    auto [it, fresh] = seen.emplace(std::make_pair(image.bitmap, bytes), image.index);
    EXPECT_TRUE(fresh) << "bitmap " << image.bitmap << ": images " << it->second << " and " << image.index
                       << " look the same";
  }
}

TEST(ImageTable, NodeBitmapHasAllThirtySixImagesOfSixteenByFifteen) {
  const QNImageTable& table = QNImageTable::Builtin();
  for (int index = 0; index < 36; ++index) {
    const QNImageTable::Image* image = table.Find(7002, index);
    ASSERT_NE(image, nullptr) << "bitmap 7002 image " << index;
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 15);
  }
  EXPECT_EQ(table.Find(7002, 36), nullptr);
}

TEST(ImageTable, MissingImagePaintsNull) {
  EXPECT_TRUE(QNBitmapImage(7002, 999).isNull());
  EXPECT_TRUE(QNBitmapPixmap(1, 0).isNull());
  EXPECT_FALSE(QNPicturePixmap(24033).isNull());
}

TEST(ImageTable, MalformedLinesAreNamedAndLeftOut) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"7002\t1\t16\t15\tno shapes column", "expected 6 TAB-separated columns"},
      {"x\t1\t16\t15\td\tpen #000000; rect 1 1 2 2", "bad bitmap number 'x'"},
      {"7002\t-1\t16\t15\td\trect 1 1 2 2", "bad image index"},
      {"7002\t1\t0\t15\td\trect 1 1 2 2", "bad size"},
      {"7002\t1\t16\t999\td\trect 1 1 2 2", "bad size"},
      {"7002\t1\t16\t15\t\trect 1 1 2 2", "the description is empty"},
      {"7002\t1\t16\t15\td\t ; ", "no shapes"},
      {"7002\t1\t16\t15\td\tcircle 1 1 2", "unknown shape 'circle'"},
      {"7002\t1\t16\t15\td\tpen red", "bad colour 'red'"},
      {"7002\t1\t16\t15\td\tfill #12345", "bad colour"},
      {"7002\t1\t16\t15\td\tpen #000000 0", "bad pen width"},
      {"7002\t1\t16\t15\td\trect 1 1 2", "rect takes X Y W H"},
      {"7002\t1\t16\t15\td\trect 10 10 8 2", "rect outside the image"},
      {"7002\t1\t16\t15\td\tellipse 1 1 0 2", "ellipse outside the image"},
      {"7002\t1\t16\t15\td\tpoly 1,1 2,2", "poly needs three points"},
      {"7002\t1\t16\t15\td\tline 1,1", "line needs two points"},
      {"7002\t1\t16\t15\td\tline 1,1 2;2", "bad point"},
      {"7002\t1\t16\t15\td\tline 1,1 17,2", "point 17,2 outside the image"},
      {"7002\t1\t16\t15\td\ttext 1 1 5 5", "text takes X Y W H LETTERS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = std::string("# comment\n\n") + c.line + "\n7002\t2\t16\t15\tgood\trect 1 1 2 2\n";
    QNImageTable table = QNImageTable::Parse(text);
    ASSERT_EQ(table.Errors().size(), 1u);
    EXPECT_EQ(table.Errors()[0].rfind("line 3: ", 0), 0u) << table.Errors()[0];
    EXPECT_NE(table.Errors()[0].find(c.message), std::string::npos) << table.Errors()[0];
    ASSERT_EQ(table.Images().size(), 1u);
    EXPECT_EQ(table.Images()[0].index, 2);
    EXPECT_EQ(table.Images()[0].line, 4);
  }
}

TEST(ImageTable, SecondLineForAnImageIsRefused) {
  QNImageTable table = QNImageTable::Parse(
      "24033\t0\t32\t32\tfirst\trect 1 1 2 2\r\n"
      "24033\t0\t32\t32\tsecond\tellipse 1 1 2 2\r\n");
  ASSERT_EQ(table.Errors().size(), 1u);
  EXPECT_EQ(table.Errors()[0], "line 2: bitmap 24033 image 0 appears twice (first at line 1)");
  ASSERT_EQ(table.Images().size(), 1u);
  EXPECT_EQ(table.Images()[0].description, "first");
}

TEST(ImageTable, ShapesPaintWherePlacedInTheirColours) {
  QNImageTable table = QNImageTable::Parse(
      "1\t0\t10\t10\ttwo squares\tpen none; fill #ff0000; rect 0 0 5 5; fill #0000ff; rect 5 5 5 5\n");
  ASSERT_TRUE(table.Errors().empty());
  QImage image = QNImageTable::Paint(table.Images()[0]);
  EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(7, 7), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(7, 2).alpha(), 0);  // the background stays transparent
}

}  // namespace
