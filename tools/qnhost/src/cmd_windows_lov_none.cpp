// `qnhost windows` in a build without the document services: no list of
// values to draw.
#include "cmd_windows_lov.h"

bool QNHostDrawListOfValues(QNHostPictureFolder& /*pictures*/, const std::string& /*universeFile*/,
                            const std::string& /*profile*/, std::string& note, std::string& /*error*/) {
  note = "lov.png left out: this build has no lists of values";
  return true;
}
