// What the Qt backend tells screen readers, read through Qt's own
// accessibility interfaces (which the desktop's bridge hands on): the
// program's two templates as trees of roles, names, relations and
// states; the secret field's text and events, placeholders only; the
// announcements of a status and of a title; radio buttons whose check
// marks stay the core's. Qt's offscreen platform hands events to no one,
// so the events are the backend's own, seen through its testing seam.
#include "platform/api/pmwin.h"
#include "platform/backends/qt/qt_accessible_testing.h"
#include "platform/backends/qt/qt_backend.h"
#include "platform/backends/qt/qt_backend_testing.h"
#include "platform/window/backend_testing.h"
#include "platform/window/style_facts.h"
#include "resources/otpdlg2.h"
#include "tests/platform/qt/qt_test_support.h"

#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <string>
#include <vector>

namespace test {
namespace {

using platform::qt::testing::watch_accessibility;

// QString holds UTF-16 and toStdString gives UTF-8, so what this returns can be compared byte for
// byte with the string literals of the tests.
std::string words(const QString &text) {
    return text.toStdString();
}

// Password fields share the EditableText role with plain ones and are told apart by their
// passwordEdit state. A role not listed here comes out as its number, so an unexpected one shows
// in a failed comparison instead of passing under another's name.
std::string role_word(const QAccessibleInterface &node) {
    switch (node.role()) {
    case QAccessible::Dialog:
        return "dialog";
    case QAccessible::StaticText:
        return "label";
    case QAccessible::EditableText:
        return node.state().passwordEdit ? "password text" : "text";
    case QAccessible::PushButton:
        return "push button";
    case QAccessible::CheckBox:
        return "check box";
    case QAccessible::RadioButton:
        return "radio button";
    case QAccessible::Grouping:
        return "grouping";
    case QAccessible::StatusBar:
        return "status bar";
    case QAccessible::Notification:
        return "notification";
    case QAccessible::Graphic:
        return "image";
    default:
        return "role " + std::to_string(node.role());
    }
}

// The relation passed in is a filter: Qt returns the interfaces on the other side of each matching
// link. Their names are joined in the order Qt gives them, so a grouping with two radio buttons
// yields "Words, Hex", and a node without such links yields an empty string.
std::string related(const QAccessibleInterface &node, QAccessible::Relation relation) {
    std::string names;
    for (const auto &[other, kind] : node.relations(relation)) {
        names += (names.empty() ? "" : ", ") + words(other->text(QAccessible::Name));
    }
    return names;
}

// A tree as a screen reader walks it, one line for each node: its role,
// name, description, labels both ways and states; a child that does not
// name the node as its parent, or that the node does not find again, is
// marked so.
void read(QAccessibleInterface *node, int depth, std::string &out) {
    // Two spaces for each level: the window at depth 0 starts at the margin, its children at two,
    // and the notification within the status bar at four.
    std::string line = std::string(2 * depth, ' ') + role_word(*node) + " '" +
                       words(node->text(QAccessible::Name)) + "'";
    if (const QString description = node->text(QAccessible::Description); !description.isEmpty()) {
        line += " described '" + words(description) + "'";
    }
    if (const std::string labels = related(*node, QAccessible::Label); !labels.empty()) {
        line += " labelled-by '" + labels + "'";
    }
    if (const std::string labelled = related(*node, QAccessible::Labelled); !labelled.empty()) {
        line += " label-for '" + labelled + "'";
    }
    // States that are off add nothing, so an expected line without "checked" or "modal" also
    // asserts that the state is off.
    const QAccessible::State state = node->state();
    line += state.checked ? " checked" : "";
    line += state.modal ? " modal" : "";
    line += state.editable ? " editable" : "";
    out += line + "\n";
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        // A null child is written down and skipped, as it cannot be read; the line still makes the
        // comparison fail and says which index it was.
        if (child == nullptr) {
            out += std::string(2 * depth + 2, ' ') + "(no child " + std::to_string(i) + ")\n";
            continue;
        }
        // Walking up must lead back to where walking down came from. The marker line goes ahead of
        // the child, which is read all the same, so one wrong link does not hide the subtree under
        // it.
        if (child->parent() != node || node->indexOfChild(child) != i) {
            out += std::string(2 * depth + 2, ' ') + "(the next child is astray)\n";
        }
        read(child, depth + 1, out);
    }
}

std::string tree(QWidget *window) {
    std::string out;
    read(QAccessible::queryAccessibleInterface(window), 0, out);
    return out;
}

// The backend's accessibility events in words.
std::string describe(const QAccessibleEvent &event) {
    // Despite its name, stars masks nothing: it quotes the text just as the event carries it. A
    // backend that let a real character through would therefore show it in these words.
    const auto stars = [](const QString &text) { return "'" + words(text) + "'"; };
    switch (event.type()) {
    case QAccessible::TextInserted: {
        // The casts rest on Qt's pairing of event type and event class, so each belongs under its
        // own case label and a new case needs the class that Qt sends for that type.
        const auto &e = static_cast<const QAccessibleTextInsertEvent &>(event);
        return "insert " + std::to_string(e.changePosition()) + " " + stars(e.textInserted());
    }
    case QAccessible::TextRemoved: {
        const auto &e = static_cast<const QAccessibleTextRemoveEvent &>(event);
        return "remove " + std::to_string(e.changePosition()) + " " + stars(e.textRemoved());
    }
    case QAccessible::TextUpdated: {
        const auto &e = static_cast<const QAccessibleTextUpdateEvent &>(event);
        return "update " + std::to_string(e.changePosition()) + " " + stars(e.textRemoved()) +
               " to " + stars(e.textInserted());
    }
    case QAccessible::TextCaretMoved:
        return "caret " +
               std::to_string(
                   static_cast<const QAccessibleTextCursorEvent &>(event).cursorPosition());
    case QAccessible::TextSelectionChanged: {
        const auto &e = static_cast<const QAccessibleTextSelectionEvent &>(event);
        return "selection " + std::to_string(e.selectionStart()) + "-" +
               std::to_string(e.selectionEnd());
    }
    case QAccessible::NameChanged:
        // The role comes from the event's interface and not from its object, so that an event
        // about the notification is not mistaken for one about the status bar holding it.
        return "name of " + role_word(*const_cast<QAccessibleEvent &>(event).accessibleInterface());
    case QAccessible::ObjectShow:
        return "show " + role_word(*const_cast<QAccessibleEvent &>(event).accessibleInterface());
    default:
        return "event " + std::to_string(event.type());
    }
}

bool is_text_event(const std::string &told) {
    // rfind with position 0 can match only at the very start, which makes it a prefix test. Caret,
    // selection, name and show events are left out.
    return told.rfind("insert", 0) == 0 || told.rfind("remove", 0) == 0 ||
           told.rfind("update", 0) == 0;
}

// The program's templates built by the core on the Qt backend.
class QtAccessibleTest : public QtTemplateTest {
  protected:
    void SetUp() override {
        QtTemplateTest::SetUp();
        // Watching starts after the base class has set up, so told begins without the events of
        // that set-up. Each event is put into words inside the callback, and nothing keeps a
        // reference to it afterwards.
        watch_accessibility([this](const QAccessibleEvent &event) {
            told.push_back({event.object(), describe(event)});
        });
    }
    void TearDown() override {
        // The callback holds this fixture's address, so an empty one replaces it before the base
        // class tears down; otherwise events from there or from a later test could still call into
        // it.
        watch_accessibility({});
        QtTemplateTest::TearDown();
    }

    QAccessibleInterface *accessible(ULONG id, HWND dialog = NULLHANDLE) {
        // Qt keeps the interface in its own cache and owns it: callers use the pointer but never
        // delete it.
        return QAccessible::queryAccessibleInterface(item(id, dialog));
    }

    // What the program tells of its own (tests/app checks that it does).
    void presentAsTheProgramDoes() {
        // An array and not a pointer, so that sizeof counts the whole text with its terminating
        // zero.
        char lower[] = "Lower the sequence number by one";
        ASSERT_TRUE(WinSetPresParam(WinWindowFromID(main, PB_DECREMENT), PP_DESCRIPTION,
                                    sizeof lower, lower));
        ULONG status = TRUE;
        ASSERT_TRUE(
            WinSetPresParam(WinWindowFromID(main, ST_STATUS), PP_STATUS, sizeof status, &status));
    }

    // What the backend told of object since the last call.
    std::vector<std::string> toldOf(const QObject *object) {
        // Only the events of object are returned, but told is emptied of all of them. To look at
        // two objects over the same stretch, read told directly, as the status test does.
        std::vector<std::string> of;
        for (const auto &[source, words] : told) {
            if (source == object) {
                of.push_back(words);
            }
        }
        told.clear();
        return of;
    }

    // Sender and words, oldest first. The sender is used only for comparing addresses and is null
    // when the event names no object.
    std::vector<std::pair<const QObject *, std::string>> told;
};

TEST_F(QtAccessibleTest, BothTemplatesReadAsTheyLook) {
    presentAsTheProgramDoes();
    // Checks one button of the hash group, so that the tree has exactly one "checked" to show and
    // the other radio buttons prove the state is not given to all.
    WinSendDlgItemMsg(main, RB_MD5, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    // A label keeps its colon while the field named after it drops it. The notification is listed
    // with an empty name even before there is a status, since the tree holds it whether or not it
    // is visible.
    EXPECT_EQ(tree(widget_of(backend, main)),
              "dialog 'OTP One-Time Passphrase Generator'\n"
              "  label 'Enter OTP Parameters:' label-for 'Enter OTP Parameters'\n"
              "  text 'Enter OTP Parameters' labelled-by 'Enter OTP Parameters:' editable\n"
              "  push button '-1' described 'Lower the sequence number by one'\n"
              "  label 'Secret Password:' label-for 'Secret Password'\n"
              "  password text 'Secret Password' labelled-by 'Secret Password:' editable\n"
              "  label 'One-Time Passphrase:' label-for 'One-Time Passphrase'\n"
              "  text 'One-Time Passphrase' labelled-by 'One-Time Passphrase:' editable\n"
              "  grouping 'Display As' label-for 'Words, Hex'\n"
              "    radio button 'Words' labelled-by 'Display As'\n"
              "    radio button 'Hex' labelled-by 'Display As'\n"
              "  grouping 'Hash Algorithm' label-for 'MD4, MD5, SHA1'\n"
              "    radio button 'MD4' labelled-by 'Hash Algorithm'\n"
              "    radio button 'MD5' labelled-by 'Hash Algorithm' checked\n"
              "    radio button 'SHA1' labelled-by 'Hash Algorithm'\n"
              "  push button 'Compute One-Time Passphrase'\n"
              "  push button 'Copy Passphrase to Clipboard'\n"
              "  push button 'Fetch OTP Params from Clipboard'\n"
              "  grouping 'Append to Clipboard Copy' label-for 'CR, LF, NONE'\n"
              "    radio button 'CR' labelled-by 'Append to Clipboard Copy'\n"
              "    radio button 'LF' labelled-by 'Append to Clipboard Copy'\n"
              "    radio button 'NONE' labelled-by 'Append to Clipboard Copy'\n"
              "  check box 'Automatic Decrement'\n"
              "  push button 'About...'\n"
              "  push button 'Exit'\n"
              "  status bar ''\n"
              "    notification ''\n");

    // WinLoadDlg creates the dialog without running a message loop for it, so the test can read
    // the tree and go on.
    const HWND about = WinLoadDlg(HWND_DESKTOP, main, nullptr, NULLHANDLE, DLG_ABOUT, nullptr);
    ASSERT_NE(about, NULLHANDLE);
    EXPECT_EQ(tree(widget_of(backend, about)),
              "dialog 'About VORLIX  (OS/2 One-Time Passphrase Generator)' modal\n"
              "  label 'One-Time Passphrase Generator'\n"
              "  image 'VORLIX'\n"
              "  label 'Derived from an RFC 2289 OTP calculator'\n"
              "  label 'Digests: RFC 1320, RFC 1321, FIPS 180-1'\n"
              "  label 'OS/2 GUI: 1.1.0.1 29-Sep-1997'\n"
              "  label 'This version: the VORLIX developers'\n"
              "  push button 'OK'\n");
}

// The secret field reads and tells its length and each change, in
// placeholders; a marker with a character of three bytes is typed, so
// that characters, not bytes, are counted.
TEST_F(QtAccessibleTest, TheSecretFieldTellsPlaceholdersOnly) {
    QWidget *field = item(EF_SECRET);
    QAccessibleInterface *secret = accessible(EF_SECRET);
    ASSERT_NE(secret, nullptr);
    QAccessibleTextInterface *text = secret->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(secret->editableTextInterface(), nullptr) << "no screen reader writes into it";
    const QAccessible::State state = secret->state();
    EXPECT_TRUE(state.passwordEdit && state.editable && state.focusable && !state.readOnly);

    // Four characters in six bytes of UTF-8: a field that counted bytes would show six
    // placeholders where the checks below expect four.
    const std::string marker = "Qz\u20AC7";
    field->setFocus();
    type_text(field, marker);
    // toldOf empties the record, so this first batch is kept in heard and the later events are
    // appended to it; the checks at the end then see the whole sequence in order.
    std::vector<std::string> heard = toldOf(field);
    EXPECT_EQ(text->text(0, -1), QString("****"));
    EXPECT_EQ(secret->text(QAccessible::Value), QString("****"));
    EXPECT_EQ(text->characterCount(), 4);
    EXPECT_EQ(text->cursorPosition(), 4);
    int start = 0;
    int end = 0;
    // The character at offset 2 spans 2 to 3, so start comes back as 2. The line at offset 0 is
    // the entire field.
    EXPECT_EQ(text->textAtOffset(2, QAccessible::CharBoundary, &start, &end), QString("*"));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), QString("****"));

    // Backspace takes the four characters to three, so Ctrl+A then selects 0 to 3. Typing "x"
    // replaces that selection, which must arrive as a single update and not as a removal and an
    // insertion.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 3)) << "all of it selected";
    type_text(field, "x");
    // Two characters of two bytes each, so the update must tell two placeholders, not four.
    WinSetDlgItemText(main, EF_SECRET, "\u00E9\u00E9");
    WinSetDlgItemText(main, EF_SECRET, "");
    for (std::string &event : toldOf(field)) {
        heard.push_back(std::move(event));
    }

    std::vector<std::string> changes;
    for (const std::string &event : heard) {
        if (is_text_event(event)) {
            changes.push_back(event);
        }
        // Goes byte by byte, so even a part of the three-byte character would be caught. None of
        // these bytes occurs in the words describe has for the events expected here, and the
        // positions stay below 5, so the '7' cannot match a position. The later "x" and accented
        // letters are covered by the exact list of changes.
        for (const char character : marker) {
            EXPECT_EQ(event.find(character), std::string::npos) << event;
        }
    }
    EXPECT_EQ(changes, (std::vector<std::string>{
                           "insert 0 '*'", "insert 1 '*'", "insert 2 '*'", "insert 3 '*'",
                           "remove 3 '*'",          // Backspace
                           "update 0 '***' to '*'", // typed over the selection
                           "update 0 '*' to '**'",  // set by the program
                           "remove 0 '**'",         // emptied by the program
                       }));
    EXPECT_EQ(heard.back(), "selection 0-0") << "the caret's moves are told too";
    for (const QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
        for (const QChar character : QString::fromStdString(marker)) {
            EXPECT_FALSE(secret->text(kind).contains(character)) << kind;
        }
    }
}

TEST_F(QtAccessibleTest, AStatusAnnouncesEachTextItIsGiven) {
    presentAsTheProgramDoes();
    QWidget *line = item(ST_STATUS);
    QAccessibleInterface *status = accessible(ST_STATUS);
    ASSERT_EQ(status->role(), QAccessible::StatusBar);
    // An ASSERT, because child(0) is used right after it.
    ASSERT_EQ(status->childCount(), 1);
    QAccessibleInterface *notification = status->child(0);
    EXPECT_EQ(notification->role(), QAccessible::Notification);
    EXPECT_TRUE(notification->state().invisible) << "nothing to say yet";

    // Takes the events without an object as well as those of the status line, since one about the
    // notification need not name a widget. Like toldOf it empties the record, so each call covers
    // only what came after the previous one.
    const auto announcements = [&] {
        std::vector<std::string> heard;
        for (const auto &[source, words] : told) {
            if (source == line || source == nullptr) {
                heard.push_back(words);
            }
        }
        told.clear();
        return heard;
    };
    WinSetDlgItemText(main, ST_STATUS, "Fetched the parameters from the clipboard.");
    EXPECT_EQ(announcements(),
              (std::vector<std::string>{"name of notification", "show notification"}))
        << "Qt itself tells the status bar's new name";
    EXPECT_EQ(notification->text(QAccessible::Name),
              QString("Fetched the parameters from the clipboard."));
    EXPECT_FALSE(notification->state().invisible);
    // With the text unchanged Qt has no new name to tell, so this time the backend's own events
    // include the status bar's name: three where the first text gave two.
    WinSetDlgItemText(main, ST_STATUS, "Fetched the parameters from the clipboard.");
    EXPECT_EQ(announcements(),
              (std::vector<std::string>{"name of status bar", "name of notification",
                                        "show notification"}))
        << "the same text again is announced again";
    WinSetDlgItemText(main, ST_STATUS, "");
    EXPECT_EQ(announcements(), std::vector<std::string>{}) << "no text, nothing to say";
    EXPECT_TRUE(notification->state().invisible);

    WinSetWindowText(main, "OTP One-Time Passphrase Generator [MD5]");
    EXPECT_EQ(toldOf(widget_of(backend, main)), std::vector<std::string>{"name of dialog"})
        << "Qt changes a title without a word";
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(widget_of(backend, main))->text(QAccessible::Name),
        QString("OTP One-Time Passphrase Generator [MD5]"));
}

// A screen reader's press is a click: the core, not Qt, checks the radio
// button and clears the rest of its group.
TEST_F(QtAccessibleTest, PressingARadioButtonLeavesItsCheckToTheCore) {
    // MD4 starts out checked, so that the end of the test can show it cleared when MD5 takes over.
    WinSendDlgItemMsg(main, RB_MD4, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    QAccessibleInterface *md5 = accessible(RB_MD5);
    QAccessibleActionInterface *actions = md5->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    // This must come before next(): the action has been done but the message not yet taken, so a
    // check mark here could only have been set on Qt's side.
    EXPECT_FALSE(md5->state().checked) << "Qt checked it by itself";
    const QMSG message = next();
    EXPECT_EQ(message.msg, WM_CONTROL);
    EXPECT_EQ(SHORT1FROMMP(message.mp1), RB_MD5);
    EXPECT_TRUE(md5->state().checked);
    EXPECT_FALSE(accessible(RB_MD4)->state().checked);
}

// A label names its field whether the template makes the label or the
// field first, and a new text of the label names the field anew, an '&'
// of it as it is.
TEST_F(QtBackendTest, ALabelNamesItsFieldInEitherOrder) {
    for (const bool label_first : {true, false}) {
        SCOPED_TRACE(label_first ? "label first" : "field first");
        // New handles in each round, so the second pair of controls does not collide with the
        // first.
        const HWND label = nextControl++;
        const HWND field = nextControl++;
        platform::ControlFacts label_facts =
            platform::control_facts(WC_STATIC, SS_TEXT | WS_VISIBLE);
        platform::ControlFacts field_facts =
            platform::control_facts(WC_ENTRYFIELD, ES_MARGIN | WS_VISIBLE);
        // The link is kept as a handle in the field's facts. In the "field first" round it names a
        // label that has not been created yet, and the backend has to join the two once the label
        // arrives.
        field_facts.label = label;
        const auto make = [&](HWND handle, const platform::ControlFacts &facts, const char *text,
                              platform::Rect rect) {
            backend.createControl(handle, platform::ControlInfo{frame, facts, 1, text, rect,
                                                                ENTRYFIELD_DEFAULT_LIMIT, nullptr});
        };
        const auto make_label = [&] { make(label, label_facts, "Seed:", {10, 10, 50, 16}); };
        const auto make_field = [&] { make(field, field_facts, "", {70, 10, 100, 16}); };
        // The comma operator evaluates left to right, so the order of creation is fixed in both
        // branches.
        label_first ? (make_label(), make_field()) : (make_field(), make_label());

        QAccessibleInterface *named = QAccessible::queryAccessibleInterface(widget(field));
        QAccessibleInterface *naming = QAccessible::queryAccessibleInterface(widget(label));
        // The field's name is the label's text without the colon, "Seed" from "Seed:", while the
        // label keeps its full text as its own name.
        EXPECT_EQ(named->text(QAccessible::Name), QString("Seed"));
        EXPECT_EQ(related(*named, QAccessible::Label), "Seed:");
        EXPECT_EQ(related(*naming, QAccessible::Labelled), "Seed");

        backend.setWindowText(label, "Salt & pepper:");
        EXPECT_EQ(named->text(QAccessible::Name), QString("Salt & pepper"));
        EXPECT_EQ(naming->text(QAccessible::Name), QString("Salt & pepper:"));
        // A QLabel with a buddy takes '&' as a shortcut marker, one without shows it. This label
        // has no buddy, so equal size hints indicate that the '&' has not been swallowed in the
        // other.
        QLabel plain(QStringLiteral("Salt & pepper:"));
        plain.setTextFormat(Qt::PlainText);
        EXPECT_EQ(widgetAs<QLabel>(label)->sizeHint(), plain.sizeHint())
            << "the '&' shows as it does in a label that names nothing";
    }
}

} // namespace
} // namespace test
