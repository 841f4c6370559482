// What the stub companions share: their settings, the transcript and the
// window they run. A stub stands under a companion's real name in a staged
// installation ("Sub Systems/Zelm", "Sub Systems/Kolvin", "Gaqd"), makes the
// window the workstation waits for, answers the version check and writes one
// transcript line for everything it receives, so an end-to-end test can read
// the start order and the shut-down sequence of the whole installation.
//
// Settings, from the environment first, else from "StubCompanions.ini"
// (section "Stub") in the working folder, which the stager writes:
//   KDP_STUB_TRANSCRIPT      / Transcript     the file the lines are appended to
//   KDP_STUB_ZELM_VERSION    / ZelmVersion    what AM_ZELMVERCHK answers (16)
//   KDP_STUB_KOLVIN_VERSION  / KolvinVersion  what AM_KOLVINVERCHK answers (11)
//   KDP_STUB_ZELM_CONNECT    / ZelmConnect    AM_CONNECT_REQ answer: "up" (link
//                                             ready), "down" (no link), else none
//   KDP_STUB_SLB_APPEAR      / SlbAppear      the lending stub's window: "late"
//                                             (after 3 s), "never", else at once
//   KDP_STUB_SLB_HANG        / SlbHang        "1": the lending stub hangs on its
//                                             close notice (10 s)
//   KDP_STUB_SLB_PASSWORD    / SlbPassword    what the lending stub's hand-over
//                                             is compared with
//   KDP_STUB_SLB_NEW_PASSWORD / SlbNewPassword the password a change is to hand
//                                             over ("handover=new")
//
// Transcript lines: "<program> <event> [numbers]\n", one write each on a file
// opened for appending, so the lines of several stubs interleave whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"

namespace stubpeers {

inline constexpr const char* kTranscriptVariable = "KDP_STUB_TRANSCRIPT";
inline constexpr const char* kZelmVersionVariable = "KDP_STUB_ZELM_VERSION";
inline constexpr const char* kKolvinVersionVariable = "KDP_STUB_KOLVIN_VERSION";
inline constexpr const char* kZelmConnectVariable = "KDP_STUB_ZELM_CONNECT";
inline constexpr const char* kSlbAppearVariable = "KDP_STUB_SLB_APPEAR";
inline constexpr const char* kSlbHangVariable = "KDP_STUB_SLB_HANG";
inline constexpr const char* kSlbPasswordVariable = "KDP_STUB_SLB_PASSWORD";
inline constexpr const char* kSlbNewPasswordVariable = "KDP_STUB_SLB_NEW_PASSWORD";
inline constexpr const char* kStubSettingsFile = "StubCompanions.ini";
inline constexpr const char* kStubSettingsSection = "Stub";

// The gateway's window as the real gateway makes it (gaqd/windows).
inline constexpr const char* kGaqdClass = "GaqdWndClass";
inline constexpr const char* kGaqdTitle = "RORADE Ver 68.00 [MemberId :- KDP]";

struct StubSettings {
  std::string transcript;  // empty: no transcript
  int32_t zelmVersion = 16;
  int32_t kolvinVersion = 11;
  std::string zelmConnect;  // "up", "down" or empty
  std::string slbAppear;    // "late", "never" or empty
  bool slbHang = false;
  std::string slbPassword;
  std::string slbNewPassword;
};

// Reads the settings: each from its variable when set, else from the file in
// `folder` (the working folder when empty). A version that is not a number
// keeps its default and is reported on stderr.
StubSettings ReadStubSettings(const std::string& folder = {});

// Appends "<program> <event>\n" to `path`; false when it cannot.
bool AppendTranscript(const std::string& path, std::string_view program, std::string_view event);

// The name of a message the stubs know ("AM_ZELMVERCHK", "WM_CLOSE"), else its number.
std::string MessageName(uint32_t message);

// The transaction code of the request in request slot `slot` (1..5) of the
// workstation's request mapping; -1 when the mapping or the slot is not there.
int32_t RequestCodeInSlot(int64_t slot);

// Writes the transcript line and ends the process with `exitCode` on
// SIGTERM: the workstation ends the gateway that way.
void EndOnTerminate(const std::string& transcriptPath, std::string_view program, int exitCode);

// A stub's own messages: true when it handled `message`; everything else
// gets the common handling below.
using StubHandler = bool (*)(platform::Hwnd, uint32_t message, platform::WParam, platform::LParam);

// The window a stub runs and how it closes.
struct StubWindow {
  std::string_view program;    // the transcript's first word
  std::string_view className;  // public, so the workstation finds it
  std::string_view title;
  uint32_t style;
  int show;                     // ShowWindow's command
  bool refuseCloseWhileWorkstation;  // Zelm and Kolvin keep running while kdp's window exists
  StubHandler handle;
};

// Runs the stub: writes `startLine`, starts the cross-process channel and the
// SIGTERM end, makes the window and runs its loop; common handling writes a
// line for WM_CLOSE (refused or not), WM_QUERYENDSESSION, the first
// WM_DESTROY (which ends the loop) and every private message. Returns the
// loop's exit code, 1 when the window cannot be made.
int RunStubCompanion(const StubWindow& window, const StubSettings& settings, std::string_view startLine = "start");

// One transcript line of the running stub.
void StubLog(std::string_view event);

// "<wParam> <lParam>" as the transcript writes them.
std::string StubNumbers(platform::WParam wParam, platform::LParam lParam);

}  // namespace stubpeers
