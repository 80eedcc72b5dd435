// Parses images.tsv into shapes and paints them with QPainter.
#include "icons.h"

#include <charconv>
#include <map>
#include <utility>

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// The ":/" prefix makes QFile read from the resources compiled into the program, so no file on
// disk is needed at run time.
constexpr char kResourcePath[] = ":/qtview/images.tsv";
constexpr int kColumns = 6;  // bitmap, index, width, height, description, shapes

// Strips spaces and tabs from both ends, and a carriage return from the back only. The answer is a
// view into the caller's text, as are those of Split and Words, so that text must outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Keeps empty parts, so "a;;b" gives "a", "" and "b", and an empty text gives one empty part.
// ParseLine depends on this: an empty column still counts as a column.
std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t end = s.find(separator, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Dropping the empty parts lets a command hold several spaces in a row without upsetting the word
// counts in ParseShape.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  for (std::string_view part : Split(s, ' ')) {
    if (!part.empty()) words.push_back(part);
  }
  return words;
}

// The whole text must be the number: "12px", " 12" and "+12" all fail. A failed call may still
// have written to out (12 for "12px"), so callers must drop the value.
bool ParseInt(std::string_view s, int& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

bool ParseDouble(std::string_view s, double& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Seven characters and a full hexadecimal read mean exactly six digits, so the value fits in 24
// bits: "#ff8000" gives 0xff8000.
bool ParseColour(std::string_view s, uint32_t& out) {
  if (s.size() != 7 || s[0] != '#') return false;
  auto [end, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), out, 16);
  return ec == std::errc() && end == s.data() + s.size();
}

// Reads one shape command; an empty answer means success.
std::string ParseShape(std::string_view text, int width, int height, QNImageShape& shape) {
  std::vector<std::string_view> words = Words(text);
  if (words.empty()) return "empty shape";
  std::string_view op = words[0];
  // Coordinates name the edges of pixels, so the far edge counts as inside: x = 16 is allowed in
  // an image 16 wide.
  auto inside = [&](double x, double y) { return x >= 0 && y >= 0 && x <= width && y <= height; };

  if (op == "pen" || op == "fill") {
    bool pen = op == "pen";
    if (words.size() == 2 && words[1] == "none") {
      shape.op = pen ? QNImageShape::Op::NoPen : QNImageShape::Op::NoFill;
      return {};
    }
    if (words.size() < 2 || words.size() > (pen ? 3u : 2u)) {
      return pen ? "pen takes a colour and an optional width" : "fill takes a colour";
    }
    if (!ParseColour(words[1], shape.colour)) return "bad colour '" + std::string(words[1]) + "' (use #rrggbb)";
    // With no third word the pen keeps the shape's default width of 1.
    if (words.size() == 3 && (!ParseDouble(words[2], shape.penWidth) || shape.penWidth <= 0 ||
                              shape.penWidth > width)) {
      return "bad pen width '" + std::string(words[2]) + "'";
    }
    shape.op = pen ? QNImageShape::Op::Pen : QNImageShape::Op::Fill;
    return {};
  }

  if (op == "rect" || op == "ellipse" || op == "text") {
    bool isText = op == "text";
    // Letters are a single word. A space within them would add a word and fail the count.
    size_t wanted = isText ? 6 : 5;
    if (words.size() != wanted) return std::string(op) + (isText ? " takes X Y W H LETTERS" : " takes X Y W H");
    shape.numbers.resize(4);
    for (size_t k = 0; k < 4; ++k) {
      if (!ParseDouble(words[k + 1], shape.numbers[k])) return "bad number '" + std::string(words[k + 1]) + "'";
    }
    double x = shape.numbers[0], y = shape.numbers[1], w = shape.numbers[2], h = shape.numbers[3];
    // Checks the opposite corner too. In a 16 by 16 image, "rect 10 4 8 4" starts inside but ends
    // at x = 18 and is refused.
    if (w <= 0 || h <= 0 || !inside(x, y) || !inside(x + w, y + h)) return std::string(op) + " outside the image";
    shape.op = op == "rect" ? QNImageShape::Op::Rect : op == "ellipse" ? QNImageShape::Op::Ellipse
                                                                        : QNImageShape::Op::Text;
    if (isText) shape.letters = std::string(words[5]);
    return {};
  }

  if (op == "poly" || op == "line") {
    bool poly = op == "poly";
    // Each word after the command is one point: "poly 1,1 8,1 4,8" has three and fills numbers
    // with 1 1 8 1 4 8. The points are appended, so the shape passed in must start without
    // numbers.
    size_t points = words.size() - 1;
    if (points < (poly ? 3u : 2u)) return poly ? "poly needs three points or more" : "line needs two points or more";
    for (size_t k = 1; k < words.size(); ++k) {
      std::vector<std::string_view> xy = Split(words[k], ',');
      double x = 0, y = 0;
      if (xy.size() != 2 || !ParseDouble(xy[0], x) || !ParseDouble(xy[1], y)) {
        return "bad point '" + std::string(words[k]) + "' (use X,Y)";
      }
      if (!inside(x, y)) return "point " + std::string(words[k]) + " outside the image";
      shape.numbers.push_back(x);
      shape.numbers.push_back(y);
    }
    shape.op = poly ? QNImageShape::Op::Poly : QNImageShape::Op::Line;
    return {};
  }
  return "unknown shape '" + std::string(op) + "'";
}

// Reads one data line into an image; an empty answer means success.
std::string ParseLine(std::string_view line, QNImageTable::Image& image) {
  std::vector<std::string_view> columns = Split(line, '\t');
  // The count is exact, so a stray TAB in the description makes seven columns and the line is
  // refused.
  if (columns.size() != kColumns) {
    return "expected 6 TAB-separated columns (bitmap, index, width, height, description, shapes), found " +
           std::to_string(columns.size());
  }
  if (!ParseInt(columns[0], image.bitmap) || image.bitmap < 1 || image.bitmap > 65535) {
    return "bad bitmap number '" + std::string(columns[0]) + "'";
  }
  if (!ParseInt(columns[1], image.index) || image.index < 0) return "bad image index '" + std::string(columns[1]) + "'";
  if (!ParseInt(columns[2], image.width) || image.width < 1 || image.width > QNImageTable::kMaxSide ||
      !ParseInt(columns[3], image.height) || image.height < 1 || image.height > QNImageTable::kMaxSide) {
    return "bad size " + std::string(columns[2]) + "x" + std::string(columns[3]) + " (1 to 256 pixels a side)";
  }
  image.description = std::string(Trim(columns[4]));
  if (image.description.empty()) return "the description is empty";
  // Blank commands are skipped, so a trailing ";" does no harm. The size columns are read before
  // this because each shape is checked against them.
  for (std::string_view text : Split(columns[5], ';')) {
    if (Trim(text).empty()) continue;
    // A new shape for each command, so no colour, width or point carries over from the one before.
    QNImageShape shape;
    std::string error = ParseShape(Trim(text), image.width, image.height, shape);
    if (!error.empty()) return error;
    image.shapes.push_back(std::move(shape));
  }
  if (image.shapes.empty()) return "no shapes";
  return {};
}

// The table's colours have no alpha, so the top byte is set to opaque: 0x336699 becomes
// 0xff336699.
QColor ToColour(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb | 0xff000000u)); }

// A resource that cannot be opened and an empty one both answer empty text, which Builtin reports
// as missing.
QString LoadBuiltinText() {
  QFile file(QString::fromLatin1(kResourcePath));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

QNImageTable QNImageTable::Parse(std::string_view text) {
  QNImageTable table;
  std::map<std::pair<int, int>, int> seen;  // (bitmap, index) -> line
  int lineNumber = 0;
  for (std::string_view raw : Split(text, '\n')) {
    // Counted before blank and comment lines are skipped, so messages match the line numbers of
    // the file.
    ++lineNumber;
    std::string_view line = raw;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The blank test comes first because front() needs a character. A comment has its "#" in the
    // very first column; after a space it is read as data.
    if (Trim(line).empty() || line.front() == '#') continue;
    Image image;
    image.line = lineNumber;
    std::string error = ParseLine(line, image);
    if (error.empty()) {
      // Only lines that parsed claim their key, so a good line after a malformed one for the same
      // image is still accepted. Of two good lines the first stays.
      auto [it, fresh] = seen.emplace(std::make_pair(image.bitmap, image.index), lineNumber);
      if (!fresh) {
        error = "bitmap " + std::to_string(image.bitmap) + " image " + std::to_string(image.index) +
                " appears twice (first at line " + std::to_string(it->second) + ")";
      }
    }
    if (!error.empty()) {
      table.errors_.push_back("line " + std::to_string(lineNumber) + ": " + error);
      continue;
    }
    table.images_.push_back(std::move(image));
  }
  return table;
}

const QNImageTable& QNImageTable::Builtin() {
  static const QNImageTable table = [] {
    QString text = LoadBuiltinText();
    if (text.isEmpty()) {
      QNImageTable missing;
      missing.errors_.push_back(std::string("the images resource ") + kResourcePath + " is missing");
      return missing;
    }
    // The temporary string lives until Parse returns, which is enough: images and errors hold
    // their own copies of the text.
    return Parse(text.toStdString());
  }();
  return table;
}

// The pointer leads into this table's own list and is good only as long as the table is. Those
// from Builtin last for the rest of the run.
const QNImageTable::Image* QNImageTable::Find(int bitmap, int index) const {
  for (const Image& image : images_) {
    if (image.bitmap == bitmap && image.index == index) return &image;
  }
  return nullptr;
}

QImage QNImageTable::Paint(const Image& image) {
  QImage out(image.width, image.height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it must be cleared before drawing.
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  // Shapes run in the table's order. Pen and fill commands draw nothing but change the painter for
  // the shapes after them, until the next such command; later shapes cover earlier ones.
  for (const QNImageShape& shape : image.shapes) {
    const std::vector<double>& n = shape.numbers;
    switch (shape.op) {
      case QNImageShape::Op::Pen:
        painter.setPen(QPen(ToColour(shape.colour), shape.penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        break;
      case QNImageShape::Op::NoPen:
        painter.setPen(Qt::NoPen);
        break;
      case QNImageShape::Op::Fill:
        painter.setBrush(ToColour(shape.colour));
        break;
      case QNImageShape::Op::NoFill:
        painter.setBrush(Qt::NoBrush);
        break;
      case QNImageShape::Op::Rect:
        painter.drawRect(QRectF(n[0], n[1], n[2], n[3]));
        break;
      case QNImageShape::Op::Ellipse:
        painter.drawEllipse(QRectF(n[0], n[1], n[2], n[3]));
        break;
      case QNImageShape::Op::Poly:
      case QNImageShape::Op::Line: {
        QPolygonF points;
        for (size_t k = 0; k + 1 < n.size(); k += 2) points << QPointF(n[k], n[k + 1]);
        // A polygon is closed and filled with the current brush; a polyline stays open and is only
        // stroked.
        if (shape.op == QNImageShape::Op::Poly) {
          painter.drawPolygon(points);
        } else {
          painter.drawPolyline(points);
        }
        break;
      }
      case QNImageShape::Op::Text: {
        QRectF box(n[0], n[1], n[2], n[3]);
        // Drawn as a path so that no font engine state outlives the painter
        // and the letters fill the box the same way whatever the screen.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        // A box 20 high gives a font of 17 pixels. A height of 1 would round down to 0, which Qt
        // does not accept as a pixel size, hence the minimum of 1.
        font.setPixelSize(std::max(1, static_cast<int>(n[3] * 0.85)));
        QPainterPath path;
        path.addText(0, 0, font, QString::fromStdString(shape.letters));
        QRectF bounds = path.boundingRect();
        // Centres the outline the letters really cover, not their baseline. The box's width only
        // sets the centre; it does not shrink long text.
        path.translate(box.center() - bounds.center());
        // Letters are filled with the pen's colour, not the brush's, and in black after "pen
        // none".
        QColor colour = painter.pen().style() == Qt::NoPen ? QColor(Qt::black) : painter.pen().color();
        painter.fillPath(path, colour);
        break;
      }
    }
  }
  // Ends painting while the image is still here, so no painter is active on it when it is handed
  // back.
  painter.end();
  return out;
}

QImage QNBitmapImage(int bitmap, int index) {
  // Painted on first use: the tree lists ask for a handful of images, many times.
  static std::map<std::pair<int, int>, QImage> painted;
  auto key = std::make_pair(bitmap, index);
  if (auto it = painted.find(key); it != painted.end()) return it->second;
  const QNImageTable::Image* image = QNImageTable::Builtin().Find(bitmap, index);
  QImage result = image ? QNImageTable::Paint(*image) : QImage();
  // A null image is kept too, so an image the table lacks is searched for only once.
  painted.emplace(key, result);
  return result;
}

// Only the image is kept between calls; the pixmap is converted anew each time.
QPixmap QNBitmapPixmap(int bitmap, int index) {
  QImage image = QNBitmapImage(bitmap, index);
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}
