// The program's resources: what the window system finds in them, and icon
// images that an XPM reader accepts.
#include "platform/api/pmwin.h"
#include "resources/otpdlg2.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// Checks the resource tables as data, with no window opened. The two finders scan programResources
// for an id and give nullptr when it is absent, so the tests assert on the result before they look
// inside. The dialog tests then walk a template's items and compare styles, ids and rectangles.
// The icon test hands each image to check_xpm, which parses the XPM text afresh and holds it
// against the numbers stored beside it.
const DLGTEMPLATE *find_dialog(ULONG id) {
    for (ULONG i = 0; i < programResources.dialogCount; ++i) {
        if (programResources.dialogs[i]->id == id) {
            return programResources.dialogs[i];
        }
    }
    return nullptr;
}

const ICONRESOURCE *find_icon(ULONG id) {
    for (ULONG i = 0; i < programResources.iconCount; ++i) {
        if (programResources.icons[i]->id == id) {
            return programResources.icons[i];
        }
    }
    return nullptr;
}

TEST(Resources, EveryControlIsVisibleInsideItsDialogWithAnIdOfItsOwn) {
    // Enter presses the About box's one default button; the main dialog has
    // none, for Enter does what its field or button has it do.
    constexpr LONG none = 0;
    // The value 0 stands for no default button: in the main dialog a button with BS_DEFAULT fails
    // the comparison below unless its id is 0.
    const std::map<ULONG, LONG> default_button = {{DLG_MAIN, none}, {DLG_ABOUT, DID_OK}};
    for (const ULONG dialog_id : {DLG_MAIN, DLG_ABOUT}) {
        const DLGTEMPLATE *dialog = find_dialog(dialog_id);
        ASSERT_NE(dialog, nullptr) << "template " << dialog_id;
        EXPECT_NE(dialog->style & WS_VISIBLE, 0u) << "template " << dialog_id;
        // The set is new for each dialog, so both templates may use the same id; only a repeat
        // within one template fails.
        std::set<LONG> ids;
        for (ULONG i = 0; i < dialog->itemCount; ++i) {
            const DLGTITEM &item = dialog->items[i];
            SCOPED_TRACE("template " + std::to_string(dialog_id) + ", control " +
                         std::to_string(i + 1) + " \"" + item.text + "\"");
            EXPECT_NE(item.style & WS_VISIBLE, 0u);
            EXPECT_GE(item.x, 0);
            EXPECT_GE(item.y, 0);
            // Touching the edge is allowed: in a dialog 200 wide, a control at x 150 may be up to
            // 50 wide.
            EXPECT_LE(item.x + item.cx, dialog->cx);
            EXPECT_LE(item.y + item.cy, dialog->cy);
            if (item.windowClass == WC_BUTTON) {
                // The equality works both ways: the expected button must carry BS_DEFAULT, and a
                // button with another id must not.
                EXPECT_EQ((item.style & BS_DEFAULT) != 0, item.id == default_button.at(dialog_id))
                    << "the default button";
            }
            // Controls with id -1 are exempt, so several of them can share it in one template.
            if (item.id != -1) {
                EXPECT_TRUE(ids.insert(item.id).second) << "id " << item.id << " twice";
            }
        }
    }
}

// The status line runs along the bottom of the main dialog, under every
// other control and as wide as all of them together.
TEST(Resources, TheStatusLineLiesUnderEveryOtherControl) {
    const DLGTEMPLATE *dialog = find_dialog(DLG_MAIN);
    ASSERT_NE(dialog, nullptr);
    const DLGTITEM *status = nullptr;
    for (ULONG i = 0; i < dialog->itemCount; ++i) {
        // Item ids are signed, since -1 occurs among them, hence the cast of the constant.
        if (dialog->items[i].id == static_cast<LONG>(ST_STATUS)) {
            status = &dialog->items[i];
        }
    }
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->windowClass, WC_STATIC);
    // The kind is a number held in the masked bits, not a flag of its own, so it is masked out and
    // compared whole.
    EXPECT_EQ(status->style & SS_KIND_MASK, SS_TEXT);
    EXPECT_EQ(status->style & WS_TABSTOP, 0u);
    EXPECT_STREQ(status->text, "");
    for (ULONG i = 0; i < dialog->itemCount; ++i) {
        const DLGTITEM &item = dialog->items[i];
        // Both point into the same item array, so equal addresses mean the same control.
        if (&item == status) {
            continue;
        }
        SCOPED_TRACE(std::string("control \"") + item.text + "\"");
        // Dialog coordinates grow upwards from the bottom left corner, so "under" means that the
        // others start at or above the status line's top edge. With y 2 and height 8, they must
        // have y 10 or more.
        EXPECT_GE(item.y, status->y + status->cy);
        EXPECT_LE(status->x, item.x);
        EXPECT_GE(status->x + status->cx, item.x + item.cx);
    }
}

TEST(Resources, TheAboutBoxNamesTheProgramIcon) {
    const DLGTEMPLATE *about = find_dialog(DLG_ABOUT);
    ASSERT_NE(about, nullptr);
    int icons = 0;
    for (ULONG i = 0; i < about->itemCount; ++i) {
        const DLGTITEM &item = about->items[i];
        if (item.windowClass == WC_STATIC && (item.style & SS_KIND_MASK) == SS_ICON) {
            ++icons;
            // An icon control's text names its resource as "#" and the decimal id, so the text has
            // to follow ICON_APP if that number changes.
            EXPECT_EQ(std::string(item.text), "#" + std::to_string(ICON_APP));
        }
    }
    EXPECT_EQ(icons, 1);
    EXPECT_NE(find_icon(ICON_APP), nullptr);
}

// Reads an XPM image (one character per pixel) and checks it against its
// ICONIMAGE: size, colour count, palette, pixels, transparency.
void check_xpm(const ICONIMAGE &image) {
    SCOPED_TRACE(std::to_string(image.width) + "x" + std::to_string(image.height));
    int width = 0, height = 0, colours = 0, chars_per_pixel = 0;
    // The first XPM string holds width, height, number of colours and characters per pixel. A
    // failed ASSERT here leaves check_xpm but not the calling test, which goes on to the next
    // image.
    ASSERT_EQ(std::sscanf(image.xpm[0], "%d %d %d %d", &width, &height, &colours, &chars_per_pixel),
              4);
    EXPECT_EQ(width, image.width);
    EXPECT_EQ(height, image.height);
    ASSERT_EQ(chars_per_pixel, 1);
    // The palette, the transparent "None" colour counted, fits the image's depth.
    EXPECT_LE(colours, image.colours);
    std::map<char, std::string> palette;
    // Strings 1 to colours are the palette and the pixel rows follow: with 5 colours, row 0 is
    // string 6.
    for (int i = 1; i <= colours; ++i) {
        const std::string line = image.xpm[i];
        // Five characters are the least a colour line can have: the pixel's key, " c " and a
        // colour of at least one character. The check also keeps the substr calls below within the
        // string.
        ASSERT_GE(line.size(), 5u) << "colour line " << i;
        EXPECT_EQ(line.substr(1, 3), " c ") << "colour line " << i;
        EXPECT_TRUE(palette.emplace(line[0], line.substr(4)).second) << "colour line " << i;
    }
    int transparent = 0, opaque = 0;
    for (int y = 0; y < height; ++y) {
        const std::string row = image.xpm[1 + colours + y];
        ASSERT_EQ(row.size(), static_cast<std::size_t>(width)) << "row " << y;
        for (const char pixel : row) {
            // This has to come before the lookup by index below, which would quietly add an empty
            // colour for an unknown pixel and count it as opaque.
            ASSERT_EQ(palette.count(pixel), 1u) << "row " << y << ": '" << pixel << "'";
            ++(palette[pixel] == "None" ? transparent : opaque);
        }
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, 0);
    // The hot spot is the centre: 16 for an image 32 wide, 20 for one 40 wide.
    EXPECT_EQ(image.hotX, width / 2);
    EXPECT_EQ(image.hotY, height / 2);
}

TEST(Resources, TheIconHasA16And256ColourImage) {
    const ICONRESOURCE *icon = find_icon(ICON_APP);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->imageCount, 2u);
    std::set<std::pair<LONG, LONG>> kinds;
    for (ULONG i = 0; i < icon->imageCount; ++i) {
        check_xpm(icon->images[i]);
        kinds.insert({icon->images[i].width, icon->images[i].colours});
    }
    // A set makes the order of the images irrelevant. As there are exactly two images, finding
    // both pairs also rules out a duplicate.
    EXPECT_EQ(kinds, (std::set<std::pair<LONG, LONG>>{{32, 16}, {40, 256}}));
}

} // namespace
