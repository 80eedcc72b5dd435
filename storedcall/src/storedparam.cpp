// The class record of QNStoredProcParam (its fields and accessors are inline).
#include "storedcall/storedproc.h"

QN_IMPLEMENT_CLASS(QNStoredProcParam, QNObject::classQNObject)
