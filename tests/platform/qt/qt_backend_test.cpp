// The Qt backend alone, driven as the core drives it, with a sink that
// writes down what the user's input becomes.
#include "qt_test_support.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>

namespace test {
namespace {

using platform::Key;
using platform::Rect;
using Strings = std::vector<std::string>;

// The Qt geometry of a rectangle of the test frame's 200-pixel-high client area.
QRect in_frame(const Rect &rect) {
    // Core rectangles have their origin at the lower left and y growing upwards, Qt's at the upper
    // left with y growing downwards, so the top edge is the height less y less the rectangle's own
    // height. For y 5 and cy 14 in the 200-pixel area the top is 200 - 5 - 14 = 181.
    return QRect(rect.x, QtBackendTest::frameCy - rect.y - rect.cy, rect.cx, rect.cy);
}

TEST_F(QtBackendTest, FrameIsHiddenUntilShownWithTitleAndFixedSize) {
    // The widget is looked up once and the pointer kept, since showing the frame must not replace
    // the widget behind the handle.
    QWidget *shown = widget(frame);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isVisible()) << "a new frame starts hidden";
    show();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->isWindow());
    EXPECT_EQ(shown->size(), QSize(frameCx, frameCy));
    EXPECT_EQ(shown->minimumSize(), shown->maximumSize()) << "the template's size is fixed";
    // The title is read from the QWindow, because windowTitle() gives back the string as it was
    // set while the window handle holds what Qt made of it. A widget has a window handle only once
    // its native window exists, so this comes after show().
    EXPECT_EQ(shown->windowHandle()->title(), QString("Test frame"));
    EXPECT_TRUE(shown->windowFlags() & Qt::WindowCloseButtonHint) << "FCF_SYSMENU";
    EXPECT_FALSE(shown->windowFlags() & Qt::WindowMaximizeButtonHint) << "no FCF_MAXBUTTON";

    // "[*]" is Qt's placeholder for the modified mark; a title shows as written.
    backend.setWindowText(frame, "Generator [*] [MD5]");
    // Taken by Qt as a placeholder, the mark would vanish from the title of an unmodified window,
    // leaving only "Generator" and "[MD5]".
    EXPECT_EQ(shown->windowHandle()->title(), QString("Generator [*] [MD5]"));
}

TEST_F(QtBackendTest, ControlsBecomeWidgetsPlacedFromTheLowerLeft) {
    struct Case {
        const char *name;
        ULONG windowClass;
        ULONG style;
        const char *qtClass;
    };
    // inherits() also accepts base classes, so the two rows that want "QWidget" prove only that
    // some widget is made for a kind the backend does not know, instead of none. The class name of
    // the unreadable field is spelled with its namespace, as the meta-object has it.
    const Case cases[] = {
        {"push button", WC_BUTTON, BS_PUSHBUTTON, "QPushButton"},
        {"auto radio button", WC_BUTTON, BS_AUTORADIOBUTTON, "QRadioButton"},
        {"plain radio button", WC_BUTTON, BS_RADIOBUTTON, "QRadioButton"},
        {"auto check box", WC_BUTTON, BS_AUTOCHECKBOX, "QCheckBox"},
        {"plain check box", WC_BUTTON, BS_CHECKBOX, "QCheckBox"},
        {"static text", WC_STATIC, SS_TEXT, "QLabel"},
        {"group box", WC_STATIC, SS_GROUPBOX, "QGroupBox"},
        {"icon without image", WC_STATIC, SS_ICON, "QLabel"},
        {"entry field without margin", WC_ENTRYFIELD, ES_LEFT, "QLineEdit"},
        {"unreadable entry field", WC_ENTRYFIELD, ES_UNREADABLE, "platform::qt::SecretField"},
        {"static of an unknown kind", WC_STATIC, 0x7F, "QWidget"},
        {"unknown class", 0xFFFF0042u, 0, "QWidget"},
    };
    // The controls are stacked upwards in steps of 15 for a height of 14, which leaves a pixel
    // between them. The twelfth lies at 5 + 11 * 15 = 170 and ends at 184, still inside the
    // 200-pixel client area; a new row moves that end up by 15.
    LONG y = 5;
    for (const Case &c : cases) {
        const Rect rect{7, y, 90, 14};
        const HWND control = addControl(c.windowClass, c.style, "Text", rect);
        QWidget *made = widget(control);
        // An assertion, not an expectation: the lines below dereference the pointer, so a null
        // must end the test here.
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_TRUE(made->inherits(c.qtClass))
            << c.name << ": " << made->metaObject()->className() << ", wanted " << c.qtClass;
        EXPECT_EQ(made->parentWidget(), widget(frame)) << c.name;
        EXPECT_EQ(made->geometry(), in_frame(rect)) << c.name;
        y += 15;
    }
}

TEST_F(QtBackendTest, EntryFieldWithMarginGrowsAroundItsTextRectangle) {
    const Rect text{100, 150, 180, 14};
    auto *field = widgetAs<QLineEdit>(addControl(WC_ENTRYFIELD, ES_MARGIN, "", text));
    ASSERT_NE(field, nullptr);
    // The rectangle of the template is that of the text, not of the border: here it becomes x 100,
    // top 200 - 150 - 14 = 36, 180 by 14, and the field has to enclose it.
    const QRect inner = in_frame(text);
    EXPECT_TRUE(field->geometry().contains(inner)) << "the border lies around the text";
    EXPECT_GE(field->height(), field->minimumSizeHint().height()) << "the text is not cut";
    // One pixel of difference is allowed, since an odd number of added pixels cannot be split
    // evenly above and below the text.
    EXPECT_LE(std::abs(field->geometry().center().y() - inner.center().y()), 1)
        << "centred on the text rectangle";
    EXPECT_TRUE(field->hasFrame());
}

TEST_F(QtBackendTest, LabelsTakeTheTemplateAlignment) {
    struct Case {
        const char *name;
        ULONG style;
        Qt::Alignment alignment;
    };
    // DT_LEFT and DT_TOP are zero, so the first row passes no alignment bits at all and checks
    // that their absence still sets both directions.
    const Case cases[] = {
        {"left, top (both zero)", DT_LEFT | DT_TOP, Qt::AlignLeft | Qt::AlignTop},
        {"left, vertically centred", DT_LEFT | DT_VCENTER, Qt::AlignLeft | Qt::AlignVCenter},
        {"centred, top", DT_CENTER | DT_TOP, Qt::AlignHCenter | Qt::AlignTop},
        {"right, bottom", DT_RIGHT | DT_BOTTOM, Qt::AlignRight | Qt::AlignBottom},
    };
    for (const Case &c : cases) {
        auto *label = widgetAs<QLabel>(
            addControl(WC_STATIC, SS_TEXT | c.style, "&Label", Rect{5, 5, 80, 14}));
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->alignment(), c.alignment) << c.name;
        // Unlike in a button's text, the ampersand stays single: QLabel takes it for a mnemonic
        // only when the label has a buddy. Plain text format keeps Qt from reading a text that
        // looks like markup as rich text.
        EXPECT_EQ(label->text(), QString("&Label")) << c.name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.name;
    }
}

TEST_F(QtBackendTest, LabelTooNarrowForItsTextGrowsAwayFromItsAlignment) {
    struct Case {
        const char *name;
        ULONG style;
        bool keepsLeft;
        bool keepsRight;
    };
    const Case cases[] = {
        {"left: grows to the right", DT_LEFT, true, false},
        {"centred: grows both ways", DT_CENTER, false, false},
        {"right: grows to the left", DT_RIGHT, false, true},
    };
    // The rectangle is 20 pixels wide, covering x 100 to 119, because QRect's right() is the last
    // pixel inside. If the text needed 120 pixels, a left-aligned label would cover 100 to 219, a
    // right-aligned one 0 to 119 and a centred one 50 to 169.
    const Rect rect{100, 5, 20, 14};
    const QRect narrow = in_frame(rect);
    for (const Case &c : cases) {
        QWidget *label =
            widget(addControl(WC_STATIC, SS_TEXT | c.style, "A rather long text", rect));
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_GE(label->width(), label->sizeHint().width()) << c.name;
        EXPECT_EQ(label->y(), narrow.y()) << c.name;
        EXPECT_EQ(label->height(), narrow.height()) << c.name;
        // Comparing the equality with the flag checks both directions: the anchored edge must
        // stay, and the other edge must really have moved. A label left at its narrow width would
        // keep both edges and fail each row.
        EXPECT_EQ(label->geometry().left() == narrow.left(), c.keepsLeft) << c.name;
        EXPECT_EQ(label->geometry().right() == narrow.right(), c.keepsRight) << c.name;
        if (!c.keepsLeft && !c.keepsRight) {
            // A centred label moves both edges, so only its middle can show that it grew evenly;
            // rounding may shift that by a pixel.
            EXPECT_LE(std::abs(label->geometry().center().x() - narrow.center().x()), 1) << c.name;
        }
    }
}

TEST_F(QtBackendTest, ButtonTextsShowAsWrittenWithoutMnemonics) {
    const HWND handle = addControl(WC_BUTTON, BS_PUSHBUTTON, "Save & Exit", Rect{5, 5, 80, 24});
    auto *button = widgetAs<QPushButton>(handle);
    auto *box =
        widgetAs<QGroupBox>(addControl(WC_STATIC, SS_GROUPBOX, "In & Out", Rect{5, 40, 80, 60}));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(box, nullptr);
    // text() returns the string as Qt stores it, with the escape, while the user sees a single
    // ampersand.
    EXPECT_EQ(button->text(), QString("Save && Exit")) << "'&' doubled, so Qt shows it";
    EXPECT_TRUE(button->shortcut().isEmpty()) << "no Alt shortcut from the text";
    EXPECT_EQ(box->title(), QString("In && Out"));
    // The doubling has to happen on later changes of the text too, not only when the control is
    // created.
    backend.setWindowText(handle, "A&B");
    EXPECT_EQ(button->text(), QString("A&&B"));
}

TEST_F(QtBackendTest, StyleBitsGiveStateAndFocusPolicy) {
    const HWND off =
        addControl(WC_BUTTON, BS_PUSHBUTTON | WS_DISABLED | WS_TABSTOP, "Off", Rect{5, 5, 60, 24});
    // This control is made through createControl directly, so that its style goes in without
    // WS_VISIBLE.
    const HWND hidden = nextControl++;
    backend.createControl(
        hidden, platform::ControlInfo{frame, platform::control_facts(WC_BUTTON, BS_PUSHBUTTON), 7,
                                      "Hidden", Rect{70, 5, 60, 24}, 0, nullptr});
    const HWND click_only = addControl(WC_BUTTON, BS_AUTORADIOBUTTON, "R", Rect{5, 40, 60, 17});
    const HWND box = addControl(WC_STATIC, SS_GROUPBOX, "G", Rect{0, 30, 150, 60});
    // The frame is shown before visibility is checked, because isVisible() is false for any child
    // of a hidden window; without this the check of the hidden button would pass for the wrong
    // reason.
    show();
    EXPECT_FALSE(widget(off)->isEnabled()) << "WS_DISABLED";
    EXPECT_EQ(widget(off)->focusPolicy(), Qt::StrongFocus) << "WS_TABSTOP";
    EXPECT_FALSE(widget(hidden)->isVisible()) << "no WS_VISIBLE";
    EXPECT_EQ(widget(click_only)->focusPolicy(), Qt::ClickFocus) << "no WS_TABSTOP";
    // Qt's auto-exclusive radio buttons uncheck their siblings by themselves. That has to be off,
    // as the marks are set by the core alone.
    EXPECT_FALSE(widgetAs<QRadioButton>(click_only)->autoExclusive());
    EXPECT_EQ(widget(box)->focusPolicy(), Qt::NoFocus);
    const QObjectList &children = widget(frame)->children();
    // Qt paints siblings in the order of the child list, and the later one lies on top and gets
    // the mouse. The box covers x 0 to 149 and y 30 to 89, the radio button's whole area, so on
    // top it would take the button's clicks.
    EXPECT_LT(children.indexOf(widget(box)), children.indexOf(widget(click_only)))
        << "a group box lies behind the buttons in it, though made after them";

    backend.enableWindow(off, true);
    backend.showWindow(hidden, true);
    EXPECT_TRUE(widget(off)->isEnabled());
    EXPECT_TRUE(widget(hidden)->isVisible());
}

TEST_F(QtBackendTest, OnlyTheCoreChangesCheckMarks) {
    const HWND radio =
        addControl(WC_BUTTON, BS_AUTORADIOBUTTON | WS_TABSTOP, "Radio", Rect{5, 5, 100, 17});
    const HWND check =
        addControl(WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, "Check", Rect{5, 30, 100, 17});
    show();
    auto *radio_button = widgetAs<QRadioButton>(radio);
    auto *check_box = widgetAs<QCheckBox>(check);
    ASSERT_NE(radio_button, nullptr);
    ASSERT_NE(check_box, nullptr);
    EXPECT_FALSE(radio_button->isChecked()) << "controls start unchecked";

    // The radio button is checked first so that the click below meets a mark that Qt could take
    // away; the check box is clicked while unchecked, which covers the other direction.
    backend.setCheckState(radio, 1);
    EXPECT_TRUE(radio_button->isChecked());
    // Qt would uncheck a checked radio button clicked again.
    QTest::mouseClick(radio_button, Qt::LeftButton);
    EXPECT_TRUE(radio_button->isChecked()) << "the click leaves the mark to the core";
    QTest::mouseClick(check_box, Qt::LeftButton);
    EXPECT_FALSE(check_box->isChecked()) << "the click leaves the mark to the core";
    // The box has had the focus since the mouse click, so this adds no second focus entry. The
    // space key then gives the last of the five entries, a click like the mouse's.
    check_box->setFocus();
    QTest::keyClick(check_box, Qt::Key_Space);
    EXPECT_EQ(reported(),
              (Strings{focus(radio), click(radio), focus(check), click(check), click(check)}))
        << "a click gives the focus, then clicks";

    // Both marks are now turned to the opposite of what they were, and only these calls do it.
    backend.setCheckState(check, 1);
    backend.setCheckState(radio, 0);
    EXPECT_TRUE(check_box->isChecked());
    EXPECT_FALSE(radio_button->isChecked());
}

TEST_F(QtBackendTest, TypedTextReachesTheSinkAsUtf8) {
    const HWND field = addControl(WC_ENTRYFIELD, ES_MARGIN, "", Rect{5, 150, 200, 14});
    show();
    auto *edit = widgetAs<QLineEdit>(field);
    ASSERT_NE(edit, nullptr);
    // keyClicks sends one key at a time, so two letters give two reports.
    QTest::keyClicks(edit, "ab");
    type_text(edit, "\xC3\xA9"); // é
    // Each entry carries the whole text of the field after the change, not the character typed.
    // Reading the entries also empties the list, so the next check sees only what came later.
    EXPECT_EQ(reported(),
              (Strings{text(field, "a"), text(field, "ab"), text(field, "ab\xC3\xA9")}));

    // Texts the core sets are not input.
    backend.setWindowText(field, "99 t\xC3\xA9st");
    EXPECT_EQ(edit->text(), QString::fromUtf8("99 t\xC3\xA9st"));
    EXPECT_EQ(reported(), Strings{});
}

TEST_F(QtBackendTest, TypingStopsAtTheTextLimit) {
    // The field is made through createControl directly to give it a text limit, the 3 that follows
    // the rectangle.
    const HWND field = nextControl++;
    backend.createControl(
        field, platform::ControlInfo{frame, platform::control_facts(WC_ENTRYFIELD, WS_VISIBLE), 5,
                                     "", Rect{5, 150, 200, 14}, 3, nullptr});
    show();
    QTest::keyClicks(widget(field), "abcde");
    // Five keys give three entries: "d" and "e" change nothing once the text is three characters
    // long, and a key that changes nothing is not reported.
    EXPECT_EQ(reported(), (Strings{text(field, "a"), text(field, "ab"), text(field, "abc")}));

    // A limit the core raises later lets typing go on to the new limit.
    backend.setTextLimit(field, 4);
    QTest::keyClicks(widget(field), "de");
    // With the limit at 4 the "d" now fits and is reported, and the "e" is refused again.
    EXPECT_EQ(reported(), (Strings{text(field, "abcd")}));
}

TEST_F(QtBackendTest, ButtonsReportClicksAndEnterClicksNone) {
    const HWND button = addControl(WC_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, "Go", Rect{5, 5, 80, 24});
    const HWND field = addControl(WC_ENTRYFIELD, ES_MARGIN | WS_TABSTOP, "", Rect{5, 150, 200, 14});
    const HWND preset =
        addControl(WC_BUTTON, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, "OK", Rect{90, 5, 80, 24});
    show();
    // The five inputs are a mouse click, a space and three Enter keys. The mouse gives two
    // entries, focus and click, the space one click, and each Enter one key entry for the frame,
    // with no click even on a button.
    QTest::mouseClick(widget(button), Qt::LeftButton);
    QTest::keyClick(widget(button), Qt::Key_Space);
    QTest::keyClick(widget(button), Qt::Key_Return);
    // The main Enter key is Key_Return to Qt and the keypad's is Key_Enter; both have to arrive as
    // the same key of the core. QTest hands the key straight to the widget named, so no focus
    // moves and no focus entry appears for the field.
    QTest::keyClick(widget(field), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(widget(preset), Qt::Key_Return);
    EXPECT_EQ(reported(),
              (Strings{focus(button), click(button), click(button), key(frame, Key::enter),
                       key(frame, Key::enter), key(frame, Key::enter)}))
        << "the core decides which button Enter presses";

    auto *push_button = widgetAs<QPushButton>(button);
    auto *default_button = widgetAs<QPushButton>(preset);
    ASSERT_TRUE(push_button && default_button);
    EXPECT_TRUE(default_button->isDefault()) << "BS_DEFAULT is drawn as the default button";
    EXPECT_FALSE(push_button->isDefault());
    // A QPushButton with autoDefault can become the default by gaining the focus. With it off, the
    // default button stays the one the style bit names.
    EXPECT_FALSE(default_button->autoDefault());
    EXPECT_FALSE(push_button->autoDefault()) << "the focus makes no button the default";
}

TEST_F(QtBackendTest, DialogKeysGoToTheCoreAndQtMovesNoFocus) {
    const HWND first = addControl(WC_ENTRYFIELD, ES_MARGIN | WS_TABSTOP, "", Rect{5, 150, 200, 14});
    const HWND second = addControl(WC_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, "Go", Rect{5, 5, 80, 24});
    show();
    backend.activateFrame(frame);
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks below mean something only after the activation has come through.
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(frame)));
    backend.setFocus(first, platform::FocusReason::other);
    ASSERT_EQ(QApplication::focusWidget(), widget(first));
    reported(); // the focus Qt gave on activation

    QTest::keyClick(widget(first), Qt::Key_Tab);
    // Shift with Tab can reach a widget as Key_Tab with the shift modifier or as Key_Backtab, so
    // both forms are tried and both must give backTab.
    QTest::keyClick(widget(first), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(widget(first), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(widget(first), Qt::Key_Escape);
    // This key goes to the button although the field has the focus: the filter for dialog keys has
    // to work on each kind of control, and the entry names the frame, not the control.
    QTest::keyClick(widget(second), Qt::Key_Escape);
    QTest::keyClick(widget(first), Qt::Key_Tab, Qt::ControlModifier); // the widgets' own
    EXPECT_EQ(reported(),
              (Strings{key(frame, Key::tab), key(frame, Key::backTab), key(frame, Key::backTab),
                       key(frame, Key::escape), key(frame, Key::escape)}));
    EXPECT_EQ(QApplication::focusWidget(), widget(first)) << "the core moves the focus";

    backend.setFocus(second, platform::FocusReason::other);
    EXPECT_EQ(QApplication::focusWidget(), widget(second));
    EXPECT_EQ(reported(), Strings{}) << "a focus the core set is not reported back";
    // This focus change starts in Qt and so is reported, unlike the one made through setFocus
    // above. A field reports no click, hence the single entry.
    QTest::mouseClick(widget(first), Qt::LeftButton);
    EXPECT_EQ(reported(), Strings{focus(first)}) << "a click moves the focus";
}

TEST_F(QtBackendTest, ArrowKeysOfAButtonGoToTheCoreAndAFieldKeepsItsOwn) {
    const HWND field =
        addControl(WC_ENTRYFIELD, ES_MARGIN | WS_TABSTOP, "abc", Rect{5, 150, 200, 14});
    const HWND radio =
        addControl(WC_BUTTON, BS_AUTORADIOBUTTON | WS_TABSTOP, "One", Rect{5, 100, 100, 17});
    // The handle is not kept. The second radio button gives Qt's own arrow handling a neighbour to
    // move the focus to, so that a focus that stays put shows the key was kept from Qt.
    addControl(WC_BUTTON, BS_AUTORADIOBUTTON | WS_TABSTOP, "Two", Rect{5, 80, 100, 17});
    const HWND push = addControl(WC_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, "Go", Rect{5, 5, 80, 24});
    show();
    backend.activateFrame(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(frame)));
    reported(); // the focus Qt gave on activation

    const struct {
        HWND button;
        Qt::Key qtKey;
        Key key;
    } cases[] = {
        {radio, Qt::Key_Down, Key::down}, {radio, Qt::Key_Up, Key::up},
        {radio, Qt::Key_Left, Key::left}, {radio, Qt::Key_Right, Key::right},
        {push, Qt::Key_Down, Key::down},  {push, Qt::Key_Left, Key::left},
    };
    for (const auto &c : cases) {
        // Each round sets the focus anew. As a focus set by the core is not reported, the key is
        // the only entry expected.
        backend.setFocus(c.button, platform::FocusReason::other);
        QTest::keyClick(widget(c.button), c.qtKey);
        EXPECT_EQ(reported(), Strings{key(frame, c.key)}) << "control " << c.button;
        EXPECT_EQ(QApplication::focusWidget(), widget(c.button)) << "Qt moved the focus";
    }

    auto *edit = widgetAs<QLineEdit>(field);
    ASSERT_NE(edit, nullptr);
    backend.setFocus(field, platform::FocusReason::other);
    // From 3 the caret goes to 2, to 1 and back to 2; Up and Down do not move it in a single-line
    // field. Ending at 2 and not at the starting 3 shows that the keys reached the field.
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->cursorPosition(), 2) << "the arrows moved the caret";
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // Even Up and Down, which the field has no use for, are not handed to the core.
    EXPECT_EQ(reported(), Strings{});
}

// Records the reason of every focus a widget gets.
class FocusReasons final : public QObject {
  public:
    // The cast relies on the type check before it: an event of type FocusIn is a QFocusEvent, and
    // only that class has a reason().
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::FocusIn) {
            reasons.push_back(static_cast<QFocusEvent *>(event)->reason());
        }
        // False lets the event go on to the widget. True would swallow it, and the button would
        // miss its own handling of the focus.
        return false;
    }
    std::vector<Qt::FocusReason> reasons;
};

// The style draws the focus of a control that the keyboard moved it to
// (Qt's styles ask for State_KeyboardFocusChange, which Qt itself sets
// only inside its own Tab key handling), and the widget hears why it got
// the focus. Under both of Qt's own styles, on each kind of button.
TEST_F(QtBackendTest, KeyboardFocusIsDrawnByTheStyle) {
    // The field is where the focus rests between the steps. A widget that already has the focus
    // gets no new FocusIn, so each button must lose it before it can be given again.
    const HWND field = addControl(WC_ENTRYFIELD, ES_MARGIN | WS_TABSTOP, "", Rect{5, 170, 200, 14});
    const HWND buttons[] = {
        addControl(WC_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, "Push", Rect{5, 5, 80, 24}),
        addControl(WC_BUTTON, BS_AUTORADIOBUTTON | WS_TABSTOP, "Radio", Rect{5, 100, 100, 17}),
        addControl(WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, "Check", Rect{5, 130, 100, 17}),
    };
    show();
    backend.activateFrame(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(frame)));
    reported(); // the focus Qt gave on activation

    // The name is kept, not the pointer, since the application deletes its old style object when a
    // new one is set.
    const QString style_before = QApplication::style()->name();
    for (const char *style_name : {"Fusion", "Windows"}) {
        QStyle *style = QStyleFactory::create(style_name);
        ASSERT_NE(style, nullptr) << style_name;
        // The application takes ownership of the style here, so the test must not delete it.
        QApplication::setStyle(style);
        for (const HWND button : buttons) {
            SCOPED_TRACE(std::string(style_name) + ", control " + std::to_string(button));
            QWidget *target = widget(button);
            FocusReasons heard;
            target->installEventFilter(&heard);
            // The mark that the keyboard moved the focus belongs to the window, not to the button,
            // and would last from the round before. Cleared here, it cannot leak into the check
            // that an ordinary focus goes without it.
            widget(frame)->setAttribute(Qt::WA_KeyboardFocusChange, false);
            backend.setFocus(field, platform::FocusReason::other);
            // The picture of the button without focus, taken under the same style, is what the
            // later picture must differ from. State bits alone would not show that the style
            // paints anything.
            const QImage unfocused = target->grab().toImage();

            backend.setFocus(button, platform::FocusReason::other);
            QStyleOption option;
            option.initFrom(target);
            EXPECT_TRUE(option.state & QStyle::State_HasFocus);
            EXPECT_FALSE(option.state & QStyle::State_KeyboardFocusChange)
                << "a focus from elsewhere is drawn as the style likes";

            backend.setFocus(field, platform::FocusReason::other);
            backend.setFocus(button, platform::FocusReason::keyboardForward);
            // The option is a snapshot of the widget's state, so it has to be filled again after
            // the focus has changed.
            option.initFrom(target);
            EXPECT_TRUE(option.state & QStyle::State_HasFocus);
            EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
            EXPECT_NE(target->grab().toImage(), unfocused) << "the keyboard's focus is drawn";

            backend.setFocus(field, platform::FocusReason::other);
            backend.setFocus(button, platform::FocusReason::keyboardBackward);
            target->removeEventFilter(&heard);
            // The filter sits on the button alone, so the field's own focus events are not among
            // these. The three reasons match the three calls: other, forward as Tab, backward as
            // Backtab.
            EXPECT_EQ(heard.reasons,
                      (std::vector<Qt::FocusReason>{Qt::OtherFocusReason, Qt::TabFocusReason,
                                                    Qt::BacktabFocusReason}));
        }
    }
    // The style is application-wide, so the one from before goes back for the tests that run after
    // this one.
    QApplication::setStyle(style_before);
    EXPECT_EQ(reported(), Strings{}) << "a focus the core set is not reported back";
}

TEST_F(QtBackendTest, KeyboardFocusOnTheFocusedControlIsDrawnToo) {
    const HWND only = addControl(WC_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, "OK", Rect{5, 5, 80, 24});
    show();
    backend.activateFrame(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(frame)));
    backend.setFocus(only, platform::FocusReason::other);
    // The mark has to be absent at this point, or the last check would hold without the second
    // setFocus doing anything.
    ASSERT_FALSE(widget(frame)->testAttribute(Qt::WA_KeyboardFocusChange));
    // Tab in a dialog with one tab stop gives the focus to where it is.
    backend.setFocus(only, platform::FocusReason::keyboardForward);
    // Qt sends no FocusIn when the focus goes to the widget that has it, so the mark has to be set
    // apart from any actual change of focus.
    EXPECT_TRUE(widget(frame)->testAttribute(Qt::WA_KeyboardFocusChange));
}

TEST_F(QtBackendTest, CloseButtonAsksTheCoreAndTheWindowStays) {
    show();
    // close() returns false when the widget ignores the close event. The request is passed on as
    // input instead, and it is for the core to hide or destroy the frame.
    EXPECT_FALSE(widget(frame)->close()) << "Qt's close is refused";
    EXPECT_TRUE(widget(frame)->isVisible());
    // The request reaches the sink during a wait, so the wait comes before the entries are taken.
    EXPECT_TRUE(backend.waitForInput(sink));
    EXPECT_EQ(sink.take(), Strings{close(frame)});
}

TEST_F(QtBackendTest, ModalBoxBlocksItsOwner) {
    const HWND owner_button = addControl(WC_BUTTON, BS_PUSHBUTTON, "Exit", Rect{5, 5, 80, 24});
    show();
    const HWND box = makeFrame(0x100002, frame, true, "Box", Rect{50, 60, 200, 100});
    const HWND ok = addControl(WC_BUTTON, BS_PUSHBUTTON, "OK", Rect{5, 5, 80, 24}, box);
    // The owner is disabled before the box is shown, which is why the box's own enabled state is
    // checked below.
    backend.enableWindow(frame, false);
    show(box);
    backend.activateFrame(box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(box)));
    EXPECT_EQ(widget(box)->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(widget(box)->windowHandle()->transientParent(), widget(frame)->windowHandle());
    EXPECT_TRUE(widget(box)->isEnabled()) << "disabling the owner leaves the box alone";

    // Through the window system, as the user would.
    QWidget *exit = widget(owner_button);
    // Events sent to the QWindow pass through Qt's blocking by modal windows, which a click sent
    // straight to the widget would not show. A window takes positions in its own coordinates, so
    // the button's centre is mapped to the frame first.
    QTest::mouseClick(widget(frame)->windowHandle(), Qt::LeftButton, {},
                      exit->mapTo(widget(frame), exit->rect().center()));
    QTest::keyClick(widget(frame)->windowHandle(), Qt::Key_Escape);
    QWidget *ok_button = widget(ok);
    QTest::mouseClick(widget(box)->windowHandle(), Qt::LeftButton, {},
                      ok_button->mapTo(widget(box), ok_button->rect().center()));
    // The click on Exit and the Escape key for the owner leave no entry; only the click inside the
    // box does.
    EXPECT_EQ(reported(), (Strings{focus(ok), click(ok)}));

    // The box is taken down from the inside out: its button, the box, then the owner enabled and
    // activated. While the frame stayed disabled, the click that follows would not press its
    // button.
    backend.destroyWindow(ok);
    backend.destroyWindow(box);
    backend.enableWindow(frame, true);
    backend.activateFrame(frame);
    EXPECT_TRUE(QTest::qWaitForWindowActive(widget(frame))) << "the owner is active again";
    QTest::mouseClick(widget(frame)->windowHandle(), Qt::LeftButton, {},
                      exit->mapTo(widget(frame), exit->rect().center()));
    // The entries are compared in order, and here the click comes before the focus, the reverse of
    // a first click on a button without the focus.
    EXPECT_EQ(reported(), (Strings{click(owner_button), focus(owner_button)}))
        << "the button had the focus the window gives back on activation";
}

TEST_F(QtBackendTest, PositionsConvertFromTheLowerLeftAndRoundTrip) {
    // The virtual geometry spans all screens that form one desktop, and the core's desktop has to
    // have the same size.
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    const Rect desktop = backend.desktopRect();
    EXPECT_EQ(desktop.cx, screen.width());
    EXPECT_EQ(desktop.cy, screen.height());
    // This turns a y of the core into Qt's top edge of the frame with its decoration. QRect's
    // bottom() is the last row inside, hence the + 1: on a desktop 800 high, a frame 230 high at y
    // 50 has its top at 800 - 50 - 230 = 520. The frame's height is read at each call, since the
    // decoration may be known only once the window is shown.
    const auto top_of = [&](LONG y) {
        return screen.bottom() + 1 - y - widget(frame)->frameGeometry().height();
    };

    show();
    EXPECT_EQ(widget(frame)->frameGeometry().topLeft(), QPoint(frameX, top_of(frameY)))
        << "the frame's outer lower-left corner lies at the position of the core";
    backend.moveFrame(frame, 100, 50);
    EXPECT_EQ(widget(frame)->frameGeometry().topLeft(), QPoint(100, top_of(50)));
    EXPECT_EQ(reported(), Strings{}) << "a position the core set is not reported back";

    // The user drags it.
    widget(frame)->move(QPoint(40, top_of(60)));
    // The move went past the backend, so it counts as the user's. The entry holds the lower-left
    // position, the exact inverse of top_of, so 60 comes back as 60.
    EXPECT_EQ(reported(), Strings{move(frame, 40, 60)});

    // Moved while hidden, then shown: where the core put it.
    backend.showWindow(frame, false);
    backend.moveFrame(frame, 7, 9);
    show();
    // Showing a window can make the window system place it anew or add its decoration; the
    // position set while it was hidden has to survive that, and without a report.
    EXPECT_EQ(widget(frame)->frameGeometry().topLeft(), QPoint(7, top_of(9)));
    EXPECT_EQ(reported(), Strings{});
}

TEST_F(QtBackendTest, IconTakesTheImageThatFitsBest) {
    // These are XPM images: the first string gives width, height, number of colours and characters
    // per pixel, the next defines the colour, and the rest are the rows. The number of row strings
    // must equal the height given.
    static const char *const small[] = {"4 4 1 1", ". c #FF0000", "....", "....", "....", "...."};
    static const char *const large[] = {"8 8 1 1",  ". c #00FF00", "........", "........",
                                        "........", "........",    "........", "........",
                                        "........", "........"};
    // The larger image stands first, so a backend that just took the first one would fail the
    // second and third rows.
    static const ICONIMAGE images[] = {{large, 8, 8, 16, 4, 4}, {small, 4, 4, 16, 2, 2}};
    static const ICONRESOURCE icon = {3, images, 2};
    struct Case {
        const char *name;
        LONG size;
        int expected;
    };
    // An image fits when it is no larger than the control. In 10 pixels both fit and 8 wins, in 6
    // only the 4 fits, and in 2 neither does, so the smaller is taken although it is larger than
    // its control.
    const Case cases[] = {
        {"room for both: the larger", 10, 8},
        {"room for the smaller only", 6, 4},
        {"room for neither: the smaller", 2, 4},
    };
    for (const Case &c : cases) {
        auto *label = widgetAs<QLabel>(
            addControl(WC_STATIC, SS_ICON, "#3", Rect{5, 5, c.size, c.size}, frame, &icon));
        ASSERT_NE(label, nullptr) << c.name;
        // The two images differ in width, so the width of the pixmap tells which one was chosen.
        EXPECT_EQ(label->pixmap().width(), c.expected) << c.name;
    }
}

TEST_F(QtBackendTest, DestroyedWidgetsGoAtTheNextWait) {
    const HWND button = addControl(WC_BUTTON, BS_PUSHBUTTON, "Go", Rect{5, 5, 80, 24});
    show();
    // A QPointer turns null when its object is deleted, which lets the test watch the widget's end
    // without touching freed memory.
    QPointer<QWidget> gone = widget(button);
    backend.destroyWindow(button);
    // The handle stops working at once while the widget lives on until the next wait. So a control
    // destroyed while its own event is being handled is not deleted under that handler.
    EXPECT_EQ(widget(button), nullptr);
    ASSERT_FALSE(gone.isNull());
    EXPECT_FALSE(gone->isVisible()) << "hidden at once";
    // Fetching the entries runs a wait, and it is in this wait that the widget is deleted; the
    // check after it depends on this order.
    EXPECT_EQ(reported(), Strings{});
    EXPECT_TRUE(gone.isNull()) << "deleted by the wait";
    // Calls for the handle that went do nothing.
    backend.setWindowText(button, "x");
    backend.setCheckState(button, 1);
    backend.showWindow(button, true);
}

TEST_F(QtBackendTest, WaitingWithNothingOnScreenEnds) {
    EXPECT_FALSE(backend.waitForInput(sink)) << "no frame shown: no input can come";
    // A frame shown and hidden again counts like one never shown. What matters is what is on
    // screen now, as a wait without a deadline would otherwise never end.
    show();
    backend.showWindow(frame, false);
    EXPECT_FALSE(backend.waitForInput(sink));
}

// A wait with a deadline ends at the deadline, or with the input that
// comes first; one whose deadline has passed takes what has come. With
// nothing on screen it still waits for its deadline: a timer may run.
TEST_F(QtBackendTest, AWaitWithADeadlineEndsAtItOrWithTheInputBefore) {
    show();
    // Deadlines are points in time on the backend's own clock, in milliseconds, not durations.
    platform::Milliseconds deadline = backend.now() + 30;
    EXPECT_EQ(backend.waitForInputUntil(sink, deadline), platform::Waited::timedOut);
    EXPECT_GE(backend.now(), deadline) << "not before the deadline";
    EXPECT_EQ(sink.take(), Strings{});

    // The timer fires inside the wait's event loop, so the close request arrives while the backend
    // is already waiting. The minute given as the deadline only bounds a failing run.
    QTimer::singleShot(10, widget(frame), [this] { widget(frame)->close(); });
    EXPECT_EQ(backend.waitForInputUntil(sink, backend.now() + 60000), platform::Waited::input);
    EXPECT_EQ(sink.take(), Strings{close(frame)});

    // The request is made before the wait begins, and the deadline is already a millisecond in the
    // past. Input that is there has to win over the timeout, or a caller that is late would not
    // get it.
    widget(frame)->close();
    EXPECT_EQ(backend.waitForInputUntil(sink, backend.now() - 1), platform::Waited::input)
        << "a passed deadline takes the input that has come";
    EXPECT_EQ(sink.take(), Strings{close(frame)});

    backend.showWindow(frame, false);
    deadline = backend.now() + 20;
    // Where waitForInput returns false at once, this wait runs its full 20 milliseconds.
    EXPECT_EQ(backend.waitForInputUntil(sink, deadline), platform::Waited::timedOut);
    EXPECT_GE(backend.now(), deadline);
}

TEST_F(QtBackendTest, ClipboardCarriesUtf8Text) {
    struct Case {
        const char *name;
        std::string text;
    };
    // CR and LF each have to come back unchanged, with no conversion of line ends. The non-ASCII
    // literal is split before its "e" because a hex escape takes in all hex digits that follow, so
    // that letter would become part of the character code.
    const Case cases[] = {
        {"passphrase with CR", "BAIL TUFT BITS GANG CHEF THY\r"},
        {"passphrase with LF", "BAIL TUFT BITS GANG CHEF THY\n"},
        {"non-ASCII", "Gr\xC3\xBC\xC3\x9F"
                      "e"},
        {"empty text", ""},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(backend.clipboardOpen());
        backend.clipboardEmpty();
        backend.clipboardSetText(c.text);
        backend.clipboardClose();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(c.text)) << c.name;
        // The string starts with other content, so the row with the empty text shows that the read
        // really overwrites it.
        std::string read = "stale";
        ASSERT_TRUE(backend.clipboardOpen());
        // An empty text still counts as text and gives true, whereas a clipboard that was emptied
        // and given nothing gives false below.
        EXPECT_TRUE(backend.clipboardText(read)) << c.name;
        backend.clipboardClose();
        EXPECT_EQ(read, c.text) << c.name;
    }

    std::string read;
    ASSERT_TRUE(backend.clipboardOpen());
    backend.clipboardEmpty();
    backend.clipboardClose();
    EXPECT_FALSE(backend.clipboardText(read)) << "emptied";
    auto *image = new QMimeData;
    // The length is given because the data is bytes and not a string to be measured. The clipboard
    // takes ownership of the QMimeData in the next step, so the test does not delete it.
    image->setData("image/png", QByteArray("\x89PNG", 4));
    QGuiApplication::clipboard()->setMimeData(image);
    EXPECT_FALSE(backend.clipboardText(read)) << "another format only";
    QGuiApplication::clipboard()->setText(QString::fromUtf8("99 t\xC3\xA9st"));
    EXPECT_TRUE(backend.clipboardText(read));
    EXPECT_EQ(read, "99 t\xC3\xA9st") << "another program's text";
}

// What the program sets while the clipboard is open reaches the desktop at
// close, as one offer with every format: a clipboard manager never sees
// the text without the formats that go with it.
TEST_F(QtBackendTest, ClipboardOffersTheTextAndItsFormatsTogetherAtClose) {
    // A known text goes in first, so that the check before the close can tell that neither the
    // emptying nor the new text has reached the desktop yet.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(backend.clipboardOpen());
    backend.clipboardEmpty();
    backend.clipboardSetText("8706 6DD9 644B F206\n");
    backend.clipboardSetData("x-kde-passwordManagerHint", "secret");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << "not before close";
    backend.clipboardClose();
    // The text and the extra format are read from one and the same QMimeData, which shows that
    // they were offered together and not one after the other.
    const QMimeData *offer = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->text(), QStringLiteral("8706 6DD9 644B F206\n"));
    EXPECT_EQ(offer->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));

    // Opening and closing without a change leaves the offer as it is.
    ASSERT_TRUE(backend.clipboardOpen());
    backend.clipboardClose();
    // A close that published regardless of changes would replace the offer with one that lacks the
    // hint, so merely looking at the clipboard would strip it from the text.
    EXPECT_EQ(
        QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
        QByteArray("secret"));
}

} // namespace
} // namespace test
