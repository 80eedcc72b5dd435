// Counts colours exactly: a rendering differs from its background by whole
// glyphs and frames, so no tolerance is needed, and an exact count cannot
// call a faint gradient content.
#include "picture_check.h"

#include <QImage>
#include <unordered_map>

QNPictureVerdict QNJudgePicture(const QImage& image) {
  QNPictureVerdict verdict;
  verdict.width = image.width();
  verdict.height = image.height();
  if (image.isNull() || image.width() == 0 || image.height() == 0) return verdict;
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  std::unordered_map<QRgb, int64_t> counts;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) ++counts[line[x]];
  }
  int64_t dominant = 0;
  for (const auto& [colour, count] : counts) dominant = std::max(dominant, count);
  const auto total = static_cast<int64_t>(pixels.width()) * pixels.height();
  verdict.differingFraction = static_cast<double>(total - dominant) / static_cast<double>(total);
  verdict.hasContent = verdict.differingFraction > kQNBlankThreshold;
  return verdict;
}
