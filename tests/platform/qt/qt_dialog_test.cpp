// The program's own templates built by the window-system core on the Qt
// backend: the widgets they make, and the user's input on them becoming
// the messages the dialog procedures get.
#include "platform/api/pmwin.h"
#include "platform/backends/qt/qt_backend.h"
#include "platform/backends/qt/qt_backend_testing.h"
#include "platform/backends/qt/qt_secret_field.h"
#include "platform/window/backend_testing.h"
#include "resources/otpdlg2.h"
#include "tests/platform/qt/qt_test_support.h"

#include <QtCore/QTimer>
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
#include <gtest/gtest.h>

#include <string>

namespace test {
namespace {

// The tests press keys and click on real widgets, then take the resulting messages one at a time
// with next(). A test has to take them in the order its input made them, because a message left
// over would be the one its next check reads.
class QtDialogTest : public QtTemplateTest {
  protected:
    // A missing control or one of another class gives null and a failed expectation, but the test
    // goes on. A caller that uses the result at once relies on the template having that control;
    // one that cannot must assert on the pointer first.
    template <typename T> T *itemAs(ULONG id) {
        T *found = qobject_cast<T *>(item(id));
        EXPECT_NE(found, nullptr) << "control " << id;
        return found;
    }

    // The next message that is not an entry field's EN_CHANGE; the number
    // of those before it goes to changes.
    QMSG nextButChanges(int &changes) {
        // The count covers this call alone, whatever the caller's variable held before.
        changes = 0;
        for (;;) {
            const QMSG message = next();
            // The upper half of mp1 is a notification code only in a WM_CONTROL, so the message is
            // tested first. The loop ends only at some other message, so the caller must have
            // caused one.
            if (message.msg != WM_CONTROL || SHORT2FROMMP(message.mp1) != EN_CHANGE) {
                return message;
            }
            ++changes;
        }
    }

    std::string queryText(ULONG id) {
        // The size passed includes the terminating zero, so up to 127 characters come back; the
        // longest text read here has 15.
        char buffer[128];
        WinQueryDlgItemText(main, id, sizeof buffer, buffer);
        return buffer;
    }

};

TEST_F(QtDialogTest, MainTemplateMakesItsWidgets) {
    QWidget *frame = widget_of(backend, main);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QString("OTP One-Time Passphrase Generator"));
    SWP swp{};
    ASSERT_TRUE(WinQueryWindowPos(main, &swp));
    EXPECT_EQ(frame->size(), QSize(swp.cx, swp.cy)) << "the core's size is the window's";
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint) << "FCF_MINBUTTON";
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint)
        << "a frame of a fixed size has nothing to maximise";

    // The class is kept as a name because inherits() takes one, and the name must carry its
    // namespace, as SecretField's does. Subclasses of the named class pass too.
    struct Case {
        ULONG id;
        const char *qtClass;
        const char *text;
    };
    const Case cases[] = {
        {EF_PARAMS, "QLineEdit", ""},
        {EF_SECRET, "platform::qt::SecretField", ""},
        {EF_PASSPHRASE, "QLineEdit", ""},
        {PB_DECREMENT, "QPushButton", "-1"},
        {PB_COMPUTE, "QPushButton", "Compute One-Time Passphrase"},
        {PB_COPY, "QPushButton", "Copy Passphrase to Clipboard"},
        {PB_FETCH, "QPushButton", "Fetch OTP Params from Clipboard"},
        {GB_DISPLAY, "QGroupBox", "Display As"},
        {RB_WORDS, "QRadioButton", "Words"},
        {RB_HEX, "QRadioButton", "Hex"},
        {GB_HASH, "QGroupBox", "Hash Algorithm"},
        {RB_MD4, "QRadioButton", "MD4"},
        {RB_MD5, "QRadioButton", "MD5"},
        {RB_SHA1, "QRadioButton", "SHA1"},
        {GB_APPEND, "QGroupBox", "Append to Clipboard Copy"},
        {RB_CR, "QRadioButton", "CR"},
        {RB_LF, "QRadioButton", "LF"},
        {RB_NONE, "QRadioButton", "NONE"},
        {CK_AUTODECREMENT, "QCheckBox", "Automatic Decrement"},
        {PB_ABOUT, "QPushButton", "About..."},
        {PB_EXIT, "QPushButton", "Exit"},
        {ST_STATUS, "QLabel", ""},
    };
    for (const Case &c : cases) {
        QWidget *control = item(c.id);
        ASSERT_NE(control, nullptr) << "control " << c.id;
        EXPECT_TRUE(control->inherits(c.qtClass)) << "control " << c.id;
        EXPECT_TRUE(control->isVisible()) << "control " << c.id;
        // geometry() is relative to the parent, so this comparison holds because the controls are
        // direct children of the frame, the buttons of a group box included. Buttons nested in
        // their box would be measured from the box's corner.
        EXPECT_TRUE(frame->rect().contains(control->geometry())) << "control " << c.id;
        QString shown;
        // Push buttons, check boxes and radio buttons share this branch through their common base
        // class. A control that fits no branch leaves the text empty.
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            shown = button->text();
        } else if (auto *box = qobject_cast<QGroupBox *>(control)) {
            shown = box->title();
        } else if (auto *field = qobject_cast<QLineEdit *>(control)) {
            shown = field->text();
        } else if (auto *label = qobject_cast<QLabel *>(control)) {
            shown = label->text();
        } else if (auto *secret = qobject_cast<platform::qt::SecretField *>(control)) {
            // The comparison is made on the secret's own text type, and only a fixed phrase goes
            // into the failure message, so the field's contents are not printed.
            shown = secret->text() == c.text ? QString(c.text) : QString("another text");
        }
        EXPECT_EQ(shown, QString(c.text)) << "control " << c.id;
    }
    EXPECT_EQ(frame->findChildren<QLabel *>().size(), 4) << "the three labels, the status line";
    EXPECT_EQ(itemAs<QLineEdit>(EF_PARAMS)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(item(EF_SECRET)->geometry().height(), item(EF_PARAMS)->geometry().height())
        << "the secret field is as high as the other fields";
    for (const QPushButton *button : frame->findChildren<QPushButton *>()) {
        EXPECT_FALSE(button->isDefault()) << "the main dialog has no default button";
    }
    // Qt has no focus widget until one of its windows is active, so the wait has to come before
    // the focus check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_EQ(QApplication::focusWidget(), item(EF_PARAMS)) << "the first tab stop";
}

TEST_F(QtDialogTest, InputBecomesTheDialogsMessages) {
    // MD5 is checked first so that the click on SHA1 has something to clear. The message taken
    // after that click must be SHA1's, so setting a check this way may not leave a notification in
    // front of it.
    WinSendDlgItemMsg(main, RB_MD5, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    auto *md4 = itemAs<QRadioButton>(RB_MD4);
    auto *md5 = itemAs<QRadioButton>(RB_MD5);
    auto *sha1 = itemAs<QRadioButton>(RB_SHA1);
    ASSERT_TRUE(md4 && md5 && sha1);
    EXPECT_TRUE(md5->isChecked()) << "BM_SETCHECK reaches the screen";

    QTest::mouseClick(sha1, Qt::LeftButton);
    QMSG message = next();
    EXPECT_EQ(message.msg, WM_CONTROL);
    EXPECT_EQ(SHORT1FROMMP(message.mp1), RB_SHA1);
    EXPECT_TRUE(sha1->isChecked());
    EXPECT_FALSE(md5->isChecked()) << "the core cleared the rest of the group";
    EXPECT_FALSE(md4->isChecked());

    // The second click changes no state, yet the dialog must still be notified.
    QTest::mouseClick(sha1, Qt::LeftButton);
    message = next();
    EXPECT_EQ(SHORT1FROMMP(message.mp1), RB_SHA1);
    EXPECT_TRUE(sha1->isChecked()) << "a checked radio button clicked again stays checked";

    QTest::mouseClick(item(CK_AUTODECREMENT), Qt::LeftButton);
    message = next();
    EXPECT_EQ(message.msg, WM_CONTROL);
    EXPECT_EQ(SHORT1FROMMP(message.mp1), CK_AUTODECREMENT);
    // The core and the widget each hold a check state; asking both shows that the click left them
    // in step.
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(main, CK_AUTODECREMENT, BM_QUERYCHECK, MPVOID, MPVOID)),
              1u);
    EXPECT_TRUE(itemAs<QCheckBox>(CK_AUTODECREMENT)->isChecked());

    // All the input is made before any message is taken, so the WM_COMMAND of the button stands
    // behind the EN_CHANGE messages. The secret's 15 keys add one to the count, not 15.
    QTest::keyClicks(item(EF_PARAMS), "99 test");
    QTest::keyClicks(item(EF_SECRET), "This is a test.");
    QTest::mouseClick(item(PB_COMPUTE), Qt::LeftButton);
    int changes = 0;
    message = nextButChanges(changes);
    // Seven keys in the parameters; the secret's edits of one wait hand on
    // its text as it is by then, which changed it once.
    EXPECT_EQ(changes, 7 + 1);
    EXPECT_EQ(message.msg, WM_COMMAND);
    EXPECT_EQ(SHORT1FROMMP(message.mp1), PB_COMPUTE);
    EXPECT_EQ(queryText(EF_PARAMS), "99 test");
    EXPECT_EQ(queryText(EF_SECRET), "This is a test.");

    WinSetDlgItemText(main, EF_PASSPHRASE, "BAIL TUFT BITS GANG CHEF THY");
    EXPECT_EQ(itemAs<QLineEdit>(EF_PASSPHRASE)->text(), QString("BAIL TUFT BITS GANG CHEF THY"));

    WinSetFocus(HWND_DESKTOP, WinWindowFromID(main, EF_SECRET));
    // Both keys are pressed before either message is taken, which checks their order as well.
    // EN_ENTER must come first, so neither the text set above nor the change of focus may put
    // another message before it.
    QTest::keyClick(item(EF_SECRET), Qt::Key_Return);
    QTest::keyClick(item(EF_PARAMS), Qt::Key_Escape);
    message = next();
    EXPECT_EQ(message.msg, WM_CONTROL);
    EXPECT_EQ(SHORT1FROMMP(message.mp1), EF_SECRET);
    EXPECT_EQ(SHORT2FROMMP(message.mp1), EN_ENTER) << "Enter in a field tells its dialog";
    message = next();
    EXPECT_EQ(message.msg, WM_COMMAND);
    EXPECT_EQ(SHORT1FROMMP(message.mp1), DID_CANCEL);

    // Closing only asks the dialog: the request arrives as WM_CLOSE, and the window stays up until
    // the dialog procedure acts on it.
    widget_of(backend, main)->close();
    message = next();
    EXPECT_EQ(message.msg, WM_CLOSE);
    EXPECT_TRUE(widget_of(backend, main)->isVisible());
}

TEST_F(QtDialogTest, TabMovesThroughTheTemplateTabStops) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget_of(backend, main)));
    ASSERT_EQ(QApplication::focusWidget(), item(EF_PARAMS));
    QTest::keyClick(item(EF_PARAMS), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // ends the wait below
    const QMSG message = next();
    EXPECT_EQ(SHORT1FROMMP(message.mp1), DID_CANCEL);
    // Focus is compared on both sides, in Qt here and in the core below, since a move made by Qt
    // has to reach the core too.
    EXPECT_EQ(QApplication::focusWidget(), item(EF_SECRET)) << "the second tab stop";
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(main, EF_SECRET));
}

// The arrow keys on the real template: the next radio button of the
// group is focused, checked and notified, and its focus is drawn.
TEST_F(QtDialogTest, ArrowKeysCheckWithinTheirGroup) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget_of(backend, main)));
    // The click gives the arrows a starting point in the group. As a mouse click it leaves the
    // keyboard focus attribute unset, so finding it set at the end shows that the arrows did it.
    QTest::mouseClick(item(RB_SHA1), Qt::LeftButton);
    EXPECT_EQ(SHORT1FROMMP(next().mp1), RB_SHA1);
    ASSERT_FALSE(widget_of(backend, main)->testAttribute(Qt::WA_KeyboardFocusChange));

    // The group runs MD4, MD5, SHA1. From SHA1, Down wraps to MD4, Right goes on to MD5, Up
    // returns to MD4 and Left wraps back to SHA1, so both ends are crossed.
    const struct {
        Qt::Key key;
        ULONG to;
    } steps[] = {
        {Qt::Key_Down, RB_MD4}, // around the group's end, not on to CR
        {Qt::Key_Right, RB_MD5},
        {Qt::Key_Up, RB_MD4},
        {Qt::Key_Left, RB_SHA1},
    };
    for (const auto &step : steps) {
        // The key goes to whatever has the focus now, so each step starts where the one before it
        // ended.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        const QMSG message = next();
        EXPECT_EQ(message.msg, WM_CONTROL);
        EXPECT_EQ(SHORT1FROMMP(message.mp1), step.to);
        EXPECT_EQ(QApplication::focusWidget(), item(step.to));
        for (const ULONG id : {RB_MD4, RB_MD5, RB_SHA1}) {
            EXPECT_EQ(itemAs<QRadioButton>(id)->isChecked(), id == step.to) << "to " << step.to;
        }
    }
    EXPECT_TRUE(widget_of(backend, main)->testAttribute(Qt::WA_KeyboardFocusChange))
        << "the focus the arrows moved is drawn";
}

TEST_F(QtDialogTest, AboutBoxIsModalOverTheMainDialog) {
    // Both start at the value that fails, so the test cannot pass if the timer's checks never run.
    bool owner_enabled = true;
    bool icon_shown = false;
    // WinDlgBox returns only once the box is dismissed, so the checks are queued beforehand and
    // run inside the box's own message loop. A failed ASSERT in here leaves just the lambda, with
    // the box still open.
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr) << "the About box is modal";
        owner_enabled = widget_of(backend, main)->isEnabled();
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            icon_shown = icon_shown || label->pixmap().size() == QSize(32, 32);
        }
        // The user tries the main dialog's Exit, then presses OK.
        QWidget *exit = item(PB_EXIT);
        // The click goes to the window instead of the button, so it takes the path of real input,
        // where Qt holds back what a modal box blocks. Its position must therefore be mapped to
        // window coordinates.
        QTest::mouseClick(widget_of(backend, main)->windowHandle(), Qt::LeftButton, {},
                          exit->mapTo(widget_of(backend, main), exit->rect().center()));
        for (QPushButton *button : box->findChildren<QPushButton *>()) {
            if (button->text() == "OK") {
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                                  button->mapTo(box, button->rect().center()));
            }
        }
    });
    // The watchdog runs only around this call, which would otherwise wait on if OK were not
    // pressed.
    watchdog.start(5000);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, main, nullptr, NULLHANDLE, DLG_ABOUT, nullptr),
              ULONG{DID_OK});
    watchdog.stop();
    EXPECT_FALSE(owner_enabled) << "the owner is disabled while the box shows";
    EXPECT_TRUE(icon_shown) << "the 32 x 32 icon fits the icon control";
    EXPECT_TRUE(widget_of(backend, main)->isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // No window and a range of 0 to 0 filter nothing out, so any message left in the queue would
    // be found.
    QMSG message{};
    EXPECT_FALSE(WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_NOREMOVE))
        << "the blocked click on Exit posted nothing";
}

TEST_F(QtDialogTest, StoredPositionComesBackExactly) {
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    // With SWP_MOVE alone the zero width and height are ignored, and so is the place in the window
    // order.
    ASSERT_TRUE(WinSetWindowPos(main, HWND_TOP, 123, 45, 0, 0, SWP_MOVE));
    QCoreApplication::processEvents();
    QWidget *frame = widget_of(backend, main);
    EXPECT_EQ(frame->frameGeometry().left(), 123);
    // The core measures y upward from the bottom of the screen to the frame's lower edge, Qt
    // downward from the top. QRect's bottom() is the last row inside, hence the added ones. On a
    // screen 600 high starting at 0, the frame's lower edge would be at 555, and 600 - 555 gives
    // 45.
    EXPECT_EQ(screen.bottom() + 1 - (frame->frameGeometry().bottom() + 1), 45);

    // The user drags the window; the core learns where it went.
    frame->move(frame->frameGeometry().topLeft() + QPoint(30, -20));
    // Escape supplies the message that next() waits for; which one it is does not matter here.
    QTest::keyClick(item(EF_PARAMS), Qt::Key_Escape);
    next();
    SWP swp{};
    ASSERT_TRUE(WinQueryWindowPos(main, &swp));
    // 30 to the right makes 123 into 153. Qt's -20 is upward, which adds in the core's direction,
    // so 45 becomes 65.
    EXPECT_EQ(swp.x, 153);
    EXPECT_EQ(swp.y, 65);
}

} // namespace
} // namespace test
