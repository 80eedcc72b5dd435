// List boxes, combo boxes and tab bars: controls that show a list of items
// and a selection among them.
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>

#include <vector>

#include "activation_keys.h"
#include "icons.h"
#include "qt_text.h"
#include "view_kinds.h"
#include "viewkit/control_set.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tab_control.h"

namespace {

// Inside this unnamed namespace the name hides the global ToQt for a single string from ordinary
// lookup, which is why calls for one string are written ::ToQt here.
QStringList ToQt(const QNStringList& items) {
  QStringList result;
  result.reserve(items.Count());
  for (const QNString& item : items) result.append(::ToQt(item.view()));
  return result;
}

class ListView : public QNQtControlView {
 public:
  ListView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent)
      : QNQtControlView(spec.id, spec.flags, sink), list_(new QListWidget(parent)) {
    QObject::connect(list_, &QListWidget::itemSelectionChanged, [this] { TakeSelection(); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, [this](QListWidgetItem* item) {
      Raise(QNDialogEvent::Kind::DoubleClick, kQNNotifyListActivate, list_->row(item));
    });
    // Owned by the widget, as Qt's event filters are.
    new QNQtActivationKeys(list_, [this](int detail) {
      Raise(QNDialogEvent::Kind::Activate, kQNNotifyTreeActivate, detail);
    });
  }
  QWidget* Widget() const override { return list_; }
  QNControlKind Kind() const override { return QNControlKind::ListBox; }
  void Show(const QNControlState& control) override {
    const QStringList items = ToQt(control.items);
    // The rows are rebuilt only when the count or a text differs, since clear() also drops the
    // selection and the caret. Comparing the counts first keeps item(i) within the list.
    bool same = list_->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = list_->item(i)->text() == items[i];
    if (!same) {
      list_->clear();
      list_->addItems(items);
    }
    const QNListControl* model = State().Models().FindList(Id());
    const bool multiple = model != nullptr && model->IsMultipleSelection();
    // The mode is set before any row is selected, because a list in single selection mode can't
    // hold several selected rows.
    list_->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    const int current = control.selection;
    // NoUpdate moves only the caret; the loop below sets the selection itself row by row.
    if (list_->currentRow() != current) list_->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    for (int i = 0; i < list_->count(); ++i) {
      // The model is non-null whenever multiple is true. In single mode a selection of -1 matches
      // no row, so every row is deselected.
      const bool selected = multiple ? model->IsSelected(i) : i == current;
      if (list_->item(i)->isSelected() != selected) list_->item(i)->setSelected(selected);
    }
  }

 private:
  // Carries the user's selection into the model, or into the state when there is no model, and
  // only then raises the event, so that a handler reading the control finds the new selection.
  void TakeSelection() {
    const int current = list_->currentRow();
    QNListControl* model = State().Models().FindList(Id());
    if (model != nullptr && model->IsMultipleSelection()) {
      // Unselected rows are written too, so that rows the user dropped from the selection also go
      // off in the model.
      for (int i = 0; i < list_->count(); ++i) model->SetSel(i, list_->item(i)->isSelected());
      model->SetCurSel(current);
    } else {
      // The single selection follows the selected item, not the caret.
      const QList<QListWidgetItem*> selected = list_->selectedItems();
      // With nothing selected the row is -1, even where the caret still stands on a row, as after
      // a Ctrl+click that deselects row 3.
      const int row = selected.isEmpty() ? -1 : list_->row(selected.constFirst());
      if (model != nullptr) {
        model->SetCurSel(row);
      } else {
        State().SetSelection(Id(), row);
      }
    }
    // The detail is read back from the state rather than taken from the widget, so the event
    // carries what the state holds after the write.
    Raise(QNDialogEvent::Kind::Select, kQNNotifyListSelect, State().Selection(Id()));
  }

  QListWidget* list_;
};

class ComboView : public QNQtControlView {
 public:
  ComboView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent)
      : QNQtControlView(spec.id, spec.flags, sink), combo_(new QComboBox(parent)) {
    // The logic decides what a typed text selects; Qt must not add it.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // activated comes only from a choice the user makes, even of the item already current, and not
    // from the setCurrentIndex() call in Show().
    QObject::connect(combo_, &QComboBox::activated, [this](int index) {
      if (QNComboControl* model = State().Models().FindCombo(Id())) {
        model->SetCurSel(index);
      } else {
        State().SetSelection(Id(), index);
      }
      Raise(QNDialogEvent::Kind::Select, kQNNotifyListSelect, index);
    });
  }
  QWidget* Widget() const override { return combo_; }
  QNControlKind Kind() const override { return QNControlKind::Combo; }
  void Show(const QNControlState& control) override {
    const QNComboControl* model = State().Models().FindCombo(Id());
    const bool editable = model != nullptr ? model->IsEditable() : HasFlag(kQNTemplateEditable);
    // Qt creates the line edit when the combo becomes editable and deletes it when it stops being
    // so. Connecting only at this switch gives each new line edit one handler, and the connection
    // ends with the line edit.
    if (combo_->isEditable() != editable) {
      combo_->setEditable(editable);
      if (editable) {
        // textEdited reports the user's typing and not setText(), so showing the control's text
        // doesn't come back as a change.
        QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this](const QString& text) {
          const QNString value = FromQt(text);
          if (QNComboControl* m = State().Models().FindCombo(Id())) {
            m->SetText(value.view());
          } else {
            State().SetText(Id(), value.view());
          }
          Raise(QNDialogEvent::Kind::Change, kQNNotifyEditChange);
        });
      }
    }
    const QStringList items = ToQt(control.items);
    bool same = combo_->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = combo_->itemText(i) == items[i];
    if (!same) {
      combo_->clear();
      combo_->addItems(items);
    }
    // Compared after the refill, since Qt can make item 0 current when an empty combo is filled.
    // It also goes before the text, because in an editable combo a new index writes that item's
    // text into the line edit.
    if (combo_->currentIndex() != control.selection) combo_->setCurrentIndex(control.selection);
    if (editable) {
      const QString text = ::ToQt(control.text.view());
      // The line edit blocks no signals of its own while its combo's are.
      const QSignalBlocker blocker(combo_->lineEdit());
      // Equal text is left alone because setText() moves the cursor to the end, which would
      // disturb someone typing in the middle.
      if (combo_->lineEdit()->text() != text) combo_->lineEdit()->setText(text);
    }
  }

 private:
  QComboBox* combo_;
};

// The tabs are the control's items; pressing one is a press (300) whose
// detail is the tab.
class TabView : public QNQtControlView {
 public:
  TabView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent)
      : QNQtControlView(spec.id, spec.flags, sink), bar_(new QTabBar(parent)) {
    // currentChanged follows the keyboard as well as the mouse. It also fires when code changes
    // the current tab, and with -1 when no tab is left.
    QObject::connect(bar_, &QTabBar::currentChanged, [this](int index) {
      State().SetSelection(Id(), index);
      Raise(QNDialogEvent::Kind::Click, kQNNotifyPress, index);
    });
  }
  QWidget* Widget() const override { return bar_; }
  QNControlKind Kind() const override { return QNControlKind::Tab; }
  void Show(const QNControlState& control) override {
    const QStringList items = ToQt(control.items);
    while (bar_->count() > items.size()) bar_->removeTab(bar_->count() - 1);
    // Surplus tabs are gone by now, so i reaches the count only where a tab must be added. With
    // tabs A, B, C and items A, X, tab C was removed, A stays and B is renamed X.
    for (int i = 0; i < items.size(); ++i) {
      if (i == bar_->count()) {
        bar_->addTab(items[i]);
      } else if (bar_->tabText(i) != items[i]) {
        bar_->setTabText(i, items[i]);
      }
    }
    // A selection outside the tabs, such as -1, leaves the bar's own current tab as it is.
    if (control.selection >= 0 && control.selection < bar_->count() && bar_->currentIndex() != control.selection)
      bar_->setCurrentIndex(control.selection);
    // Comes last because it goes by the number of tabs the bar has now.
    ShowImages();
  }

 private:
  // Each tab's image of the model's image list; set again only when it
  // changed.
  void ShowImages() {
    const QNTabControl* tabs = State().Models().FindTab(Id());
    const bool listed = tabs != nullptr && tabs->ImageList() && tabs->ImageList()->IsValid();
    // Tabs are added and removed only at the end, so cutting or extending this list keeps the
    // entries in step with them. A new entry says no image, which is true of a tab just added.
    shownImages_.resize(static_cast<size_t>(bar_->count()), kNoImage);
    for (int i = 0; i < bar_->count(); ++i) {
      const int image = listed ? tabs->ItemImage(i) : kNoImage;
      int& shown = shownImages_[static_cast<size_t>(i)];
      if (shown == image) continue;
      shown = image;
      // An image of 0 or more occurs only when listed is true, so tabs and its image list can be
      // used here.
      bar_->setTabIcon(i, image >= 0 ? QIcon(QNBitmapPixmap(tabs->ImageList()->BitmapId(), image)) : QIcon());
    }
  }

  static constexpr int kNoImage = -1;
  QTabBar* bar_;
  std::vector<int> shownImages_;  // by tab
};

}  // namespace

std::unique_ptr<QNQtControlView> QNMakeListView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent) {
  return std::make_unique<ListView>(spec, sink, parent);
}
std::unique_ptr<QNQtControlView> QNMakeComboView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent) {
  return std::make_unique<ComboView>(spec, sink, parent);
}
std::unique_ptr<QNQtControlView> QNMakeTabView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent) {
  return std::make_unique<TabView>(spec, sink, parent);
}
