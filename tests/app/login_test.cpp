// A login with the main dialog: the keyboard's way through it, what takes
// a passphrase off show and what keeps it, Compute without a secret or
// with one a server may refuse, Fetch's choice of challenge, and what the
// fields refuse.
#include "tests/app/app_fixture.h"

#include "resources/otpdlg2.h"
#include "settings/otp_settings.h"

#include <functional>
#include <string>

namespace apptest {
namespace {

using platform::Key;

// RFC 2289's MD5 vector for "This is a test." and the seed TeSt (in lower
// case) at 99.
constexpr const char *md5Test99 = "BAIL TUFT BITS GANG CHEF THY";
constexpr const char *startHint = "Fetch or type the challenge, then type your secret pass phrase.";

using Login = MainDialogTest;

// The whole login from the keyboard: the challenge typed, Tab, the
// secret, Enter (computes), Enter (copies).
TEST_F(Login, TheKeyboardAloneLogsIn) {
    storeProfile(StoredSettings{1, 2, 1, 1, {100, 100}, ""});
    start();
    EXPECT_EQ(text(ST_STATUS), startHint);
    ASSERT_EQ(desktop.focused(), item(EF_PARAMS));
    desktop.type(desktop.focused(), "otp-md5 99 TeSt ext");
    desktop.pressTab();
    desktop.type(desktop.focused(), "This is a test.");
    desktop.pressEnter();
    pump();
    EXPECT_EQ(text(EF_PASSPHRASE), md5Test99);
    desktop.pressEnter();
    pump();
    EXPECT_EQ(desktop.clipboardContents(),
              std::optional<std::string>(std::string(md5Test99) + "\n"));
    EXPECT_EQ(text(EF_PARAMS), "otp-md5 98 TeSt ext");
    EXPECT_EQ(text(ST_STATUS), "Copied the passphrase and a line feed.");

    // Enter in the parameters goes on to the secret instead of Tab.
    desktop.focus(item(EF_PARAMS));
    desktop.pressEnter();
    pump();
    desktop.type(desktop.focused(), "This is a test.");
    desktop.pressEnter();
    pump();
    EXPECT_EQ(text(EF_PASSPHRASE), engine_passphrase("98 test", "This is a test."));
    EXPECT_EQ(desktop.focused(), item(PB_COPY));
}

// The passphrase on show is always that of the parameters and choices on
// show: every change of what it came from takes it away, and nothing else
// does. The automatic decrement keeps it: it is the answer for the number
// just used.
TEST_F(Login, WhatTheShownPassphraseCameFromIsOnShowWithIt) {
    using Act = std::function<void()>;
    const struct {
        const char *name;
        Act act;
        bool kept;
    } cases[] = {
        {"typing in the parameters", [this] { type(EF_PARAMS, " "); }, false},
        {"clearing them",
         [this] {
             desktop.clear(item(EF_PARAMS));
             pump();
         },
         false},
        {"a paste into them", [this] { paste(EF_PARAMS, "x"); }, false},
        {"Fetch",
         [this] {
             desktop.setClipboardText("otp-md5 98 TeSt ext");
             click(PB_FETCH);
         },
         false},
        {"-1", [this] { click(PB_DECREMENT); }, false},
        {"another form", [this] { click(RB_HEX); }, false},
        {"another algorithm", [this] { click(RB_SHA1); }, false},
        {"the arrows to another algorithm",
         [this] {
             desktop.focus(item(RB_MD5));
             press(Key::down);
         },
         false},
        // What changes nothing of it.
        {"the form it is in", [this] { click(RB_WORDS); }, true},
        {"its algorithm", [this] { click(RB_MD5); }, true},
        {"a line end", [this] { click(RB_CR); }, true},
        {"the automatic decrement's box", [this] { click(CK_AUTODECREMENT); }, true},
        {"typing a secret", [this] { type(EF_SECRET, "x"); }, true},
        {"Copy", [this] { click(PB_COPY); }, true},
        {"a Fetch that finds nothing",
         [this] {
             desktop.setClipboardText("login: alice");
             click(PB_FETCH);
         },
         true},
        {"a Fetch of a passphrase",
         [this] {
             desktop.setClipboardText(md5Test99);
             click(PB_FETCH);
         },
         true},
        {"Compute without a secret", [this] { click(PB_COMPUTE); }, true},
        {"editing the passphrase itself", [this] { type(EF_PASSPHRASE, "!"); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeProfile(StoredSettings{1, 0, 1, 0, {100, 100}, "99 test"});
        start();
        type(EF_SECRET, "This is a test.");
        click(PB_COMPUTE);
        ASSERT_EQ(text(EF_PASSPHRASE), md5Test99);
        c.act();
        const std::string shown = text(EF_PASSPHRASE);
        if (c.kept) {
            EXPECT_EQ(shown.substr(0, std::string(md5Test99).size()), md5Test99);
        } else {
            EXPECT_EQ(shown, "");
        }
        finish();
    }
}

TEST_F(Login, TheAutomaticDecrementKeepsThePassphraseAndSaysWhatIsNext) {
    storeProfile(StoredSettings{1, 0, 0, 1, {100, 100}, "99 test"});
    start();
    type(EF_SECRET, "This is a test.");
    click(PB_COMPUTE);
    EXPECT_EQ(text(EF_PASSPHRASE), "50FE 1962 C496 5880"); // RFC 2289's, for 99
    EXPECT_EQ(text(EF_PARAMS), "98 test");
    EXPECT_EQ(text(ST_STATUS), "Computed MD5 for sequence 99, in hex; 98 is next.");
    type(EF_SECRET, "This is a test.");
    click(PB_COMPUTE);
    EXPECT_EQ(text(EF_PASSPHRASE),
              engine_passphrase("98 test", "This is a test.", Algorithm::md5, Form::hex));
    EXPECT_EQ(text(ST_STATUS), "Computed MD5 for sequence 98, in hex; 97 is next.");
}

// Compute needs a secret: without one nothing is computed, lowered or
// stored. A secret that computes but that a server may not take is said
// of in the status line: shorter than RFC 2289 asks, or with bytes above
// 127, whose eighth bit the computation clears (so does a seed's).
TEST_F(Login, ComputeWithoutASecretOrWithOneAServerMayRefuse) {
    const std::string computed99 = "Computed SHA1 for sequence 99, as six words; 98 is next.";
    const std::string short_word = " RFC 2289 asks for a secret of at least 10 characters.";
    const std::string eight_bit =
        " Non-ASCII was cut to 7 bits: servers that keep 8 will refuse this.";
    const struct {
        const char *name;
        const char *params;
        std::string secret;
        std::string passphrase; // afterwards; the earlier one was "EARLIER"
        const char *paramsAfter;
        std::uint32_t hashAlg; // stored afterwards; MD5 before
        std::string status;
        ULONG focus;
    } cases[] = {
        {"no secret", "otp-sha1 99 alpha1", "", "EARLIER", "otp-sha1 99 alpha1", 1,
         "Type your secret pass phrase first.", EF_SECRET},
        {"a secret of 10 characters", "otp-sha1 99 alpha1", "0123456789",
         engine_passphrase("99 alpha1", "0123456789", Algorithm::sha1), "otp-sha1 98 alpha1", 2,
         computed99, PB_COPY},
        {"a secret of 9", "otp-sha1 99 alpha1", "012345678",
         engine_passphrase("99 alpha1", "012345678", Algorithm::sha1), "otp-sha1 98 alpha1", 2,
         computed99 + short_word, PB_COPY},
        {"a secret of one character", "otp-sha1 99 alpha1", "x",
         engine_passphrase("99 alpha1", "x", Algorithm::sha1), "otp-sha1 98 alpha1", 2,
         computed99 + short_word, PB_COPY},
        // 0xC3 0xA9 computes as 0x43 0x29: "C)".
        {"an accented secret", "otp-sha1 99 alpha1", "caf\xC3\xA9 au lait",
         engine_passphrase("99 alpha1", "cafC) au lait", Algorithm::sha1), "otp-sha1 98 alpha1", 2,
         computed99 + eight_bit, PB_COPY},
        {"an accented seed", "99 s\xC3\xA9\x65\x64", "This is a test.",
         engine_passphrase("99 sC)ed", "This is a test."), "98 s\xC3\xA9\x65\x64", 1,
         "Computed MD5 for sequence 99, as six words; 98 is next." + eight_bit, PB_COPY},
        {"short and accented", "99 test", "\xC3\xA9t\xC3\xA9",
         engine_passphrase("99 test", "C)tC)"), "98 test", 1,
         "Computed MD5 for sequence 99, as six words; 98 is next. Short for RFC 2289, and "
         "non-ASCII cut to 7 bits: servers may refuse it.",
         PB_COPY},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeProfile(StoredSettings{1, 0, 1, 1, {100, 100}, c.params});
        start();
        setText(EF_PASSPHRASE, "EARLIER");
        type(EF_SECRET, c.secret);
        click(PB_COMPUTE);
        EXPECT_EQ(text(EF_PASSPHRASE), c.passphrase);
        EXPECT_EQ(text(EF_PARAMS), c.paramsAfter);
        EXPECT_EQ(text(EF_SECRET), "");
        EXPECT_EQ(desktop.text(item(ST_STATUS)), c.status);
        EXPECT_EQ(desktop.focused(), item(c.focus));
        EXPECT_EQ(appSettings->getHashAlg(), c.hashAlg);
        click(PB_EXIT);
        ASSERT_TRUE(quit);
        EXPECT_STREQ(appSettings->getParams(), c.paramsAfter) << "what the profile gets";
        finish();
        quit = false;
    }
}

// Fetch takes the first line with a server's challenge, else the first
// plain one; it refuses a passphrase, and says when it cut a text or
// found nothing. A fetch that takes nothing changes nothing.
TEST_F(Login, FetchTakesAChallengeOrSaysWhyNot) {
    const std::string fetched = "Fetched the parameters from the clipboard.";
    const auto line = [](int n) {
        return "Fetched the challenge from line " + std::to_string(n) + " of the clipboard.";
    };
    const std::string passphrase = "The clipboard holds a passphrase, not a challenge.";
    const std::string none = "The clipboard holds no challenge; nothing was fetched.";
    const std::string cut =
        "Fetched the challenge, cut to the field's 127 characters: check its seed.";
    const std::string seed200(200, 'k');
    const std::string banner(300, '=');
    const struct {
        const char *name;
        std::string clipboard;
        std::string params; // empty: as before ("12 old")
        std::string status;
    } cases[] = {
        {"one plain line", "499 ke1234", "499 ke1234", fetched},
        {"a server's line with its end", "otp-md5 99 TeSt ext\r\n", "otp-md5 99 TeSt ext", fetched},
        {"a login: the server's line", "login: alice\notp-md5 497 lo2763 ext, Response:",
         "otp-md5 497 lo2763 ext, Response:", line(2)},
        {"the challenge within a line", "331 Response to otp-sha1 99 alpha1 required.\n",
         "otp-sha1 99 alpha1 required.", line(1)},
        {"a server's line before a plain one", "99 test\r\notp-md4 5 x\r\n", "otp-md4 5 x",
         line(2)},
        {"a plain line among others", "Welcome\r\rPassword:\n  499 ke1234  \n", "499 ke1234",
         line(4)},
        {"below a long banner", banner + "\n" + banner + "\notp-md5 7 far", "otp-md5 7 far",
         line(3)},
        {"an otp- that a word runs into", "xotp-md5 5 x", "", none},
        {"an unknown algorithm", "otp-sha256 499 ke1234", "", none},
        {"no challenge", "login: alice\nPassword:", "", none},
        {"white space only", " \r\n\t", "", none},
        {"our own hex passphrase", "50FE 1962 C496 5880", "", passphrase},
        {"hex, grouped otherwise", "50fe1962 c4965880\r\n", "", passphrase},
        {"hex in one run", "50FE1962C4965880", "", passphrase},
        {"six words", md5Test99, "", passphrase},
        {"six words in lower case, after word:", "word: bail tuft bits gang chef thy", "",
         passphrase},
        {"hex after hex:", "hex:50FE 1962 C496 5880", "", passphrase},
        {"a passphrase before a plain line", "50FE 1962 C496 5880\n99 test", "", passphrase},
        {"a server's line after a passphrase", "50FE 1962 C496 5880\notp-md5 99 test",
         "otp-md5 99 test", line(2)},
        {"fifteen hex digits: a challenge", "5 FE1962C4965880", "5 FE1962C4965880", fetched},
        {"five words", "BAIL TUFT BITS GANG CHEF", "", none},
        {"a seed too long for the field", "9 " + seed200, ("9 " + seed200).substr(0, 127), cut},
        {"a server's line too long", "otp-md5 9 " + seed200,
         ("otp-md5 9 " + seed200).substr(0, 127), cut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeProfile(StoredSettings{1, 0, 1, 0, {100, 100}, "12 old"});
        start();
        setText(EF_PASSPHRASE, "EARLIER");
        desktop.setClipboardText(c.clipboard);
        click(PB_FETCH);
        const bool taken = !c.params.empty();
        EXPECT_EQ(text(EF_PARAMS), taken ? c.params : "12 old");
        EXPECT_EQ(text(ST_STATUS), c.status);
        EXPECT_EQ(text(EF_PASSPHRASE), taken ? "" : "EARLIER");
        finish();
    }
}

// What does not fit a field is said: typing stops at the limit, a paste
// into the parameters is cut, one into the secret is refused whole (a
// secret cut short would give a wrong passphrase without a word).
TEST_F(Login, WhatTheFieldsRefuseIsSaid) {
    const struct {
        const char *name;
        ULONG field;
        bool paste;
        std::size_t before; // characters in the field first
        std::size_t added;
        std::size_t after;
        const char *status;
    } cases[] = {
        {"typing past the parameters' limit", EF_PARAMS, false, 120, 10, 127,
         "The parameters field holds at most 127 characters; the rest was cut."},
        {"a paste into the parameters, cut", EF_PARAMS, true, 120, 10, 127,
         "The parameters field holds at most 127 characters; the rest was cut."},
        {"typing past the secret's limit", EF_SECRET, false, 120, 10, 127,
         "Refused: the secret field holds at most 127 characters."},
        {"a paste into the secret that does not fit", EF_SECRET, true, 0, 200, 0,
         "Refused: the secret field holds at most 127 characters."},
        {"a paste into a secret that has some", EF_SECRET, true, 100, 28, 100,
         "Refused: the secret field holds at most 127 characters."},
        {"a paste into the secret that fits", EF_SECRET, true, 100, 27, 127, startHint},
        {"typing past the passphrase's limit", EF_PASSPHRASE, false, 127, 1, 127,
         "The passphrase field holds at most 127 characters; the rest was cut."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeProfile(StoredSettings{});
        start();
        desktop.clear(item(c.field));
        type(c.field, std::string(c.before, 'a'));
        if (c.paste) {
            paste(c.field, std::string(c.added, 'b'));
        } else {
            type(c.field, std::string(c.added, 'b'));
        }
        char buffer[256] = "";
        EXPECT_EQ(WinQueryDlgItemText(dialog(), c.field, sizeof buffer, buffer), c.after);
        EXPECT_EQ(text(ST_STATUS), c.status);
        finish();
    }
}

} // namespace
} // namespace apptest
