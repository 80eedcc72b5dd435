// The images of the bitmap and picture resources, painted by code from
// images.tsv (compiled into the library as a Qt resource): node images of
// the tree lists (bitmap 7002 and the others the system names) and the
// pictures of dialogs. The file's header describes its small shape language;
// QNImageTable parses it and reports every malformed line, so the table's
// test can hold the file to it.
//
// An image the table lacks paints as a null image (nothing drawn, no crash);
// the icons test checks that every image the system's code names is there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QPixmap>

// One step of an image's drawing.
struct QNImageShape {
  enum class Op { Pen, NoPen, Fill, NoFill, Rect, Ellipse, Poly, Line, Text };
  Op op = Op::NoPen;
  uint32_t colour = 0;          // 0xRRGGBB for Pen and Fill
  double penWidth = 1;          // Pen
  std::vector<double> numbers;  // Rect, Ellipse, Text: x y w h; Poly, Line: x0 y0 x1 y1 ...
  std::string letters;          // Text
};

class QNImageTable {
 public:
  // The largest image side accepted; a guard against a typing slip that
  // would make a huge image.
  static constexpr int kMaxSide = 256;

  struct Image {
    int bitmap = 0;
    int index = 0;
    int width = 0;
    int height = 0;
    std::string description;
    std::vector<QNImageShape> shapes;
    int line = 0;  // in the file, for messages
  };

  // Reads an images file's text. A malformed line is left out and reported
  // in Errors() as "line N: what is wrong"; so is a second line for an image.
  [[nodiscard]] static QNImageTable Parse(std::string_view text);
  // The table of the library's images.tsv, parsed once.
  [[nodiscard]] static const QNImageTable& Builtin();

  // Null when the table has no such image.
  [[nodiscard]] const Image* Find(int bitmap, int index) const;
  [[nodiscard]] bool Has(int bitmap, int index) const { return Find(bitmap, index) != nullptr; }
  [[nodiscard]] const std::vector<Image>& Images() const { return images_; }
  [[nodiscard]] const std::vector<std::string>& Errors() const { return errors_; }

  // The image on a transparent background, its size as the table gives.
  [[nodiscard]] static QImage Paint(const Image& image);

 private:
  std::vector<Image> images_;
  std::vector<std::string> errors_;
};

// An image of the built-in table, painted once and kept; a null image when
// the table lacks it. Letters need the fonts of a QGuiApplication, as any
// text Qt paints does.
[[nodiscard]] QImage QNBitmapImage(int bitmap, int index);
// The same as a pixmap (needs the QGuiApplication); null when missing.
[[nodiscard]] QPixmap QNBitmapPixmap(int bitmap, int index);
// A picture resource is a bitmap of one image, index 0.
[[nodiscard]] inline QPixmap QNPicturePixmap(int picture) { return QNBitmapPixmap(picture, 0); }
