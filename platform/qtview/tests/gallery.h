// A dialog with one control of every kind, on a template of the tests' own,
// and a logic that records every event and can answer one with a change of
// its own. The fixture of the control tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "viewkit/control_makers.h"
#include "viewkit/controls.h"
#include "viewkit/dialog.h"
#include "viewkit/templates.h"
#include "viewkit/tree_control.h"

namespace gallery {

enum Id : int {
  kOK = 1,
  kCancel = 2,
  kApply = 3,
  kRadioA = 10,
  kRadioB = 11,
  kRadioC = 12,  // starts a group of its own
  kCheck = 20,
  kStatic = 30,
  kPicture = 40,
  kEdit = 50,
  kList = 60,
  kCombo = 70,
  kTree = 80,
  kProgress = 90,
  kNumber = 100,
  kTab = 110,
  kCustom = 120,
};

inline constexpr int kTemplateNumber = 64001;
inline constexpr int kPictureId = 24033;

// Rows: tab; radios and check; static and picture; edit; list and tree;
// combo and custom; progress and number; buttons.
// One template line; the dialog's own line has id 0.
constexpr QNTemplateControl Line(int id, QNControlKind kind, int row, int column, std::string_view literal = {},
                                 std::uint32_t flags = 0, int columnSpan = 1, int minimumWidth = 0,
                                 std::string_view className = {}) {
  QNTemplateControl line;
  line.id = id;
  line.kind = kind;
  line.className = className;
  line.row = row;
  line.column = column;
  line.columnSpan = columnSpan;
  line.minimumWidth = minimumWidth;
  line.literal = literal;
  line.flags = flags;
  return line;
}

using Kind = QNControlKind;
inline constexpr QNTemplateControl kLines[] = {
    Line(0, Kind::Unknown, 0, 0, "Gallery", 0, 1, 60),
    Line(kTab, Kind::Tab, 0, 0, {}, 0, 3),
    Line(kRadioA, Kind::Radio, 1, 0, "First", kQNTemplateGroup),
    Line(kRadioB, Kind::Radio, 1, 1, "Second"),
    Line(kRadioC, Kind::Radio, 1, 2, "Alone", kQNTemplateGroup),
    Line(kCheck, Kind::CheckBox, 2, 0, "Keep rows"),
    Line(kStatic, Kind::Static, 2, 1, "Explanation"),
    Line(kPicture, Kind::Picture, 2, 2),
    Line(kEdit, Kind::Edit, 3, 0, {}, 0, 3, 30),
    Line(kList, Kind::ListBox, 4, 0, {}, kQNTemplateGrow),
    Line(kTree, Kind::Tree, 4, 1, {}, kQNTemplateGrow, 2),
    Line(kCombo, Kind::Combo, 5, 0),
    Line(kCustom, Kind::Custom, 5, 1, {}, 0, 1, 0, "GalleryPickerMaker"),
    Line(kProgress, Kind::Progress, 6, 0, {}, 0, 2),
    Line(kNumber, Kind::NumberField, 6, 2),
    Line(kApply, Kind::Button, 7, 0, "Apply"),
    Line(kOK, Kind::Button, 7, 1, "OK", kQNTemplateDefault),
    Line(kCancel, Kind::Button, 7, 2, "Cancel"),
};
inline constexpr QNTemplate kTemplate = [] {
  QNTemplate t;
  t.number = kTemplateNumber;
  t.lines = kLines;
  return t;
}();

// Tree nodes in pre-order: 0 Sales (1 Region, 2 City), 3 Customers (4 Name).
enum Node : int { kSales = 0, kRegion = 1, kCity = 2, kCustomers = 3, kName = 4 };

class Logic : public QNDialogLogic {
 public:
  // Answers an event before the recording's default; true when handled.
  std::function<bool(QNDialogState&, const QNDialogEvent&)> react;
  std::vector<QNDialogEvent> events;

  QNString Title() const override { return "Gallery"; }
  int TemplateId() const override { return kTemplateNumber; }

  bool OnInit(QNDialogState& s) override {
    if (!s.Bind({kOK, kCancel, kApply, kRadioA, kRadioB, kRadioC, kCheck, kStatic, kPicture, kEdit, kList, kCombo,
                 kTree, kProgress, kNumber, kTab, kCustom}))
      return false;
    s.SetItems(kTab, {"General", "Advanced"});
    s.SetSelection(kTab, 0);
    s.SetCheck(kRadioA, 1);
    s.SetCheck(kRadioC, 1);
    s.Models().Picture(kPicture)->SetPicture(kPictureId);
    s.Models().Edit(kEdit)->SetText("first");
    QNListControl* list = s.Models().List(kList);
    for (const char* item : {"alpha", "beta", "gamma"}) list->AddString(item);
    list->SetCurSel(0);
    QNComboControl* combo = s.Models().Combo(kCombo);
    for (const char* item : {"Equal to", "Different from", "Greater than"}) combo->AddString(item);
    combo->SetCurSel(0);
    QNTreeControl* tree = s.Models().Tree(kTree);
    const int sales = tree->InsertLast(-1, "Sales");
    tree->InsertLast(sales, "Region");
    tree->InsertLast(sales, "City");
    const int customers = tree->InsertLast(-1, "Customers");
    tree->InsertLast(customers, "Name");
    QNProgressControl* progress = s.Models().Progress(kProgress);
    progress->SetRange(0, 200);
    progress->SetPosition(50);
    s.SetNumberRange(kNumber, 0, 10);
    s.SetNumber(kNumber, 3);
    return true;
  }

  bool OnEvent(QNDialogState& s, const QNDialogEvent& e) override {
    events.push_back(e);
    return react ? react(s, e) : false;
  }

  // The events of one control, in order.
  [[nodiscard]] std::vector<QNDialogEvent> Of(int control) const {
    std::vector<QNDialogEvent> found;
    for (const QNDialogEvent& e : events)
      if (e.control == control) found.push_back(e);
    return found;
  }
};

}  // namespace gallery
