// The desktop's entry field for ES_UNREADABLE: what a password field does
// and nothing more. Its characters live only in a base::SecretBuffer; it
// shows one placeholder per character and a caret, in the style's
// line-edit frame and colours, so that it looks like the other fields.
// Typing, Backspace, Delete, the arrows, Home and End, selection with
// Shift, the mouse and select-all, typing over a selection and paste
// (Ctrl+V, Shift+Insert, the middle button) work. Nothing leaves it: no
// copy, cut, drag or context menu; it keeps no undo history and answers
// no input-method query. Tab, Enter and Escape go on to the dialog.
//
// The text limit counts bytes of UTF-8 and never splits a character: a
// typed character that does not fit is refused; a paste takes the text up
// to its first line end, all of it or, when that does not fit, none; the
// field tells of each refusal (tooLong()).
// Where a paste reads the desktop's text from, and how it keeps it out of
// other memory, qt_paste.h says.
#pragma once

#include "base/secret_buffer.h"
#include "platform/backends/qt/qt_paste.h"

#include <QtCore/QBasicTimer>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

class QStyleOptionFrame;

namespace platform::qt {

class SecretField final : public QWidget {
    Q_OBJECT

  public:
    explicit SecretField(QWidget *parent = nullptr);

    // The text, valid until the next change.
    std::string_view text() const { return text_.view(); }
    // Byte offsets of the caret and of the other end of the selection;
    // the same when nothing is selected.
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    // The selection's ends in the text's order.
    std::size_t selectionStart() const { return std::min(caret_, anchor_); }
    std::size_t selectionEnd() const { return std::max(caret_, anchor_); }
    bool isReadOnly() const { return readOnly_; }

    // The text the window system gives the field, with the caret at its
    // end; the same text again leaves caret and selection as they are.
    void setText(std::string_view text);
    // Bytes the text may reach (within the buffer's capacity). Only later
    // edits keep to it: the window system cuts the text itself.
    void setLimit(std::size_t bytes);
    void setFrame(bool frame);
    void setReadOnly(bool read_only);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  signals:
    // The user changed the text (setText does not tell).
    void edited();
    // A typed character or a paste did not fit the limit and changed
    // nothing.
    void tooLong(bool pasted);

  protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

  private:
    enum class Action;
    static Action actionFor(const QKeyEvent &event);

    void initStyleOption(QStyleOptionFrame &option) const;
    QRect lineRect(const QStyleOptionFrame &option) const;
    QChar placeholder() const;
    std::size_t offsetAt(int x) const;

    void moveCaret(std::size_t to, bool select);
    // Bytes that may replace the selection within the limit.
    std::size_t room() const;
    // Replaces the selection with the characters of typed up to its first
    // line end, all or none.
    void insert(QStringView typed);
    void erase(std::size_t from, std::size_t to);
    // time: the X server's time of the key or click.
    void paste(PasteSelection selection, std::uint64_t time);
    // Each edit of the user: the bytes from..to go, put writes the new
    // ones at from and gives where they end, which is where the caret
    // goes; a screen reader and the window system are told.
    template <typename Put> void edit(std::size_t from, std::size_t to, Put put);
    void showCaret();

    base::SecretBuffer text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::size_t limit_ = base::SecretBuffer::capacity;
    bool frame_ = true;
    bool readOnly_ = false;
    bool caretShown_ = false;
    int scroll_ = 0; // pixels of the placeholders left of the visible line
    QBasicTimer blink_;
};

} // namespace platform::qt
