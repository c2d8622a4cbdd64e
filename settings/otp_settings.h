// The user's choices and the last challenge parameters, kept between runs in
// the private profile "VORLIX.ini", application "VORLIX".
#pragma once

#include "platform/api/os2def.h"
#include "settings/choices.h"

#include <cstdint>
#include <optional>
#include <string>

// The program's one settings object, reached through appSettings. Creating
// it reads the profile; destroying it writes the profile back. appAnchor
// must be valid for both.
class OtpSettings {
  public:
    // How the object keeps the profile: read when it is made and written
    // back when it goes (the window's), or only read (the command line's:
    // a missing profile is then not made and nothing is ever written). The
    // window's object holds the profile open from the one to the other, so
    // that the write-back tells the keys the user changed from those left
    // as read, which keep what another window may have saved meanwhile.
    enum class ProfileAccess { readWrite, readOnly };

    explicit OtpSettings(ProfileAccess access = ProfileAccess::readWrite);
    virtual ~OtpSettings();
    OtpSettings(const OtpSettings &) = delete;
    OtpSettings &operator=(const OtpSettings &) = delete;

    // Sets every field from the profile, or from the defaults (MD4, nothing
    // appended, six words, no automatic decrement, position (100, 100), an
    // empty params) for a missing key; the same but with automatic
    // decrement on when the profile cannot be opened. A stored value is
    // kept as stored, in range or not; one shorter than its field is read
    // as a little-endian number of its own width, one longer counts as
    // missing. Used by the constructor.
    void loadProfile();
    // Writes the six keys in the order HashAlg, AppendStr, DispWord,
    // AutoDecrement, POINT, Params, and closes the profile; nothing when
    // the profile could not be opened at the load or the object only
    // reads it. Used by the destructor.
    void saveProfile();

    // Whether the settings of this run are written back at its end: false
    // when the load could not open or read the profile (the window's
    // object has then said why on standard error), and for an object that
    // only reads.
    bool profileKept() const { return profile_ != NULLHANDLE; }
    // Why the load could not open or read the profile, as "PATH: REASON";
    // empty when it read it, and when there was none to read (an object
    // that only reads, of a profile not made yet).
    const std::string &profileFailure() const { return profileFailure_; }

    // Replaces params by an owned copy of text and returns the copy.
    const char *setParams(const char *text);
    // "MD4", "MD5", "SHA1" for hashAlg 0, 1, 2; null for any other value.
    const char *algorithmName() const;
    // "", "\r", "\n" for appendStr 0, 1, 2; null for any other value.
    const char *appendText() const;

    // The fields as the choices they stand for: a hashAlg or appendStr that
    // no row of choices.h holds is none, any non-zero dispWord is six
    // words. The writers store the choice's number.
    std::optional<Algorithm> algorithm() const;
    std::optional<LineEnd> lineEnd() const;
    Form form() const;
    void setAlgorithm(Algorithm algorithm);
    void setLineEnd(LineEnd line_end);
    void setForm(Form form);

    std::uint32_t getHashAlg() const { return hashAlg; }
    std::uint32_t getAppendStr() const { return appendStr; }
    std::int32_t getDispWord() const { return dispWord; }
    std::int32_t getAutoDecrement() const { return autoDecrement; }
    POINTL getPosition() const { return position; }
    const char *getParams() const { return params; }

    void setHashAlg(std::uint32_t value) { hashAlg = value; }
    void setAppendStr(std::uint32_t value) { appendStr = value; }
    void setDispWord(std::int32_t value) { dispWord = value; }
    void setAutoDecrement(std::int32_t value) { autoDecrement = value; }
    void setPosition(std::int32_t x, std::int32_t y) { position = {x, y}; }

  private:
    // Every field gets its value from loadProfile. The six fields carry the
    // names the design gives them, without the underscore of other
    // private members.
    // NOLINTBEGIN(readability-identifier-naming)
    std::uint32_t hashAlg{};      // an Algorithm's number: 0 MD4, 1 MD5, 2 SHA1
    std::uint32_t appendStr{};    // a LineEnd's number: 0 nothing, 1 CR, 2 LF
    std::int32_t dispWord{};      // non-zero: six words; 0: hexadecimal
    std::int32_t autoDecrement{}; // non-zero: lower the sequence after each computation
    char *params = nullptr;       // owned; never null after construction
    POINTL position{};            // main dialog's lower-left corner, desktop pixels
    // NOLINTEND(readability-identifier-naming)
    ProfileAccess access_;
    HINI profile_ = NULLHANDLE; // the window's profile, open from the load to the save
    std::string profileFailure_;
};
