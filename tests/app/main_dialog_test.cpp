// The main dialog: how it shows the settings, what the option clicks and
// the commands do, and how it closes.
#include "tests/app/app_fixture.h"

#include "resources/otpdlg2.h"
#include "settings/otp_settings.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace apptest {
namespace {

using platform::Key;

// The title while no algorithm has been clicked, typed in or taken from a server's line. A choice
// adds its name in brackets, as in "[MD5]", so a title still equal to this one also proves that
// nothing was chosen.
constexpr const char *plainTitle = "OTP One-Time Passphrase Generator";

// What the status line says of refused parameters.
const std::string notAChallenge = "Enter parameters like 499 ke1234 or otp-md5 499 ke1234.";
// The limits are those of a signed 31-bit count. The refusal cases test just past both ends, with
// -1 and 2147483648, and expect this text rather than the one for malformed parameters, since the
// number itself could be read.
const std::string outOfRange = "The sequence number must be 0 to 2147483647.";
const std::string unknownAlgorithm = "Unknown algorithm: use otp-md4, otp-md5 or otp-sha1.";

// The radio buttons of each group, in template order.
const std::vector<ULONG> displayGroup = {RB_WORDS, RB_HEX};
// Position equals the stored value here: MD4 is 0, MD5 is 1 and SHA1 is 2, so a stored 1 reads "0
// 1 0".
const std::vector<ULONG> hashGroup = {RB_MD4, RB_MD5, RB_SHA1};
// Position does not equal the stored value in this group: NONE is stored as 0 but stands last, CR
// is 1 and LF is 2. A stored 0 therefore reads "0 0 1" and a stored 1 reads "1 0 0".
const std::vector<ULONG> appendGroup = {RB_CR, RB_LF, RB_NONE};

// Adds to the shared fixture a way to compare a whole radio group at once, so that a test notices
// two checked buttons, or none, as well as the wrong one.
class MainDialog : public MainDialogTest {
  protected:
    // The check states of a group, as "1 0 0".
    std::string groupStates(const std::vector<ULONG> &group) const {
        std::string out;
        for (const ULONG id : group) {
            // The blank goes before each state but the first, so the text has none at either end
            // and can be compared exactly with literals such as "0 1 0".
            out += out.empty() ? "" : " ";
            out += std::to_string(checked(id));
        }
        return out;
    }
};

// ------------------------------------------------------------------ start

struct StartCase {
    const char *name;
    // The values stand in the order hash algorithm, line end, words or hex, automatic decrement,
    // position, parameters. So {1, 2, 0, 1, {300, 200}, "499 ke1234"} is MD5, line feed, hex,
    // decrement on.
    StoredSettings stored;
    const char *display; // check states of Words, Hex
    const char *hash;    // MD4, MD5, SHA1
    const char *append;  // CR, LF, NONE
    int autoDecrement;
};

// The expected states are positions in the groups above, not stored values. In the last row 7
// falls back to MD4 and 9 to NONE, the buttons for value 0, although NONE is the last of its
// group.
const StartCase startCases[] = {
    // First-run values.
    {"defaults", {0, 0, 1, 0, {100, 100}, ""}, "1 0", "1 0 0", "0 0 1", 0},
    // Every group on its other choices.
    {"md5 lf hex auto", {1, 2, 0, 1, {300, 200}, "499 ke1234"}, "0 1", "0 1 0", "0 1 0", 1},
    {"sha1 cr", {2, 1, 1, 0, {0, 0}, "1 x"}, "1 0", "0 0 1", "1 0 0", 0},
    // Any nonzero display value means words, any nonzero flag checks the box.
    {"nonzero flags", {0, 0, -5, 7, {10, 20}, "x"}, "1 0", "1 0 0", "0 0 1", 1},
    // Values outside a group's range show its first choice.
    {"out of range", {7, 9, 0, 0, {-40, -30}, ""}, "0 1", "1 0 0", "0 0 1", 0},
};

// Each case is a run of its own: store a profile, start, compare the screen, then compare the
// settings with what was stored, and finish.
TEST_F(MainDialog, StartShowsTheStoredSettings) {
    for (const StartCase &c : startCases) {
        SCOPED_TRACE(c.name);
        storeProfile(c.stored);
        start();
        EXPECT_EQ(groupStates(displayGroup), c.display);
        EXPECT_EQ(groupStates(hashGroup), c.hash);
        EXPECT_EQ(groupStates(appendGroup), c.append);
        EXPECT_EQ(checked(CK_AUTODECREMENT), c.autoDecrement);
        EXPECT_EQ(text(EF_PARAMS), c.stored.params);
        EXPECT_EQ(text(EF_SECRET), "");
        EXPECT_EQ(text(EF_PASSPHRASE), "");
        EXPECT_EQ(text(ST_STATUS),
                  "Fetch or type the challenge, then type your secret pass phrase.")
            << "how a login goes";
        // The stored position is taken as it is, also when it is negative: the last case expects
        // the window at -40, -30 and not moved back into view.
        const POINTL at = desktop.position(dialog());
        EXPECT_EQ(at.x, c.stored.position.x);
        EXPECT_EQ(at.y, c.stored.position.y);
        // The title names no algorithm until one is clicked.
        EXPECT_EQ(desktop.title(dialog()), plainTitle);
        // Showing the settings writes none of them.
        EXPECT_EQ(appSettings->getHashAlg(), c.stored.hashAlg);
        // These compare with the raw stored values, not with what the controls show. A display
        // value of -5 must stay -5 though Words is checked, and a decrement flag of 7 must stay 7
        // though the box reports 1.
        EXPECT_EQ(appSettings->getAppendStr(), c.stored.appendStr);
        EXPECT_EQ(appSettings->getDispWord(), c.stored.dispWord);
        EXPECT_EQ(appSettings->getAutoDecrement(), c.stored.autoDecrement);
        // The first tab stop has the focus.
        EXPECT_EQ(desktop.focused(), item(EF_PARAMS));
        // Ends this case's run before the next pass stores another profile and starts again. Where
        // a test reads the profile after a run, this call has to come first, because the file is
        // written when the settings go.
        finish();
    }
}

// Guards against writing back what the controls show. Loaded as 7, 9, 1, 0 and saved as 7, 9, 0,
// 1: the two clicked options change, while the two values without a button of their own survive
// the round trip.
TEST_F(MainDialog, OutOfRangeValuesStayUntilTheirGroupIsClicked) {
    storeProfile(StoredSettings{7, 9, 1, 0, {100, 100}, ""});
    start();
    // Clicks in the other groups leave them alone ...
    click(RB_HEX);
    click(CK_AUTODECREMENT);
    EXPECT_EQ(appSettings->getHashAlg(), 7u);
    EXPECT_EQ(appSettings->getAppendStr(), 9u);
    EXPECT_EQ(desktop.title(dialog()), plainTitle);
    // ... and the profile gets them back as they were.
    click(PB_EXIT);
    ASSERT_TRUE(quit);
    finish();
    EXPECT_EQ(profileFile(), profile_text(StoredSettings{7, 9, 0, 1, {100, 100}, ""}));
}

// MD4 and NONE are already checked as the fallback for 7 and 9, so these clicks change nothing on
// the screen. The setting must therefore be written because of the click, not because a check
// state changed.
TEST_F(MainDialog, ClickingTheCheckedButtonOfAnOutOfRangeGroupStoresIt) {
    storeProfile(StoredSettings{7, 9, 1, 0, {100, 100}, ""});
    start();
    click(RB_MD4); // already shown checked
    click(RB_NONE);
    EXPECT_EQ(appSettings->getHashAlg(), 0u);
    EXPECT_EQ(appSettings->getAppendStr(), 0u);
}

// ---------------------------------------------------------------- options

TEST_F(MainDialog, OptionClicksWriteTheSettingsAtOnce) {
    // The default settings matter to the first row below, which clicks SHA1 alone and still
    // expects words, no line end and no automatic decrement.
    storeProfile(StoredSettings{});
    start();
    struct Step {
        ULONG click;
        const char *display, *hash, *append;
        std::uint32_t hashAlg, appendStr;
        std::int32_t dispWord, autoDecrement;
    };
    // All rows run on one dialog, so each gives the full state after the clicks so far, not just
    // its own effect. The third clicks CR and still expects hash 2 and display 0 from the two
    // before it. Inserting or moving a row changes what the later ones must expect. The last one
    // clicks the check box again and so turns it off.
    const Step steps[] = {
        {RB_SHA1, "1 0", "0 0 1", "0 0 1", 2, 0, 1, 0},
        {RB_HEX, "0 1", "0 0 1", "0 0 1", 2, 0, 0, 0},
        {RB_CR, "0 1", "0 0 1", "1 0 0", 2, 1, 0, 0},
        {RB_MD5, "0 1", "0 1 0", "1 0 0", 1, 1, 0, 0},
        {RB_LF, "0 1", "0 1 0", "0 1 0", 1, 2, 0, 0},
        {CK_AUTODECREMENT, "0 1", "0 1 0", "0 1 0", 1, 2, 0, 1},
        {RB_WORDS, "1 0", "0 1 0", "0 1 0", 1, 2, 1, 1},
        {RB_MD4, "1 0", "1 0 0", "0 1 0", 0, 2, 1, 1},
        {RB_NONE, "1 0", "1 0 0", "0 0 1", 0, 0, 1, 1},
        {CK_AUTODECREMENT, "1 0", "1 0 0", "0 0 1", 0, 0, 1, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE("click on " + std::to_string(step.click));
        click(step.click);
        EXPECT_EQ(groupStates(displayGroup), step.display);
        EXPECT_EQ(groupStates(hashGroup), step.hash);
        EXPECT_EQ(groupStates(appendGroup), step.append);
        EXPECT_EQ(appSettings->getHashAlg(), step.hashAlg);
        EXPECT_EQ(appSettings->getAppendStr(), step.appendStr);
        EXPECT_EQ(appSettings->getDispWord(), step.dispWord);
        EXPECT_EQ(appSettings->getAutoDecrement(), step.autoDecrement);
        // The setting can be compared directly with the check state because a click stores exactly
        // 0 or 1. A loaded value such as 7 would not match here.
        EXPECT_EQ(checked(CK_AUTODECREMENT), step.autoDecrement);
    }
    EXPECT_FALSE(quit);
}

// Starts with SHA1 stored, so the plain title shows that loading an algorithm is not the same as
// choosing one. The clicks on display, line end and check box must not bring the name in either.
TEST_F(MainDialog, OnlyAnAlgorithmClickRetitlesTheWindow) {
    storeProfile(StoredSettings{2, 0, 1, 0, {100, 100}, ""});
    start();
    EXPECT_EQ(desktop.title(dialog()), plainTitle);
    click(RB_HEX);
    click(RB_LF);
    click(CK_AUTODECREMENT);
    EXPECT_EQ(desktop.title(dialog()), plainTitle);

    const struct {
        ULONG button;
        const char *title;
    } clicks[] = {
        {RB_SHA1, "OTP One-Time Passphrase Generator [SHA1]"},
        {RB_MD4, "OTP One-Time Passphrase Generator [MD4]"},
        {RB_MD5, "OTP One-Time Passphrase Generator [MD5]"},
    };
    // Each click must replace the name in brackets, not add a second one: after SHA1 and then MD4
    // the title ends in "[MD4]" alone.
    for (const auto &c : clicks) {
        click(c.button);
        EXPECT_EQ(desktop.title(dialog()), c.title);
    }
    // Once there, the name must also survive a click in another group. The title expected below is
    // that of the loop's last entry, so it depends on the order of the table.
    click(RB_WORDS);
    EXPECT_EQ(desktop.title(dialog()), "OTP One-Time Passphrase Generator [MD5]");
}

// ---------------------------------------------------------------- compute

struct ComputeCase {
    const char *name;
    StoredSettings stored;
    const char *secret;
    const char *passphrase; // computed independently of the program
    // Equals the stored parameters unless automatic decrement is on and the sequence number is
    // above 1.
    const char *paramsAfter;
    const char *status;
};

// The number is lowered while it is above 1: 499 becomes 498 and 99 becomes 98, but 1 and 0 stay
// even with automatic decrement on. The status line follows the same rule, naming the next number
// when one was stored and ending after "as six words" or "in hex" otherwise.
const ComputeCase computeCases[] = {
    {"md5 words, automatic decrement",
     {1, 0, 1, 1, {100, 100}, "499 ke1234"},
     "This is a test.",
     "BOND FOGY DRAB NE RISE MART",
     "498 ke1234",
     "Computed MD5 for sequence 499, as six words; 498 is next."},
    {"md5 words, no automatic decrement",
     {1, 0, 1, 0, {100, 100}, "499 ke1234"},
     "This is a test.",
     "BOND FOGY DRAB NE RISE MART",
     "499 ke1234",
     "Computed MD5 for sequence 499, as six words."},
    {"sha1 hex, automatic decrement",
     {2, 0, 0, 1, {100, 100}, "499 ke1234"},
     "This is a test.",
     "1EF4 8366 D048 73E0",
     "498 ke1234",
     "Computed SHA1 for sequence 499, in hex; 498 is next."},
    // RFC 2289's vectors, seed in lower case.
    {"md4 words",
     {0, 0, 1, 1, {100, 100}, "99 test"},
     "This is a test.",
     "NOTE OUT IBIS SINK NAVE MODE",
     "98 test",
     "Computed MD4 for sequence 99, as six words; 98 is next."},
    {"md5 hex",
     {1, 0, 0, 0, {100, 100}, "99 test"},
     "This is a test.",
     "50FE 1962 C496 5880",
     "99 test",
     "Computed MD5 for sequence 99, in hex."},
    {"sha1 words, sequence 0",
     {2, 0, 1, 1, {100, 100}, "0 alpha1"},
     "AbCdEfGhIjK",
     "LEST OR HEEL SCOT ROB SUIT",
     "0 alpha1",
     "Computed SHA1 for sequence 0, as six words."},
    {"sequence 1 is not lowered",
     {0, 0, 1, 1, {100, 100}, "1 correct"},
     "OTP's are good",
     "GIST AMOS MOOT AIDS FOOD SEEM",
     "1 correct",
     "Computed MD4 for sequence 1, as six words."},
};

TEST_F(MainDialog, ComputeShowsThePassphraseAndEmptiesTheSecret) {
    for (const ComputeCase &c : computeCases) {
        SCOPED_TRACE(c.name);
        storeProfile(c.stored);
        start();
        type(EF_SECRET, c.secret);
        // Reads the field as the desktop shows it, one asterisk per character, so 15 for "This is
        // a test.". It also makes sure there is a secret to empty; without that, the checks for an
        // empty field after Compute would prove nothing.
        ASSERT_EQ(desktop.text(item(EF_SECRET)), std::string(std::strlen(c.secret), '*'));
        click(PB_COMPUTE);
        EXPECT_EQ(text(EF_PASSPHRASE), c.passphrase);
        EXPECT_EQ(text(EF_PARAMS), c.paramsAfter);
        EXPECT_EQ(text(ST_STATUS), c.status);
        // The secret is checked twice, as the field's own text and as the desktop shows it, so
        // that neither the characters nor their asterisks remain.
        EXPECT_EQ(text(EF_SECRET), "");
        EXPECT_EQ(desktop.text(item(EF_SECRET)), "");
        EXPECT_EQ(desktop.focused(), item(PB_COPY)) << "so that Enter copies";
        EXPECT_FALSE(quit);
        finish();
    }
}

TEST_F(MainDialog, AutomaticDecrementWalksDownTheSequence) {
    storeProfile(StoredSettings{1, 0, 1, 1, {100, 100}, "499 ke1234"});
    start();
    type(EF_SECRET, "This is a test.");
    click(PB_COMPUTE);
    // The secret has to be typed again because the first computation emptied it. That one used 499
    // and left 498 in the field, so this one computes 498 and leaves 497.
    type(EF_SECRET, "This is a test.");
    click(PB_COMPUTE);
    EXPECT_EQ(text(EF_PASSPHRASE), "TONE NELL RACY GRIN ROOM GELD"); // sequence 498
    EXPECT_EQ(text(EF_PARAMS), "497 ke1234");
}

// A server's line: Compute first does what a click on the algorithm's
// button does (checks it, stores the choice, retitles the window), then
// computes with the seed in lower case. The passphrases are RFC 2289's.
TEST_F(MainDialog, ComputeOnAServerLineChoosesItsAlgorithm) {
    // The stored algorithm mostly differs from the one in the line, so the checks afterwards can
    // tell a real choice from a value that was there before. In the parameters just the number may
    // change: "otp-md5 99 TeSt ext" becomes "otp-md5 98 TeSt ext", with the seed's capitals kept
    // although the computation uses lower case.
    const struct {
        const char *name;
        StoredSettings stored;
        const char *secret;
        const char *passphrase;
        const char *hash; // check states of MD4, MD5, SHA1 afterwards
        std::uint32_t hashAlg;
        const char *title;
        const char *paramsAfter;
        const char *status;
    } cases[] = {
        {"md5 from sha1, automatic decrement",
         {2, 0, 1, 1, {100, 100}, "otp-md5 99 TeSt ext"},
         "This is a test.",
         "BAIL TUFT BITS GANG CHEF THY",
         "0 1 0",
         1,
         "OTP One-Time Passphrase Generator [MD5]",
         "otp-md5 98 TeSt ext",
         "Computed MD5 for sequence 99, as six words; 98 is next."},
        {"sha1 in upper case with the prompt, hex",
         {0, 0, 0, 0, {100, 100}, "OTP-SHA1 99 AlPhA1 ext, Response: "},
         "AbCdEfGhIjK",
         "27BC 7103 5AAF 3DC6",
         "0 0 1",
         2,
         "OTP One-Time Passphrase Generator [SHA1]",
         "OTP-SHA1 99 AlPhA1 ext, Response: ",
         "Computed SHA1 for sequence 99, in hex."},
        {"md4, sequence 1 stays",
         {1, 0, 1, 1, {100, 100}, "otp-md4 1 Correct ext"},
         "OTP's are good",
         "GIST AMOS MOOT AIDS FOOD SEEM",
         "1 0 0",
         0,
         "OTP One-Time Passphrase Generator [MD4]",
         "otp-md4 1 Correct ext",
         "Computed MD4 for sequence 1, as six words."},
        {"the algorithm already chosen still retitles",
         {1, 0, 1, 0, {100, 100}, "otp-md5 0 TEST"},
         "This is a test.",
         "INCH SEA ANNE LONG AHEM TOUR",
         "0 1 0",
         1,
         "OTP One-Time Passphrase Generator [MD5]",
         "otp-md5 0 TEST",
         "Computed MD5 for sequence 0, as six words."},
        {"a stored algorithm out of range is replaced",
         {7, 0, 1, 1, {100, 100}, "otp-md4 0 TeSt"},
         "This is a test.",
         "ROME MUG FRED SCAN LIVE LACE",
         "1 0 0",
         0,
         "OTP One-Time Passphrase Generator [MD4]",
         "otp-md4 0 TeSt",
         "Computed MD4 for sequence 0, as six words."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeProfile(c.stored);
        start();
        type(EF_SECRET, c.secret);
        // Taken after the secret was typed, so that the messages compared below are those that
        // Compute caused.
        const std::size_t before = seen().size();
        click(PB_COMPUTE);
        EXPECT_EQ(text(EF_PASSPHRASE), c.passphrase);
        EXPECT_EQ(groupStates(hashGroup), c.hash);
        EXPECT_EQ(appSettings->getHashAlg(), c.hashAlg);
        EXPECT_EQ(desktop.title(dialog()), c.title);
        EXPECT_EQ(text(EF_PARAMS), c.paramsAfter);
        EXPECT_EQ(text(ST_STATUS), c.status);
        EXPECT_EQ(text(EF_SECRET), "");
        // The choice is made within the command, by the function that a
        // click's notification calls: no message of its own follows.
        EXPECT_EQ(
            std::vector<Seen>(seen().begin() + static_cast<std::ptrdiff_t>(before), seen().end()),
            (std::vector<Seen>{{WM_COMMAND, PB_COMPUTE}}));
        // And the profile keeps it.
        click(PB_EXIT);
        ASSERT_TRUE(quit);
        finish();
        // The Exit click set this flag. It is cleared here so that the check in the next pass
        // depends on that pass's own Exit click.
        quit = false;
        // Starts from what was stored and replaces two fields, so the comparison also proves that
        // display, line end, decrement and position went through the computation unchanged.
        StoredSettings stored = c.stored;
        stored.hashAlg = c.hashAlg;
        stored.params = c.paramsAfter;
        EXPECT_EQ(profileFile(), profile_text(stored));
    }
}

// A refusal says why in the status line and empties the secret and the
// passphrase fields; nothing else changes, not even with automatic
// decrement, and a refused server line chooses no algorithm.
TEST_F(MainDialog, ARefusedComputationSaysWhyAndEmptiesThePassphrase) {
    // Covers refusals at different stages: parameters that cannot be read, a number out of range,
    // a name that is no known algorithm, and good parameters with a stored algorithm that has no
    // button. The server lines start from SHA1, so "otp-md5 499", which names a known algorithm
    // but has no seed, must still leave 2 stored.
    const struct {
        const char *name;
        std::uint32_t hashAlg;
        const char *params;
        std::string status;
    } cases[] = {
        {"empty parameters", 1, "", notAChallenge},
        {"no sequence number", 1, "ke1234", notAChallenge},
        {"no seed", 1, "499", notAChallenge},
        {"seed before number", 1, "ke1234 499", notAChallenge},
        {"negative sequence", 1, "-1 ke1234", outOfRange},
        {"sequence beyond 31 bits", 1, "2147483648 ke1234", outOfRange},
        {"no algorithm of that number", 7, "499 ke1234",
         "Unknown stored algorithm: click MD4, MD5 or SHA1."},
        {"server line, unknown algorithm", 2, "otp-sha256 499 ke1234", unknownAlgorithm},
        {"server line, another unknown", 2, "otp-md6 499 ke1234 ext", unknownAlgorithm},
        {"server line without a seed", 2, "otp-md5 499", notAChallenge},
        {"server line out of range", 2, "otp-md5 2147483648 ke1234", outOfRange},
        {"server line, negative", 2, "otp-md5 -5 ke1234", outOfRange},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Automatic decrement is on in every case, so unchanged parameters afterwards show that a
        // refusal does not lower the number, even where "499 ke1234" itself is valid.
        storeProfile(StoredSettings{c.hashAlg, 0, 1, 1, {100, 100}, c.params});
        start();
        // Without an earlier passphrase the field would be empty anyway, and the check after
        // Compute could not show that the refusal emptied it.
        setText(EF_PASSPHRASE, "EARLIER PASSPHRASE");
        type(EF_SECRET, "This is a test.");
        const std::size_t before = seen().size();
        click(PB_COMPUTE);
        EXPECT_EQ(text(EF_SECRET), "");
        EXPECT_EQ(text(EF_PASSPHRASE), "");
        EXPECT_EQ(text(EF_PARAMS), c.params);
        EXPECT_EQ(text(ST_STATUS), c.status);
        EXPECT_EQ(appSettings->getHashAlg(), c.hashAlg);
        EXPECT_EQ(desktop.title(dialog()), plainTitle);
        EXPECT_EQ(seen().size(), before + 1) << "only the command itself";
        finish();
    }
}

// ----------------------------------------------------------- copy, fetch

TEST_F(MainDialog, CopyPutsTheEditedPassphraseWithItsLineEnd) {
    // A click, where there is one, changes the stored line end: the first case starts with a
    // carriage return and must copy without one. The last two click nothing and show that a stored
    // value is used directly, with 7 treated as no line end.
    const struct {
        const char *name;
        std::uint32_t stored; // appendStr at start
        ULONG click;          // 0: none
        const char *expected;
        const char *status;
    } cases[] = {
        {"nothing", 1, RB_NONE, "EDITED WORDS", "Copied the passphrase, with no line end."},
        {"carriage return", 0, RB_CR, "EDITED WORDS\r",
         "Copied the passphrase and a carriage return."},
        {"line feed", 0, RB_LF, "EDITED WORDS\n", "Copied the passphrase and a line feed."},
        {"stored line feed", 2, 0, "EDITED WORDS\n", "Copied the passphrase and a line feed."},
        {"stored value out of range", 7, 0, "EDITED WORDS",
         "Copied the passphrase, with no line end."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeProfile(StoredSettings{1, c.stored, 1, 0, {100, 100}, "499 ke1234"});
        start();
        if (c.click != 0) {
            click(c.click);
        }
        setText(EF_PASSPHRASE, "EDITED"); // as a computation shows it
        type(EF_PASSPHRASE, " WORDS");    // and the user's edit
        click(PB_COPY);
        EXPECT_EQ(desktop.clipboardContents(), std::optional<std::string>(c.expected));
        EXPECT_EQ(text(ST_STATUS), c.status);
        finish();
    }
}

// A copy that cannot be made leaves what the clipboard held, and says why.
TEST_F(MainDialog, ACopyOfNothingOrWithoutMemoryKeepsTheClipboard) {
    // The steps share one dialog and one clipboard. Two copies fail for different reasons and must
    // leave the user's text alone; the third then succeeds with the line feed stored here as 2.
    storeProfile(StoredSettings{1, 2, 1, 0, {100, 100}, "499 ke1234"});
    start();
    desktop.setClipboardText("the user's own text");
    click(PB_COPY); // no passphrase yet
    EXPECT_EQ(text(ST_STATUS), "No passphrase to copy: compute one first.");
    EXPECT_EQ(desktop.clipboardContents(), std::optional<std::string>("the user's own text"));

    setText(EF_PASSPHRASE, "BOND FOGY DRAB NE RISE MART");
    // The failure is meant for one allocation. The same click repeated below must succeed, which
    // shows that a failed copy leaves the passphrase in its field and the dialog usable.
    desktop.failNextSharedAllocation();
    click(PB_COPY);
    EXPECT_EQ(text(ST_STATUS), "Not enough memory to copy the passphrase.");
    EXPECT_EQ(desktop.clipboardContents(), std::optional<std::string>("the user's own text"));

    click(PB_COPY);
    EXPECT_EQ(text(ST_STATUS), "Copied the passphrase and a line feed.");
    EXPECT_EQ(desktop.clipboardContents(),
              std::optional<std::string>("BOND FOGY DRAB NE RISE MART\n"));
}

// A fetch that finds no text must leave "499 ke1234" in the field, whether the clipboard is empty,
// holds empty text or another format, or is refused; all four give the same status line. Text that
// is too long is still taken, but cut, and the status line says so.
TEST_F(MainDialog, FetchTakesParametersFromTheClipboardText) {
    const std::string long200(200, 'k');
    const std::string fetched = "Fetched the parameters from the clipboard.";
    const std::string no_text = "The clipboard holds no text; nothing was fetched.";
    const struct {
        const char *name;
        // A plain function pointer, which a lambda converts to only if it captures nothing. That
        // is why the clipboard text is handed in as an argument.
        void (*fill)(platform::HeadlessBackend &, const std::string &);
        std::string clipboard;
        std::string expected;
        std::string status;
    } cases[] = {
        {"text", [](auto &d, const std::string &t) { d.setClipboardText(t); }, "12 abc", "12 abc",
         fetched},
        {"longer than the field", [](auto &d, const std::string &t) { d.setClipboardText(t); },
         "9 " + long200, ("9 " + long200).substr(0, 127),
         "Fetched the challenge, cut to the field's 127 characters: check its seed."},
        {"empty text", [](auto &d, const std::string &t) { d.setClipboardText(t); }, "",
         "499 ke1234", no_text},
        {"nothing", [](auto &d, const std::string &) { d.clearClipboard(); }, "", "499 ke1234",
         no_text},
        {"another format", [](auto &d, const std::string &) { d.setClipboardOtherFormat(); }, "",
         "499 ke1234", no_text},
        {"refused", [](auto &d, const std::string &) { d.refuseClipboard(); }, "", "499 ke1234",
         no_text},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeProfile(StoredSettings{1, 0, 1, 0, {100, 100}, "499 ke1234"});
        start();
        desktop.reset();
        c.fill(desktop, c.clipboard);
        click(PB_FETCH);
        EXPECT_EQ(text(EF_PARAMS), c.expected);
        EXPECT_EQ(text(ST_STATUS), c.status);
        finish();
    }
}

// The whole login: a server's line on the clipboard, fetched, computed
// without editing, copied; the response is RFC 2289's for the seed in
// lower case.
TEST_F(MainDialog, AServerLineFromTheClipboardNeedsNoEditing) {
    // MD4 and other parameters are stored on purpose, so that MD5 and the sequence number 99 can
    // have come only from the fetched line. The line end is 1, hence the carriage return in the
    // copied response.
    storeProfile(StoredSettings{0, 1, 1, 1, {100, 100}, "12 old"});
    start();
    // The blank, carriage return and line feed at the end must not reach the field, while the
    // prompt before them stays and is later ignored by the computation.
    desktop.setClipboardText("otp-md5 99 TeSt ext, Response: \r\n");
    click(PB_FETCH);
    EXPECT_EQ(text(EF_PARAMS), "otp-md5 99 TeSt ext, Response:") << "the line, without its end";
    EXPECT_EQ(text(ST_STATUS), "Fetched the parameters from the clipboard.");
    type(EF_SECRET, "This is a test.");
    click(PB_COMPUTE);
    EXPECT_EQ(text(ST_STATUS), "Computed MD5 for sequence 99, as six words; 98 is next.");
    EXPECT_EQ(text(EF_PARAMS), "otp-md5 98 TeSt ext, Response:");
    click(PB_COPY);
    EXPECT_EQ(desktop.clipboardContents(),
              std::optional<std::string>("BAIL TUFT BITS GANG CHEF THY\r"));
    EXPECT_EQ(checked(RB_MD5), 1);
    EXPECT_EQ(desktop.title(dialog()), "OTP One-Time Passphrase Generator [MD5]");
}

// ------------------------------------------------------------------ input

TEST_F(MainDialog, TypingStopsAt127Characters) {
    storeProfile(StoredSettings{});
    start();
    // Three more than a field takes, so the last three must be dropped and the first 127 kept in
    // order.
    const std::string typed(130, 'a');
    for (const ULONG field : {EF_PARAMS, EF_SECRET, EF_PASSPHRASE}) {
        SCOPED_TRACE("field " + std::to_string(field));
        type(field, typed);
        // Larger than the limit being tested: with 256 bytes a result of 127 is the field's limit
        // and not that of the buffer. The count returned leaves out the terminating zero.
        char buffer[256] = "";
        EXPECT_EQ(WinQueryDlgItemText(dialog(), field, sizeof buffer, buffer), 127u);
        EXPECT_EQ(std::string(buffer), typed.substr(0, 127));
    }
}

// Tab follows a login: the parameters, the secret, Compute, Copy; each
// radio group is one stop, at its checked button. Shift+Tab goes back the
// same way.
TEST_F(MainDialog, TabFollowsTheLogin) {
    // These values decide which button of each group is its tab stop: 2 gives SHA1, 2 gives LF and
    // 0 gives hex. With other values the table below would need other buttons.
    storeProfile(StoredSettings{2, 2, 0, 0, {100, 100}, ""}); // SHA1, LF, hex
    start();
    const ULONG order[] = {EF_PARAMS,        EF_SECRET,     PB_COMPUTE, PB_COPY, PB_FETCH,
                           PB_DECREMENT,     EF_PASSPHRASE, RB_HEX,     RB_SHA1, RB_LF,
                           CK_AUTODECREMENT, PB_ABOUT,      PB_EXIT};
    constexpr std::size_t count = std::size(order);
    ASSERT_EQ(desktop.focused(), item(EF_PARAMS));
    // The focus is set anew before each key, so one wrong stop does not spoil the following ones.
    // The 13 stops form a ring: from index 12 Tab goes to 13 % 13 = 0, and from index 0 Shift+Tab
    // goes to (0 + 13 - 1) % 13 = 12. Adding count first keeps the unsigned index from going below
    // zero.
    for (std::size_t i = 0; i < count; ++i) {
        desktop.focus(item(order[i]));
        desktop.pressTab();
        EXPECT_EQ(desktop.focused(), item(order[(i + 1) % count])) << "Tab from " << order[i];
        desktop.focus(item(order[i]));
        desktop.pressBackTab();
        EXPECT_EQ(desktop.focused(), item(order[(i + count - 1) % count]))
            << "Shift+Tab from " << order[i];
    }
    // A radio button the arrows reached: the next Tab leaves its group.
    desktop.focus(item(RB_SHA1));
    // Down from SHA1, the last of its group, goes round to MD4. Tab must then leave for LF and not
    // step on to MD5.
    desktop.press(Key::down);
    desktop.pressTab();
    EXPECT_EQ(desktop.focused(), item(RB_LF));
    // The messages are handled after both keys, so the last one seen, MD4's, shows that Tab added
    // none behind it.
    pump();
    EXPECT_EQ(appSettings->getHashAlg(), 0u) << "the arrow chose MD4";
    EXPECT_EQ(seen().back(), (Seen{WM_CONTROL, RB_MD4})) << "and Tab chose nothing";
    EXPECT_FALSE(quit);
}

// An arrow key on a radio button checks the next one of its group, and
// the dialog stores the choice as it does for a click; no arrow leaves
// its group.
TEST_F(MainDialog, ArrowKeysChooseWithinEachGroup) {
    storeProfile(StoredSettings{0, 0, 1, 0, {100, 100}, ""});
    start();
    struct Step {
        ULONG click; // first, or 0
        Key key;
        ULONG focus; // and the button WM_CONTROL names
        const char *display, *hash, *append;
        std::uint32_t hashAlg, appendStr;
        std::int32_t dispWord;
        const char *algorithm; // in the title
    };
    // The rows build on each other: one without a click goes on from the button the previous row
    // reached. Both ends of a group wrap, so Down from SHA1 gives MD4 and Up from MD4 gives SHA1.
    // Left acts like Up, and Right like Down.
    const Step steps[] = {
        {RB_MD4, Key::down, RB_MD5, "1 0", "0 1 0", "0 0 1", 1, 0, 1, "MD5"},
        {0, Key::right, RB_SHA1, "1 0", "0 0 1", "0 0 1", 2, 0, 1, "SHA1"},
        {0, Key::down, RB_MD4, "1 0", "1 0 0", "0 0 1", 0, 0, 1, "MD4"}, // not to CR
        {0, Key::up, RB_SHA1, "1 0", "0 0 1", "0 0 1", 2, 0, 1, "SHA1"},
        {0, Key::left, RB_MD5, "1 0", "0 1 0", "0 0 1", 1, 0, 1, "MD5"},
        {RB_HEX, Key::down, RB_WORDS, "1 0", "0 1 0", "0 0 1", 1, 0, 1, "MD5"}, // not to MD4
        {0, Key::up, RB_HEX, "0 1", "0 1 0", "0 0 1", 1, 0, 0, "MD5"},
        {RB_NONE, Key::right, RB_CR, "0 1", "0 1 0", "1 0 0", 1, 1, 0, "MD5"},
        {0, Key::right, RB_LF, "0 1", "0 1 0", "0 1 0", 1, 2, 0, "MD5"},
        {0, Key::left, RB_CR, "0 1", "0 1 0", "1 0 0", 1, 1, 0, "MD5"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE("to " + std::to_string(step.focus));
        if (step.click != 0) { // as a desktop reports a click: focus, then the click
            desktop.focus(item(step.click));
            click(step.click);
        }
        // Counted after the optional click, whose own message must not be mistaken for the
        // arrow's.
        const std::size_t before = seen().size();
        desktop.press(step.key);
        pump();
        EXPECT_EQ(desktop.focused(), item(step.focus));
        // Exactly one message may come from an arrow, naming the newly checked button; the one
        // that loses its check reports nothing. A second message would run the dialog's handling
        // of a choice twice.
        ASSERT_EQ(seen().size(), before + 1);
        EXPECT_EQ(seen().back(), (Seen{WM_CONTROL, static_cast<USHORT>(step.focus)}));
        EXPECT_EQ(groupStates(displayGroup), step.display);
        EXPECT_EQ(groupStates(hashGroup), step.hash);
        EXPECT_EQ(groupStates(appendGroup), step.append);
        EXPECT_EQ(appSettings->getHashAlg(), step.hashAlg);
        EXPECT_EQ(appSettings->getAppendStr(), step.appendStr);
        EXPECT_EQ(appSettings->getDispWord(), step.dispWord);
        EXPECT_EQ(desktop.title(dialog()), std::string(plainTitle) + " [" + step.algorithm + "]");
    }
    EXPECT_EQ(checked(CK_AUTODECREMENT), 0);
}

// Enter does what the login needs where the focus is: in the parameters
// it moves on to the secret, in the secret it computes, on a push button
// it presses that button; elsewhere it does nothing. Space presses a
// focused push button too.
TEST_F(MainDialog, EnterAndSpaceDoWhatTheirControlAsks) {
    constexpr const char *computed = "BOND FOGY DRAB NE RISE MART";
    // Enter in a field arrives as WM_CONTROL with the field's number, on a push button as
    // WM_COMMAND; on a radio button or the check box nothing arrives. "OLD" afterwards means that
    // nothing was computed, and the empty text after Decrement that lowering the number drops the
    // passphrase belonging to the old one.
    const struct {
        ULONG focus;
        bool space; // Space, else Enter
        std::vector<Seen> messages;
        const char *passphrase; // afterwards
        bool secretKept;
        ULONG focusAfter;
    } cases[] = {
        {EF_PARAMS, false, {{WM_CONTROL, EF_PARAMS}}, "OLD", true, EF_SECRET},
        {EF_SECRET, false, {{WM_CONTROL, EF_SECRET}}, computed, false, PB_COPY},
        {EF_PASSPHRASE, false, {{WM_CONTROL, EF_PASSPHRASE}}, "OLD", true, EF_PASSPHRASE},
        {PB_COMPUTE, false, {{WM_COMMAND, PB_COMPUTE}}, computed, false, PB_COPY},
        {PB_COMPUTE, true, {{WM_COMMAND, PB_COMPUTE}}, computed, false, PB_COPY},
        {PB_COPY, false, {{WM_COMMAND, PB_COPY}}, "OLD", true, PB_COPY},
        {PB_COPY, true, {{WM_COMMAND, PB_COPY}}, "OLD", true, PB_COPY},
        {PB_DECREMENT, false, {{WM_COMMAND, PB_DECREMENT}}, "", true, PB_DECREMENT},
        {RB_MD5, false, {}, "OLD", true, RB_MD5},
        {CK_AUTODECREMENT, false, {}, "OLD", true, CK_AUTODECREMENT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("focus on " + std::to_string(c.focus) + (c.space ? ", Space" : ", Enter"));
        storeProfile(StoredSettings{1, 0, 1, 0, {100, 100}, "499 ke1234"});
        start();
        setText(EF_PASSPHRASE, "OLD");
        type(EF_SECRET, "This is a test.");
        desktop.focus(item(c.focus));
        const std::size_t before = seen().size();
        if (c.space) {
            desktop.pressSpace();
        } else {
            desktop.pressEnter();
        }
        pump();
        EXPECT_EQ(
            std::vector<Seen>(seen().begin() + static_cast<std::ptrdiff_t>(before), seen().end()),
            c.messages);
        EXPECT_EQ(text(EF_PASSPHRASE), c.passphrase);
        EXPECT_EQ(text(EF_SECRET), c.secretKept ? "This is a test." : "");
        EXPECT_EQ(desktop.focused(), item(c.focusAfter));
        EXPECT_EQ(groupStates(hashGroup), "0 1 0") << "a focused radio button stays as it was";
        EXPECT_EQ(checked(CK_AUTODECREMENT), 0) << "and so does the check box";
        EXPECT_FALSE(quit);
        finish();
    }
}

// ---------------------------------------------------------------- closing

enum class Route { exitButton, escapeKey, systemMenu };

// The names also become part of the test names, where GoogleTest does not accept blanks, hence
// "ExitButton" in one word. The return after the switch serves a value that is none of the three.
const char *route_name(Route route) {
    switch (route) {
    case Route::exitButton:
        return "ExitButton";
    case Route::escapeKey:
        return "EscapeKey";
    case Route::systemMenu:
        return "SystemMenu";
    }
    return "Unknown";
}

// GoogleTest finds this function through its argument's type, so it must stay in the namespace of
// Route. Messages then show a name such as EscapeKey instead of the raw value.
void PrintTo(Route route, std::ostream *out) {
    *out << route_name(route);
}

class Closing : public MainDialogTest, public ::testing::WithParamInterface<Route> {};

// Each route stores the same values, in the same order of messages: the
// position and the parameters are in the settings when WM_QUIT comes, and
// the profile is written only when the settings go.
TEST_P(Closing, StoresPositionAndParametersBeforeQuitting) {
    // Everything stored here is changed before the close, options, parameters and position alike,
    // so a value that was not saved would show in the final comparison.
    const StoredSettings stored{0, 0, 1, 0, {100, 100}, "499 ke1234"};
    storeProfile(stored);
    start();
    click(RB_SHA1);
    click(RB_CR);
    click(RB_HEX);
    click(CK_AUTODECREMENT);
    // Typing adds to what the field holds, so the old text has to go first for "77 route" to stand
    // alone.
    desktop.clear(item(EF_PARAMS));
    type(EF_PARAMS, "77 route");
    desktop.dragFrame(dialog(), 321, -12);
    const std::size_t before = seen().size();

    std::vector<Seen> expected;
    // The button and Escape come in as commands and lead to WM_CLOSE, where the system menu starts
    // directly. All three routes thus meet in that message, and the checks after the switch are
    // the same for them.
    switch (GetParam()) {
    case Route::exitButton:
        desktop.click(item(PB_EXIT));
        expected = {{WM_COMMAND, PB_EXIT}, {WM_CLOSE, 0}};
        break;
    case Route::escapeKey:
        desktop.pressEscape();
        expected = {{WM_COMMAND, DID_CANCEL}, {WM_CLOSE, 0}};
        break;
    case Route::systemMenu:
        desktop.closeFromSystemMenu(dialog());
        expected = {{WM_CLOSE, 0}};
        break;
    }
    ASSERT_TRUE(pump());
    EXPECT_EQ(std::vector<Seen>(seen().begin() + static_cast<std::ptrdiff_t>(before), seen().end()),
              expected);
    // The settings in memory already hold the new values at this point, while the file still has
    // the old text, even for the options clicked earlier. Finish is what brings the two together.
    EXPECT_EQ(appSettings->getPosition().x, 321);
    EXPECT_EQ(appSettings->getPosition().y, -12);
    EXPECT_STREQ(appSettings->getParams(), "77 route");
    EXPECT_EQ(profileFile(), profile_text(stored)) << "written before the loop ended";

    finish();
    EXPECT_EQ(profileFile(), profile_text(StoredSettings{2, 1, 0, 1, {321, -12}, "77 route"}));
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, Closing,
                         ::testing::Values(Route::exitButton, Route::escapeKey, Route::systemMenu),
                         [](const auto &info) { return std::string(route_name(info.param)); });

// WM_QUIT ends the loop without a WM_CLOSE, and it is the close that takes over position and
// parameters. The dragged position and the typed text are therefore lost, while SHA1, written at
// the click, is saved as 2.
TEST_F(MainDialog, AQuitFromElsewhereKeepsPositionAndParametersAsLoaded) {
    const StoredSettings stored{0, 0, 1, 0, {250, 150}, "499 ke1234"};
    storeProfile(stored);
    start();
    click(RB_SHA1);
    type(EF_PARAMS, " more");
    desktop.dragFrame(dialog(), 10, 10);
    WinPostMsg(dialog(), WM_QUIT, MPVOID, MPVOID);
    ASSERT_TRUE(pump());
    finish();
    EXPECT_EQ(profileFile(), profile_text(StoredSettings{2, 0, 1, 0, {250, 150}, "499 ke1234"}));
}

TEST_F(MainDialog, AFirstRunWritesEveryKeyInOrder) {
    start(); // no profile yet: it is made, empty
    // Empty text and a missing file are different results here: the optional must hold a string,
    // so the file has to exist once the dialog has started.
    ASSERT_EQ(profileFile(), std::optional<std::string>(""));
    click(PB_EXIT);
    ASSERT_TRUE(quit);
    finish();
    // Nothing was clicked but Exit, so these are the first-run values. The display value is 1,
    // words, while both hash and line end are 0, and the empty parameters are written too.
    EXPECT_EQ(profileFile(), profile_text(StoredSettings{0, 0, 1, 0, {100, 100}, ""}));
}

} // namespace
} // namespace apptest
