/*
 * Compares the rectangles and kinds of a dialog's controls and writes the outcome into their
 * facts. The vector itself is never reordered, so an index names the same control throughout and
 * callers can match results by position. Reading order is settled first, for every control, by
 * sorting a separate list of indices. Then each button and entry field is compared with the other
 * controls to find its enclosing group box and, for an entry field, a text to its left.
 */
#include "platform/window/control_relations.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <optional>

namespace platform {
namespace {

LONG top_of(const Rect &rect) {
    return rect.y + rect.cy;
}

LONG right_of(const Rect &rect) {
    return rect.x + rect.cx;
}

// Both comparisons are strict, so extents that only touch do not overlap: 10 to 30 and 30 to 50
// are two rows, because 30 < 30 fails.
bool overlap_vertically(const Rect &a, const Rect &b) {
    return a.y < top_of(b) && b.y < top_of(a);
}

// Shared edges count as inside, but a control that sticks out by one pixel is not held.
bool holds(const Rect &outer, const Rect &inner) {
    return inner.x >= outer.x && inner.y >= outer.y && right_of(inner) <= right_of(outer) &&
           top_of(inner) <= top_of(outer);
}

bool is_button(ControlKind kind) {
    return kind == ControlKind::pushButton || kind == ControlKind::checkBox ||
           kind == ControlKind::radioButton;
}

// The smallest group box other than the control itself that holds it.
std::optional<std::size_t> box_around(const std::vector<RelatedControl> &controls,
                                      std::size_t inner) {
    std::optional<std::size_t> found;
    long long found_area = 0;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Rect &box = controls[i].rect;
        if (i == inner || controls[i].facts.kind != ControlKind::groupBox ||
            !holds(box, controls[inner].rect)) {
            continue;
        }
        const long long area = static_cast<long long>(box.cx) * box.cy;
        // The strict comparison keeps the earlier box in the vector when two have equal areas.
        if (!found || area < found_area) {
            found = i;
            found_area = area;
        }
    }
    return found;
}

// The static text nearest to the left of a field on its row, unless
// another control stands nearer. Group boxes frame rows and stand nowhere.
std::optional<std::size_t> label_on_row(const std::vector<RelatedControl> &controls,
                                        std::size_t field) {
    const Rect &rect = controls[field].rect;
    std::optional<std::size_t> nearest;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Rect &other = controls[i].rect;
        if (i == field || controls[i].facts.kind == ControlKind::groupBox ||
            right_of(other) > rect.x || !overlap_vertically(other, rect)) {
            continue;
        }
        if (!nearest || right_of(other) > right_of(controls[*nearest].rect)) {
            nearest = i;
        }
    }
    // The kind is tested only once the nearest control is known. Testing it in the loop would let
    // a text reach past a button that stands between it and the field.
    if (nearest && controls[*nearest].facts.kind == ControlKind::staticText) {
        return nearest;
    }
    return std::nullopt;
}

void order_for_reading(std::vector<RelatedControl> &controls) {
    std::vector<std::size_t> order(controls.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto rect = [&](std::size_t i) -> const Rect & { return controls[i].rect; };
    // Highest first; then, within a row, from the left, the higher first.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return top_of(rect(a)) != top_of(rect(b)) ? top_of(rect(a)) > top_of(rect(b))
                                                  : rect(a).x < rect(b).x;
    });
    auto row = order.begin();
    while (row != order.end()) {
        // Overlap is measured against the row's first control only, so a row does not grow in a
        // chain. With extents 50 to 100, 30 to 60 and 10 to 40, the third overlaps the second but
        // not the first, and starts a new row.
        const Rect &first = rect(*row);
        // Sorted from the top down, the controls that overlap the first
        // one follow it without a gap.
        const auto end = std::find_if(
            row, order.end(), [&](std::size_t i) { return !overlap_vertically(rect(i), first); });
        std::stable_sort(row, end, [&](std::size_t a, std::size_t b) {
            return rect(a).x != rect(b).x ? rect(a).x < rect(b).x
                                          : top_of(rect(a)) > top_of(rect(b));
        });
        row = end;
    }
    for (std::size_t place = 0; place < order.size(); ++place) {
        controls[order[place]].facts.readingOrder = static_cast<ULONG>(place);
    }
}

} // namespace

void relate_controls(std::vector<RelatedControl> &controls) {
    order_for_reading(controls);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        ControlFacts &facts = controls[i].facts;
        const ControlKind kind = facts.kind;
        if (!is_button(kind) && kind != ControlKind::entryField) {
            continue;
        }
        // Looked up for entry fields too, as their fallback label; only buttons take it as their
        // group.
        const std::optional<std::size_t> box = box_around(controls, i);
        if (is_button(kind) && box) {
            facts.group = controls[*box].handle;
        }
        std::optional<std::size_t> label =
            kind == ControlKind::entryField ? label_on_row(controls, i) : std::nullopt;
        if (!label) {
            label = box;
        }
        facts.label = label ? controls[*label].handle : NULLHANDLE;
    }
}

} // namespace platform
