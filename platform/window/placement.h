// Where a frame goes on the desktop's screens when it first shows: the one
// rule of every backend, which knows the screens and the window manager's
// frame. Rectangles are desktop pixels from the lower-left corner, y upward.
#pragma once

#include "platform/window/backend.h"

#include <vector>

namespace platform {

// The lower-left corner that placement gives a frame whose outer rectangle
// (title bar and border included) would lie at frame, with a title bar of
// title_bar pixels along its top. Placement::reachable keeps frame where it
// is while at least a third of it and a third of its title bar lie on the
// screens. Otherwise, and always for Placement::inside, the frame moves
// fully onto the screen where that takes the shortest way (across and up
// or down together); a frame larger than the screen keeps its top-left
// corner on it. With no screens known, the frame stays.
POINTL place_on_screens(const Rect &frame, LONG title_bar, const std::vector<Rect> &screens,
                        Placement placement);

} // namespace platform
