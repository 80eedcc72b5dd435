// Field 13 of "DPG": the stored form of the provider's variables object
// (its prompts with their answers).
#pragma once

#include "groundlib/archive.h"
#include "groundlib/success.h"

class QNVKVariables;

// Writes the form; the archive's sticky error reports a failed write.
void QNDPWriteVariables(QNArchive& ar, QNVKVariables& variables);
// Reads the form into the variables object, which changes only when the
// whole form was read.
QNSuccess QNDPReadVariables(QNArchive& ar, QNVKVariables& variables);
