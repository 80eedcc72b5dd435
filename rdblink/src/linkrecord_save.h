// The save path of the "RDBLINK" stream with its scratch buffer given by the
// caller, so that tests can make any write of the record fail
// (QNMemoryStream::FailWritesAfter). QNSaveRdbLink is this with a fresh buffer.
#pragma once

#include "groundlib/bytestream.h"
#include "rdblink/linkrecord.h"

// Writes the whole record into `scratch` first; only a complete record
// replaces the stream. On any failure the storage holds what it held before:
// the previous stream unchanged, or no "RDBLINK" stream when it had none.
QNSuccess QNSaveRdbLinkThrough(QNStorage& storage, const QNRdbLinkRecord& record, QNMemoryStream& scratch);
