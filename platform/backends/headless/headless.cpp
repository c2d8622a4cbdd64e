/*
 * Keeps a desktop in memory: a map from window handles to records of what each window shows, plus
 * focus, active frame, clipboard, clock and a queue of scripted steps. The window system writes
 * the records through the Backend overrides, and tests read them through the query methods. User
 * actions go the other way: they change a record where the desktop itself would, then report
 * through sink(), which is the waiting caller's sink while a step runs and core_input() otherwise.
 * The two wait functions drive a script, each taking at most one step from the front of the queue
 * and moving the simulated clock.
 */
#include "platform/backends/headless/headless.h"

#include "base/secure_wipe.h"
#include "base/utf8.h"
#include "platform/window/placement.h"
#include "platform/window/shared_memory_testing.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform {

Backend *default_backend() {
    return &headless();
}

HeadlessBackend &headless() {
    // Built on the first call, so code that runs during static initialization elsewhere also gets
    // a finished object.
    static HeadlessBackend instance;
    return instance;
}

void HeadlessBackend::reset() {
    steps_.clear();
    ranOut_ = false;
    clock_ = 0;
    clipboard_.reset();
    otherFormat_ = false;
    clipboardOpen_ = false;
    refuseClipboard_ = false;
    refuseDisplay_ = false;
    // Dropped directly, not through clearClipboard, so a reset sends no clipboardLost.
    programOffer_ = false;
    screens_ = oneScreen();
    // This flag is kept by shared_memory, not by this object; left set, it would make an
    // allocation fail in the next test.
    shared_memory::fail_next_allocation(false);
}

// ------------------------------------------------------------- the script

void HeadlessBackend::script(std::vector<Step> steps) {
    for (Step &step : steps) {
        steps_.push_back(Scripted{std::move(step), std::nullopt});
    }
}

void HeadlessBackend::then(Step step) {
    steps_.push_back(Scripted{std::move(step), std::nullopt});
}

// Goes to the back of the queue whatever its time; nothing is sorted. After steps for 500 and then
// 200, the second waits behind the first and runs with the clock still at 500.
void HeadlessBackend::thenAt(Milliseconds time, Step step) {
    steps_.push_back(Scripted{std::move(step), time});
}

// The next step, at its moment if it has one.
void HeadlessBackend::runStep(InputSink &sink) {
    // Taken off the queue before it runs: the step may append steps or cause another wait, which
    // must find the following step at the front, not this one again.
    Scripted next = std::move(steps_.front());
    steps_.pop_front();
    if (next.at) {
        // The clock does not go back for a step whose moment has passed.
        clock_ = std::max(clock_, *next.at);
    }
    // A step can lead to a nested wait with a sink of its own. Putting back the previous sink, not
    // null, lets the rest of the outer step still report to the right one.
    InputSink *outer = std::exchange(waitingSink_, &sink);
    next.step(*this);
    waitingSink_ = outer;
}

bool HeadlessBackend::waitForInput(InputSink &sink) {
    // Stays set until reset(), so steps appended after the script ran out are not run.
    if (ranOut_) {
        return false;
    }
    if (steps_.empty()) {
        ranOut_ = true;
        std::fputs("headless backend: the script ran out while the program waits for input\n",
                   stderr);
        return false;
    }
    // A step with a moment runs here too, and the clock jumps forward to it. True means that a
    // step ran, not that it produced input.
    runStep(sink);
    return true;
}

Waited HeadlessBackend::waitForInputUntil(InputSink &sink, Milliseconds deadline) {
    if (ranOut_) {
        return Waited::never;
    }
    // Only the front step counts: one without a moment holds back timed steps behind it. With a
    // deadline of 300, a front step at 250 runs and leaves the clock at 250; one at 400 stays
    // queued, and the clock moves to 300. An empty queue is a plain timeout here, not a failed
    // run.
    if (!steps_.empty() && steps_.front().at && *steps_.front().at <= deadline) {
        runStep(sink);
        return Waited::input;
    }
    clock_ = std::max(clock_, deadline);
    return Waited::timedOut;
}

InputSink &HeadlessBackend::sink() {
    return waitingSink_ != nullptr ? *waitingSink_ : core_input();
}

// ------------------------------------------------------------------ input

void HeadlessBackend::click(HWND control) {
    // No record is consulted or changed: a check mark changes only when setCheckState is called in
    // response.
    sink().clicked(control);
}

void HeadlessBackend::type(HWND control, std::string_view text) {
    std::string unshown; // what was typed at a control that the desktop does not show
    // One character at a time, as keys arrive; a UTF-8 sequence is one key.
    // Each goes on from what the field shows now: the window system may
    // have cut or refused the one before.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = base::utf8_next(text, at);
        const std::string_view key = text.substr(at, next - at);
        at = next;
        // Looked up again for each key, because the receiver of the last report may have destroyed
        // the window or replaced its text.
        const auto shown = windows_.find(control);
        if (shown == windows_.end()) {
            unshown.append(key);
            sink().textEdited(control, unshown);
        } else if (shown->second.text.size() + key.size() <= shown->second.textLimit &&
                   shown->second.text.append(key)) {
            sink().textEdited(control, shown->second.text.view());
        } else {
            sink().textRefused(control); // full
            break;
        }
    }
    // With no record to tell whether the control is secret, the collected text is treated as if it
    // were and wiped before its memory is released.
    base::secure_wipe(unshown);
}

void HeadlessBackend::paste(HWND control, std::string_view text) {
    const auto shown = windows_.find(control);
    if (shown == windows_.end() || shown->second.facts.kind != ControlKind::entryField) {
        return;
    }
    base::FieldText &field = shown->second.text;
    const bool secret = field.isSecret();
    // Without a line end find_first_of gives npos, and substr takes everything. Cutting at a line
    // end is not a refusal, since whole is measured against what is left after the cut.
    const std::string_view pasted = secret ? text.substr(0, text.find_first_of("\r\n")) : text;
    const std::size_t limit = std::min<std::size_t>(shown->second.textLimit, field.capacity());
    // The text can already be longer than the limit, as setWindowText and setTextLimit do not
    // check one against the other; the unsigned subtraction would then wrap to a huge room.
    const std::size_t room = limit > field.size() ? limit - field.size() : 0;
    const std::size_t fitting = base::utf8_fit(pasted, room);
    const bool whole = fitting == pasted.size();
    // With room for 3, pasting "abcde" into an ordinary field adds "abc" and reports the edit,
    // then the refusal; a secret field stays as it was and reports only the refusal. An empty
    // paste reports nothing.
    if (fitting > 0 && (whole || !secret)) {
        field.append(pasted.substr(0, fitting));
        sink().textEdited(control, field.view());
    }
    if (!whole) {
        sink().textRefused(control);
    }
}

void HeadlessBackend::clear(HWND control) {
    if (auto shown = windows_.find(control); shown != windows_.end()) {
        shown->second.text.clear();
    }
    // Reported even when the desktop has no record of the control, as typing is.
    sink().textEdited(control, {});
}

void HeadlessBackend::focus(HWND control) {
    // A desktop gives the focus only to what can take it, and activates
    // the frame it lies in.
    const Shown *shown = find(control);
    const Shown *frame = shown == nullptr ? nullptr : find(shown->frame);
    if (shown != nullptr && !shown->isFrame && frame != nullptr && shown->enabled &&
        frame->enabled) {
        focus_ = control;
        focusReason_ = FocusReason::other;
        active_ = shown->frame;
    }
    // Sent whatever the checks decided. It comes after the desktop's own change, so a receiver
    // that calls setFocus in response has the last word.
    sink().focusChanged(control);
}

void HeadlessBackend::pressSpace() {
    const Shown *shown = find(focus_);
    // With no focus, or a focused window that is gone, the kind falls back to other and the key
    // does nothing.
    const ControlKind kind = shown != nullptr ? shown->facts.kind : ControlKind::other;
    if (kind == ControlKind::pushButton || kind == ControlKind::checkBox ||
        kind == ControlKind::radioButton) {
        sink().clicked(focus_);
    }
}

void HeadlessBackend::press(Key key) {
    press(active_, key);
}

void HeadlessBackend::press(HWND frame, Key key) {
    sink().keyPressed(frame, key);
}

void HeadlessBackend::closeFromSystemMenu(HWND frame) {
    sink().closeRequested(frame);
}

void HeadlessBackend::dragFrame(HWND frame, LONG x, LONG y) {
    auto shown = windows_.find(frame);
    if (shown == windows_.end() || !shown->second.isFrame) {
        return;
    }
    // Moved before the report, so that a receiver asking framePosition already gets the new place.
    shown->second.rect.x = x;
    shown->second.rect.y = y;
    sink().frameMoved(frame, x, y);
}

void HeadlessBackend::dragFrameUnreported(HWND frame, LONG x, LONG y) {
    if (auto shown = windows_.find(frame); shown != windows_.end() && shown->second.isFrame) {
        shown->second.rect.x = x;
        shown->second.rect.y = y;
    }
}

// ---------------------------------------------------------------- reading

const HeadlessBackend::Shown *HeadlessBackend::find(HWND window) const {
    const auto shown = windows_.find(window);
    return shown == windows_.end() ? nullptr : &shown->second;
}

bool HeadlessBackend::exists(HWND window) const {
    return find(window) != nullptr;
}

HWND HeadlessBackend::dialog(ULONG dialog_id) const {
    HWND newest = NULLHANDLE;
    for (const auto &[handle, shown] : windows_) {
        if (shown.isFrame && shown.dialogId == dialog_id) {
            newest = handle; // handles grow, so the last one found is the newest
        }
    }
    return newest;
}

HWND HeadlessBackend::control(ULONG dialog_id, LONG id) const {
    return controlOf(dialog(dialog_id), id);
}

HWND HeadlessBackend::controlOf(HWND frame, LONG id) const {
    for (const auto &[handle, shown] : windows_) {
        // dialog() gives NULLHANDLE when no frame matches; the check keeps that from matching a
        // control recorded without a frame. If two controls share an id, the one with the lower
        // handle is returned.
        if (!shown.isFrame && frame != NULLHANDLE && shown.frame == frame && shown.id == id) {
            return handle;
        }
    }
    return NULLHANDLE;
}

std::string HeadlessBackend::text(HWND window) const {
    const Shown *shown = find(window);
    if (shown == nullptr) {
        return {};
    }
    if (shown->text.isSecret()) {
        // One star per character, not per byte: a two-byte letter shows as a single star.
        return std::string(base::utf8_count(shown->text.view()), '*');
    }
    return std::string(shown->text.view());
}

int HeadlessBackend::checkState(HWND control) const {
    const Shown *shown = find(control);
    return shown == nullptr ? 0 : shown->check;
}

Rect HeadlessBackend::rect(HWND window) const {
    const Shown *shown = find(window);
    return shown == nullptr ? Rect{} : shown->rect;
}

POINTL HeadlessBackend::position(HWND window) const {
    const Rect r = rect(window);
    return POINTL{r.x, r.y};
}

bool HeadlessBackend::isEnabled(HWND window) const {
    const Shown *shown = find(window);
    return shown != nullptr && shown->enabled;
}

bool HeadlessBackend::isVisible(HWND window) const {
    const Shown *shown = find(window);
    // A frame is recorded as its own frame, so this lookup serves frames and controls alike.
    const Shown *frame = shown == nullptr ? nullptr : find(shown->frame);
    return shown != nullptr && frame != nullptr && shown->visible && frame->visible;
}

bool HeadlessBackend::isModal(HWND frame) const {
    const Shown *shown = find(frame);
    return shown != nullptr && shown->modal;
}

HWND HeadlessBackend::owner(HWND frame) const {
    const Shown *shown = find(frame);
    return shown == nullptr ? NULLHANDLE : shown->owner;
}

ULONG HeadlessBackend::textLimit(HWND control) const {
    const Shown *shown = find(control);
    return shown == nullptr ? 0 : shown->textLimit;
}

std::vector<HWND> HeadlessBackend::controls(HWND frame) const {
    std::vector<HWND> found;
    // Handles grow: the map holds them in the order they were made.
    for (const auto &[handle, shown] : windows_) {
        if (!shown.isFrame && shown.frame == frame) {
            found.push_back(handle);
        }
    }
    return found;
}

ControlFacts HeadlessBackend::facts(HWND control) const {
    const Shown *shown = find(control);
    return shown == nullptr ? ControlFacts{} : shown->facts;
}

Presentation HeadlessBackend::presentation(HWND window) const {
    const Shown *shown = find(window);
    return shown == nullptr ? Presentation{} : shown->presentation;
}

// -------------------------------------------------------------- clipboard

void HeadlessBackend::setClipboardText(std::string_view text) {
    // Clearing first means the program hears that its offer is lost before the new text is in
    // place.
    clearClipboard();
    clipboard_ = std::string(text);
}

void HeadlessBackend::setClipboardOtherFormat() {
    clearClipboard();
    otherFormat_ = true;
}

void HeadlessBackend::clearClipboard() {
    clipboard_.reset();
    clipboardData_.clear();
    otherFormat_ = false;
    // The flag falls before the report, so a receiver that looks sees no offer, and clearing again
    // does not report twice. While the display is closed the offer is dropped silently.
    if (std::exchange(programOffer_, false) && open_) {
        sink().clipboardLost();
    }
}

std::optional<std::string> HeadlessBackend::clipboardContents() const {
    return clipboard_;
}

std::optional<std::string> HeadlessBackend::clipboardData(const std::string &format) const {
    const auto found = clipboardData_.find(format);
    if (found == clipboardData_.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool HeadlessBackend::clipboardOpen() {
    // Opening does not nest: after a success, further attempts fail until clipboardClose.
    if (refuseClipboard_ || clipboardOpen_) {
        return false;
    }
    clipboardOpen_ = true;
    return true;
}

void HeadlessBackend::clipboardClose() {
    clipboardOpen_ = false;
}

// The program's own emptying, so unlike clearClipboard it reports no loss.
void HeadlessBackend::clipboardEmpty() {
    clipboard_.reset();
    clipboardData_.clear();
    otherFormat_ = false;
    programOffer_ = false;
}

void HeadlessBackend::clipboardSetText(const std::string &text) {
    // Replaces the text only; data set under other formats stays beside it until the clipboard is
    // emptied.
    clipboard_ = text;
    otherFormat_ = false;
    programOffer_ = true;
}

void HeadlessBackend::clipboardSetData(const std::string &format, const std::string &bytes) {
    clipboardData_[format] = bytes;
    programOffer_ = true;
}

bool HeadlessBackend::clipboardText(std::string &text) {
    if (!clipboard_) {
        // The caller's string is left untouched when there is no text.
        return false;
    }
    text = *clipboard_;
    return true;
}

// --------------------------------------------------------------- failures

void HeadlessBackend::failNextSharedAllocation() {
    shared_memory::fail_next_allocation(true);
}

// ---------------------------------------------------------------- Backend

bool HeadlessBackend::open() {
    if (refuseDisplay_) {
        return false;
    }
    open_ = true;
    return true;
}

void HeadlessBackend::close() {
    // All records go at once, with no report to the sink. The script, the clock and the
    // clipboard's contents outlast closing.
    windows_.clear();
    focus_ = NULLHANDLE;
    focusReason_ = FocusReason::other;
    active_ = NULLHANDLE;
    // A program that ends with the clipboard open would otherwise block the next one from opening
    // it.
    clipboardOpen_ = false;
    open_ = false;
}

void HeadlessBackend::createFrame(HWND frame, const FrameInfo &info) {
    // A frame starts hidden and enabled, from the defaults of Shown; showWindow makes it visible
    // and places it.
    Shown shown;
    shown.isFrame = true;
    shown.frame = frame;
    shown.dialogId = info.dialogId;
    shown.text.assign(info.title != nullptr ? info.title : "");
    shown.rect = info.rect;
    shown.owner = info.owner;
    shown.modal = info.facts.modal;
    shown.titleBar = info.facts.titled ? titleBarHeight : 0;
    shown.placement = info.placement;
    windows_[frame] = std::move(shown);
}

void HeadlessBackend::createControl(HWND control, const ControlInfo &info) {
    Shown shown;
    shown.frame = info.frame;
    if (const Shown *frame = find(info.frame)) {
        shown.dialogId = frame->dialogId;
    }
    shown.facts = info.facts;
    shown.id = info.id;
    // Must come before the text is assigned: replacing the field afterwards would lose the text,
    // and would have put a secret into an ordinary buffer first.
    if (info.facts.secret) {
        shown.text = base::FieldText::secret();
    }
    shown.text.assign(info.text != nullptr ? info.text : "");
    shown.rect = info.rect;
    shown.visible = info.facts.visible;
    shown.enabled = info.facts.enabled;
    shown.textLimit = info.textLimit;
    windows_[control] = std::move(shown);
}

void HeadlessBackend::destroyWindow(HWND window) {
    // Removes this one record; a frame's controls keep theirs until they are destroyed themselves.
    windows_.erase(window);
    if (focus_ == window) {
        focus_ = NULLHANDLE;
    }
    if (active_ == window) {
        active_ = NULLHANDLE;
    }
}

void HeadlessBackend::showWindow(HWND window, bool visible) {
    if (auto shown = windows_.find(window); shown != windows_.end()) {
        shown->second.visible = visible;
        // Only the first showing places a frame, so hiding and showing it again keeps it where the
        // user or the program has moved it.
        if (visible && shown->second.isFrame && !shown->second.placed) {
            place(window, shown->second);
        }
    }
}

// A frame showing for the first time goes where placement puts it, and
// the window system learns where that is, as a window manager would tell.
void HeadlessBackend::place(HWND frame, Shown &shown) {
    // Set before the report, because a receiver that shows the frame again would otherwise start a
    // second placement.
    shown.placed = true;
    // The title bar lies above the rectangle and the origin is at the lower left, so only the
    // height grows: 200 becomes 220 for a titled frame, while x and y still name the same corner.
    const Rect outer{shown.rect.x, shown.rect.y, shown.rect.cx, shown.rect.cy + shown.titleBar};
    const POINTL at = place_on_screens(outer, shown.titleBar, screens_, shown.placement);
    if (at.x != shown.rect.x || at.y != shown.rect.y) {
        shown.rect.x = at.x;
        shown.rect.y = at.y;
        sink().frameMoved(frame, at.x, at.y);
    }
}

Rect HeadlessBackend::desktopRect() const {
    // Without screens there is no front() to start from, so the standard size stands in.
    if (screens_.empty()) {
        return {0, 0, desktopWidth, desktopHeight};
    }
    // The smallest rectangle around every screen.
    LONG left = screens_.front().x;
    LONG bottom = screens_.front().y;
    LONG right = left + screens_.front().cx;
    LONG top = bottom + screens_.front().cy;
    // Screens may lie at negative coordinates: {0, 0, 1024, 768} with {-800, 0, 800, 600} to its
    // left gives {-800, 0, 1824, 768}.
    for (const Rect &screen : screens_) {
        left = std::min(left, screen.x);
        bottom = std::min(bottom, screen.y);
        right = std::max(right, screen.x + screen.cx);
        top = std::max(top, screen.y + screen.cy);
    }
    return {left, bottom, right - left, top - bottom};
}

void HeadlessBackend::enableWindow(HWND window, bool enabled) {
    if (auto shown = windows_.find(window); shown != windows_.end()) {
        shown->second.enabled = enabled;
    }
}

void HeadlessBackend::moveFrame(HWND frame, LONG x, LONG y) {
    // The program asked for this move, so it is not reported back as frameMoved.
    if (auto shown = windows_.find(frame); shown != windows_.end()) {
        shown->second.rect.x = x;
        shown->second.rect.y = y;
    }
}

std::optional<POINTL> HeadlessBackend::framePosition(HWND frame) const {
    const Shown *shown = find(frame);
    if (shown == nullptr || !shown->isFrame) {
        return std::nullopt;
    }
    return POINTL{shown->rect.x, shown->rect.y};
}

void HeadlessBackend::setWindowText(HWND window, std::string_view text) {
    const auto shown = windows_.find(window);
    if (shown == windows_.end()) {
        return;
    }
    // The text limit is not applied here; only typing and pasting observe it.
    shown->second.text.assign(text);
}

void HeadlessBackend::setCheckState(HWND control, int state) {
    if (auto shown = windows_.find(control); shown != windows_.end()) {
        shown->second.check = state;
    }
}

void HeadlessBackend::setTextLimit(HWND control, ULONG limit) {
    if (auto shown = windows_.find(control); shown != windows_.end()) {
        shown->second.textLimit = limit;
    }
}

void HeadlessBackend::setFocus(HWND control, FocusReason reason) {
    // Taken as given, with no check that the control exists or is enabled, and no report to the
    // sink, unlike focus(). The active frame is left to activateFrame.
    focus_ = control;
    focusReason_ = reason;
}

void HeadlessBackend::activateFrame(HWND frame) {
    active_ = frame;
}

void HeadlessBackend::setPresentation(HWND window, const Presentation &presentation) {
    if (auto shown = windows_.find(window); shown != windows_.end()) {
        // Replaces the whole presentation; nothing from an earlier call is merged in.
        shown->second.presentation = presentation;
    }
}

} // namespace platform
