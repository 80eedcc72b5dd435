// libFuzzer target: any bytes given to the UI script reader either make a
// script or fail with a message; a script that was read then answers a
// dialog (pane steps included, which a dialog without panes refuses), an
// in-place edit and pumps without fault. The answers are
// discarded on purpose: only a crash, a hang, a leak or undefined behaviour
// is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "viewkit/tree_control.h"
#include "viewkit/ui_script_json.h"

namespace {

// A dialog with a few controls of each kind a script can touch.
class FuzzDialog : public QNDialogLogic {
 public:
  QNString Title() const override { return "Fuzz"; }
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& state) override {
    state.AddControl(kQNControlOK, QNControlKind::Button);
    state.AddControl(1000, QNControlKind::ListBox);
    state.SetItems(1000, {"a", "b"});
    state.AddControl(1001, QNControlKind::Tree);
    QNTreeControl* tree = state.Models().Tree(1001);
    tree->InsertLast(tree->InsertLast(-1, "Customer"), "Name");
    state.AddControl(1002, QNControlKind::CheckBox);
    state.SetNumberRange(1003, -5, 5);
    return true;
  }
  bool OnEvent(QNDialogState&, const QNDialogEvent&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  QNUIScript script;
  QNString error;
  if (!QNParseUIScript(text, script, error)) {
    if (error.IsEmpty()) __builtin_trap();  // a failure must say why
    return 0;
  }
  QNUIScriptScope scope(script);
  (void)QNUI::Ask("Fuzz?");
  FuzzDialog dialog;
  (void)QNUI::RunModal(dialog);
  QNAcceptAllEditLogic logic;
  QNInPlaceEditRequest request;
  request.text = "Fuzz";
  (void)QNUI::EditInPlace(request, logic);
  QNModelessWindow window;
  if (window.Open(dialog))
    for (int i = 0; i < 3; ++i) QNUI::PumpEvents();
  return 0;
}
