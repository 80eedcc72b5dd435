// Scripts for the UI service written as JSON (qnhost's --script, tests):
// the format is in docs/ui-script-format.md. Parsing is strict: an unknown
// key, a missing field or a value of the wrong type fails with a message
// naming the place, so a typo never silently answers a box.
#pragma once

#include <string_view>

#include "groundlib/qnstring.h"
#include "viewkit/ui.h"

// Fills `script` from the JSON text. False with `error` set (and `script`
// left as it was) when the text is no valid script.
[[nodiscard]] bool QNParseUIScript(std::string_view json, QNUIScript& script, QNString& error);
// The same for a file; a file that cannot be read fails with its path named.
[[nodiscard]] bool QNLoadUIScript(std::string_view path, QNUIScript& script, QNString& error);
