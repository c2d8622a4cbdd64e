// Timers: WinStartTimer and WinStopTimer, and the WM_TIMER that a queue
// gives once nothing else waits in it. A timer is a moment, not a posted
// message, so a stopped timer leaves nothing behind in the queue, and one
// that fell behind gives a single WM_TIMER however many timeouts passed.
#include "platform/window/window_state.h"

#include <algorithm>

namespace platform {
namespace {

QMSG timer_message(const Timer &timer, Milliseconds now) {
    return QMSG{timer.window,
                WM_TIMER,
                MPFROMSHORT(static_cast<USHORT>(timer.id)),
                nullptr,
                static_cast<ULONG>(now),
                POINTL{0, 0},
                0};
}

// The queue of the calling thread's anchor block hab, which a timer of
// window (0: of the queue itself) belongs to; null when there is none.
Queue *timer_queue(HAB hab, HWND window) {
    const Anchor *anchor = core().anchors.find(hab);
    if (anchor == nullptr || anchor->thread != std::this_thread::get_id()) {
        return nullptr;
    }
    if (window != NULLHANDLE) {
        const Window *target = find_window(window);
        if (target == nullptr || target->queue != anchor->queue) {
            return nullptr;
        }
    }
    return core().queues.find(anchor->queue);
}

auto same_timer(HWND window, ULONG id) {
    return [window, id](const Timer &timer) { return timer.window == window && timer.id == id; };
}

} // namespace

std::optional<Milliseconds> next_timer_due(const Queue &queue, HWND filter, ULONG first,
                                           ULONG last) {
    std::optional<Milliseconds> next;
    for (const Timer &timer : queue.timers) {
        if (passes_filter(timer_message(timer, 0), filter, first, last) &&
            (!next || timer.due < *next)) {
            next = timer.due;
        }
    }
    return next;
}

bool take_timer(Queue &queue, QMSG &out, HWND filter, ULONG first, ULONG last, Milliseconds now,
                bool remove) {
    Timer *longest = nullptr;
    for (Timer &timer : queue.timers) {
        if (timer.due <= now && passes_filter(timer_message(timer, now), filter, first, last) &&
            (longest == nullptr || timer.due < longest->due)) {
            longest = &timer;
        }
    }
    if (longest == nullptr) {
        return false;
    }
    out = timer_message(*longest, now);
    if (remove) {
        longest->due += longest->timeout * ((now - longest->due) / longest->timeout + 1);
    }
    return true;
}

void drop_timers(HWND window) {
    core().queues.forEach([window](LHANDLE, Queue &queue) {
        std::erase_if(queue.timers,
                      [window](const Timer &timer) { return timer.window == window; });
    });
}

} // namespace platform

using namespace platform;

ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG id, ULONG timeout) {
    Queue *queue = timer_queue(hab, hwnd);
    if (queue == nullptr || id == 0 || id > TID_USERMAX) {
        return 0;
    }
    Timer started{hwnd, id, std::max<ULONG>(timeout, 1), 0};
    started.due = core().backend->now() + started.timeout;
    const auto running =
        std::find_if(queue->timers.begin(), queue->timers.end(), same_timer(hwnd, id));
    if (running != queue->timers.end()) {
        *running = started;
    } else {
        queue->timers.push_back(started);
    }
    return id;
}

BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG id) {
    Queue *queue = timer_queue(hab, hwnd);
    if (queue == nullptr) {
        return FALSE;
    }
    return std::erase_if(queue->timers, same_timer(hwnd, id)) != 0 ? TRUE : FALSE;
}
