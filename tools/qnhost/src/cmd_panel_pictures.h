// The pictures `qnhost panel --offscreen DIR` draws of the open query panel,
// each staged as a user would leave the panel, in this order:
//   panel-request.png   the query as the panel opens on it (one request)
//   panel-tabs.png      after the new-request command: two tabs
//   panel-mode-3.png    a condition made from the tree's first object that
//                       can be used in one, its operator being chosen
//   panel-mode-4.png    its operator chosen (the first of the list), the
//                       first operand's kind being chosen
//   panel-mode-5.png    the same condition with the host list shown
//   panel-mode-2.png    ... with the classes and predefined conditions
//   panel-mode-1.png    its object clicked: the classes and objects, to
//                       replace it from
// The panel is left open; the caller closes it.
#pragma once

#include <string>

class QNHostPictureFolder;
class QNOffscreenModal;
class QNQueryPanel;

// False with the reason naming the stage that could not be set up or drawn.
[[nodiscard]] bool QNHostDrawQueryPanel(QNOffscreenModal& window, QNQueryPanel& panel, QNHostPictureFolder& pictures,
                                        std::string& error);
