// The "-1" button: decrement_sequence on the parameters field.
#include "tests/app/app_fixture.h"

#include "resources/otpdlg2.h"

#include <string>

namespace apptest {
namespace {

using Decrement = MainDialogTest;

const std::string seed123(123, 's');
const std::string seed124(124, 's');

const struct {
    const char *name;
    std::string before;
    std::string after;
} decrementCases[] = {
    {"plain", "499 ke1234", "498 ke1234"},
    {"down to one", "2 ke1234", "1 ke1234"},
    {"one stays", "1 ke1234", "1 ke1234"},
    {"zero stays", "0 ke1234", "0 ke1234"},
    {"blanks, zeros, trailing word", "  0099   ke1234  more", "98 ke1234"},
    {"tabs and newlines as white space", "\t12\nke1234", "11 ke1234"},
    {"no blank before the seed", "499ke1234", "498 ke1234"},
    {"seed only", "ke1234", "ke1234"},
    {"number only", "499", "499"},
    {"number and blanks only", "499   ", "499   "},
    {"empty", "", ""},
    {"minus sign", "-5 x", "-5 x"},
    {"minus zero", "-0 x", "-0 x"},
    {"plus sign", "+7 x", "6 x"},
    {"sign without digits", "+ 7 x", "+ 7 x"},
    {"two signs", "+-7 x", "+-7 x"},
    {"largest 32-bit number", "4294967295 x", "4294967294 x"},
    {"one beyond 32 bits", "4294967296 x", "4294967296 x"},
    {"beyond 32 bits, 2 when wrapped", "4294967298 x", "4294967298 x"},
    {"far beyond 32 bits", "99999999999999999999 x", "99999999999999999999 x"},
    {"zeros before the largest number", "0004294967295 x", "4294967294 x"},
    {"seed starting with a minus", "10 -seed", "9 -seed"},
    // A full field of 127 characters keeps its whole seed word.
    {"full field", "499 " + seed123, "498 " + seed123},
    // Without the blank the rebuilt text would have 128 characters.
    {"full field, rebuilt text too long", "499" + seed124, "499" + seed124},
    {"one below full, rebuilt text fits", "499" + seed124.substr(1), "498 " + seed124.substr(1)},
};

TEST_F(Decrement, LowersTheSequenceNumberOrLeavesTheFieldAlone) {
    storeProfile(StoredSettings{}); // automatic decrement off: "-1" works anyway
    start();
    for (const auto &c : decrementCases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.before.size(), 127u);
        setText(EF_PARAMS, c.before);
        click(PB_DECREMENT);
        EXPECT_EQ(text(EF_PARAMS), c.after);
    }
    EXPECT_FALSE(quit);
}

TEST_F(Decrement, RepeatedPressesStopAtOne) {
    storeProfile(StoredSettings{0, 0, 1, 0, {100, 100}, "3 ke1234"});
    start();
    const char *const after[] = {"2 ke1234", "1 ke1234", "1 ke1234", "1 ke1234"};
    for (const char *expected : after) {
        click(PB_DECREMENT);
        EXPECT_EQ(text(EF_PARAMS), expected);
    }
}

} // namespace
} // namespace apptest
