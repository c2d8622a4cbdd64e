// What the window-system tests share: a few small dialog templates, a
// dialog procedure that records every message it gets, and a fixture with
// an anchor block, a queue and the headless desktop.
#pragma once

#include "platform/api/pmwin.h"
#include "platform/backends/headless/headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

// Templates (programResources of the test program).
inline constexpr ULONG DLG_FORM = 10; // modeless, every kind of control
inline constexpr ULONG DLG_BOX = 20;  // for WinDlgBox: OK and another button
inline constexpr ULONG DLG_SYSMODAL = 30;
inline constexpr ULONG DLG_HIDDEN = 40;  // no WS_VISIBLE
inline constexpr ULONG DLG_DEFAULT = 50; // EF_NAME, PB_OTHER, DID_OK (BS_DEFAULT), CK_OPT
inline constexpr ULONG ICON_TEST = 3;

// Controls of DLG_FORM, in template order.
inline constexpr LONG ST_LABEL = -1;
inline constexpr LONG EF_NAME = 101;
inline constexpr LONG EF_SECRET = 102; // ES_UNREADABLE
inline constexpr LONG PB_GO = 103;
inline constexpr LONG GB_ONE = 104;
inline constexpr LONG RB_A = 105;
inline constexpr LONG RB_B = 106;
inline constexpr LONG RB_C = 107;
inline constexpr LONG GB_TWO = 108;
inline constexpr LONG RB_X = 109;
inline constexpr LONG RB_Y = 110;
inline constexpr LONG CK_OPT = 111;
inline constexpr LONG PB_HIDDEN = 112; // tab stop, not visible
inline constexpr LONG PB_OFF = 113;    // tab stop, disabled
inline constexpr LONG ST_ICON = 3;
inline constexpr LONG RB_PLAIN = 114;    // BS_RADIOBUTTON: the owner checks it
inline constexpr LONG EF_READONLY = 115; // ES_READONLY

// Controls of DLG_BOX, DLG_SYSMODAL and DLG_DEFAULT.
inline constexpr LONG PB_OTHER = 201;

// A message as the recording procedure saw it, in words, so that a
// failing comparison shows the whole sequence readably.
std::string describe(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

struct Recorder {
    std::vector<std::string> messages;
    // Called for every message; returns the procedure's result, or
    // nothing to let WinDefDlgProc answer.
    std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT &)> hook;
    // Messages of these dialogs are recorded (0: every dialog).
    HWND only = NULLHANDLE;
};

Recorder &recorder();

// Records the message (WM_INITDLG also records whether the frame was
// visible then), lets the hook answer, else returns WinDefDlgProc's answer.
MRESULT recording_procedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    HWND load(ULONG id, PFNWP procedure = recording_procedure, PVOID params = nullptr);
    // Dispatches every waiting message without waiting for input.
    void pump();
    // Runs the loop of a program until WM_QUIT or the end of input.
    void run();
    HWND item(HWND dialog, LONG id) const {
        return WinWindowFromID(dialog, static_cast<ULONG>(id));
    }
    int queryCheck(HWND dialog, LONG id) const;
    std::string text(HWND window) const;
    std::vector<std::string> &messages() { return recorder().messages; }

    platform::HeadlessBackend &desktop = platform::headless();
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
};

} // namespace test
