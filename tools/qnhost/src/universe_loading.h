// Loading the universe a command names: a file, or standard input ("-"),
// under the profile given, else that of QN_UNIVERSE_PROFILE, else the
// file's default profile.
#pragma once

#include <memory>

#include "universe_json/file_universe.h"

// Prints what went wrong, prefixed "qnhost <command>:". profile may be null.
bool QNHostLoadUniverse(const char* command, const char* universePath, const char* profile,
                        std::unique_ptr<QNFileUniverse>& out);
