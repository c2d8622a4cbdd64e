#include "platform/backends/qt/qt_controls.h"

#include "platform/api/pmwin.h"
#include "platform/backends/qt/qt_secret_field.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <cstdint>

namespace platform::qt {
namespace {

// Buttons whose check mark only the core changes. Qt toggles a button
// through nextCheckState before it reports the click (and unchecks a
// checked radio button clicked again); here that does nothing, and the
// core sets the states that the click leads to.
class CoreRadioButton final : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    void nextCheckState() override {}
};

class CoreCheckBox final : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {}
};

// Button and group box texts are plain: '&' would mark a mnemonic.
QString plain_mnemonic_text(std::string_view text) {
    return from_bytes(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

Qt::Alignment label_alignment(const ControlFacts &facts) {
    Qt::Alignment alignment = Qt::AlignLeft;
    switch (facts.horizontal) {
    case HorizontalAlignment::left:
        break;
    case HorizontalAlignment::centre:
        alignment = Qt::AlignHCenter;
        break;
    case HorizontalAlignment::right:
        alignment = Qt::AlignRight;
        break;
    }
    switch (facts.vertical) {
    case VerticalAlignment::top:
        return alignment | Qt::AlignTop;
    case VerticalAlignment::centre:
        return alignment | Qt::AlignVCenter;
    case VerticalAlignment::bottom:
        return alignment | Qt::AlignBottom;
    }
    return alignment | Qt::AlignTop;
}

// The image of an icon resource that fits the control best: the largest
// that fits in it, else the smallest.
QPixmap icon_pixmap(const ICONRESOURCE &icon, QSize room) {
    const ICONIMAGE *best = nullptr;
    for (ULONG i = 0; i < icon.imageCount; ++i) {
        const ICONIMAGE &image = icon.images[i];
        const bool fits = image.width <= room.width() && image.height <= room.height();
        const bool best_fits =
            best != nullptr && best->width <= room.width() && best->height <= room.height();
        if (best == nullptr || (fits && (!best_fits || image.width > best->width)) ||
            (!fits && !best_fits && image.width < best->width)) {
            best = &image;
        }
    }
    return best != nullptr && best->xpm != nullptr ? QPixmap(best->xpm) : QPixmap();
}

QWidget *make_button(QWidget *frame, const ControlInfo &info) {
    QAbstractButton *button = nullptr;
    if (info.facts.kind == ControlKind::checkBox) {
        button = new CoreCheckBox(frame);
    } else if (info.facts.kind == ControlKind::radioButton) {
        button = new CoreRadioButton(frame);
        button->setAutoExclusive(false);
    } else {
        auto *push = new QPushButton(frame);
        // The default button shows as Qt's. Enter never reaches a button
        // (the core presses the default one), and no button becomes the
        // default by taking the focus.
        push->setAutoDefault(false);
        push->setDefault(info.facts.defaultButton);
        button = push;
    }
    button->setText(plain_mnemonic_text(info.text));
    return button;
}

// A margin is a frame around the field, outside the text rectangle that
// the template gives: the text keeps that rectangle and the field
// grows by the frame on every side.
QRect entry_geometry(const QWidget &field, QRect text, bool margin) {
    if (!margin) {
        return text;
    }
    const int across = field.fontMetrics().averageCharWidth() / 2;
    const int missing = std::max(0, field.minimumSizeHint().height() - text.height());
    return text.adjusted(-across, -missing / 2, across, missing - missing / 2);
}

template <typename Field> Field *make_field(QWidget *frame, const ControlInfo &info, QRect text) {
    auto *field = new Field(frame);
    set_entry_limit(field, info.textLimit);
    field->setFrame(info.facts.margin);
    field->setReadOnly(info.facts.readOnly);
    field->setGeometry(entry_geometry(*field, text, info.facts.margin));
    return field;
}

QWidget *make_entry_field(QWidget *frame, const ControlInfo &info, QRect text) {
    if (info.facts.secret) {
        auto *field = make_field<SecretField>(frame, info, text);
        field->setText(info.text);
        return field;
    }
    auto *field = make_field<QLineEdit>(frame, info, text);
    field->setDragEnabled(false);
    field->setText(from_bytes(info.text));
    return field;
}

// A label shows its whole text: where the desktop's font is wider than the
// one the template was made for, it grows past its rectangle on the side
// that its alignment leaves open.
QRect label_geometry(const QLabel &label, QRect rect, HorizontalAlignment alignment) {
    const int missing = label.sizeHint().width() - rect.width();
    if (missing <= 0) {
        return rect;
    }
    switch (alignment) {
    case HorizontalAlignment::left:
        break;
    case HorizontalAlignment::centre:
        return rect.adjusted(-missing / 2, 0, missing - missing / 2, 0);
    case HorizontalAlignment::right:
        return rect.adjusted(-missing, 0, 0, 0);
    }
    return rect.adjusted(0, 0, missing, 0);
}

QWidget *make_static(QWidget *frame, const ControlInfo &info, QRect rect) {
    switch (info.facts.kind) {
    case ControlKind::staticText: {
        auto *label = new QLabel(frame);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(label_alignment(info.facts));
        label->setWordWrap(info.facts.wordBreak);
        label->setText(from_bytes(info.text));
        label->setGeometry(label_geometry(*label, rect, info.facts.horizontal));
        return label;
    }
    case ControlKind::groupBox: {
        auto *box = new QGroupBox(plain_mnemonic_text(info.text), frame);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    case ControlKind::icon: {
        auto *label = new QLabel(frame);
        label->setAlignment(Qt::AlignCenter);
        if (info.icon != nullptr) {
            label->setPixmap(icon_pixmap(*info.icon, rect.size()));
        }
        return label;
    }
    default:
        return nullptr;
    }
}

} // namespace

QRect child_geometry(const Rect &rect, int client_height) {
    return QRect(rect.x, client_height - rect.y - rect.cy, rect.cx, rect.cy);
}

POINTL lower_left_of(const QRect &frame_geometry, const QRect &desktop) {
    return POINTL{frame_geometry.x() - desktop.x(),
                  desktop.y() + desktop.height() - (frame_geometry.y() + frame_geometry.height())};
}

QPoint top_left_for(LONG x, LONG y, int frame_height, const QRect &desktop) {
    // A position from a profile may be any 32-bit number; Qt adds sizes to
    // its coordinates, so they are kept within the largest widget size.
    const auto coordinate = [](std::int64_t value) {
        return static_cast<int>(std::clamp<std::int64_t>(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    };
    return QPoint(coordinate(std::int64_t{desktop.x()} + x),
                  coordinate(std::int64_t{desktop.y()} + desktop.height() - y - frame_height));
}

FontMetrics dialog_metrics() {
    const QFontMetrics font(QApplication::font());
    const int letters = font.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    FontMetrics metrics{(letters + 26) / 52, font.height()};
    // A box of the dialogs' own kind and font, as the style lays it out.
    QGroupBox box(QStringLiteral("Title"));
    box.resize(200, 200);
    const QRect contents = box.contentsRect();
    metrics.groupBox = Insets{contents.left(), box.height() - contents.y() - contents.height(),
                              box.width() - contents.x() - contents.width(), contents.top()};
    return metrics;
}

void set_entry_limit(QWidget *field, ULONG limit) {
    if (auto *secret = qobject_cast<SecretField *>(field)) {
        secret->setLimit(limit);
    } else if (auto *line = qobject_cast<QLineEdit *>(field)) {
        // QLineEdit takes an int; the core's limits are 16-bit.
        line->setMaxLength(static_cast<int>(std::min<ULONG>(limit, 32767)));
    }
}

QString from_bytes(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString title_text(std::string_view title) {
    return from_bytes(title).replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

QWidget *make_control(QWidget *frame, const ControlInfo &info) {
    const QRect rect = child_geometry(info.rect, frame->height());
    QWidget *control = nullptr;
    switch (info.facts.kind) {
    case ControlKind::pushButton:
    case ControlKind::checkBox:
    case ControlKind::radioButton:
        control = make_button(frame, info);
        break;
    case ControlKind::entryField:
        control = make_entry_field(frame, info, rect);
        break;
    case ControlKind::staticText:
    case ControlKind::groupBox:
    case ControlKind::icon:
        control = make_static(frame, info, rect);
        break;
    case ControlKind::other:
        break;
    }
    if (control == nullptr) {
        control = new QWidget(frame);
        control->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Entry fields and labels have placed themselves: they may grow.
    if (info.facts.kind != ControlKind::entryField && info.facts.kind != ControlKind::staticText) {
        control->setGeometry(rect);
    }
    if (control->focusPolicy() != Qt::NoFocus) {
        // Tab moves through the core; a control that is no tab stop still
        // takes the focus from a click, and never from Qt's own choice.
        control->setFocusPolicy(info.facts.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    // A group box lies behind the buttons drawn in it, whatever their order.
    if (info.facts.kind == ControlKind::groupBox) {
        control->lower();
    }
    control->setEnabled(info.facts.enabled);
    control->setVisible(info.facts.visible);
    return control;
}

void set_control_text(QWidget *control, std::string_view text) {
    if (auto *secret = qobject_cast<SecretField *>(control)) {
        secret->setText(text);
    } else if (auto *field = qobject_cast<QLineEdit *>(control)) {
        const QString next = from_bytes(text);
        // Setting the same text again would move the cursor to the end.
        if (field->text() != next) {
            field->setText(next);
        }
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setText(plain_mnemonic_text(text));
    } else if (auto *box = qobject_cast<QGroupBox *>(control)) {
        box->setTitle(plain_mnemonic_text(text));
    } else if (auto *label = qobject_cast<QLabel *>(control);
               label != nullptr && label->pixmap().isNull()) {
        // A label tied to a field takes '&' for a mnemonic (qt_accessible.cpp).
        label->setText(label->buddy() != nullptr ? plain_mnemonic_text(text) : from_bytes(text));
    }
}

} // namespace platform::qt
