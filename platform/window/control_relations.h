// How a screen reader relates the controls of one dialog to each other:
// which text names a control, which group box gathers a button with
// others, and the order in which the dialog reads. The core decides them
// once, from where the template puts each control, when the whole dialog
// is made; a backend is handed them as facts (ControlFacts) and never
// guesses them. Geometry, not template order, decides: the template's
// order is the tab order, which follows the way the dialog is used.
#pragma once

#include "platform/window/backend.h"

#include <vector>

namespace platform {

// A control of a dialog as its relations are decided: its handle, its
// rectangle within the frame (pixels, lower-left origin, y upward) and
// its facts, of which relate_controls fills in label, group and
// readingOrder.
struct RelatedControl {
    HWND handle;
    Rect rect;
    ControlFacts facts;
};

// Relates the controls of one dialog, given in template order:
// - readingOrder: rows from the top down, each from left to right. A row
//   is the control that reaches highest of those left and every control
//   that overlaps its vertical extent (so a tall group box reads as one
//   row with what stands beside it).
// - group: a button lies in the smallest group box that holds its
//   rectangle.
// - label: an entry field is named by the nearest control to its left on
//   its row (their vertical extents overlap) when that is a static text;
//   a button, and an entry field without such a text, by the group box it
//   lies in. Other controls have no label.
void relate_controls(std::vector<RelatedControl> &controls);

} // namespace platform
