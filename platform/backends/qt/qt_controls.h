// The widgets of a template's controls, and the conversions between the
// core's rectangles (lower-left origin, y upward) and Qt's geometry
// (top-left origin, y downward). Internal to the Qt backend.
#pragma once

#include "platform/window/backend.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <string>

class QLineEdit;
class QWidget;

namespace platform::qt {

// The Qt geometry of a rectangle of a frame's client area.
QRect childGeometry(const Rect &rect, int clientHeight);

// A frame's lower-left corner in desktop pixels from its Qt frame
// geometry (decoration included), and the top-left corner that puts the
// lower-left corner of a frame of that outer height at x, y (or as near
// as Qt's coordinates reach).
POINTL lowerLeftOf(const QRect &frameGeometry, const QRect &desktop);
QPoint topLeftFor(LONG x, LONG y, int frameHeight, const QRect &desktop);

// The desktop's dialog font and group box, measured under the running
// style: the average width of the 52 letters, rounded, as dialog managers
// measure their base unit (the font's own average counts every glyph it
// has and comes out narrower than text is), its height, and where a
// titled group box's contents begin.
FontMetrics dialogMetrics();

QString fromBytes(const std::string &text);
// A frame title as Qt shows it verbatim ("[*]" is Qt's placeholder for the
// modified mark).
QString titleText(const std::string &title);

// The widget of a control, a child of frame, placed, shown or hidden and
// enabled as its style says. A class or kind the backend does not know
// gets an empty widget that draws nothing and takes no input.
QWidget *makeControl(QWidget *frame, const ControlInfo &info);
// Sets the text a control shows: an entry field's text, a label's, a
// button's or a group box's title.
void setControlText(QWidget *control, const std::string &text);
// The number of characters typing may reach in an entry field.
void setEntryLimit(QLineEdit &field, ULONG limit);

} // namespace platform::qt
