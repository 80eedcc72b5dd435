// Whether a grabbed window shows anything: a blank or failed rendering is
// one colour (or nearly), a real one has text, frames and controls.
#pragma once

class QImage;

struct QNPictureVerdict {
  int width = 0;
  int height = 0;
  double differingFraction = 0;  // of pixels unlike the dominant colour
  // Has pixels and more than kQNBlankThreshold of them differ from the
  // dominant colour.
  bool hasContent = false;
};

// More than this fraction of pixels must differ from the dominant colour.
inline constexpr double kQNBlankThreshold = 0.01;

[[nodiscard]] QNPictureVerdict QNJudgePicture(const QImage& image);
