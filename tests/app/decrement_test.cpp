// The "-1" button: decrement_sequence on the parameters field, in both
// forms of a challenge, and what the status line says of it.
#include "tests/app/app_fixture.h"

#include "resources/otpdlg2.h"
#include "settings/otp_settings.h"

#include <string>

namespace apptest {
namespace {

using Decrement = MainDialogTest;

// Takes the number after the step: "499 ke1234" expects lowered(498).
std::string lowered(int number) {
    return "Lowered the sequence number to " + std::to_string(number) + ".";
}
// Takes the number that stays in the field; "-0 x" is reported as 0.
std::string nothing(int number) {
    return "Nothing to lower: the sequence number is " + std::to_string(number) + ".";
}
// The status texts are written out in full here, so a change of wording in the program has to be
// repeated in these four and in the two functions above.
const std::string notAChallenge = "Enter parameters like 499 ke1234 or otp-md5 499 ke1234.";
const std::string outOfRange = "The sequence number must be 0 to 2147483647.";
const std::string unknownAlgorithm = "Unknown algorithm: use otp-md4, otp-md5 or otp-sha1.";
const std::string tooLong = "Not lowered: the result would not fit the field.";

// Fills the field exactly: "otp-md5 1000 " is 13 characters, and 13 + 114 = 127. Lowering to 999
// then makes the text one shorter.
const std::string seed114(114, 's');
// "499 " and 123 letters make 127 characters, the most the field holds.
const std::string seed123(123, 's');
// "499" and 124 letters also make 127, but the plain form is rebuilt with a blank, and "498 " with
// 124 letters would need 128. These strings must stay above the table, which is built from them:
// within one file such objects are initialized in order of definition.
const std::string seed124(124, 's');

// The plain rows expect the text rebuilt from number and seed, with extra blanks and later words
// dropped. The rows starting with otp- expect all but the number to stay, character for character.
const struct {
    const char *name;
    std::string before;
    std::string after; // empty: as before
    std::string status;
} decrementCases[] = {
    // The plain form is rebuilt as "<number> <seed>".
    {"plain", "499 ke1234", "498 ke1234", lowered(498)},
    {"down to one", "2 ke1234", "1 ke1234", lowered(1)},
    {"one stays", "1 ke1234", "", nothing(1)},
    {"zero stays", "0 ke1234", "", nothing(0)},
    {"blanks, zeros, trailing word", "  0099   ke1234  more", "98 ke1234", lowered(98)},
    {"tabs and newlines as white space", "\t12\nke1234", "11 ke1234", lowered(11)},
    {"no blank before the seed", "499ke1234", "498 ke1234", lowered(498)},
    {"the seed's case stays", "99 TeSt ext", "98 TeSt", lowered(98)},
    {"seed starting with a minus", "10 -seed", "9 -seed", lowered(9)},
    {"plus sign", "+7 x", "6 x", lowered(6)},
    {"minus zero", "-0 x", "", nothing(0)},
    {"largest sequence number", "2147483647 x", "2147483646 x", lowered(2147483646)},
    {"zeros before the largest", "0002147483647 x", "2147483646 x", lowered(2147483646)},
    // A full field of 127 characters keeps its whole seed word.
    {"full field", "499 " + seed123, "498 " + seed123, lowered(498)},
    // Without the blank the rebuilt text would have 128 characters.
    {"full field, rebuilt text too long", "499" + seed124, "", tooLong},
    {"one below full, rebuilt text fits", "499" + seed124.substr(1), "498 " + seed124.substr(1),
     lowered(498)},
    // A server's line loses only its number.
    {"server line", "otp-md5 497 lo2763 ext", "otp-md5 496 lo2763 ext", lowered(496)},
    {"case, blanks and prompt stay",
     "  OTP-SHA1\t100  TeSt ext, Response: ", "  OTP-SHA1\t99  TeSt ext, Response: ", lowered(99)},
    {"sign and zeros go", "otp-md4 +0010 x", "otp-md4 9 x", lowered(9)},
    {"seed right behind the number", "otp-md5 10x", "otp-md5 9x", lowered(9)},
    {"server line down to one", "otp-md5 2 x", "otp-md5 1 x", lowered(1)},
    {"server line at one", "otp-md5 1 x", "", nothing(1)},
    {"server line at zero", "otp-md5 -0 x", "", nothing(0)},
    {"server line, full field", "otp-md5 1000 " + seed114, "otp-md5 999 " + seed114, lowered(999)},
    // Nothing to read: the field stays, and the status says why.
    {"seed only", "ke1234", "", notAChallenge},
    {"number only", "499", "", notAChallenge},
    {"number and blanks only", "499   ", "", notAChallenge},
    {"empty", "", "", notAChallenge},
    {"sign without digits", "+ 7 x", "", notAChallenge},
    {"two signs", "+-7 x", "", notAChallenge},
    {"server line without a seed", "otp-md5 5", "", notAChallenge},
    {"minus sign", "-5 x", "", outOfRange},
    {"one beyond the largest", "2147483648 x", "", outOfRange},
    {"largest 32-bit number", "4294967295 x", "", outOfRange},
    {"beyond 32 bits, 2 when wrapped", "4294967298 x", "", outOfRange},
    {"far beyond 32 bits", "99999999999999999999 x", "", outOfRange},
    {"server line, negative", "otp-md5 -5 x", "", outOfRange},
    {"unknown algorithm", "otp-sha256 5 x", "", unknownAlgorithm},
};

// One dialog serves all the rows, so each also runs after whatever the rows before it left behind.
TEST_F(Decrement, LowersTheSequenceNumberOrSaysWhyNot) {
    storeProfile(StoredSettings{}); // automatic decrement off: "-1" works anyway
    start();
    for (const auto &c : decrementCases) {
        SCOPED_TRACE(c.name);
        // A longer row would not fit the field or text()'s buffer, and would then test something
        // other than what it says.
        ASSERT_LE(c.before.size(), 127u);
        // Replaces the whole field, so nothing of the previous row remains, and puts tabs and
        // newlines in without key presses.
        setText(EF_PARAMS, c.before);
        click(PB_DECREMENT);
        // An empty after stands for an unchanged field, so a refused row is checked against its
        // own input.
        EXPECT_EQ(text(EF_PARAMS), c.after.empty() ? c.before : c.after);
        EXPECT_EQ(text(ST_STATUS), c.status);
    }
    // A named algorithm is only lowered past, never chosen.
    EXPECT_EQ(appSettings->getHashAlg(), 0u);
    // The stored number, the button and the title are the places where a chosen algorithm would
    // show; rows naming otp-md5 and otp-sha1 have run by now, and all three still stand at the
    // start state.
    EXPECT_EQ(checked(RB_MD4), 1);
    EXPECT_EQ(desktop.title(dialog()), "OTP One-Time Passphrase Generator");
    EXPECT_FALSE(quit);
}

// The challenge comes from the profile here, not from setText, so the test also relies on start
// putting the stored parameters into the field.
TEST_F(Decrement, RepeatedPressesStopAtOne) {
    storeProfile(StoredSettings{0, 0, 1, 0, {100, 100}, "3 ke1234"});
    start();
    // 3 goes to 2 and then to 1; the last two presses must leave 1 as it is.
    const char *const after[] = {"2 ke1234", "1 ke1234", "1 ke1234", "1 ke1234"};
    for (const char *expected : after) {
        click(PB_DECREMENT);
        EXPECT_EQ(text(EF_PARAMS), expected);
    }
}

} // namespace
} // namespace apptest
