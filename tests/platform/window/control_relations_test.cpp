// What a screen reader is told of how a dialog's controls relate, decided
// from where the template puts them: the text that names a field, the box
// that groups buttons, the order the dialog reads in. The template's order
// is the tab order and may change; every layout is also related with its
// controls in the reverse order, which must give the same relations.
#include "platform/window/control_relations.h"

#include "tests/platform/window/window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test {
namespace {

using platform::ControlKind;
using platform::Rect;
using platform::RelatedControl;

// One control of a layout. The rects read left, bottom, width, height: {10, 100, 80, 20} covers x
// 10 to 89 and y 100 to 119.
struct Control {
    ControlKind kind;
    Rect rect; // pixels within the frame, lower-left origin
};

constexpr ControlKind text = ControlKind::staticText;
constexpr ControlKind entry = ControlKind::entryField;
constexpr ControlKind push = ControlKind::pushButton;
constexpr ControlKind radio = ControlKind::radioButton;
constexpr ControlKind check = ControlKind::checkBox;
constexpr ControlKind box = ControlKind::groupBox;
constexpr ControlKind icon = ControlKind::icon;

// Controls are numbered from 1 in the order the case lists them. The
// relations read "3 label 1" (1 names 3) and "4 group 2" (4 lies in box
// 2), in the order of the controls; the reading order lists the numbers.
struct Related {
    std::string relations;
    std::string reading;
};

// Runs one layout through relate_controls and writes the outcome as text, so that a case can state
// it in two strings. Numbers are given before the list is reversed, so a control keeps its number
// in both runs and the same strings must come out.
Related relate(const std::vector<Control> &layout, bool reversed) {
    std::vector<RelatedControl> controls;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        platform::ControlFacts facts;
        facts.kind = layout[i].kind;
        // Handles start at 1 because 0 is NULLHANDLE, which stands for "no label" and "no group"
        // in the facts.
        controls.push_back({static_cast<HWND>(i + 1), layout[i].rect, facts});
    }
    if (reversed) {
        std::reverse(controls.begin(), controls.end());
    }
    platform::relate_controls(controls);
    // Back into numbered order, so the text does not depend on the order the controls were passed
    // in or left in.
    std::sort(controls.begin(), controls.end(),
              [](const RelatedControl &a, const RelatedControl &b) { return a.handle < b.handle; });
    Related out;
    for (const RelatedControl &control : controls) {
        const std::string number = std::to_string(control.handle);
        // The label is written before the group, so a button in a box reads "2 label 1; 2 group 1;
        // ". The expected strings keep that order and the trailing space.
        if (control.facts.label != NULLHANDLE) {
            out.relations += number + " label " + std::to_string(control.facts.label) + "; ";
        }
        if (control.facts.group != NULLHANDLE) {
            out.relations += number + " group " + std::to_string(control.facts.group) + "; ";
        }
    }
    // Pointers are sorted instead of the controls themselves; they stay valid because the vector
    // is not changed after this.
    std::vector<const RelatedControl *> read;
    for (const RelatedControl &control : controls) {
        read.push_back(&control);
    }
    // std::sort does not keep the order of equal elements, so the reading text is certain only
    // while relate_controls gives each control a different readingOrder.
    std::sort(read.begin(), read.end(), [](const RelatedControl *a, const RelatedControl *b) {
        return a->facts.readingOrder < b->facts.readingOrder;
    });
    for (const RelatedControl *control : read) {
        out.reading += (out.reading.empty() ? "" : " ") + std::to_string(control->handle);
    }
    return out;
}

TEST(ControlRelations, GeometryDecidesWhatNamesAndGroupsAControl) {
    // An empty relations string means that nothing in the layout names or groups anything, which
    // is checked just as strictly as a relation.
    struct Case {
        const char *what;
        std::vector<Control> layout;
        const char *relations;
        // Rows from the top down, and left to right within a row. In the form case 1, 4 and 5
        // share the row that the button spans, y 136 to 161, so they are read before 2 and 3 at y
        // 110.
        const char *reading;
    };
    // Several layouts sit one pixel on either side of a rule. An entry at y 100, height 20, ends
    // at y 119: a text starting at 119 shares that row and names it, one starting at 120 does not.
    // A text from x 10, width 95, reaches 104 and so overlaps an entry that begins at 100. A radio
    // button from x 90 to 149 crosses the edge of a box that ends at 99, so it has no group.
    const Case cases[] = {
        {"the text on a field's row names it",
         {{text, {10, 100, 80, 20}}, {entry, {100, 102, 150, 16}}},
         "2 label 1; ",
         "1 2"},
        {"the nearer of two texts",
         {{text, {10, 100, 40, 20}}, {text, {55, 100, 40, 20}}, {entry, {100, 100, 150, 20}}},
         "3 label 2; ",
         "1 2 3"},
        {"a button between a text and a field: the text names nothing",
         {{text, {10, 100, 40, 20}}, {push, {55, 98, 40, 24}}, {entry, {100, 100, 150, 20}}},
         "",
         "1 2 3"},
        {"a field after a field on the row has no name",
         {{text, {10, 100, 40, 20}}, {entry, {55, 100, 40, 20}}, {entry, {100, 100, 150, 20}}},
         "2 label 1; ",
         "1 2 3"},
        {"a text right of a field names nothing",
         {{entry, {10, 100, 80, 20}}, {text, {100, 100, 80, 20}}},
         "",
         "1 2"},
        {"a text overlapping the field across names nothing",
         {{text, {10, 100, 95, 20}}, {entry, {100, 100, 80, 20}}},
         "",
         "1 2"},
        {"rows that share one pixel",
         {{text, {10, 119, 80, 20}}, {entry, {100, 100, 80, 20}}},
         "2 label 1; ",
         "1 2"},
        {"rows that only touch",
         {{text, {10, 120, 80, 20}}, {entry, {100, 100, 80, 20}}},
         "",
         "1 2"},
        {"the rows of a form, each field named by its own text",
         {{text, {10, 140, 80, 16}},
          {text, {10, 110, 80, 16}},
          {entry, {100, 111, 150, 16}},
          {entry, {100, 141, 150, 16}},
          {push, {260, 136, 50, 26}}},
         "3 label 2; 4 label 1; ",
         "1 4 5 2 3"},
        {"buttons in a box are its group, and it names them",
         {{box, {0, 0, 100, 80}},
          {radio, {10, 40, 60, 20}},
          {radio, {10, 10, 60, 20}},
          {radio, {110, 10, 60, 20}}},
         "2 label 1; 2 group 1; 3 label 1; 3 group 1; ",
         "1 2 3 4"},
        {"push buttons and check boxes in a box as well",
         {{box, {0, 0, 200, 80}}, {push, {10, 10, 60, 24}}, {check, {100, 10, 60, 20}}},
         "2 label 1; 2 group 1; 3 label 1; 3 group 1; ",
         "1 2 3"},
        {"a button across the box's edge is in no group",
         {{box, {0, 0, 100, 80}}, {radio, {90, 10, 60, 20}}},
         "",
         "1 2"},
        {"the inner of two boxes",
         {{box, {0, 0, 200, 100}}, {box, {10, 10, 100, 60}}, {radio, {20, 20, 60, 20}}},
         "3 label 2; 3 group 2; ",
         "1 2 3"},
        {"texts and icons in a box are no members",
         {{box, {0, 0, 200, 100}}, {text, {10, 40, 80, 20}}, {icon, {100, 10, 32, 32}}},
         "",
         "1 2 3"},
        {"a field in a box: the text on its row first, else the box",
         {{box, {0, 0, 300, 100}},
          {text, {10, 60, 80, 20}},
          {entry, {100, 60, 150, 20}},
          {entry, {100, 20, 150, 20}}},
         "3 label 2; 4 label 1; ",
         "1 2 3 4"},
        {"a tall box reads as one row with the buttons beside it, each by its left edge",
         {{box, {0, 0, 100, 100}},
          {radio, {10, 60, 60, 20}},
          {radio, {10, 20, 60, 20}},
          {push, {120, 70, 100, 24}},
          {push, {120, 40, 100, 24}},
          {push, {120, 5, 100, 24}},
          {text, {0, -30, 220, 20}}},
         "2 label 1; 2 group 1; 3 label 1; 3 group 1; ",
         "1 2 3 4 5 6 7"},
        {"a column reads from the top down, whatever the order",
         {{text, {20, 200, 160, 20}},
          {text, {20, 120, 160, 20}},
          {push, {80, 10, 40, 24}},
          {icon, {84, 150, 32, 40}},
          {text, {20, 60, 160, 16}},
          {text, {20, 90, 160, 20}}},
         "",
         "1 4 2 6 5 3"},
    };
    for (const Case &c : cases) {
        // The expected strings are the same for both orders; a tie broken by position in the list
        // would make one of the two runs fail.
        for (const bool reversed : {false, true}) {
            const Related got = relate(c.layout, reversed);
            const char *order = reversed ? " (controls in reverse order)" : "";
            EXPECT_EQ(got.relations, c.relations) << c.what << order;
            EXPECT_EQ(got.reading, c.reading) << c.what << order;
        }
    }
}

// The core hands the relations to the backend with each control.
class ControlRelationsTest : public WindowTest {};

TEST_F(ControlRelationsTest, TheDesktopIsToldTheRelationsOfADialog) {
    // Here the controls come from a real dialog template, so this checks the path from the loaded
    // dialog to the backend, where the test above calls relate_controls directly.
    const HWND dialog = load(DLG_FORM);
    struct Case {
        LONG id;
        LONG label; // 0: none
        LONG group;
    };
    // In a box the label and the group are the same control: the box both names its radio buttons
    // and holds them.
    const Case cases[] = {
        {EF_NAME, ST_LABEL, 0},
        {EF_SECRET, 0, 0}, // nothing stands on its row before it
        {PB_GO, 0, 0},
        {RB_A, GB_ONE, GB_ONE},
        {RB_C, GB_ONE, GB_ONE},
        {RB_X, GB_TWO, GB_TWO},
        {CK_OPT, 0, 0},
        {EF_READONLY, 0, 0}, // a radio button stands between it and the icon
        {GB_ONE, 0, 0},
    };
    // Turns the table's 0 into a null handle, so "none" is compared as such instead of being
    // looked up as a control id.
    const auto handle = [&](LONG id) { return id == 0 ? NULLHANDLE : item(dialog, id); };
    for (const Case &c : cases) {
        const platform::ControlFacts facts = desktop.facts(item(dialog, c.id));
        EXPECT_EQ(facts.label, handle(c.label)) << "label of control " << c.id;
        EXPECT_EQ(facts.group, handle(c.group)) << "group of control " << c.id;
    }
    // Compares places only, since the numbers themselves carry no meaning beyond their order.
    EXPECT_LT(desktop.facts(item(dialog, ST_LABEL)).readingOrder,
              desktop.facts(item(dialog, EF_NAME)).readingOrder);
    EXPECT_LT(desktop.facts(item(dialog, EF_NAME)).readingOrder,
              desktop.facts(item(dialog, EF_SECRET)).readingOrder);
}

} // namespace
} // namespace test
