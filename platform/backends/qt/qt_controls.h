// The widgets of a template's controls, and the conversions between the
// core's rectangles (lower-left origin, y upward) and Qt's geometry
// (top-left origin, y downward). Internal to the Qt backend.
#pragma once

#include "platform/window/backend.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <string_view>

class QWidget;

namespace platform::qt {

// The Qt geometry of a rectangle of a frame's client area.
QRect child_geometry(const Rect &rect, int client_height);

// A frame's lower-left corner in desktop pixels from its Qt frame
// geometry (decoration included), and the top-left corner that puts the
// lower-left corner of a frame of that outer height at x, y (or as near
// as Qt's coordinates reach).
POINTL lower_left_of(const QRect &frame_geometry, const QRect &desktop);
QPoint top_left_for(LONG x, LONG y, int frame_height, const QRect &desktop);

// The desktop's dialog font and group box, measured under the running
// style: the average width of the 52 letters, rounded, as dialog managers
// measure their base unit (the font's own average counts every glyph it
// has and comes out narrower than text is), its height, and where a
// titled group box's contents begin.
FontMetrics dialog_metrics();

QString from_bytes(std::string_view text);
// A frame title as Qt shows it verbatim ("[*]" is Qt's placeholder for the
// modified mark).
QString title_text(std::string_view title);

// The widget of a control, a child of frame, placed, shown or hidden and
// enabled as its facts say: a secret entry field is a SecretField, any
// other a QLineEdit. A control of the kind `other` gets an empty widget
// that draws nothing and takes no input.
QWidget *make_control(QWidget *frame, const ControlInfo &info);
// Sets the text a control shows: an entry field's text, a label's, a
// button's or a group box's title.
void set_control_text(QWidget *control, std::string_view text);
// What typing may reach in an entry field: bytes in a SecretField,
// characters in a QLineEdit.
void set_entry_limit(QWidget *field, ULONG limit);

} // namespace platform::qt
