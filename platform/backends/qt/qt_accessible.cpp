#include "platform/backends/qt/qt_accessible.h"

#include "base/utf8.h"
#include "platform/api/pmwin.h"
#include "platform/backends/qt/qt_accessible_testing.h"
#include "platform/backends/qt/qt_controls.h"
#include "platform/backends/qt/qt_secret_field.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace platform::qt {
namespace {

// What a secret field shows a screen reader for each of its characters.
constexpr QChar placeholder = u'*';

std::function<void(const QAccessibleEvent &)> &watcher() {
    static std::function<void(const QAccessibleEvent &)> watching;
    return watching;
}

void announce(QAccessibleEvent &event) {
    if (const auto &watching = watcher()) {
        watching(event);
    }
    QAccessible::updateAccessibility(&event);
}

// Button texts and group box titles, and the texts of labels tied to a
// field, double their '&' so that Qt shows it (qt_controls.cpp): a screen
// reader gets the text as shown.
QString unmarked(QString text) {
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

// The words of the control that names another: a label's text, a group
// box's title.
QString words_of(const QWidget *namer) {
    if (const auto *label = qobject_cast<const QLabel *>(namer)) {
        return label->buddy() != nullptr ? unmarked(label->text()) : label->text();
    }
    if (const auto *box = qobject_cast<const QGroupBox *>(namer)) {
        return unmarked(box->title());
    }
    return QString();
}

// A field's name is its label's words without the colon that ends them
// ("Secret Password:" names the field "Secret Password").
QString name_from(const QWidget *namer) {
    QString words = words_of(namer).trimmed();
    if (words.endsWith(u':')) {
        words.chop(1);
    }
    return words.trimmed();
}

bool is_field(const QWidget *widget) {
    return qobject_cast<const QLineEdit *>(widget) != nullptr ||
           qobject_cast<const SecretField *>(widget) != nullptr;
}

// What a frame knows of its controls for screen readers: an object of
// the frame's own, which goes with it.
class FrameRecord final : public QObject {
  public:
    struct Control {
        HWND handle;
        QPointer<QWidget> widget;
        ControlFacts facts;
        bool status = false;
    };

    FrameRecord(QWidget *frame, const FrameFacts &facts) : QObject(frame), facts(facts) {}

    static FrameRecord *of(const QObject *frame) {
        if (frame == nullptr) {
            return nullptr;
        }
        for (QObject *child : frame->children()) {
            if (auto *record = dynamic_cast<FrameRecord *>(child)) {
                return record;
            }
        }
        return nullptr;
    }

    Control *find(const QWidget *widget) {
        const auto found = std::find_if(controls.begin(), controls.end(),
                                        [&](const Control &c) { return c.widget == widget; });
        return found == controls.end() ? nullptr : &*found;
    }

    QWidget *widget(HWND handle) const {
        if (handle == NULLHANDLE) {
            return nullptr;
        }
        const auto found = std::find_if(controls.begin(), controls.end(),
                                        [&](const Control &c) { return c.handle == handle; });
        return found == controls.end() ? nullptr : found->widget.data();
    }

    // The group box that a button is a child of, while both are there.
    QWidget *groupOf(const Control &control) const {
        if (qobject_cast<QAbstractButton *>(control.widget) == nullptr) {
            return nullptr;
        }
        return qobject_cast<QGroupBox *>(widget(control.facts.group));
    }

    // The controls whose parent is the frame, or a group box, in reading
    // order.
    std::vector<QWidget *> childrenOf(const QWidget *parent_widget) const {
        std::vector<const Control *> found;
        for (const Control &control : controls) {
            if (control.widget == nullptr) {
                continue;
            }
            const QWidget *group = groupOf(control);
            if (group == parent_widget || (group == nullptr && parent_widget == parent())) {
                found.push_back(&control);
            }
        }
        std::sort(found.begin(), found.end(), [](const Control *a, const Control *b) {
            return a->facts.readingOrder < b->facts.readingOrder;
        });
        std::vector<QWidget *> widgets;
        for (const Control *control : found) {
            widgets.push_back(control->widget);
        }
        return widgets;
    }

    const FrameFacts facts;
    std::vector<Control> controls;
};

QAccessibleInterface *child_of(const std::vector<QWidget *> &children, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
}

int index_in(const std::vector<QWidget *> &children, const QAccessibleInterface *child) {
    if (child == nullptr) {
        return -1;
    }
    const auto found = std::find(children.begin(), children.end(), child->object());
    return found == children.end() ? -1 : static_cast<int>(found - children.begin());
}

using Relations = QList<QPair<QAccessibleInterface *, QAccessible::Relation>>;

void relate(Relations &relations, QWidget *widget, QAccessible::Relation relation) {
    QAccessibleInterface *other = QAccessible::queryAccessibleInterface(widget);
    if (other == nullptr) {
        return;
    }
    const auto same = [&](const auto &pair) {
        return pair.first == other && pair.second == relation;
    };
    if (std::none_of(relations.begin(), relations.end(), same)) {
        relations.append({other, relation});
    }
}

// A frame: a dialog named by its title, its controls in reading order.
class FrameAccessible final : public QAccessibleWidget {
  public:
    FrameAccessible(QWidget *frame, FrameRecord *record)
        : QAccessibleWidget(frame, QAccessible::Dialog), record_(record) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (record_ != nullptr && (record_->facts.modal || record_->facts.systemModal)) {
            state.modal = true;
        }
        return state;
    }
    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface *child(int index) const override { return child_of(children(), index); }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return index_in(children(), child);
    }

  private:
    std::vector<QWidget *> children() const {
        return record_ != nullptr ? record_->childrenOf(widget()) : std::vector<QWidget *>{};
    }

    QPointer<FrameRecord> record_;
};

// What the interfaces of controls share: their place among the others of
// their frame, and the labels that tie them.
class ControlAccessible : public QAccessibleWidget {
  public:
    ControlAccessible(QWidget *control, QAccessible::Role role)
        : QAccessibleWidget(control, role), record_(FrameRecord::of(control->parentWidget())) {}

    QAccessibleInterface *parent() const override {
        if (const FrameRecord::Control *control = entry()) {
            if (QWidget *group = record_->groupOf(*control)) {
                return QAccessible::queryAccessibleInterface(group);
            }
        }
        return QAccessibleWidget::parent();
    }

    Relations relations(QAccessible::Relation match) const override {
        Relations relations = QAccessibleWidget::relations(match);
        const FrameRecord::Control *control = entry();
        if (control == nullptr) {
            return relations;
        }
        if ((match & QAccessible::Label) != 0) {
            if (QWidget *label = record_->widget(control->facts.label)) {
                relate(relations, label, QAccessible::Label);
            }
        }
        if ((match & QAccessible::Labelled) != 0) {
            for (const FrameRecord::Control &other : record_->controls) {
                if (other.facts.label == control->handle && other.widget != nullptr) {
                    relate(relations, other.widget, QAccessible::Labelled);
                }
            }
        }
        return relations;
    }

  protected:
    const FrameRecord::Control *entry() const {
        return record_ != nullptr ? record_->find(widget()) : nullptr;
    }
    FrameRecord *record() const { return record_; }

  private:
    QPointer<FrameRecord> record_;
};

QAccessible::Role button_role(const QAbstractButton *button) {
    if (qobject_cast<const QRadioButton *>(button) != nullptr) {
        return QAccessible::RadioButton;
    }
    if (qobject_cast<const QCheckBox *>(button) != nullptr) {
        return QAccessible::CheckBox;
    }
    return QAccessible::PushButton;
}

// Push buttons, check boxes and radio buttons, each in its own role: the
// core's radio buttons are no auto-exclusive ones (their group's states
// are the core's), which Qt would take for check boxes.
class ButtonAccessible final : public ControlAccessible {
  public:
    explicit ButtonAccessible(QAbstractButton *button)
        : ControlAccessible(button, button_role(button)) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return unmarked(button()->text());
        }
        return ControlAccessible::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = ControlAccessible::state();
        const QAbstractButton *shown = button();
        if (shown->isCheckable()) {
            state.checkable = true;
            state.checked = shown->isChecked();
        }
        state.pressed = shown->isDown();
        if (const auto *push = qobject_cast<const QPushButton *>(shown)) {
            state.defaultButton = push->isDefault();
        }
        return state;
    }

    // Pressing it from a screen reader is a click, which the core answers
    // as it answers the mouse.
    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) {
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        }
        return names + ControlAccessible::actionNames();
    }
    void doAction(const QString &action) override {
        if (action == pressAction() || action == toggleAction()) {
            if (widget()->isEnabled()) {
                button()->click();
            }
            return;
        }
        ControlAccessible::doAction(action);
    }

  private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// A group box: a grouping named by its title, whose children are its
// buttons.
class GroupAccessible final : public ControlAccessible {
  public:
    explicit GroupAccessible(QGroupBox *box) : ControlAccessible(box, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return words_of(widget());
        }
        return ControlAccessible::text(kind);
    }
    int childCount() const override { return static_cast<int>(members().size()); }
    QAccessibleInterface *child(int index) const override { return child_of(members(), index); }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return index_in(members(), child);
    }

  private:
    std::vector<QWidget *> members() const {
        return record() != nullptr ? record()->childrenOf(widget()) : std::vector<QWidget *>{};
    }
};

// A status's latest text, as a notification that shows each time the
// status is given a text: a screen reader speaks a notification that
// shows wherever the focus is.
class StatusNotification final : public QAccessibleInterface {
  public:
    explicit StatusNotification(QLabel *status) : status_(status) {}

    bool isValid() const override { return status_ != nullptr; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override {
        return status_ != nullptr ? status_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override {
        return status_ != nullptr ? QAccessible::queryAccessibleInterface(status_) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && status_ != nullptr ? status_->text() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (status_ == nullptr) {
            return QRect();
        }
        return QRect(status_->mapToGlobal(QPoint(0, 0)), status_->size());
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = status_ == nullptr || !status_->isVisible() || status_->text().isEmpty();
        return state;
    }

  private:
    QPointer<QLabel> status_;
};

// A static text in its role (a status is a status bar), or an icon named
// by its resource's text.
class LabelAccessible final : public ControlAccessible {
  public:
    explicit LabelAccessible(QLabel *label) : ControlAccessible(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override {
        if (!label()->pixmap().isNull()) {
            return QAccessible::Graphic;
        }
        return isStatus() ? QAccessible::StatusBar : QAccessible::StaticText;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return label()->pixmap().isNull() ? words_of(widget()) : QString();
        }
        return ControlAccessible::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = ControlAccessible::state();
        state.readOnly = true;
        return state;
    }
    int childCount() const override { return isStatus() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override {
        return index == 0 && isStatus() ? notification() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child != nullptr && isStatus() && child == notification() ? 0 : -1;
    }

    // The notification of a status, made when first asked for; it goes
    // when the label goes.
    QAccessibleInterface *notification() const {
        if (notification_ == 0) {
            notification_ =
                QAccessible::registerAccessibleInterface(new StatusNotification(label()));
            const QAccessible::Id id = notification_;
            QObject::connect(label(), &QObject::destroyed,
                             [id] { QAccessible::deleteAccessibleInterface(id); });
        }
        return QAccessible::accessibleInterface(notification_);
    }

    bool isStatus() const {
        const FrameRecord::Control *control = entry();
        return control != nullptr && control->status;
    }

  private:
    QLabel *label() const { return static_cast<QLabel *>(widget()); }

    mutable QAccessible::Id notification_ = 0;
};

// The characters in the first bytes of a secret field's text.
int characters_in(const SecretField &field, std::size_t bytes) {
    return static_cast<int>(base::utf8_count(field.text().substr(0, bytes)));
}

// The secret field: a password field whose text is one placeholder for
// each character of the secret. The secret's bytes are read only to
// count characters; no character, and no text but placeholders, leaves.
class SecretFieldAccessible final : public ControlAccessible, public QAccessibleTextInterface {
  public:
    explicit SecretFieldAccessible(SecretField *field)
        : ControlAccessible(field, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType kind) override {
        if (kind == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface *>(this);
        }
        return ControlAccessible::interface_cast(kind);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return text(0, characterCount());
        }
        return ControlAccessible::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = ControlAccessible::state();
        state.passwordEdit = true;
        state.editable = !field()->isReadOnly();
        state.readOnly = field()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // The text interface, in characters.
    QString text(int start, int end) const override {
        const int count = characterCount();
        start = std::clamp(start, 0, count);
        end = end < 0 ? count : std::clamp(end, start, count);
        return QString(end - start, placeholder);
    }
    int characterCount() const override { return characters(field()->text().size()); }
    int cursorPosition() const override { return characters(field()->caret()); }
    int selectionCount() const override { return field()->caret() != field()->anchor() ? 1 : 0; }
    void selection(int index, int *start, int *end) const override {
        *start = *end = 0;
        if (index == 0 && selectionCount() == 1) {
            *start = characters(field()->selectionStart());
            *end = characters(field()->selectionEnd());
        }
    }
    QString attributes(int, int *start, int *end) const override {
        *start = 0;
        *end = characterCount();
        return QString();
    }
    // Where each placeholder is drawn, and moving the caret or selecting,
    // the field keeps to itself.
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void setCursorPosition(int) override {}
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void scrollToSubstring(int, int) override {}

  private:
    SecretField *field() const { return static_cast<SecretField *>(widget()); }
    int characters(std::size_t bytes) const { return characters_in(*field(), bytes); }
};

QAccessibleInterface *make_interface(const QString &, QObject *object) {
    if (auto *field = qobject_cast<SecretField *>(object)) {
        return new SecretFieldAccessible(field);
    }
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    if (FrameRecord *record = widget->isWindow() ? FrameRecord::of(widget) : nullptr) {
        return new FrameAccessible(widget, record);
    }
    if (FrameRecord::of(widget->parentWidget()) == nullptr) {
        return nullptr;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        return new ButtonAccessible(button);
    }
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        return new GroupAccessible(box);
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        return new LabelAccessible(label);
    }
    return nullptr; // an entry field reads as Qt's own
}

// Ties a label to the field it names: Qt's own field reads its label
// through the label's buddy, and the field is named by the label's words.
void tie(QWidget *namer, QWidget *field) {
    if (auto *label = qobject_cast<QLabel *>(namer);
        label != nullptr && label->buddy() == nullptr) {
        // A label with a buddy takes '&' for a mnemonic, which the text
        // shows as it is.
        const QString shown = label->text();
        label->setBuddy(field);
        label->setText(QString(shown).replace(u'&', QLatin1String("&&")));
    }
    field->setAccessibleName(name_from(namer));
}

} // namespace

void install_accessibility() {
    // Qt asks the factory installed last first; each application object
    // installs Qt's own for its widgets when it is made.
    QAccessible::removeFactory(make_interface);
    QAccessible::installFactory(make_interface);
}

void describe_frame(QWidget *frame, const FrameFacts &facts) {
    new FrameRecord(frame, facts);
}

void describe_control(QWidget *frame, QWidget *control, HWND handle, const ControlInfo &info) {
    FrameRecord *record = FrameRecord::of(frame);
    if (record == nullptr) {
        return;
    }
    record->controls.push_back({handle, control, info.facts});
    if (info.icon != nullptr && info.icon->text != nullptr) {
        control->setAccessibleName(from_bytes(info.icon->text));
    }
    if (QWidget *namer = record->widget(info.facts.label); namer != nullptr && is_field(control)) {
        tie(namer, control);
    }
    for (const FrameRecord::Control &other : record->controls) {
        if (other.facts.label == handle && other.widget != nullptr && is_field(other.widget)) {
            tie(control, other.widget);
        }
    }
}

void present(QWidget *window, const Presentation &presentation) {
    if (window == nullptr) {
        return;
    }
    window->setAccessibleDescription(from_bytes(presentation.description));
    if (FrameRecord *record = FrameRecord::of(window->parentWidget())) {
        if (FrameRecord::Control *control = record->find(window)) {
            control->status = presentation.status;
        }
    }
}

void set_shown_text(QWidget *control, std::string_view text) {
    auto *label = qobject_cast<QLabel *>(control);
    const QString before = label != nullptr ? label->text() : QString();
    set_control_text(control, text);
    FrameRecord *record = control != nullptr ? FrameRecord::of(control->parentWidget()) : nullptr;
    const FrameRecord::Control *entry = record != nullptr ? record->find(control) : nullptr;
    if (entry == nullptr) {
        return;
    }
    for (const FrameRecord::Control &other : record->controls) {
        if (other.facts.label == entry->handle && other.widget != nullptr &&
            is_field(other.widget)) {
            other.widget->setAccessibleName(name_from(control));
        }
    }
    if (label == nullptr || !entry->status) {
        return;
    }
    // Qt tells a new text by itself; the same one again it does not.
    if (label->text() == before) {
        QAccessibleEvent renamed(label, QAccessible::NameChanged);
        announce(renamed);
    }
    auto *status = dynamic_cast<LabelAccessible *>(QAccessible::queryAccessibleInterface(label));
    if (status != nullptr && !label->text().isEmpty()) {
        // A screen reader may hold the notification's name from before.
        QAccessibleEvent renamed(status->notification(), QAccessible::NameChanged);
        announce(renamed);
        QAccessibleEvent shown(status->notification(), QAccessible::ObjectShow);
        announce(shown);
    }
}

void title_changed(QWidget *frame) {
    // Qt changes a window's title without a word to screen readers.
    QAccessibleEvent renamed(frame, QAccessible::NameChanged);
    announce(renamed);
}

void secret_edited(SecretField &field, std::size_t at, std::size_t removed, std::size_t inserted) {
    const int position = static_cast<int>(at);
    const QString gone(static_cast<qsizetype>(removed), placeholder);
    const QString put(static_cast<qsizetype>(inserted), placeholder);
    if (removed != 0 && inserted != 0) {
        QAccessibleTextUpdateEvent event(&field, position, gone, put);
        announce(event);
    } else if (removed != 0) {
        QAccessibleTextRemoveEvent event(&field, position, gone);
        announce(event);
    } else if (inserted != 0) {
        QAccessibleTextInsertEvent event(&field, position, put);
        announce(event);
    }
}

void secret_caret_moved(SecretField &field) {
    QAccessibleTextCursorEvent moved(&field, characters_in(field, field.caret()));
    announce(moved);
    QAccessibleTextSelectionEvent selected(&field, characters_in(field, field.selectionStart()),
                                           characters_in(field, field.selectionEnd()));
    announce(selected);
}

namespace testing {

void watch_accessibility(std::function<void(const QAccessibleEvent &)> watching) {
    watcher() = std::move(watching);
}

} // namespace testing

} // namespace platform::qt
