// Anchor blocks and message queues: one anchor and one queue per thread,
// messages taken oldest first, then due timers, and the wait on the
// backend when the queue is empty.
#include "platform/window/window_state.h"

#include <chrono>

namespace platform {
namespace {

// A message's time: the desktop's clock, which timers run on too.
ULONG now() {
    if (core().backend != nullptr) {
        return static_cast<ULONG>(core().backend->now());
    }
    using namespace std::chrono;
    return static_cast<ULONG>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Takes (or only copies) the oldest message that passes the filter.
bool take_message(Queue &queue, QMSG &out, HWND filter, ULONG first, ULONG last, bool remove) {
    for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
        if (passes_filter(*it, filter, first, last)) {
            out = *it;
            if (remove) {
                queue.messages.erase(it);
            }
            return true;
        }
    }
    return false;
}

// Null both for an unknown anchor and for one that has no queue, so callers need a single test.
Queue *anchor_queue(HAB hab) {
    const Anchor *anchor = core().anchors.find(hab);
    return anchor == nullptr ? nullptr : core().queues.find(anchor->queue);
}

} // namespace

// A frame given as filter also lets through the messages of its controls; a control given as
// filter passes only its own. The range first to last includes both ends, and 0 with 0 means no
// limit on the message number.
bool passes_filter(const QMSG &message, HWND filter, ULONG first, ULONG last) {
    if (filter != NULLHANDLE && message.hwnd != filter) {
        const Window *frame = frame_of(message.hwnd);
        if (frame == nullptr || frame->frame != filter) {
            return false;
        }
    }
    return (first == 0 && last == 0) || (first <= message.msg && message.msg <= last);
}

Core &core() {
    static Core instance;
    return instance;
}

// The backend is stored only after it has opened, so a non-null core().backend means an open
// desktop, and a failed attempt can be repeated by the next call.
bool open_desktop() {
    if (core().backend != nullptr) {
        return true;
    }
    Backend *backend = current_backend();
    if (backend == nullptr || !backend->open()) {
        return false;
    }
    core().backend = backend;
    return true;
}

// Null when the calling thread has no anchor. WinInitialize keeps it to one anchor per thread, so
// the search has at most one match.
Anchor *thread_anchor() {
    Anchor *mine = nullptr;
    core().anchors.forEach([&](LHANDLE, Anchor &anchor) {
        if (anchor.thread == std::this_thread::get_id()) {
            mine = &anchor;
        }
    });
    return mine;
}

Queue *thread_queue() {
    const Anchor *anchor = thread_anchor();
    return anchor == nullptr ? nullptr : core().queues.find(anchor->queue);
}

// A message for a window goes to the queue that window belongs to, whichever thread posts it.
// Without a window it goes to the caller's own queue, which is how WinDlgBox passes WM_QUIT on to
// the outer loop. False means there was no such window or queue, and nothing was posted.
bool post_message(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
    Queue *queue = nullptr;
    if (window == NULLHANDLE) {
        queue = thread_queue();
    } else if (const Window *target = find_window(window)) {
        queue = core().queues.find(target->queue);
    }
    if (queue == nullptr) {
        return false;
    }
    queue->messages.push_back(QMSG{window, message, mp1, mp2, now(), POINTL{0, 0}, 0});
    return true;
}

bool post_anchor_message(HAB hab, ULONG message) {
    Queue *queue = anchor_queue(hab);
    if (queue == nullptr) {
        return false;
    }
    queue->messages.push_back(QMSG{NULLHANDLE, message, nullptr, nullptr, now(), POINTL{0, 0}, 0});
    return true;
}

Next next_message(HAB hab, QMSG &out, HWND filter, ULONG first, ULONG last,
                  const std::function<bool()> &stop) {
    // Look the queue up again after every wait: a scripted step may have
    // destroyed it.
    while (Queue *queue = anchor_queue(hab)) {
        if (take_message(*queue, out, filter, first, last, true)) {
            return out.msg == WM_QUIT ? Next::quit : Next::message;
        }
        // A queue exists only after WinCreateMsgQueue has opened the desktop, and WinTerminate
        // destroys the queue before it closes the backend, so there is a backend to wait on here.
        Backend &backend = *core().backend;
        if (const std::optional<Milliseconds> due = next_timer_due(*queue, filter, first, last)) {
            // Until the timer is due; one that is due already takes the
            // input that has come first, and the messages it leads to.
            const Waited waited = backend.waitForInputUntil(core_input(), *due);
            if (waited == Waited::never) {
                break;
            }
            // If no timer can be taken after all, control falls through to the stop test and the
            // loop starts again with the queue.
            if (waited == Waited::timedOut &&
                take_timer(*queue, out, filter, first, last, backend.now(), true)) {
                return Next::message;
            }
        } else if (!backend.waitForInput(core_input())) {
            break;
        }
        // Tested only after a wait, since messages already queued are returned above without
        // asking. A caller with a stop condition must therefore also test it between messages, as
        // WinDlgBox does. WinGetMsg passes none, hence the test for an empty function.
        if (stop && stop()) {
            return Next::stopped;
        }
    }
    // No input can ever come again: end the caller's loop as WM_QUIT would.
    out = QMSG{NULLHANDLE, WM_QUIT, nullptr, nullptr, now(), POINTL{0, 0}, 0};
    // Also reached when hab has no queue, or loses it during a wait. It is told apart from
    // Next::quit because no WM_QUIT was taken from the queue.
    return Next::noInput;
}

} // namespace platform

using namespace platform;

// A second call on the same thread returns the handle it already has. The search is repeated here
// because thread_anchor gives the object and not its handle.
HAB WinInitialize(ULONG) {
    HAB existing = NULLHANDLE;
    core().anchors.forEach([&](LHANDLE handle, const Anchor &anchor) {
        if (anchor.thread == std::this_thread::get_id()) {
            existing = handle;
        }
    });
    if (existing != NULLHANDLE) {
        return existing;
    }
    auto anchor = std::make_unique<Anchor>();
    anchor->thread = std::this_thread::get_id();
    return core().anchors.add(std::move(anchor));
}

BOOL WinTerminate(HAB hab) {
    const Anchor *anchor = core().anchors.find(hab);
    if (anchor == nullptr) {
        return FALSE;
    }
    // The queue goes while the anchor is still in its table, because WinDestroyMsgQueue looks the
    // anchor up to clear its queue handle.
    if (anchor->queue != NULLHANDLE) {
        WinDestroyMsgQueue(anchor->queue);
    }
    clipboard_anchor_ended(hab);
    core().anchors.remove(hab);
    // The desktop is shared by all anchors, so it closes only with the last one. The clipboard
    // shuts down while the backend is still open, and clearing the pointer lets open_desktop open
    // it afresh later.
    if (core().anchors.empty()) {
        clipboard_shutdown();
        core().active = NULLHANDLE;
        if (core().backend != nullptr) {
            core().backend->close();
            core().backend = nullptr;
        }
    }
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
    Anchor *anchor = core().anchors.find(hab);
    // The desktop is opened last, only when the anchor belongs to this thread and has no queue
    // yet, so a refused call does not open it.
    if (anchor == nullptr || anchor->thread != std::this_thread::get_id() ||
        anchor->queue != NULLHANDLE || !open_desktop()) {
        return NULLHANDLE;
    }
    auto queue = std::make_unique<Queue>();
    queue->anchor = hab;
    anchor->queue = core().queues.add(std::move(queue));
    return anchor->queue;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    if (core().queues.find(hmq) == nullptr) {
        return FALSE;
    }
    // The windows go first, while their queue can still be found by its handle.
    destroy_queue_windows(hmq);
    if (const std::unique_ptr<Queue> queue = core().queues.remove(hmq)) {
        // Clearing the handle lets the thread create another queue under the same anchor.
        if (Anchor *anchor = core().anchors.find(queue->anchor)) {
            anchor->queue = NULLHANDLE;
        }
    }
    return TRUE;
}

BOOL WinGetMsg(HAB hab, QMSG *qmsg, HWND filter, ULONG first, ULONG last) {
    if (qmsg == nullptr) {
        return FALSE;
    }
    // Next::quit and Next::noInput both become FALSE, so a loop that runs while this returns TRUE
    // ends in either case.
    return next_message(hab, *qmsg, filter, first, last, nullptr) == Next::message ? TRUE : FALSE;
}

BOOL WinPeekMsg(HAB hab, QMSG *qmsg, HWND filter, ULONG first, ULONG last, ULONG options) {
    Queue *queue = anchor_queue(hab);
    if (queue == nullptr || qmsg == nullptr) {
        return FALSE;
    }
    const bool remove = (options & PM_REMOVE) != 0;
    // A timer is considered only when no queued message passes the filter. Without PM_REMOVE the
    // message stays queued, so the same call would find it again. Nothing here waits, and WM_QUIT
    // is returned with TRUE like other messages.
    return take_message(*queue, *qmsg, filter, first, last, remove) ||
                   take_timer(*queue, *qmsg, filter, first, last, core().backend->now(), remove)
               ? TRUE
               : FALSE;
}

MRESULT WinDispatchMsg(HAB hab, const QMSG *qmsg) {
    if (core().anchors.find(hab) == nullptr || qmsg == nullptr) {
        return nullptr;
    }
    return WinSendMsg(qmsg->hwnd, qmsg->msg, qmsg->mp1, qmsg->mp2);
}

BOOL WinPostMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
    return post_message(window, message, mp1, mp2) ? TRUE : FALSE;
}

// Runs the procedure at once on the calling thread, without touching a queue. A window that has
// gone since its message was posted yields a null result, so late messages are dropped quietly.
MRESULT WinSendMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
    const Window *target = find_window(window);
    if (target == nullptr) {
        return nullptr;
    }
    if (!target->isFrame) {
        return control_procedure(window, message, mp1, mp2);
    }
    // The procedure may destroy its own window, so target must not be used after this call.
    return target->procedure(window, message, mp1, mp2);
}
