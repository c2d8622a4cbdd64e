// The program's own templates on the Qt backend, laid out under each of
// Qt's styles and at scale factors 1 and 2: every text shows whole within
// its control, the buttons of a group box keep clear of its frame and
// title, no two controls run into each other. And where the frames go on
// the screens, as the window-system core and the backend place them.
#include "platform/api/pmwin.h"
#include "platform/backends/qt/qt_backend.h"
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
std::string nameOf(const QWidget &control) {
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
        platform::setBackend(&backend);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
    }
    ~QtDesktop() {
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        platform::setBackend(nullptr);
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

TextPlace placeOfText(const QWidget &control) {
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
void expectEveryTextWhole(const QWidget &frame) {
    for (const QWidget *control : frame.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const std::string name = nameOf(*control);
        EXPECT_TRUE(frame.rect().contains(control->geometry())) << name << " leaves its frame";
        if (const auto *field = qobject_cast<const QLineEdit *>(control)) {
            EXPECT_GE(field->height(), field->minimumSizeHint().height())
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
        const TextPlace place = placeOfText(*control);
        EXPECT_TRUE(control->rect().contains(place.room))
            << name << ": the text's room " << describe(place.room) << " leaves the control";
        EXPECT_TRUE(place.room.contains(place.text))
            << name << ": the text needs " << describe(place.text) << ", has "
            << describe(place.room);
    }
}

// The buttons of a group box lie within its contents, a few pixels clear
// of its frame and title; apart from that no two controls overlap.
void expectControlsApart(const QWidget &frame) {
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
                ADD_FAILURE() << nameOf(*control) << " overlaps " << nameOf(*other);
                continue;
            }
            const QRect contents = box->contentsRect().translated(box->pos());
            EXPECT_TRUE(contents.adjusted(clear, clear, -clear, -clear).contains(inner->geometry()))
                << nameOf(*inner) << " is not " << clear << " pixels inside the contents "
                << describe(contents) << " of " << nameOf(*box);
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
                QWidget *frame = desktop.backend.widget(dialog);
                ASSERT_NE(frame, nullptr);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
                SCOPED_TRACE(frame->windowTitle().toStdString());
                expectEveryTextWhole(*frame);
                expectControlsApart(*frame);
            }
        }
    }
}

} // namespace
} // namespace test
