// QNImageList: a strip of equally wide images cut from one bitmap resource,
// named by bitmap id and image width. Views draw the images (qtview paints
// them from its image table); the model only says which bitmap and how wide
// each image is, so that trees and pictures can refer to image n.
#pragma once

#include <cstdint>

// Bitmap resources are numbered like texts: 1 to 65535.
inline constexpr int32_t kQNLargestBitmapId = 65535;

class QNImageList {
 public:
  // An invalid list (IsValid false) when the bitmap id is outside 1..65535
  // or the width is not positive.
  QNImageList(int32_t bitmapId, int32_t imageWidth);

  [[nodiscard]] bool IsValid() const { return valid_; }
  [[nodiscard]] int32_t BitmapId() const { return bitmapId_; }
  [[nodiscard]] int32_t ImageWidth() const { return imageWidth_; }

 private:
  int32_t bitmapId_;
  int32_t imageWidth_;
  bool valid_;
};
