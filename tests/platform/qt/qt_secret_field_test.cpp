// The secret entry field of the Qt backend: what keys, the mouse and the
// clipboard do to its text and caret, that nothing of the text leaves it,
// and that it looks like the other entry fields. The text is read through
// the field's own accessor, as bytes.
#include "qt_test_support.h"

#include "platform/backends/qt/qt_paste_testing.h"
#include "platform/backends/qt/qt_secret_field.h"

#include <QtGui/QClipboard>
#include <QtGui/QImage>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

#include <initializer_list>
#include <optional>

namespace test {
namespace {

using platform::Rect;
using platform::qt::PastedBytes;
using platform::qt::PasteEncoding;
using platform::qt::PasteRequest;
using platform::qt::PasteSelection;
using platform::qt::PasteStatus;
using platform::qt::SecretField;
using Strings = std::vector<std::string>;

// "é" (2 bytes), "€" (3 bytes), "😀" (4 bytes) in UTF-8.
#define E_ACUTE "\xC3\xA9"
// These are macros, not constants, so the compiler joins them with the literals beside them. The
// join also ends a hex escape in time: in "\xA9" "b" the b stays a letter, while written as one
// literal it would be read as a further hex digit.
#define EURO "\xE2\x82\xAC"
#define GRIN "\xF0\x9F\x98\x80"

// ES_UNREADABLE sets this style apart from the plain entry field that the look test adds with
// ES_MARGIN alone and takes as a QLineEdit.
constexpr ULONG secretStyle = ES_MARGIN | ES_UNREADABLE | WS_TABSTOP;
// The look test gives its line edit this same rectangle, so the two geometries can be compared
// directly.
constexpr Rect fieldRect{5, 150, 200, 14};

// One thing the user does: type text, or press a key with modifiers.
struct Press {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // A null pointer marks a key press; any other value makes act() type the text and ignore key
    // and modifiers. The pointer is not owned, so the string must outlive the Press, as the
    // literals used here do.
    const char *typed = nullptr;
};

Press typed(const char *text) {
    return Press{Qt::Key_unknown, Qt::NoModifier, text};
}
Press key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return Press{key, modifiers, nullptr};
}

void act(QWidget *field, const Press &press) {
    if (press.typed != nullptr) {
        type_text(field, press.typed);
    } else {
        QTest::keyClick(field, press.key, press.modifiers);
    }
}

std::string clipboard_text(QClipboard::Mode mode = QClipboard::Clipboard) {
    return QGuiApplication::clipboard()->text(mode).toStdString();
}

// Fixture shared by the tests below. It keeps the handle of the field made last, which the tests
// need for the core's side of the work: setting texts and limits, naming expected reports and
// destroying the window.
class SecretFieldTest : public QtBackendTest {
  protected:
    // A shown secret field with the focus, its text set by the core.
    SecretField *makeField(const char *text = "", ULONG limit = ENTRYFIELD_DEFAULT_LIMIT) {
        handle = addControl(WC_ENTRYFIELD, secretStyle, "", fieldRect);
        // The limit goes in before the text, so the text already meets the limit the case asks
        // for. The text is set through the core's call, not typed, which leaves the caret at its
        // end.
        backend.setTextLimit(handle, limit);
        backend.setWindowText(handle, text);
        show();
        auto *field = widgetAs<SecretField>(handle);
        // The null check stays soft here because a fatal gtest assertion needs a function that
        // returns void. Callers therefore assert on the returned pointer themselves.
        if (field != nullptr) {
            field->setFocus();
        }
        return field;
    }

    // Each makeField() call overwrites this, so a loop that makes several fields destroys the
    // current window before it asks for the next.
    HWND handle = NULLHANDLE;
};

// Runs every row on a new field with real key events and then compares text, caret and anchor.
// Both positions are byte offsets into the UTF-8 text: after é, € and 😀 the caret is at 2 + 3 + 4
// = 9.
TEST_F(SecretFieldTest, KeysEditTheTextAndMoveTheCaret) {
    struct Case {
        const char *name;
        const char *text;      // as the core set it: the caret at its end
        // What counts is the size after the edit. With limit 4, "a" and é take 3 bytes, € would
        // make 6 and is refused, and "b" then fills the fourth. With "abc" at limit 3 and "c"
        // selected, é would make 3 - 1 + 2 = 4, so the text and the selection both stay.
        ULONG limit;           // bytes
        const char *clipboard; // for paste; null: empty
        std::vector<Press> presses;
        std::string after;
        // The caret never rests inside a character. In "a😀b" the boundaries are 0, 1, 5 and 6, so
        // Left, Left, Right from the end goes 6, 5, 1, 5.
        std::size_t caret;
        std::optional<std::size_t> anchor; // where a selection starts; none: no selection
    };
    const auto shift = Qt::ShiftModifier;
    const auto ctrl = Qt::ControlModifier;
    // clang-format off
    const Case cases[] = {
        // name; text, limit, clipboard; presses; text, caret and anchor after
        {"typing", "", 127, nullptr, {typed("pass")}, "pass", 4, {}},
        {"typing characters of 2, 3 and 4 bytes", "", 127, nullptr,
         {typed(E_ACUTE EURO GRIN)}, E_ACUTE EURO GRIN, 9, {}},
        {"Backspace takes the whole character before the caret", "a" EURO, 127, nullptr,
         {key(Qt::Key_Backspace)}, "a", 1, {}},
        {"Backspace at the start does nothing", "ab", 127, nullptr,
         {key(Qt::Key_Home), key(Qt::Key_Backspace)}, "ab", 0, {}},
        {"Delete takes the character after the caret", E_ACUTE "b", 127, nullptr,
         {key(Qt::Key_Home), key(Qt::Key_Delete)}, "b", 0, {}},
        {"Delete at the end does nothing", "ab", 127, nullptr,
         {key(Qt::Key_Delete)}, "ab", 2, {}},
        {"Left and Right step over whole characters", "a" GRIN "b", 127, nullptr,
         {key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Right)}, "a" GRIN "b", 5, {}},
        {"Left stops at the start, Right at the end", "ab", 127, nullptr,
         {key(Qt::Key_Right), key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Left)},
         "ab", 0, {}},
        {"typing in the middle", "ac", 127, nullptr,
         {key(Qt::Key_Left), typed("b")}, "abc", 2, {}},
        {"Home and End", "abc", 127, nullptr,
         {key(Qt::Key_Home), typed("<"), key(Qt::Key_End), typed(">")}, "<abc>", 5, {}},
        {"Shift+Left selects", "abc", 127, nullptr,
         {key(Qt::Key_Left, shift), key(Qt::Key_Left, shift)}, "abc", 1, 3},
        {"typing over a selection", "abc", 127, nullptr,
         {key(Qt::Key_Left, shift), key(Qt::Key_Left, shift), typed(EURO)}, "a" EURO, 4, {}},
        {"Shift+Home, then Backspace empties", "abc", 127, nullptr,
         {key(Qt::Key_Home, shift), key(Qt::Key_Backspace)}, "", 0, {}},
        {"Shift+End, then Delete", "abcd", 127, nullptr,
         {key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_End, shift), key(Qt::Key_Delete)},
         "ab", 2, {}},
        {"Shift+Right selects whole characters", E_ACUTE E_ACUTE, 127, nullptr,
         {key(Qt::Key_Home), key(Qt::Key_Right, shift)}, E_ACUTE E_ACUTE, 2, 0},
        {"Ctrl+A selects all", "abc", 127, nullptr, {key(Qt::Key_A, ctrl)}, "abc", 3, 0},
        {"typing over all", "abc", 127, nullptr,
         {key(Qt::Key_A, ctrl), typed("z")}, "z", 1, {}},
        {"Left ends a selection at its start", "abc", 127, nullptr,
         {key(Qt::Key_A, ctrl), key(Qt::Key_Left)}, "abc", 0, {}},
        {"Right ends a selection at its end", "abc", 127, nullptr,
         {key(Qt::Key_Home), key(Qt::Key_Right, shift), key(Qt::Key_Right)}, "abc", 1, {}},
        {"Ctrl+Backspace deletes to the start", "abcd", 127, nullptr,
         {key(Qt::Key_Left), key(Qt::Key_Backspace, ctrl)}, "d", 0, {}},
        {"Ctrl+Left goes to the start: a password shows no words", "ab cd", 127, nullptr,
         {key(Qt::Key_Left, ctrl)}, "ab cd", 0, {}},
        {"the limit counts bytes: a character that does not fit is refused", "", 4, nullptr,
         {typed("a" E_ACUTE EURO "b")}, "a" E_ACUTE "b", 4, {}},
        {"a selection is typed over only when the character fits", "abc", 3, nullptr,
         {key(Qt::Key_Left, shift), typed(E_ACUTE)}, "abc", 2, 3},
        {"keys that type nothing", "ab", 127, nullptr,
         {key(Qt::Key_F2), key(Qt::Key_Up), key(Qt::Key_Down), key(Qt::Key_Z, ctrl)}, "ab", 2, {}},
        {"Ctrl+V pastes at the caret", "ad", 127, "bc",
         {key(Qt::Key_Left), key(Qt::Key_V, ctrl)}, "abcd", 3, {}},
        {"Shift+Insert pastes over the selection", "abc", 127, E_ACUTE,
         {key(Qt::Key_A, ctrl), key(Qt::Key_Insert, shift)}, E_ACUTE, 2, {}},
        {"a paste stops at its first line end", "", 127, "first\r\nsecond",
         {key(Qt::Key_V, ctrl)}, "first", 5, {}},
        {"a paste that does not fit is refused whole", "x", 6, "a" E_ACUTE E_ACUTE E_ACUTE,
         {key(Qt::Key_V, ctrl)}, "x", 1, {}},
        {"a paste that fits exactly", "ab", 5, "c" E_ACUTE, {key(Qt::Key_V, ctrl)},
         "abc" E_ACUTE, 5, {}},
        {"a paste that brings nothing keeps the selection", "abc", 127, nullptr,
         {key(Qt::Key_A, ctrl), key(Qt::Key_V, ctrl)}, "abc", 3, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        // The clipboard belongs to the whole application, so it is set anew for every row;
        // otherwise a row would paste what an earlier one left there.
        QGuiApplication::clipboard()->setText(c.clipboard != nullptr ? c.clipboard : "");
        SecretField *field = makeField(c.text, c.limit);
        // A failure here ends the whole test, not just this row, since the lines below use the
        // pointer.
        ASSERT_NE(field, nullptr) << c.name;
        for (const Press &press : c.presses) {
            act(field, press);
        }
        EXPECT_EQ(field->text(), c.after) << c.name;
        EXPECT_EQ(field->caret(), c.caret) << c.name;
        // Without a selection the anchor equals the caret, so a row that names no anchor expects
        // the caret's value. Ctrl+A on "abc" gives caret 3 and anchor 0.
        EXPECT_EQ(field->anchor(), c.anchor.value_or(c.caret)) << c.name;
        backend.destroyWindow(handle);
    }
}

// Follows texts in both directions: what the user's edits report to the core, and what the core's
// own texts and limits do to the field without being reported back.
TEST_F(SecretFieldTest, EditsReachTheCoreAsTheFieldsText) {
    SecretField *field = makeField();
    ASSERT_NE(field, nullptr);
    // Reading the reports also empties the list, so the next check sees just what happened since.
    // Without this line the focus report would be counted among the edits.
    reported(); // the focus
    type_text(field, "s" E_ACUTE);
    // Two keystrokes give two entries. Neither is a bare "s", because the text is looked up after
    // both characters are in.
    EXPECT_EQ(reported(), (Strings{text(handle, "s" E_ACUTE), text(handle, "s" E_ACUTE)}))
        << "each edit hands on the text as it is when the core reads it";
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(reported(), Strings{text(handle, "s")});

    // The core's answer shows; texts the core sets are not input.
    backend.setWindowText(handle, "cut");
    EXPECT_EQ(field->text(), "cut");
    EXPECT_EQ(field->caret(), 3u);
    // Home moves the caret away from the end, where a changed text would put it. Had it stayed at
    // 3, the check below could not tell a kept caret from a reset one.
    QTest::keyClick(field, Qt::Key_Home);
    backend.setWindowText(handle, "cut");
    EXPECT_EQ(field->caret(), 0u) << "the same text again leaves the caret";
    // An empty list here also covers Home: moving the caret is not an edit.
    EXPECT_EQ(reported(), Strings{});

    // A raised limit lets typing go on.
    backend.setTextLimit(handle, 1);
    backend.setWindowText(handle, "");
    // With limit 1, "a" fits and "b" is refused. After the limit rises to 2, "c" takes the free
    // byte, which gives "ac".
    type_text(field, "ab");
    backend.setTextLimit(handle, 2);
    type_text(field, "c");
    EXPECT_EQ(field->text(), "ac");
}

// What the limit keeps out is told: a typed character, a paste whole.
TEST_F(SecretFieldTest, WhatTheLimitRefusesIsReported) {
    SecretField *field = makeField("", 3);
    ASSERT_NE(field, nullptr);
    reported(); // the focus
    // The first three characters fill the limit of 3 and the fourth is refused. The refusal comes
    // as an entry of its own after the three edits, and the text stays "abc".
    type_text(field, "abcd");
    EXPECT_EQ(reported(), (Strings{text(handle, "abc"), text(handle, "abc"), text(handle, "abc"),
                                   refused(handle)}));
    QTest::keyClick(field, Qt::Key_Backspace);
    QGuiApplication::clipboard()->setText("xy");
    // Backspace has left "ab" with one byte free. "xy" would need two, so the paste is refused as
    // a whole instead of adding "x", and the report shows one edit and one refusal.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(reported(), (Strings{text(handle, "ab"), refused(handle)}));
}

// Tries the ways a text could get out of the field or come back in it: copy and cut, undo and
// redo, input method queries, the context menu and dragging. Between these steps the reports are
// read, so each check covers its own step.
TEST_F(SecretFieldTest, NothingOfTheTextLeavesIt) {
    SecretField *field = makeField("secret");
    ASSERT_NE(field, nullptr);
    // A known text on the clipboard makes a copy visible: if any of the keys below put something
    // there, "before" would be gone.
    QGuiApplication::clipboard()->setText("before");
    reported();

    // Copy and cut, with all of it selected, by every key that means them.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    for (const Press &press :
         {key(Qt::Key_C, Qt::ControlModifier), key(Qt::Key_Insert, Qt::ControlModifier),
          key(Qt::Key_X, Qt::ControlModifier), key(Qt::Key_Delete, Qt::ShiftModifier)}) {
        act(field, press);
    }
    EXPECT_EQ(clipboard_text(), "before");
    // Not every desktop has a primary selection, the one that selecting text fills by custom, so
    // it is looked at just where Qt supports it.
    if (QGuiApplication::clipboard()->supportsSelection()) {
        EXPECT_EQ(clipboard_text(QClipboard::Selection), "") << "selecting is no copy";
    }
    EXPECT_EQ(field->text(), "secret") << "a refused cut deletes nothing";
    EXPECT_EQ(reported(), Strings{});

    // No undo: neither after the core emptied the field nor after an edit.
    backend.setWindowText(handle, "");
    // If the field kept a history, this first undo would bring back "secret", which the core has
    // just cleared. The later undo and redo do the same check for a typed and deleted "x".
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    type_text(field, "x");
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "");
    // Both entries are empty because they are read after the Backspace. The undo and redo keys add
    // no entry.
    EXPECT_EQ(reported(), (Strings{text(handle, ""), text(handle, "")})) << "typing x, Backspace";

    // No input method: the field takes none and answers every query with nothing.
    backend.setWindowText(handle, "secret");
    // Selecting the last character gives the selection query below something it could reveal.
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_FALSE(field->testAttribute(Qt::WA_InputMethodEnabled));
    for (const Qt::InputMethodQuery query :
         {Qt::ImEnabled, Qt::ImSurroundingText, Qt::ImCurrentSelection, Qt::ImTextBeforeCursor,
          Qt::ImTextAfterCursor, Qt::ImCursorPosition, Qt::ImAnchorPosition, Qt::ImAbsolutePosition,
          Qt::ImMaximumTextLength, Qt::ImCursorRectangle, Qt::ImHints, Qt::ImQueryAll}) {
        // The query is called directly, whatever the attribute says. QWidget itself returns values
        // for some of these, such as the cursor rectangle and the hints, so an invalid answer to
        // all of them needs the field's own override.
        EXPECT_FALSE(field->inputMethodQuery(query).isValid()) << "query " << query;
    }
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString("typed by an input method");
    // Sending the event straight to the field goes past the disabled attribute, so this checks
    // that the field itself ignores a committed text.
    QApplication::sendEvent(field, &commit);
    EXPECT_EQ(field->text(), "secret");

    // No context menu, no drag: pressing on the selection and moving
    // selects anew, and nothing may be dropped in.
    EXPECT_EQ(field->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(field->acceptDrops());
    QTest::mouseClick(field, Qt::RightButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    const QPoint inside = field->rect().center();
    QTest::mousePress(field, Qt::LeftButton, {}, QPoint(inside.x(), inside.y()));
    QTest::mouseMove(field, QPoint(1, inside.y()));
    // This move states that the left button is held, which is what makes it a drag. The first
    // button argument is NoButton because no button changed state with the move.
    QMouseEvent move(QEvent::MouseMove, QPointF(1, inside.y()), field->mapToGlobal(QPointF(1, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &move);
    QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(1, inside.y()));
    // Column 1 lies before the first placeholder, so a drag that selects ends at offset 0. Ctrl+A
    // had left the caret at 6.
    EXPECT_EQ(field->caret(), 0u) << "the drag moved the caret";
    EXPECT_EQ(field->text(), "secret");
    EXPECT_EQ(reported(), Strings{});
}

TEST_F(SecretFieldTest, MouseSetsTheCaretSelectsAndPastes) {
    SecretField *field = makeField("abcd");
    ASSERT_NE(field, nullptr);
    const int middle = field->rect().center().y();
    // Clicks from left to right put the caret at every boundary in turn.
    std::vector<std::size_t> carets;
    // Clicks on every pixel column and notes an offset when it differs from the one before. The
    // list is therefore exactly 0 to 4 if no boundary is skipped and the caret never jumps back on
    // the way right.
    for (int x = 0; x < field->width(); ++x) {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(x, middle));
        if (carets.empty() || carets.back() != field->caret()) {
            carets.push_back(field->caret());
        }
    }
    EXPECT_EQ(carets, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(1, middle));
    EXPECT_EQ(field->caret(), 0u) << "a click before the first placeholder";
    // The plain click before this put caret and anchor at 0. Shift moves the caret to 4 and leaves
    // the anchor where it was.
    QTest::mouseClick(field, Qt::LeftButton, Qt::ShiftModifier, QPoint(field->width() - 2, middle));
    EXPECT_EQ(field->caret(), 4u) << "a click past the last one, with Shift, selects";
    EXPECT_EQ(field->anchor(), 0u);
    QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(1, middle));
    EXPECT_EQ(field->anchor(), 0u);
    EXPECT_EQ(field->caret(), 4u) << "a double click selects all";

    // The middle button pastes where it is released: the primary selection
    // where the desktop has one, else the clipboard.
    const QClipboard::Mode source = QGuiApplication::clipboard()->supportsSelection()
                                        ? QClipboard::Selection
                                        : QClipboard::Clipboard;
    QGuiApplication::clipboard()->setText("<>\n", source);
    // All of the text is still selected from the double click. The result "<>abcd" shows that a
    // middle click inserts at the release point and does not replace the selection; the line end
    // after "<>" is cut off.
    QTest::mouseClick(field, Qt::MiddleButton, {}, QPoint(1, middle));
    EXPECT_EQ(field->text(), "<>abcd");
    EXPECT_EQ(field->caret(), 2u);
}

// What the desktop answers a paste, in place of the selection's owner,
// and what the field asked of it. The stand-in gives at most the bytes
// asked for, as a reader does, and says when the text goes on.
struct Owner {
    PasteStatus status = PasteStatus::text;
    // A view, so the bytes must outlive the paste; the literals used here do. It also carries its
    // own length, so a text may hold a NUL.
    std::string_view text;
    PasteEncoding encoding = PasteEncoding::utf8;
};
Owner owner;
std::vector<PasteRequest> asked;

PasteStatus stand_in(const PasteRequest &request, PastedBytes &out) {
    asked.push_back(request);
    // substr() stops at the end of a shorter text, so asking for more than there is does no harm.
    out.bytes.assign(owner.text.substr(0, request.most));
    // True just when bytes were held back. For "abcde" a request for at most 4 gets "abcd" with
    // this set, and a request for 5 gets all of it with this clear.
    out.more = owner.text.size() > request.most;
    out.encoding = owner.encoding;
    return owner.status;
}

class SecretFieldPasteTest : public SecretFieldTest {
  protected:
    void SetUp() override {
        SecretFieldTest::SetUp();
        platform::qt::paste_testing::replace_source(stand_in);
        owner = {};
        asked.clear();
    }
    void TearDown() override {
        platform::qt::paste_testing::replace_source(nullptr);
        SecretFieldTest::TearDown();
    }
};

TEST_F(SecretFieldPasteTest, APasteTakesTheFirstLineWholeOrChangesNothing) {
    struct Case {
        const char *name;
        const char *text; // as the core set it
        // The room is the limit less what stays after the selection is replaced. "abc" at limit 3,
        // all selected, has room for "xyz"; at limit 4 with just "c" selected the room is 4 - 2 =
        // 2, and "xyz" is refused. Latin-1 "café" is 4 bytes but 5 in UTF-8, so limit 4 refuses
        // it.
        ULONG limit;
        std::vector<Press> presses; // the last one pastes
        Owner owner;
        std::string after;
        std::size_t caret;
        std::optional<std::size_t> anchor; // where a selection starts; none: no selection
        // Set for a line that is too big and for tooLong. A failed or empty answer, ill-formed
        // UTF-8 and a change of character set also leave the text alone, but are not refusals.
        bool refused = false;              // the field says the paste does not fit
    };
    const auto shift = Qt::ShiftModifier;
    const auto ctrl = Qt::ControlModifier;
    const Press ctrl_v = key(Qt::Key_V, ctrl);
    const Press shift_insert = key(Qt::Key_Insert, shift);
    const Owner failed{PasteStatus::failed, "", PasteEncoding::utf8};
    using namespace std::string_view_literals;
    // clang-format off
    const Case cases[] = {
        // name; text, limit; presses; the owner's answer; text, caret and anchor after; refused
        {"Ctrl+V pastes at the caret", "ad", 127, {key(Qt::Key_Left), ctrl_v},
         {PasteStatus::text, "bc"}, "abcd", 3, {}},
        {"Shift+Insert pastes over the selection", "abc", 127,
         {key(Qt::Key_A, ctrl), shift_insert}, {PasteStatus::text, E_ACUTE}, E_ACUTE, 2, {}},
        {"the first line: CR LF", "", 127, {ctrl_v},
         {PasteStatus::text, "first\r\nsecond"}, "first", 5, {}},
        {"the first line: LF", "", 127, {ctrl_v}, {PasteStatus::text, "a\nb"}, "a", 1, {}},
        {"a NUL ends the text", "", 127, {ctrl_v}, {PasteStatus::text, "ab\0cd"sv}, "ab", 2, {}},
        {"a first line that is empty adds nothing", "abc", 127,
         {key(Qt::Key_A, ctrl), ctrl_v}, {PasteStatus::text, "\nabc"}, "abc", 3, 0},
        {"exactly the room", "x", 5, {ctrl_v}, {PasteStatus::text, "abcd"}, "xabcd", 5, {}},
        {"exactly the room, then a line end", "x", 5, {ctrl_v},
         {PasteStatus::text, "abcd\nmore"}, "xabcd", 5, {}},
        {"one byte past the room: refused whole", "x", 5, {ctrl_v},
         {PasteStatus::text, "abcde"}, "x", 1, {}, true},
        {"a line past the room, though the text has a line end later", "x", 5, {ctrl_v},
         {PasteStatus::text, "abcdefgh\nij"}, "x", 1, {}, true},
        {"a short line before a long text", "", 5, {ctrl_v},
         {PasteStatus::text, "ab\n0123456789012345678901234567890123456789"}, "ab", 2, {}},
        {"the limit counts bytes: a character of two does not fit in one", "abcd", 5, {ctrl_v},
         {PasteStatus::text, E_ACUTE}, "abcd", 4, {}, true},
        {"the selection's bytes are room too", "abc", 3, {key(Qt::Key_A, ctrl), ctrl_v},
         {PasteStatus::text, "xyz"}, "xyz", 3, {}},
        {"a refused paste keeps the selection", "abc", 4,
         {key(Qt::Key_Left, shift), ctrl_v}, {PasteStatus::text, "xyz"}, "abc", 2, 3, true},
        {"ISO 8859-1 becomes UTF-8", "", 127, {ctrl_v},
         {PasteStatus::text, "caf\xE9\xFF", PasteEncoding::latin1}, "caf" E_ACUTE "\xC3\xBF", 7, {}},
        {"ISO 8859-1 counts as the UTF-8 it becomes", "", 4, {ctrl_v},
         {PasteStatus::text, "caf\xE9", PasteEncoding::latin1}, "", 0, {}, true},
        {"COMPOUND_TEXT without an escape is ISO 8859-1", "", 127, {ctrl_v},
         {PasteStatus::text, "\xE9t\xE9", PasteEncoding::compoundText}, E_ACUTE "t" E_ACUTE, 5, {}},
        {"COMPOUND_TEXT that changes character set changes nothing", "a", 127, {ctrl_v},
         {PasteStatus::text, "b\x1B-Ab", PasteEncoding::compoundText}, "a", 1, {}},
        {"ill-formed UTF-8 changes nothing", "a", 127, {ctrl_v},
         {PasteStatus::text, "b\xC3"}, "a", 1, {}},
        {"no answer in time changes nothing", "abc", 127, {key(Qt::Key_Left, shift), ctrl_v},
         failed, "abc", 2, 3},
        {"no text on the clipboard changes nothing", "abc", 127, {ctrl_v},
         {PasteStatus::none, ""}, "abc", 3, {}},
        {"a text sent in parts is too long", "abc", 127, {ctrl_v},
         {PasteStatus::tooLong, ""}, "abc", 3, {}, true},
    };
    // clang-format on
    for (const Case &c : cases) {
        owner = c.owner;
        // Cleared before the field is made, so a request made while creating or focusing it would
        // be counted too.
        asked.clear();
        SecretField *field = makeField(c.text, c.limit);
        ASSERT_NE(field, nullptr) << c.name;
        int refusals = 0;
        // The lambda refers to a counter that lives for one pass of the loop, so the signal must
        // not fire after the pass ends.
        QObject::connect(field, &SecretField::tooLong, [&refusals](bool pasted) {
            EXPECT_TRUE(pasted);
            ++refusals;
        });
        reported();
        for (const Press &press : c.presses) {
            act(field, press);
        }
        EXPECT_EQ(field->text(), c.after) << c.name;
        EXPECT_EQ(field->caret(), c.caret) << c.name;
        EXPECT_EQ(field->anchor(), c.anchor.value_or(c.caret)) << c.name;
        EXPECT_EQ(refusals, c.refused ? 1 : 0) << c.name;
        // One paste makes exactly one request, whatever the answer. This one is an assertion that
        // stops the test because the next line reads the first element.
        ASSERT_EQ(asked.size(), 1u) << c.name;
        EXPECT_EQ(asked[0].selection, PasteSelection::clipboard) << c.name;
        const bool changed = c.after != c.text;
        // Three outcomes: a changed text gives one edit, a refusal gives one refusal, and anything
        // else gives no entry at all.
        const Strings told = changed     ? Strings{text(handle, c.after)}
                             : c.refused ? Strings{refused(handle)}
                                         : Strings{};
        EXPECT_EQ(reported(), told)
            << c.name << ": only a paste that changes the text is an edit, and a refusal is told";
        backend.destroyWindow(handle);
    }
}

TEST_F(SecretFieldPasteTest, TheMiddleButtonPastesThePrimarySelectionWhereItIsReleased) {
    SecretField *field = makeField("abcd", 127);
    ASSERT_NE(field, nullptr);
    owner = {PasteStatus::text, "<>"};
    // The caret stands at 4 after the core set the text. The paste still lands at 0, since column
    // 1 is before the first placeholder.
    QTest::mouseClick(field, Qt::MiddleButton, {}, QPoint(1, field->rect().center().y()));
    EXPECT_EQ(field->text(), "<>abcd");
    EXPECT_EQ(field->caret(), 2u);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].selection, QGuiApplication::clipboard()->supportsSelection()
                                      ? PasteSelection::primary
                                      : PasteSelection::clipboard);

    // A read-only field asks nothing of the desktop; typing past the
    // limit is said as a paste is, but as typed.
    field->setReadOnly(true);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(field, Qt::MiddleButton, {}, QPoint(1, field->rect().center().y()));
    // The count is still 1 from the paste above, so neither the key nor the middle button sent a
    // request while the field was read-only.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(field->text(), "<>abcd");
    field->setReadOnly(false);
    std::vector<bool> refusals;
    QObject::connect(field, &SecretField::tooLong,
                     [&refusals](bool pasted) { refusals.push_back(pasted); });
    // The text holds 6 bytes, which leaves one free. é needs two and is refused, then "x" fits, so
    // there is a single refusal, with false for typed.
    backend.setTextLimit(handle, 7);
    QTest::keyClick(field, Qt::Key_End);
    type_text(field, E_ACUTE);
    type_text(field, "x");
    EXPECT_EQ(field->text(), "<>abcdx");
    EXPECT_EQ(refusals, std::vector<bool>{false});
}

// The field as the user sees it, as a picture.
QImage picture(QWidget *widget) {
    // Both pictures are brought to one format without alpha, so comparing them comes down to their
    // pixels.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The match is exact, so a pixel blended with its neighbours does not count. An empty picture
// gives false.
bool shows(const QImage &image, const QColor &colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// Compares the field pixel by pixel with a QLineEdit in password mode, of the same size and style.
// After that it checks that focus and selection change the picture.
TEST_F(SecretFieldTest, LooksLikeAPasswordLineEditWithOnePlaceholderPerCharacter) {
    for (const char *style_name : {"Fusion", "Windows"}) {
        SCOPED_TRACE(style_name);
        QStyle *style = QStyleFactory::create(style_name);
        ASSERT_NE(style, nullptr);
        widget(frame)->setStyle(style);
        // This handle is kept apart because makeField() stores its own in the fixture's member.
        const HWND line_handle = addControl(WC_ENTRYFIELD, ES_MARGIN, "", fieldRect);
        SecretField *field = makeField();
        auto *line = widgetAs<QLineEdit>(line_handle);
        ASSERT_TRUE(field != nullptr && line != nullptr);
        // Qt does not hand a widget's style down to its children, so setting it on the frame is
        // not enough and both controls get it themselves.
        line->setStyle(style);
        field->setStyle(style);
        line->setEchoMode(QLineEdit::Password);
        EXPECT_EQ(field->geometry(), line->geometry()) << "the same size as a line edit";
        // makeField() gave the field the focus, which the line edit lacks. With the focus still
        // there the pictures below would differ.
        field->clearFocus();

        struct Case {
            const char *name;
            const char *secret;
            const char *lineText;
        };
        const Case cases[] = {
            {"empty", "", ""},
            {"ASCII", "abc", "abc"},
            {"one placeholder per character, not per byte", "a" EURO GRIN, "xyz"},
        };
        for (const Case &c : cases) {
            backend.setWindowText(handle, c.secret);
            // The line edit gets as many characters as the secret has, not as many bytes: "a€😀" is
            // 8 bytes but three characters, so it is matched by "xyz".
            line->setText(c.lineText);
            EXPECT_EQ(picture(field), picture(line)) << c.name << ": unfocused, as a line edit";
        }
        backend.setWindowText(handle, "abcd");
        const QImage unfocused = picture(field);
        // The line edit still holds "xyz" from the last case. This shows that the comparison can
        // fail, so the equal pictures above mean something.
        EXPECT_NE(unfocused, picture(line)) << "four placeholders are not three";

        field->setFocus();
        EXPECT_NE(picture(field), unfocused) << "the focus shows";
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // The Active group is the one a focused window paints with; the selection may have another
        // colour when inactive.
        const QColor highlight = field->palette().color(QPalette::Active, QPalette::Highlight);
        EXPECT_TRUE(shows(picture(field), highlight)) << "the selection is highlighted";
        backend.destroyWindow(handle);
        backend.destroyWindow(line_handle);
        widget(frame)->setStyle(nullptr);
        // setStyle() does not take ownership, so the style is deleted here. It goes last, after
        // both controls are destroyed and the frame is back on the default style, so that no
        // widget is left pointing to it.
        delete style;
    }
}

} // namespace
} // namespace test
