// The makers of each kind's view (control_view.h), one file per family.
#pragma once

#include "control_view.h"

using QNQtViewMaker = std::unique_ptr<QNQtControlView> (*)(const QNQtViewSpec&, QNQtEventSink&, QWidget*);

// view_buttons.cpp
std::unique_ptr<QNQtControlView> QNMakeButtonView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
// On a click this view walks the sink's Views() to find its group, so the order of that list
// decides which radio buttons belong together.
std::unique_ptr<QNQtControlView> QNMakeRadioView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
std::unique_ptr<QNQtControlView> QNMakeCheckBoxView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
// view_texts.cpp
std::unique_ptr<QNQtControlView> QNMakeStaticView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
// The multiline flag in the spec picks the widget once, at construction. A later change between
// one line and several needs a new view.
std::unique_ptr<QNQtControlView> QNMakeEditView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
// Shows the control's number field and leaves the widget untouched while the control has none.
std::unique_ptr<QNQtControlView> QNMakeNumberView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
// view_gauges.cpp
std::unique_ptr<QNQtControlView> QNMakeProgressView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
std::unique_ptr<QNQtControlView> QNMakePictureView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
// view_lists.cpp
std::unique_ptr<QNQtControlView> QNMakeListView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
std::unique_ptr<QNQtControlView> QNMakeComboView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
// Raises a press, as a push button does, but with the tab's index as the detail.
std::unique_ptr<QNQtControlView> QNMakeTabView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
// view_tree.cpp
std::unique_ptr<QNQtControlView> QNMakeTreeView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent);
