// The images table: images.tsv parses whole, every image paints something,
// malformed lines are named, and every image the system's code names is in
// the table.
#include "icons.h"

#include "qtview/offscreen.h"
#include "viewkit/templates.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Letters are painted with the application's fonts.
class ImageTable : public testing::Test {
 protected:
  void SetUp() override { QNOffscreenSession(); }
};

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

std::filesystem::path RepositoryRoot() {
  // The tests live in platform/qtview/tests.
  const char* dir = std::getenv("QN_TEST_SOURCE_DIR");
  std::filesystem::path tests = dir != nullptr && *dir != '\0' ? dir : QN_TEST_SOURCE_DIR_VALUE;
  return tests.parent_path().parent_path().parent_path();
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The images the system's code names, found the way its sources name them:
// a bitmap or picture resource as a constant (kQNClsObjBitmap = 7002,
// kPicture = 24033) and, in the file that names one bitmap, the image
// indexes of that bitmap as constants (kQNImageDetail = 5). A picture, or a
// bitmap named without indexes, needs its image 0 (pictures) or any image.
struct NamedImages {
  std::map<int, std::set<int>> indexes;  // bitmap -> image indexes named with it
  std::set<int> pictures;
  std::map<int, std::string> where;  // resource -> the file that names it
};

NamedImages ScanSources(const std::filesystem::path& root) {
  // Platform layers, tests, benchmarks and build trees name no resource of
  // the system (viewkit's largest bitmap id is a bound, not a bitmap).
  const std::set<std::string> skipped = {"platform", "tests", "bench", "fuzz", "build", ".git", "docs"};
  const std::regex resource(R"(\b(k\w*(Bitmap|Picture)\w*)\s*=\s*(\d+)\s*[;,}])");
  const std::regex image(R"(\b(k\w*Image\w*)\s*=\s*(\d+)\s*[;,}])");
  const std::regex notAnIndex("Width|Height|Kind|Count|Size|Mask");
  const std::regex notAResource("Control|Mask|Largest");  // kControlPicture is a control id
  NamedImages named;
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
       ++it) {
    std::string name = it->path().filename().string();
    if (it->is_directory()) {
      if (skipped.count(name) != 0 || name.rfind("build", 0) == 0) it.disable_recursion_pending();
      continue;
    }
    std::string ext = it->path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::string text = ReadFile(it->path());
    if (text.find("Bitmap") == std::string::npos && text.find("Picture") == std::string::npos) continue;
    std::string file = std::filesystem::relative(it->path(), root).string();
    std::vector<int> bitmaps;
    for (std::sregex_iterator m(text.begin(), text.end(), resource), end; m != end; ++m) {
      if (std::regex_search((*m)[1].str(), notAResource)) continue;
      int number = std::stoi((*m)[3]);
      named.where.emplace(number, file);
      if ((*m)[2] == "Picture") {
        named.pictures.insert(number);
      } else {
        bitmaps.push_back(number);
        named.indexes[number];
      }
    }
    if (bitmaps.size() != 1) continue;
    for (std::sregex_iterator m(text.begin(), text.end(), image), end; m != end; ++m) {
      if (std::regex_search((*m)[1].str(), notAnIndex)) continue;
      named.indexes[bitmaps[0]].insert(std::stoi((*m)[2]));
    }
  }
  // A "picture" that a template places as a picture control is that
  // control's id (kQNEditorObjectsPicture = 1015), not a resource.
  for (const QNTemplate& dialog : QNAllTemplates())
    for (const QNTemplateControl& line : dialog.Controls())
      if (line.kind == QNControlKind::Picture) named.pictures.erase(line.id);
  return named;
}

TEST_F(ImageTable, BuiltinParsesWhole) {
  const QNImageTable& table = QNImageTable::Builtin();
  for (const std::string& error : table.Errors()) ADD_FAILURE() << "images.tsv " << error;
  EXPECT_FALSE(table.Images().empty());
}

TEST_F(ImageTable, EveryImagePaintsAtItsSizeAndIsNotBlank) {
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

TEST_F(ImageTable, ImagesOfOneBitmapDiffer) {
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

TEST_F(ImageTable, NodeBitmapHasAllThirtySixImagesOfSixteenByFifteen) {
  const QNImageTable& table = QNImageTable::Builtin();
  for (int index = 0; index < 36; ++index) {
    const QNImageTable::Image* image = table.Find(7002, index);
    ASSERT_NE(image, nullptr) << "bitmap 7002 image " << index;
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 15);
  }
  EXPECT_EQ(table.Find(7002, 36), nullptr);
}

TEST_F(ImageTable, MissingImagePaintsNull) {
  EXPECT_TRUE(QNBitmapImage(7002, 999).isNull());
  EXPECT_TRUE(QNBitmapPixmap(1, 0).isNull());
  EXPECT_FALSE(QNPicturePixmap(24033).isNull());
}

TEST_F(ImageTable, MalformedLinesAreNamedAndLeftOut) {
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

TEST_F(ImageTable, SecondLineForAnImageIsRefused) {
  QNImageTable table = QNImageTable::Parse(
      "24033\t0\t32\t32\tfirst\trect 1 1 2 2\r\n"
      "24033\t0\t32\t32\tsecond\tellipse 1 1 2 2\r\n");
  ASSERT_EQ(table.Errors().size(), 1u);
  EXPECT_EQ(table.Errors()[0], "line 2: bitmap 24033 image 0 appears twice (first at line 1)");
  ASSERT_EQ(table.Images().size(), 1u);
  EXPECT_EQ(table.Images()[0].description, "first");
}

TEST_F(ImageTable, ShapesPaintWherePlacedInTheirColours) {
  QNImageTable table = QNImageTable::Parse(
      "1\t0\t10\t10\ttwo squares\tpen none; fill #ff0000; rect 0 0 5 5; fill #0000ff; rect 5 5 5 5\n");
  ASSERT_TRUE(table.Errors().empty());
  QImage image = QNImageTable::Paint(table.Images()[0]);
  EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(7, 7), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(7, 2).alpha(), 0);  // the background stays transparent
}

TEST_F(ImageTable, EveryImageTheCodeNamesIsThere) {
  NamedImages named = ScanSources(RepositoryRoot());
  // The scan must see the names it is known to find, or it proves nothing.
  ASSERT_TRUE(named.indexes.count(7002)) << "the object pickers' bitmap was not found in the sources";
  for (int index : {2, 3, 4, 5, 6, 30}) EXPECT_TRUE(named.indexes[7002].count(index)) << "7002 image " << index;
  ASSERT_TRUE(named.pictures.count(24033)) << "the interrupt dialog's picture was not found in the sources";

  const QNImageTable& table = QNImageTable::Builtin();
  for (const auto& [bitmap, indexes] : named.indexes) {
    SCOPED_TRACE("bitmap " + std::to_string(bitmap) + " named in " + named.where[bitmap]);
    if (indexes.empty()) {
      const int wanted = bitmap;  // clang 14 cannot capture a structured binding
      bool any = std::any_of(table.Images().begin(), table.Images().end(),
                             [wanted](const QNImageTable::Image& image) { return image.bitmap == wanted; });
      EXPECT_TRUE(any) << "images.tsv has no image of this bitmap";
    }
    for (int index : indexes) EXPECT_TRUE(table.Has(bitmap, index)) << "images.tsv lacks image " << index;
  }
  for (int picture : named.pictures) {
    EXPECT_TRUE(table.Has(picture, 0)) << "images.tsv lacks picture " << picture << " named in "
                                       << named.where[picture];
  }
}

}  // namespace
