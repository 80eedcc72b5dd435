// CQPHostTreeList: the values the panel's host application offers for a
// condition, asked through the panel callback (code 1, the list to fill as
// extra) each time the list is filled.
//
// Each node's data is the value's position in the list; an empty answer
// shows the placeholder (data kQNNoNodeData).
#pragma once

#include <cstdint>

#include "dataprovider/panel_callback.h"
#include "groundlib/collections.h"
#include "qpan/panel_list_base.h"

class QNDataProvider;

// What the host list needs of the query panel that owns it.
class QNHostListPanel {
 public:
  virtual ~QNHostListPanel() = default;
  // The host's callback given when the panel was made; null: none.
  [[nodiscard]] virtual QNPanelCallback GetPanelCallback() const = 0;
  // The data provider whose query the panel edits (borrowed).
  [[nodiscard]] virtual QNDataProvider* GetDataProvider() const = 0;
};

// Registered under the base list's class record: it has no record of its own.
class CQPHostTreeList : public CQPBaseTreeList {
 public:
  // panel: not owned; null leaves the list unable to fill.
  CQPHostTreeList(QNDialogState* owner, QNHostListPanel* panel);
  ~CQPHostTreeList() override;

  // Asks the host for its values and shows them; 0 without panel, callback
  // or control.
  int Fill() override;
  // The text of the first selected value; null when nothing (or the
  // placeholder) is selected. The list keeps the text until the next fill.
  [[nodiscard]] const QNString* GetSelectedHostValue();

  [[nodiscard]] const QNStringList& Values() const { return values_; }
  [[nodiscard]] const QNStringList& Labels() const { return labels_; }

 private:
  QNStringList values_;
  QNStringList labels_;
  QNHostListPanel* panel_ = nullptr;
};
