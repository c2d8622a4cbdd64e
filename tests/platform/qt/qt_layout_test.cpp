// The program's own templates on the Qt backend, laid out under each of
// Qt's styles and at scale factors 1 and 2: every text shows whole within
// its control, the buttons of a group box keep clear of its frame and
// title, no two controls run into each other. And where the frames go on
// the screens, as the window-system core and the backend place them.
#include "platform/api/pmwin.h"
#include "platform/backends/qt/qt_backend.h"
#include "platform/backends/qt/qt_secret_field.h"
#include "platform/window/backend_testing.h"
#include "qt_test_support.h"
#include "resources/otpdlg2.h"

#include <QtCore/QFile>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {
namespace {

std::string describe(const QRect &rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " +
           std::to_string(rect.width()) + "x" + std::to_string(rect.height());
}

// A control by what it shows, for failure messages.
std::string name_of(const QWidget &control) {
    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(&control)) {
        text = button->text();
    } else if (const auto *box = qobject_cast<const QGroupBox *>(&control)) {
        text = box->title();
    } else if (const auto *label = qobject_cast<const QLabel *>(&control)) {
        text = label->pixmap().isNull() ? label->text() : QStringLiteral("(icon)");
    }
    return std::string(control.metaObject()->className()) + " \"" + text.toStdString() + "\" at " +
           describe(control.geometry());
}

// The window system on a Qt backend of its own, started after the
// variables are set: Qt reads them once, when it starts.
class QtDesktop {
  public:
    using Variable = std::pair<const char *, const char *>;
    explicit QtDesktop(std::initializer_list<Variable> variables) {
        for (const auto &[name, value] : variables) {
            variables_.push_back(std::make_unique<ScopedVariable>(name, value));
        }
        platform::set_backend(&backend);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
    }
    ~QtDesktop() {
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        platform::set_backend(nullptr);
    }
    QtDesktop(const QtDesktop &) = delete;
    QtDesktop &operator=(const QtDesktop &) = delete;

    platform::QtBackend backend;
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;

  private:
    std::vector<std::unique_ptr<ScopedVariable>> variables_;
};

// Where the style draws the text of a control, and the rectangle it must
// stay inside: the style's contents rectangle of a button, check box or
// radio button, the title's rectangle of a group box, a label's own.
struct TextPlace {
    QRect room;
    QRect text;
};

TextPlace place_of_text(const QWidget &control) {
    const QStyle &style = *control.style();
    const QFontMetrics &font = control.fontMetrics();
    const auto place = [&](QRect room, int alignment, const QString &text) {
        return TextPlace{room, style.itemTextRect(font, room, alignment | Qt::TextShowMnemonic,
                                                  control.isEnabled(), text)};
    };
    if (const auto *push = qobject_cast<const QPushButton *>(&control)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        if (push->isDefault()) {
            option.features |= QStyleOptionButton::DefaultButton;
        }
        if (push->autoDefault()) {
            option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        return place(style.subElementRect(QStyle::SE_PushButtonContents, &option, push),
                     Qt::AlignCenter, push->text());
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(&control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QStyle::SubElement contents = qobject_cast<const QRadioButton *>(button) != nullptr
                                                ? QStyle::SE_RadioButtonContents
                                                : QStyle::SE_CheckBoxContents;
        return place(style.subElementRect(contents, &option, button),
                     Qt::AlignLeft | Qt::AlignVCenter, button->text());
    }
    if (const auto *box = qobject_cast<const QGroupBox *>(&control)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        return place(
            style.subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box),
            Qt::AlignCenter, box->title());
    }
    const auto &label = static_cast<const QLabel &>(control);
    return place(label.contentsRect(), static_cast<int>(label.alignment()), label.text());
}

// Everything the user reads in a frame is shown whole.
void expect_every_text_whole(const QWidget &frame) {
    for (const QWidget *control : frame.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const std::string name = name_of(*control);
        EXPECT_TRUE(frame.rect().contains(control->geometry())) << name << " leaves its frame";
        if (qobject_cast<const QLineEdit *>(control) != nullptr ||
            qobject_cast<const platform::qt::SecretField *>(control) != nullptr) {
            EXPECT_GE(control->height(), control->minimumSizeHint().height())
                << name << ": too low for a line of text";
            continue;
        }
        if (const auto *label = qobject_cast<const QLabel *>(control);
            label != nullptr && !label->pixmap().isNull()) {
            const QSize image = label->pixmap().deviceIndependentSize().toSize();
            EXPECT_TRUE(label->contentsRect().size().expandedTo(image) ==
                        label->contentsRect().size())
                << name << ": the icon is cut";
            continue;
        }
        const TextPlace place = place_of_text(*control);
        EXPECT_TRUE(control->rect().contains(place.room))
            << name << ": the text's room " << describe(place.room) << " leaves the control";
        EXPECT_TRUE(place.room.contains(place.text))
            << name << ": the text needs " << describe(place.text) << ", has "
            << describe(place.room);
    }
}

// The buttons of a group box lie within its contents, a few pixels clear
// of its frame and title; apart from that no two controls overlap.
void expect_controls_apart(const QWidget &frame) {
    constexpr int clear = 2;
    const QList<QWidget *> controls = frame.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *control : controls) {
        for (const QWidget *other : controls) {
            if (other <= control || !control->geometry().intersects(other->geometry())) {
                continue;
            }
            const auto *box = qobject_cast<const QGroupBox *>(control);
            const QWidget *inner = other;
            if (box == nullptr) {
                box = qobject_cast<const QGroupBox *>(other);
                inner = control;
            }
            if (box == nullptr || qobject_cast<const QAbstractButton *>(inner) == nullptr) {
                ADD_FAILURE() << name_of(*control) << " overlaps " << name_of(*other);
                continue;
            }
            const QRect contents = box->contentsRect().translated(box->pos());
            EXPECT_TRUE(contents.adjusted(clear, clear, -clear, -clear).contains(inner->geometry()))
                << name_of(*inner) << " is not " << clear << " pixels inside the contents "
                << describe(contents) << " of " << name_of(*box);
        }
    }
}

TEST(QtLayout, EveryTextShowsWholeInEachStyleAtScaleOneAndTwo) {
    // No style named: the one Qt picks (Fusion where no desktop says
    // otherwise); the others as a user's QT_STYLE_OVERRIDE would name them
    // (which Qt reads only once in a process).
    for (const char *style : {static_cast<const char *>(nullptr), "Fusion", "Windows"}) {
        for (const char *scale : {"1", "2"}) {
            QtDesktop desktop({{"QT_SCALE_FACTOR", scale}});
            ASSERT_NE(desktop.hab, NULLHANDLE);
            if (style != nullptr) {
                QApplication::setStyle(QString::fromLatin1(style));
            }
            SCOPED_TRACE("style " + QApplication::style()->name().toStdString() + ", scale " +
                         scale);
            ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), std::stod(scale));
            const HWND main =
                WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, DLG_MAIN, nullptr);
            const HWND about =
                WinLoadDlg(HWND_DESKTOP, main, nullptr, NULLHANDLE, DLG_ABOUT, nullptr);
            for (const HWND dialog : {main, about}) {
                QWidget *frame = widget_of(desktop.backend, dialog);
                ASSERT_NE(frame, nullptr);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
                SCOPED_TRACE(frame->windowTitle().toStdString());
                expect_every_text_whole(*frame);
                expect_controls_apart(*frame);
            }
        }
    }
}

// Two offscreen screens side by side, the second smaller, their tops in
// line: in desktop pixels (y upward) 0,0 1024x768 and 1024,168 800x600.
class QtPlacement : public ::testing::Test {
  protected:
    static std::string screensFile() {
        const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/screens.json";
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"screens": [
            {"name": "first", "x": 0, "y": 0, "width": 1024, "height": 768},
            {"name": "second", "x": 1024, "y": 0, "width": 800, "height": 600}]})");
        return "offscreen:configfile=" + path;
    }

    // The main dialog, moved at WM_INITDLG as the program moves it to its
    // stored position, and shown.
    HWND loadMain(POINTL stored) {
        asked = stored;
        const HWND main =
            WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, movingProcedure, NULLHANDLE, DLG_MAIN, nullptr);
        settle(main);
        return main;
    }
    static MRESULT movingProcedure(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
        if (message == WM_INITDLG) {
            WinSetWindowPos(dialog, HWND_TOP, asked.x, asked.y, 0, 0, SWP_MOVE);
        }
        return WinDefDlgProc(dialog, message, mp1, mp2);
    }
    // Until the frame shows with its frame margins, and Qt has moved it.
    void settle(HWND dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame(dialog)));
        QCoreApplication::processEvents();
    }
    QWidget *frame(HWND dialog) { return widget_of(desktop.backend, dialog); }

    // Where the core says a frame is, and where Qt has it, in desktop pixels.
    std::vector<LONG> reported(HWND dialog) {
        SWP swp{};
        EXPECT_TRUE(WinQueryWindowPos(dialog, &swp));
        return {swp.x, swp.y};
    }
    std::vector<LONG> shown(HWND dialog) {
        const QRect outer = frame(dialog)->frameGeometry();
        return {outer.left(), 768 - outer.top() - outer.height()};
    }
    static QRect screen(int index) { return QGuiApplication::screens().at(index)->geometry(); }

    QtDesktop desktop{{"QT_QPA_PLATFORM", screensFile().c_str()}};
    static inline POINTL asked{};
};

TEST_F(QtPlacement, AStoredPositionOnAScreenIsKeptExactly) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    for (const POINTL stored : {POINTL{123, 45}, POINTL{1100, 300}}) {
        const HWND main = loadMain(stored);
        EXPECT_EQ(shown(main), (std::vector<LONG>{stored.x, stored.y}));
        EXPECT_EQ(reported(main), shown(main));
        WinDestroyWindow(main);
    }
}

TEST_F(QtPlacement, AStoredPositionOffTheScreensMovesFullyOntoTheNearest) {
    // Where the frame ends up on its screen: against which edges (across,
    // no edge where it keeps its own x).
    struct Case {
        const char *name;
        POINTL stored;
        int screen;
        Qt::Alignment edges;
    } const cases[] = {
        {"beyond the top right of both", {3000, 3000}, 1, Qt::AlignTop | Qt::AlignRight},
        {"below and left of both", {-3000, -3000}, 0, Qt::AlignBottom | Qt::AlignLeft},
        {"above the second screen: down just far enough", {1300, 700}, 1, Qt::AlignTop},
        {"as far up and left as a profile can put it",
         {INT32_MIN, INT32_MAX},
         0,
         Qt::AlignTop | Qt::AlignLeft},
        {"as far down and right", {INT32_MAX, INT32_MIN}, 1, Qt::AlignBottom | Qt::AlignRight},
    };
    for (const Case &c : cases) {
        const HWND main = loadMain(c.stored);
        const QRect outer = frame(main)->frameGeometry();
        const QRect on = screen(c.screen);
        EXPECT_TRUE(on.contains(outer)) << c.name << ": " << describe(outer);
        const int x = (c.edges & Qt::AlignLeft)    ? on.left()
                      : (c.edges & Qt::AlignRight) ? on.right() + 1 - outer.width()
                                                   : c.stored.x;
        const int y = (c.edges & Qt::AlignTop) ? on.top() : on.bottom() + 1 - outer.height();
        EXPECT_EQ(outer.topLeft(), QPoint(x, y)) << c.name;
        EXPECT_EQ(reported(main), shown(main)) << c.name << ": the core knows where";
        WinDestroyWindow(main);
    }
}

TEST_F(QtPlacement, AnOwnedDialogOpensCentredOverItsOwnerAndOnItsScreen) {
    const HWND main = loadMain({1100, 300});
    for (const bool dragged_off : {false, true}) {
        if (dragged_off) {
            // The user drags the main dialog half off the second screen.
            frame(main)->move(screen(1).right() - 200, 100);
            QCoreApplication::processEvents();
        }
        const HWND about = WinLoadDlg(HWND_DESKTOP, main, nullptr, NULLHANDLE, DLG_ABOUT, nullptr);
        settle(about);
        const QRect owner = frame(main)->frameGeometry();
        const QRect box = frame(about)->frameGeometry();
        EXPECT_TRUE(screen(1).contains(box)) << describe(box);
        if (dragged_off) {
            EXPECT_EQ(box.right(), screen(1).right()) << "as near its owner as fits";
        } else {
            EXPECT_LE((box.center() - owner.center()).manhattanLength(), 1)
                << describe(box) << " over " << describe(owner);
        }
        EXPECT_EQ(reported(about), shown(about));
        WinDestroyWindow(about);
    }
}

} // namespace
} // namespace test
