/*
 * Holds a typed secret as UTF-8 in a base::SecretBuffer and draws one placeholder for each of its
 * characters. actionFor sorts a key into an action; keyPressEvent then moves the caret or passes
 * through insert, erase or paste to edit, the one way a user's change reaches the text. caret_ and
 * anchor_ are byte offsets on character boundaries, with the selection between them and none when
 * they are equal. Drawing and the accessibility calls need character counts instead, so offsets
 * are converted with utf8_count. paintEvent settles scroll_, and offsetAt reads it to turn a mouse
 * position back into an offset.
 */
#include "platform/backends/qt/qt_secret_field.h"

#include "base/secure_wipe.h"
#include "base/utf8.h"
#include "platform/backends/qt/qt_accessible.h"

#include <QtGui/QClipboard>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

#include <algorithm>

namespace platform::qt {
namespace {

// A line edit's margins around its text, in pixels.
constexpr int horizontalMargin = 2;
constexpr int verticalMargin = 1;

// Hands visit each character of text as UTF-8, up to the first line end
// (or NUL, which no field text holds), while visit gives true. A lone
// surrogate is no character and is skipped. Nothing of text is copied but
// the one character on the stack, which is wiped.
template <typename Visit> void for_each_character(QStringView text, Visit visit) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        char32_t code = text[at].unicode();
        if (code == u'\r' || code == u'\n' || code == 0) {
            return;
        }
        // Two UTF-16 units make one character here: D83D DE00 becomes U+1F600, four bytes of
        // UTF-8. The extra step of at passes over the low half, which would otherwise come round
        // again as a lone surrogate.
        if (QChar::isHighSurrogate(code) && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[at].unicode(), text[at + 1].unicode());
            ++at;
        } else if (QChar::isSurrogate(code)) {
            continue;
        }
        base::Utf8Character character = base::utf8_encode(code);
        const bool more = visit(character.view());
        // The wipe comes before the test of more, so the stack copy is cleared also when visit
        // ends the walk.
        base::secure_wipe(&character, sizeof character);
        if (!more) {
            return;
        }
    }
}

// Whether a key's text is something to type, as a line edit decides it:
// printable, a format character (joiners, direction marks) or private
// use, but nothing typed with Ctrl alone (AltGr, which is Ctrl+Alt on
// some keyboards, still types).
bool is_typing(const QKeyEvent &event) {
    const QString &text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    // The first character alone decides for the whole text of the key; insert later takes all of
    // it.
    char32_t code = text[0].unicode();
    if (QChar::isHighSurrogate(code) && text.size() > 1 && text[1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text[0].unicode(), text[1].unicode());
    }
    // This test stands before the one for Ctrl, so a joiner or direction mark that a layout puts
    // on Ctrl+Shift still types.
    if (QChar::category(code) == QChar::Other_Format) {
        return true;
    }
    // The keypad flag is dropped so that Ctrl with a keypad digit counts as Ctrl alone. Ctrl+Alt
    // equals neither combination below and goes on to the test for printable characters.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return false;
    }
    return QChar::isPrint(code) || QChar::category(code) == QChar::Other_PrivateUse;
}

} // namespace

// What a key means to the field. event and keyPressEvent both ask actionFor for it, so a key kept
// from the window's shortcuts is the same key that is handled afterwards.
enum class SecretField::Action {
    none,   // not the field's: the key goes on to the dialog
    refuse, // copy, cut, undo and redo: taken, and nothing happens
    left,
    right,
    start,
    end,
    selectLeft,
    selectRight,
    selectToStart,
    selectToEnd,
    selectAll,
    backspace,
    deleteForward,
    deleteToStart,
    deleteToEnd,
    paste,
    type,
};

SecretField::SecretField(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // With input methods off, keys reach keyPressEvent directly and no composed text is held
    // outside the field.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setCursor(Qt::IBeamCursor);
}

void SecretField::setText(std::string_view text) {
    // Setting the text it already has leaves the caret and the selection where they are and
    // reports no change.
    if (text == text_.view()) {
        return;
    }
    // The old length in characters has to be counted before assign replaces the text.
    const std::size_t before = base::utf8_count(text_.view());
    text_.assign(text);
    // The offsets come from text_ and not from the argument, so they match what the buffer really
    // holds. Unlike a user's edit, this path does not apply limit_ and does not emit edited.
    caret_ = anchor_ = text_.size();
    secret_edited(*this, 0, before, base::utf8_count(text_.view()));
    showCaret();
}

void SecretField::setLimit(std::size_t bytes) {
    // Text already longer than a new limit stays as it is; room() then gives 0 until enough has
    // been deleted.
    limit_ = std::min(bytes, base::SecretBuffer::capacity);
}

void SecretField::setFrame(bool frame) {
    frame_ = frame;
    // The frame's width enters both size hints through initStyleOption, so the layout must ask for
    // them again.
    updateGeometry();
    update();
}

void SecretField::setReadOnly(bool read_only) {
    // insert, erase and paste check this flag. setText does not, and the caret and selection can
    // still be moved.
    readOnly_ = read_only;
    update();
}

// ------------------------------------------------------------- the keys

SecretField::Action SecretField::actionFor(const QKeyEvent &event) {
    using Key = QKeySequence::StandardKey;
    const auto is = [&event](std::initializer_list<Key> keys) {
        return std::any_of(keys.begin(), keys.end(), [&](Key key) { return event.matches(key); });
    };
    // Shift+Delete is cut and Shift+Insert paste: they come first.
    if (is({Key::Copy, Key::Cut, Key::Undo, Key::Redo})) {
        return Action::refuse;
    }
    if (is({Key::Paste})) {
        return Action::paste;
    }
    if (is({Key::SelectAll})) {
        return Action::selectAll;
    }
    // A password shows no words: the word keys go to the ends.
    if (is({Key::MoveToPreviousChar})) {
        return Action::left;
    }
    if (is({Key::MoveToNextChar})) {
        return Action::right;
    }
    if (is({Key::MoveToStartOfLine, Key::MoveToStartOfBlock, Key::MoveToStartOfDocument,
            Key::MoveToPreviousWord})) {
        return Action::start;
    }
    if (is({Key::MoveToEndOfLine, Key::MoveToEndOfBlock, Key::MoveToEndOfDocument,
            Key::MoveToNextWord})) {
        return Action::end;
    }
    if (is({Key::SelectPreviousChar})) {
        return Action::selectLeft;
    }
    if (is({Key::SelectNextChar})) {
        return Action::selectRight;
    }
    if (is({Key::SelectStartOfLine, Key::SelectStartOfBlock, Key::SelectStartOfDocument,
            Key::SelectPreviousWord})) {
        return Action::selectToStart;
    }
    if (is({Key::SelectEndOfLine, Key::SelectEndOfBlock, Key::SelectEndOfDocument,
            Key::SelectNextWord})) {
        return Action::selectToEnd;
    }
    if (is({Key::DeleteStartOfWord})) {
        return Action::deleteToStart;
    }
    if (is({Key::DeleteEndOfWord})) {
        return Action::deleteToEnd;
    }
    if (is({Key::Delete})) {
        return Action::deleteForward;
    }
    // The second half takes Shift+Backspace as a plain Backspace, even where the platform's key
    // bindings do not list it.
    if (is({Key::Backspace}) || (event.key() == Qt::Key_Backspace &&
                                 (event.modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier)) {
        return Action::backspace;
    }
    // Typing is tried last, so a key bound to one of the actions above is not inserted as text.
    return is_typing(event) ? Action::type : Action::none;
}

// Qt sends ShortcutOverride before it tries shortcuts, and accepting it makes the key arrive as an
// ordinary key press. Refused keys are claimed too, so Ctrl+C in the field does not set off a copy
// action of the window.
bool SecretField::event(QEvent *event) {
    // A shortcut of the window must not take the field's own keys.
    if (event->type() == QEvent::ShortcutOverride &&
        actionFor(*static_cast<QKeyEvent *>(event)) != Action::none) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void SecretField::keyPressEvent(QKeyEvent *event) {
    const std::size_t size = text_.size();
    const bool selected = caret_ != anchor_;
    switch (actionFor(*event)) {
    case Action::none:
        // An ignored key goes on to the parent: Enter, whose text is a control character, can so
        // reach the dialog's default button.
        event->ignore();
        return;
    case Action::refuse:
        break;
    case Action::left:
        // With a selection, Left and Right go to its edge instead of stepping: with bytes 1 to 3
        // of "abcd" selected, Left puts the caret at 1 and Right at 3.
        moveCaret(selected     ? selectionStart()
                  : caret_ > 0 ? base::utf8_previous(text(), caret_)
                               : 0,
                  false);
        break;
    case Action::right:
        moveCaret(selected        ? selectionEnd()
                  : caret_ < size ? base::utf8_next(text(), caret_)
                                  : size,
                  false);
        break;
    case Action::start:
        moveCaret(0, false);
        break;
    case Action::end:
        moveCaret(size, false);
        break;
    case Action::selectLeft:
        moveCaret(caret_ > 0 ? base::utf8_previous(text(), caret_) : 0, true);
        break;
    case Action::selectRight:
        moveCaret(caret_ < size ? base::utf8_next(text(), caret_) : size, true);
        break;
    case Action::selectToStart:
        moveCaret(0, true);
        break;
    case Action::selectToEnd:
        moveCaret(size, true);
        break;
    case Action::selectAll:
        // The anchor is set by hand because moveCaret with select true leaves it alone.
        anchor_ = 0;
        moveCaret(size, true);
        break;
    case Action::backspace:
        if (selected) {
            erase(selectionStart(), selectionEnd());
        } else if (caret_ > 0) {
            // A character may take several bytes: with the caret at 3 behind the two bytes of "é"
            // in "aé", this erases bytes 1 to 3.
            erase(base::utf8_previous(text(), caret_), caret_);
        }
        break;
    case Action::deleteForward:
        if (selected) {
            erase(selectionStart(), selectionEnd());
        } else if (caret_ < size) {
            erase(caret_, base::utf8_next(text(), caret_));
        }
        break;
    case Action::deleteToStart:
        // A selection goes together with everything before it; deleteToEnd does the same towards
        // the other end.
        erase(0, selected ? selectionEnd() : caret_);
        break;
    case Action::deleteToEnd:
        erase(selected ? selectionStart() : caret_, size);
        break;
    case Action::paste:
        paste(PasteSelection::clipboard, event->timestamp());
        break;
    case Action::type:
        insert(event->text());
        break;
    }
    // Keys that changed nothing are accepted as well, for instance in a read-only or full field,
    // so the parent does not act on them.
    event->accept();
}

void SecretField::inputMethodEvent(QInputMethodEvent *event) {
    event->ignore(); // no input method types here
}

// An empty answer to every query: nothing about the text, the caret or the selection is given to
// an input method.
QVariant SecretField::inputMethodQuery(Qt::InputMethodQuery) const {
    return QVariant();
}

// ------------------------------------------------------------ the edits

void SecretField::moveCaret(std::size_t to, bool select) {
    // The offset is not checked here. Callers must pass one within the text and on a character
    // boundary, as utf8_previous, utf8_next and offsetAt are used to find.
    caret_ = to;
    if (!select) {
        anchor_ = to;
    }
    showCaret();
}

std::size_t SecretField::room() const {
    // The selection counts as free, since an insertion replaces it: with a limit of 10, 8 bytes of
    // text and 3 selected, 5 are kept and 5 are free. The comparison below keeps the unsigned
    // subtraction from wrapping when the text exceeds the limit.
    const std::size_t kept = text_.size() - (selectionEnd() - selectionStart());
    return limit_ > kept ? limit_ - kept : 0;
}

// Replaces the bytes from..to by what put inserts. put gets the offset to insert at and returns
// the offset just past its text. Replacing the two-byte "ñ" in "añb" by "xy" calls put(1), which
// returns 3, and reports one character before, one removed and two added.
template <typename Put> void SecretField::edit(std::size_t from, std::size_t to, Put put) {
    // Both counts need the old text, so they are taken before the erase.
    const std::size_t before = base::utf8_count(text().substr(0, from));
    const std::size_t removed = base::utf8_count(text().substr(from, to - from));
    text_.erase(from, to - from);
    const std::size_t end = put(from);
    caret_ = anchor_ = end;
    secret_edited(*this, before, removed, base::utf8_count(text().substr(from, end - from)));
    showCaret();
    // Comes last, so a slot that reads or sets the text finds the text, caret and selection
    // already in agreement.
    emit edited();
}

void SecretField::insert(QStringView typed) {
    if (readOnly_) {
        return;
    }
    // A first pass only adds up the bytes. Input that does not fit is thus refused whole, before
    // the selection is erased, and never cut short.
    std::size_t total = 0;
    for_each_character(typed, [&](std::string_view character) {
        total += character.size();
        return true;
    });
    // An edit that would add nothing changes nothing.
    if (total == 0) {
        return;
    }
    if (total > room()) {
        // false marks typed input; paste emits the same signal with true.
        emit tooLong(false);
        return;
    }
    // Each character goes straight into the text, from the stack.
    edit(selectionStart(), selectionEnd(), [&](std::size_t at) {
        for_each_character(typed, [&](std::string_view character) {
            text_.insert(at, character);
            at += character.size();
            return true;
        });
        return at;
    });
}

void SecretField::erase(std::size_t from, std::size_t to) {
    // An empty range ends here, so Delete to the start with the caret at 0 does not emit edited.
    if (readOnly_ || from == to) {
        return;
    }
    edit(from, to, [](std::size_t at) { return at; });
}

void SecretField::paste(PasteSelection selection, std::uint64_t time) {
    // Tested before the read, so a read-only field does not ask the selection's owner for
    // anything.
    if (readOnly_) {
        return;
    }
    // One byte past the room tells a line that fits from one that does not.
    const std::size_t room = this->room();
    // With 5 bytes of room, 6 are asked for: a sixth byte that is not a line end makes paste_line
    // answer tooLong. The cap keeps the request within what a SecretBuffer holds; a longer text
    // then shows in the more flag. The time is cut to the 32 bits that the request carries.
    const PasteRequest request{selection, static_cast<std::uint32_t>(time),
                               std::min(room + 1, base::SecretBuffer::capacity)};
    PastedBytes pasted;
    base::SecretBuffer line;
    PasteStatus status = read_paste(request, pasted);
    if (status == PasteStatus::text) {
        status = paste_line(pasted, room, line);
    }
    // Either step can give this status: the read, when the owner sends the text in parts, or
    // paste_line. none and failed end the paste without a signal.
    if (status == PasteStatus::tooLong) {
        emit tooLong(true);
    }
    // An edit that would add nothing changes nothing.
    if (status != PasteStatus::text || line.empty()) {
        return;
    }
    // The line fits because paste_line held it to room, which already counted the selection that
    // edit erases first.
    edit(selectionStart(), selectionEnd(), [&](std::size_t at) {
        text_.insert(at, line.view());
        return at + line.size();
    });
}

// ------------------------------------------------------------ the mouse

std::size_t SecretField::offsetAt(int x) const {
    QStyleOptionFrame option;
    initStyleOption(option);
    // Turns the widget's x into a distance along the whole row of placeholders, including the part
    // scrolled out on the left.
    const int across = x - lineRect(option).left() + scroll_;
    const QString placeholders(static_cast<qsizetype>(base::utf8_count(text())), placeholder());
    const QFontMetrics metrics = fontMetrics();
    // The first placeholder whose middle lies at or right of x: the caret
    // goes before it.
    int before = 0;
    int after = static_cast<int>(placeholders.size());
    // A binary search over the placeholders' middles. With four of them 8 pixels wide and across
    // at 13, the third's middle at 20 lies beyond and the second's at 12 does not, so before ends
    // as 2. A point left of the row gives 0, one past its end the full count.
    while (before < after) {
        const int middle = (before + after) / 2;
        const int left = metrics.horizontalAdvance(placeholders, middle);
        const int right = metrics.horizontalAdvance(placeholders, middle + 1);
        if ((left + right + 1) / 2 <= across) {
            before = middle + 1;
        } else {
            after = middle;
        }
    }
    // The search gave a number of characters; stepping that many times through the UTF-8 gives the
    // byte offset.
    std::size_t offset = 0;
    for (int count = 0; count < before; ++count) {
        offset = base::utf8_next(text(), offset);
    }
    return offset;
}

void SecretField::mousePressEvent(QMouseEvent *event) {
    // A middle press does nothing yet, because the paste happens on release.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    moveCaret(offsetAt(event->position().toPoint().x()),
              (event->modifiers() & Qt::ShiftModifier) != 0);
}

void SecretField::mouseMoveEvent(QMouseEvent *event) {
    // Dragging selects; nothing is ever dragged out.
    if ((event->buttons() & Qt::LeftButton) != 0) {
        // The anchor stays where the press put it, so the selection can grow to either side of
        // that point.
        moveCaret(offsetAt(event->position().toPoint().x()), true);
    }
}

void SecretField::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::MiddleButton) {
        event->ignore();
        return;
    }
    // The middle button pastes where it is released: the primary
    // selection where the desktop has one, else the clipboard.
    moveCaret(offsetAt(event->position().toPoint().x()), false);
    paste(QGuiApplication::clipboard()->supportsSelection() ? PasteSelection::primary
                                                            : PasteSelection::clipboard,
          event->timestamp());
}

void SecretField::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A password has no words to pick: all of it.
    anchor_ = 0;
    moveCaret(text_.size(), true);
}

// ------------------------------------------------------------ the focus

void SecretField::focusInEvent(QFocusEvent *event) {
    // As a line edit does: coming in from the keyboard selects the text.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason) {
        // The members are set directly, and showCaret below reports the new caret. After a click
        // no text is selected here; mousePressEvent places the caret.
        anchor_ = 0;
        caret_ = text_.size();
    }
    showCaret();
}

void SecretField::focusOutEvent(QFocusEvent *event) {
    // Switching windows or opening a popup keeps the selection for when the focus returns; any
    // other loss drops it at the caret.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        anchor_ = caret_;
    }
    blink_.stop();
    caretShown_ = false;
    update();
}

void SecretField::showCaret() {
    secret_caret_moved(*this);
    // The caret begins each blink cycle visible, so it stays in sight while the user types or
    // moves it.
    caretShown_ = hasFocus();
    // The flash time is a full cycle, on and off: 1000 ms gives a timer of 500 ms. At zero or
    // below no timer runs and the caret is steady.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (caretShown_ && flash > 0) {
        blink_.start(flash / 2, this);
    } else {
        blink_.stop();
    }
    update();
}

void SecretField::timerEvent(QTimerEvent *event) {
    if (event->timerId() != blink_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    caretShown_ = !caretShown_;
    update();
}

// -------------------------------------------------------------- drawing

void SecretField::initStyleOption(QStyleOptionFrame &option) const {
    // initFrom fills the option from the widget, so the field's own values must be set after it.
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth =
        frame_ ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (readOnly_) {
        option.state |= QStyle::State_ReadOnly;
    }
    option.features = QStyleOptionFrame::None;
}

// Where the placeholders go: the style's contents rectangle, within the
// line edit's margins, one line of the font high and centred.
QRect SecretField::lineRect(const QStyleOptionFrame &option) const {
    // Painting and offsetAt both take the line from here, which keeps a click in step with what is
    // drawn. The added 1 rounds the centring: contents 20 high and a font of 15 give an offset of
    // 3.
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int height = fontMetrics().height();
    return QRect(contents.x() + horizontalMargin,
                 contents.y() + (contents.height() - height + 1) / 2,
                 contents.width() - 2 * horizontalMargin, height);
}

QChar SecretField::placeholder() const {
    QStyleOptionFrame option;
    initStyleOption(option);
    return QChar(static_cast<char16_t>(
        style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, this)));
}

QSize SecretField::sizeHint() const {
    // The style may change the font when it polishes the widget, so this has to come before the
    // font is measured.
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // Small fonts still get a usable height: with an icon size of 16 the floor is 14, while a font
    // 17 high gives 17 + 2 = 19. The width is that of 17 letters x plus the margins, and the style
    // adds its frame to both.
    const int height = std::max(metrics.height(), std::max(14, icon - 2)) + 2 * verticalMargin;
    const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * horizontalMargin;
    QStyleOptionFrame option;
    initStyleOption(option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize SecretField::minimumSizeHint() const {
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const int height = metrics.height() + std::max(2 * verticalMargin, metrics.leading());
    // At its smallest the field still has room for the font's widest character.
    const int width = metrics.maxWidth() + 2 * horizontalMargin;
    QStyleOptionFrame option;
    initStyleOption(option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

void SecretField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // Keeps placeholders that are scrolled out of view from being drawn over the frame.
    painter.setClipRect(contents);

    const QRect line = lineRect(option);
    const QFontMetrics metrics = fontMetrics();
    // One placeholder per character, not per byte. x_of likewise counts the characters before a
    // byte offset to find its pixel.
    const QString placeholders(static_cast<qsizetype>(base::utf8_count(text())), placeholder());
    const auto x_of = [&](std::size_t offset) {
        return metrics.horizontalAdvance(
            placeholders, static_cast<int>(base::utf8_count(text().substr(0, offset))));
    };

    // Scroll as a line edit does: the caret stays in view, and a text
    // that fits shows from its start.
    const int caret_x = x_of(caret_);
    // The extra pixel is the caret's column behind the last placeholder.
    const int used = metrics.horizontalAdvance(placeholders) + 1;
    if (used <= line.width()) {
        scroll_ = 0;
    } else if (caret_x - scroll_ >= line.width()) {
        // Brings the caret to the last visible column: 20 placeholders of 8 pixels in a line of
        // 100 put it at 160, so scroll_ becomes 61 and the caret is drawn at 99.
        scroll_ = caret_x - line.width() + 1;
    } else if (caret_x - scroll_ < 0) {
        scroll_ = caret_x;
    } else if (used - scroll_ < line.width()) {
        // After a deletion the row may end short of the right edge, so it is drawn back to fill
        // the line. Down to 15 placeholders, used is 121 and scroll_ falls from 61 to 22.
        scroll_ = used - line.width() + 1;
    }

    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    const QPalette &colours = palette();
    const int left = line.left() - scroll_;
    const int baseline = line.top() + metrics.ascent();
    painter.setPen(colours.color(group, QPalette::Text));
    painter.drawText(left, baseline, placeholders);
    if (caret_ != anchor_) {
        const QRect selected(left + x_of(selectionStart()), line.top(),
                             x_of(selectionEnd()) - x_of(selectionStart()), line.height());
        painter.fillRect(selected, colours.brush(group, QPalette::Highlight));
        // The row is drawn a second time at the same place, clipped to the selection, so the
        // highlighted placeholders line up with the others. restore brings back the wider clip
        // that the caret below needs.
        painter.save();
        painter.setClipRect(selected, Qt::IntersectClip);
        painter.setPen(colours.color(group, QPalette::HighlightedText));
        painter.drawText(left, baseline, placeholders);
        painter.restore();
    }
    const bool caret_with_selection =
        style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &option, this) != 0;
    // A read-only field shows no caret, and a selection hides it unless the style asks for both.
    if (caretShown_ && !readOnly_ && (caret_ == anchor_ || caret_with_selection)) {
        const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, this);
        // A style may give a caret width of 0; at least one pixel is drawn.
        painter.fillRect(QRect(left + caret_x, line.top(), std::max(width, 1), line.height()),
                         colours.brush(group, QPalette::Text));
    }
}

} // namespace platform::qt
