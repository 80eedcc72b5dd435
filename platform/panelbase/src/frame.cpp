// The three-pane frame: commands, bars, tabs, panes and their settings.
#include "panelbase/frame.h"

#include "viewkit/templates.h"

namespace {

// Ties a frame's commands, bars and tab control to a borrowed dialog state, and keeps the panes'
// visibility, extent and help context in arrays that need no state. Create stores the state before
// it runs OnCreate, so bars and tabs can be made there; without a state those calls fail or do
// nothing. Commands and keys pass FilterMessage before they reach the command table. SaveSettings
// and LoadSettings carry only visibility and extent.
QNString PaneKey(int index) { return QNString::Format("Pane %d", index); }
QNString PaneSizeKey(int index) { return QNString::Format("Pane %d Size", index); }

// Reads a number that may be missing: false only for a value that is there
// but unreadable (or a file that cannot be read).
bool ReadOptional(const QNRegisterySection& section, std::string_view key, int32_t& value, QNSuccess& failure) {
  // Read into a local, so a failed read cannot disturb the caller's value.
  int32_t read = 0;
  const QNSuccess s = section.GetNumber(key, read);
  if (s.IsSuccess()) {
    value = read;
    return true;
  }
  // A missing key counts as success and leaves the value the caller preset, which thus acts as the
  // default.
  if (s.Code() == kQNSettingsMissing) return true;
  failure = s;
  return false;
}

}  // namespace

C3PaneFrameWnd::C3PaneFrameWnd(std::string_view title, int helpContext) : title_(title), helpContext_(helpContext) {}

C3PaneFrameWnd::~C3PaneFrameWnd() = default;

bool C3PaneFrameWnd::Create(QNDialogState& state) {
  // Must be set before OnCreate, since CreateBar, CreateTabControl and AddCommandControls do
  // nothing useful without a state.
  state_ = &state;
  ended_ = false;
  endCode_ = 0;
  // Bars of an earlier window name controls of that window's state, and a leftover id would make
  // CreateBar refuse the new bar.
  bars_.clear();
  // A negative answer fails the creation; the state is dropped again so the frame does not keep a
  // pointer to it.
  if (OnCreate() < 0) {
    state_ = nullptr;
    return false;
  }
  UpdateCommandControls();
  return true;
}

void C3PaneFrameWnd::AddCommandControls() {
  if (!state_) return;
  // Only commands that have no control yet get a button, so controls made earlier by a bar or a
  // form keep their kind.
  for (const int id : commands_.Ids())
    if (!state_->Has(id)) state_->AddControl(id, QNControlKind::Button);
  UpdateCommandControls();
}

bool C3PaneFrameWnd::HandleCommand(int id) {
  // A nonzero answer means the filter consumed the message: the result is true although the
  // command itself did not run.
  if (FilterMessage({QNPanelMessage::Kind::Command, id}) != 0) return true;
  return commands_.Execute(id);
}

bool C3PaneFrameWnd::HandleKey(int key) {
  if (FilterMessage({QNPanelMessage::Kind::Key, key}) != 0) return true;
  // The command goes straight to the table, so the filter sees the key but no Command message. A
  // key bound to a disabled command answers false.
  for (const auto& [k, command] : accelerators_)
    if (k == key) return commands_.Execute(command);
  return false;
}

// Keeps one entry per key: binding a key again replaces its command, so the search in HandleKey
// has a single match.
void C3PaneFrameWnd::SetAccelerator(int key, int command) {
  for (auto& entry : accelerators_)
    if (entry.first == key) {
      entry.second = command;
      return;
    }
  accelerators_.emplace_back(key, command);
}

void C3PaneFrameWnd::UpdateCommandControls() {
  if (!state_) return;
  for (const int id : commands_.Ids()) {
    if (!state_->Has(id)) continue;
    const QNCommandStatus status = commands_.Status(id);
    state_->Enable(id, status.enabled);
    const QNControlKind kind = state_->Kind(id);
    // Controls of other kinds are only enabled or disabled; their check state is left alone.
    if (kind == QNControlKind::CheckBox || kind == QNControlKind::Button) state_->SetCheck(id, status.checked ? 1 : 0);
  }
}

const C3PaneFrameWnd::Bar* C3PaneFrameWnd::FindBar(int barId) const {
  for (const Bar& bar : bars_)
    if (bar.id == barId) return &bar;
  return nullptr;
}

bool C3PaneFrameWnd::CreateBar(int barId, int templateId) {
  // Every refusal comes before the first control is made, so a failed call leaves neither controls
  // nor a bar entry behind.
  if (!state_ || FindBar(barId)) return false;
  const QNTemplate* barTemplate = QNFindTemplate(templateId);
  if (!barTemplate) return false;
  QNCreateTemplateControls(*barTemplate, *state_);
  Bar bar{barId, templateId, {}, true};
  // The bar remembers the ids of its template's controls, so ShowBar can show or hide them
  // together.
  for (const QNTemplateControl& line : barTemplate->Controls()) bar.controls.push_back(line.id);
  bars_.push_back(std::move(bar));
  return true;
}

bool C3PaneFrameWnd::HasBar(int barId) const { return FindBar(barId) != nullptr; }

bool C3PaneFrameWnd::ShowBar(int barId, bool on) {
  auto it = std::find_if(bars_.begin(), bars_.end(), [barId](const Bar& b) { return b.id == barId; });
  if (it == bars_.end() || !state_) return false;
  it->shown = on;
  for (const int id : it->controls) state_->Show(id, on);
  return true;
}

bool C3PaneFrameWnd::IsBarShown(int barId) const {
  const Bar* bar = FindBar(barId);
  return bar && bar->shown;
}

std::vector<int> C3PaneFrameWnd::BarControls(int barId) const {
  const Bar* bar = FindBar(barId);
  return bar ? bar->controls : std::vector<int>{};
}

std::vector<int> C3PaneFrameWnd::BarIds() const {
  std::vector<int> ids;
  for (const Bar& bar : bars_) ids.push_back(bar.id);
  return ids;
}

int C3PaneFrameWnd::BarTemplate(int barId) const {
  const Bar* bar = FindBar(barId);
  return bar ? bar->templateId : 0;
}

QNTabControl* C3PaneFrameWnd::CreateTabControl() {
  if (!state_) return nullptr;
  // A repeated call answers the same control and leaves its visibility as it is.
  if (QNTabControl* existing = TabControl()) return existing;
  // A control 1002 of another kind (a bar's) is not taken over.
  if (state_->Has(kQNPanelTabControlId) && state_->Kind(kQNPanelTabControlId) != QNControlKind::Tab) return nullptr;
  state_->AddControl(kQNPanelTabControlId, QNControlKind::Tab);
  QNTabControl* tabs = state_->Models().Tab(kQNPanelTabControlId);
  // A new tab bar starts hidden until ShowTabBar(true).
  if (tabs) ShowTabBar(false);
  return tabs;
}

QNTabControl* C3PaneFrameWnd::TabControl() const {
  return state_ ? state_->Models().FindTab(kQNPanelTabControlId) : nullptr;
}

void C3PaneFrameWnd::ShowTabBar(bool on) {
  QNTabControl* tabs = TabControl();
  if (!tabs) return;
  // The tab model's flag and the control's visibility change together, because IsTabBarShown reads
  // only the model.
  tabs->ShowBar(on);
  state_->Show(kQNPanelTabControlId, on);
}

bool C3PaneFrameWnd::IsTabBarShown() const {
  const QNTabControl* tabs = TabControl();
  return tabs && tabs->IsBarShown();
}

bool C3PaneFrameWnd::ShowPane(int index, bool on) {
  if (!IsPaneIndex(index)) return false;
  paneShown_[static_cast<size_t>(index)] = on;
  return true;
}

bool C3PaneFrameWnd::IsPaneShown(int index) const {
  return IsPaneIndex(index) && paneShown_[static_cast<size_t>(index)];
}

// Zero is a valid extent; a negative one is refused and the old extent stays.
bool C3PaneFrameWnd::SetPaneExtent(int index, int pixels) {
  if (!IsPaneIndex(index) || pixels < 0) return false;
  paneExtent_[static_cast<size_t>(index)] = pixels;
  return true;
}

int C3PaneFrameWnd::PaneExtent(int index) const {
  return IsPaneIndex(index) ? paneExtent_[static_cast<size_t>(index)] : 0;
}

bool C3PaneFrameWnd::SetPaneHelpContext(int index, int context) {
  if (!IsPaneIndex(index)) return false;
  paneHelp_[static_cast<size_t>(index)] = context;
  return true;
}

int C3PaneFrameWnd::PaneHelpContext(int index) const {
  return IsPaneIndex(index) ? paneHelp_[static_cast<size_t>(index)] : 0;
}

// Writes two numbers per pane, for index 0 under "Pane 0" and "Pane 0 Size". The first failure
// ends the loop, and values written before it stay in the section.
QNSuccess C3PaneFrameWnd::SaveSettings(QNRegisterySection& section) {
  for (int i = 0; i < kQNPanelPaneCount; ++i) {
    if (QNSuccess s = section.SetNumber(PaneKey(i).view(), IsPaneShown(i) ? 1 : 0); !s.IsSuccess()) return s;
    if (QNSuccess s = section.SetNumber(PaneSizeKey(i).view(), PaneExtent(i)); !s.IsSuccess()) return s;
  }
  return QNSuccess();
}

QNSuccess C3PaneFrameWnd::LoadSettings(QNRegisterySection& section) {
  std::array<int32_t, kQNPanelPaneCount> shown{};
  std::array<int32_t, kQNPanelPaneCount> extent{};
  QNSuccess failure;
  for (int i = 0; i < kQNPanelPaneCount; ++i) {
    const auto at = static_cast<size_t>(i);
    // Presets the current values, so a key missing from the section leaves that pane's setting
    // unchanged.
    shown[at] = IsPaneShown(i) ? 1 : 0;
    extent[at] = PaneExtent(i);
    if (!ReadOptional(section, PaneKey(i).view(), shown[at], failure) ||
        !ReadOptional(section, PaneSizeKey(i).view(), extent[at], failure))
      return failure;
  }
  // Applied only when every value read, so a bad value changes nothing.
  for (int i = 0; i < kQNPanelPaneCount; ++i) {
    const auto at = static_cast<size_t>(i);
    ShowPane(i, shown[at] != 0);
    // A negative stored extent, say -5, is skipped without an error: the pane keeps its extent,
    // while its visibility is still applied.
    if (extent[at] >= 0) SetPaneExtent(i, extent[at]);
  }
  return QNSuccess();
}

// The end code is recorded even when no state is attached; the next Create resets both fields.
void C3PaneFrameWnd::EndModalLoop(int code) {
  ended_ = true;
  endCode_ = code;
  if (state_) state_->End(code);
}
