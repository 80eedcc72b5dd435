// The list of values drawn by `qnhost windows --universe FILE`: the values
// of Geography\Country read from the universe's own database through the
// "LOV" service, as `qnhost lov` reads them, into lov.png.
#pragma once

#include <string>

class QNHostPictureFolder;

// True when the list was drawn, or left out with the reason in `note` (the
// build has no lists of values, or the universe's database gave no values);
// false with the reason in `error` when the list opened but its picture
// could not be written.
bool QNHostDrawListOfValues(QNHostPictureFolder& pictures, const std::string& universeFile, const std::string& profile,
                            std::string& note, std::string& error);
