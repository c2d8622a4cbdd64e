// What the desktop backend tells screen readers, through Qt's accessibility
// (which the desktop's bridge, AT-SPI on Linux, hands on). Qt alone would
// report a frame as a plain pane, the core's radio buttons (which Qt may
// not check on its own) as check boxes standing beside their group boxes,
// fields without names, and the secret field as nothing at all. The
// backend gives its frames and controls interfaces of its own instead,
// built on the facts the core decided (backend.h), never on guesses:
//
// - every frame is a dialog named by its title; its children are its
//   controls in reading order (ControlFacts::readingOrder), and the
//   buttons of a group box are the box's children, not the frame's;
// - a control's label (ControlFacts::label) names an entry field and is
//   tied to it both ways (labelled-by, label-for), and a group box labels
//   the buttons in it;
// - a static text that the program made a status (PP_STATUS) is a status
//   bar, and each text it is given is announced: its name changes, and a
//   notification with that text shows, which a screen reader speaks even
//   while the focus is elsewhere;
// - an icon is named by its resource's text;
// - the secret field is a password field whose text, and every event of
//   it, is placeholders only: one '*' for each character, so that a
//   screen reader can tell its length and each key that went in, and
//   nothing else. It reads the secret's bytes only to count characters.
//
// Internal to the Qt backend.
#pragma once

#include "platform/window/backend.h"

#include <cstddef>
#include <string_view>

class QWidget;

namespace platform::qt {

class SecretField;

// Gives the backend's widgets their interfaces from now on, before Qt's
// own: called when the backend opens, after the application object is
// made.
void install_accessibility();

// A new frame, before any of its controls.
void describe_frame(QWidget *frame, const FrameFacts &facts);
// A new control of frame, made from info: it joins its frame's reading
// order, and is tied to the controls made before it that it labels or
// that label it (those made later are tied to it when they are made).
void describe_control(QWidget *frame, QWidget *control, HWND handle, const ControlInfo &info);
// What the program set for a frame or control.
void present(QWidget *window, const Presentation &presentation);

// Sets a control's text as set_control_text does, and tells a screen
// reader what follows from it: the fields that the control labels are
// named anew, and a status announces the text, also the same one again.
void set_shown_text(QWidget *control, std::string_view text);
// A frame's title changed.
void title_changed(QWidget *frame);

// The secret field's changes, in characters: removed characters at, then
// inserted characters in their place; and a move of its caret or
// selection. Only placeholders leave.
void secret_edited(SecretField &field, std::size_t at, std::size_t removed, std::size_t inserted);
void secret_caret_moved(SecretField &field);

} // namespace platform::qt
