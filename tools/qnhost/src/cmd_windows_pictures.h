// Where `qnhost windows` writes its pictures: one PNG per window, judged not
// blank before it is written, and the list of the files written.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "viewkit/ui.h"

class QNOffscreenDialog;
class QNOffscreenModal;

class QNHostPictureFolder {
 public:
  explicit QNHostPictureFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Writes the window's picture as `name`; false with the reason when the
  // window did not open, came out blank or the file cannot be written.
  bool Write(const QNOffscreenDialog* window, std::string_view name, std::string& error);
  // The picture of an open modeless window.
  bool WriteModeless(QNModelessId id, std::string_view name, std::string& error);
  // The picture of a window running its own modal loop (a wizard, a box).
  bool WriteModal(const QNOffscreenModal& window, std::string_view name, std::string& error);

  [[nodiscard]] const std::vector<std::string>& Written() const { return written_; }

 private:
  // Writes the picture of a window that is open, unless it is blank.
  template <typename Window>
  bool WriteJudged(const Window& window, std::string_view name, std::string& error);

  std::filesystem::path folder_;
  std::vector<std::string> written_;
};
