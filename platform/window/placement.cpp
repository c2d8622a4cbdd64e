#include "platform/window/placement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform {
namespace {

// A rectangle by its edges, wide enough for any position a profile holds.
struct Edges {
    std::int64_t left;
    std::int64_t bottom;
    std::int64_t right;
    std::int64_t top;
};

Edges edges_of(const Rect &rect) {
    return Edges{rect.x, rect.y, std::int64_t{rect.x} + rect.cx, std::int64_t{rect.y} + rect.cy};
}

std::int64_t area(const Edges &a) {
    return std::max<std::int64_t>(a.right - a.left, 0) *
           std::max<std::int64_t>(a.top - a.bottom, 0);
}

// Whether at least a third of part lies on the screens (which do not
// overlap one another).
bool a_third_on_screens(const Edges &part, const std::vector<Rect> &screens) {
    std::int64_t shown = 0;
    for (const Rect &screen : screens) {
        const Edges s = edges_of(screen);
        shown += area(Edges{std::max(part.left, s.left), std::max(part.bottom, s.bottom),
                            std::min(part.right, s.right), std::min(part.top, s.top)});
    }
    return 3 * shown >= area(part);
}

// The shortest move that puts the frame inside the screen; where the frame
// is larger, its left and top edges win.
POINTL inside(const Rect &frame, const Rect &screen) {
    const std::int64_t x = std::max<std::int64_t>(
        std::min<std::int64_t>(frame.x, screen.x + screen.cx - frame.cx), screen.x);
    const std::int64_t y = std::min<std::int64_t>(std::max<std::int64_t>(frame.y, screen.y),
                                                  screen.y + screen.cy - frame.cy);
    return POINTL{static_cast<LONG>(x), static_cast<LONG>(y)};
}

} // namespace

POINTL place_on_screens(const Rect &frame, LONG title_bar, const std::vector<Rect> &screens,
                        Placement placement) {
    const POINTL asked{frame.x, frame.y};
    if (screens.empty()) {
        return asked;
    }
    if (placement == Placement::reachable) {
        const Edges outer = edges_of(frame);
        const Edges bar{outer.left, outer.top - title_bar, outer.right, outer.top};
        if (a_third_on_screens(outer, screens) &&
            (title_bar <= 0 || a_third_on_screens(bar, screens))) {
            return asked;
        }
    }
    POINTL best = asked;
    std::int64_t shortest = INT64_MAX;
    for (const Rect &screen : screens) {
        const POINTL candidate = inside(frame, screen);
        const std::int64_t way = std::abs(std::int64_t{candidate.x} - asked.x) +
                                 std::abs(std::int64_t{candidate.y} - asked.y);
        if (way < shortest) {
            best = candidate;
            shortest = way;
        }
    }
    return best;
}

} // namespace platform
