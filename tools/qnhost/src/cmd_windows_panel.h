// The query panel's dialogs drawn by `qnhost windows`, with sample data:
// the options dialog and the prompt choice list on a data provider of their
// own, and, over a universe (samples/retail.json's classes), the contexts
// choice, the SQL dialog, the sort dialog, the scope dialog and the
// complex-condition wizard on a sample query of revenue by country.
#pragma once

#include <string>

class QNFileUniverse;
class QNHostPictureFolder;

// The pictures needing no universe: options.png, choice-list.png.
bool QNHostDrawPanelOptions(QNHostPictureFolder& pictures, std::string& error);

// The pictures over the universe: value-select.png, sql.png, sort.png,
// scope.png, wizard.png. Fails with the reason when the sample query does
// not fit the universe.
bool QNHostDrawPanelDialogs(QNHostPictureFolder& pictures, QNFileUniverse& universe, std::string& error);
