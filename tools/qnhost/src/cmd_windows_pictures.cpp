// The picture folder of `qnhost windows`.
#include "cmd_windows_pictures.h"

#include "qtview/offscreen.h"

// Judges a window's content, saves it under the folder and records the path, so written_ lists
// only files that were saved. Write refuses a null or closed dialog before coming here, and
// WriteModeless finds its dialog by id and goes through Write. WriteModal comes here directly,
// since its window is already running.
template <typename Window>
bool QNHostPictureFolder::WriteJudged(const Window& window, std::string_view name, std::string& error) {
  const std::string what(name);
  if (!window.Judge().hasContent) {
    error = what + ": the window came out blank";
    return false;
  }
  const std::string path = (folder_ / what).string();
  if (!window.SavePng(path)) {
    error = "cannot write " + path;
    return false;
  }
  written_.push_back(path);
  return true;
}

bool QNHostPictureFolder::Write(const QNOffscreenDialog* window, std::string_view name, std::string& error) {
  if (window == nullptr || !window->IsOpen()) {
    error = std::string(name) + ": the window did not open";
    return false;
  }
  return WriteJudged(*window, name, error);
}

bool QNHostPictureFolder::WriteModeless(QNModelessId id, std::string_view name, std::string& error) {
  const std::unique_ptr<QNOffscreenDialog> window = QNOffscreenDialog::ForModeless(id);
  return Write(window.get(), name, error);
}

bool QNHostPictureFolder::WriteModal(const QNOffscreenModal& window, std::string_view name, std::string& error) {
  return WriteJudged(window, name, error);
}
