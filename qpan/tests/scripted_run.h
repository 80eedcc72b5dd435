// Runs a dialog under a UI script, for the dialog tests.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "viewkit/ui.h"

// Runs <run> (which opens the dialog) with a script holding <steps> for the
// dialog whose title contains <title> (any dialog when empty); answers what
// <run> answers and fails the test for each error the script met and for
// steps left unused. <recorded>, when given, receives the script afterwards.
template <typename Run>
int RunUnderScript(std::vector<QNDialogStep> steps, std::string_view title, Run run,
                   QNUIScript* recorded = nullptr) {
  QNUIScript script;
  script.RunDialog(std::move(steps), title);
  QNUIScriptScope scope(script);
  const int code = run();
  for (const QNString& error : script.Errors()) ADD_FAILURE() << error.c_str();
  EXPECT_EQ(script.Remaining(), 0);
  if (recorded != nullptr) *recorded = std::move(script);
  return code;
}
