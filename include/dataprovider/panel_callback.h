// QNPanelCallback: how the query panel talks to the application that hosts
// it. The host hands the callback to a data provider (SetPanelCallback); the
// provider passes it to the panel it opens, which calls it with a code, a
// record and an extra pointer. The answer is the host's; code 4 reads a
// non-zero answer as "accepted".
//
// Codes, with what the record and the extra hold:
//   | code                 | record                               | extra                       |
//   |----------------------|--------------------------------------|-----------------------------|
//   | 1 fill host list     | empty but for the provider           | the QNStringList to fill    |
//   | 2 host chooser       | empty                                | null: close any open chooser; otherwise the panel's request to open one |
//   | 3 host value stored  | complete                             | null                        |
//   | 4 check typed value  | value, 0, origin 1, provider         | null                        |
//   | 6 filter a message   | empty                                | the frame's message         |
// The record is never null; a host that does not know a code answers 0.
#pragma once

#include <cstdint>

#include "groundlib/qnstring.h"

class QNDataProvider;

enum QNPanelCallbackCode : int32_t {
  kQNPanelCallbackFillHostList = 1,
  kQNPanelCallbackHostChooser = 2,
  kQNPanelCallbackHostValueStored = 3,
  kQNPanelCallbackCheckHostValue = 4,
  kQNPanelCallbackFilterMessage = 6,
};

// Where a host value came from: typed in place or given by the host's
// chooser, or picked from the host's list.
inline constexpr int16_t kQNPanelValueEntered = 1;
inline constexpr int16_t kQNPanelValueFromHostList = 2;

// The data type of the condition's object, as the host sees it.
inline constexpr int32_t kQNPanelDataTypeOther = 0;
inline constexpr int32_t kQNPanelDataTypeNumber = 1;
inline constexpr int32_t kQNPanelDataTypeDate = 2;

struct QNPanelCallbackRecord {
  QNString value;
  // The number the host's chooser handed back with the value (0 otherwise).
  int16_t chooserNumber = 0;
  int16_t origin = 0;  // kQNPanelValueEntered or kQNPanelValueFromHostList
  // 1 when the condition's operator takes several values per operand.
  int32_t severalValues = 0;
  int32_t dataType = kQNPanelDataTypeOther;
  QNDataProvider* provider = nullptr;  // borrowed
};

using QNPanelCallback = int (*)(int32_t code, QNPanelCallbackRecord* record, void* extra);
