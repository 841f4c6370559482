// The hand-off to the outside securities-lending program "Lenbo32": started
// by toolbar command 8030 from the installation's program folder (never
// through the current folder or PATH), handed the log-in details of the
// trader logged on, told of a password change and told to close first thing
// when the workstation closes.
//
// The log-in block in TSLogIn_mapfile carries the member and trader ids; its
// password bytes stay zero. The password reaches only the program kdp started,
// through the one-time token "PROFILE/slblogon.token" (mode 0600), removed
// when taken, after KDP_WAIT_SLB_TOKEN_MS, and at exit.
//
// Nothing waits on the window thread: the search for the program's window
// (KDP_WAIT_SLB_WINDOW_MS, 10 s) and the two steps of the open sequence
// (KDP_WAIT_SLB_STEP_MS, 2 s) run on timers of the main window, and the close
// notice is sent with a time-out (KDP_WAIT_SLB_CLOSE_MS, 2 s).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"
#include "platform/kernel/process.h"

// The program's command line: the program (found in the installation folder
// only) and its one argument.
inline constexpr std::string_view kSlbCommandLine = "Lenbo32.exe ./SLB.ini";
inline constexpr std::string_view kSlbProgram = kSlbCommandLine.substr(0, kSlbCommandLine.find(' '));
inline constexpr std::string_view kSlbArgument = kSlbCommandLine.substr(kSlbCommandLine.find(' ') + 1);
inline constexpr std::string_view kSlbWindowClass = "SLBWndClass";
inline constexpr uint32_t kSlbRight = 0x100000;  // the log-on reply's rights word
inline constexpr int kSlbCommand = 8030;
// What the platform's start-up show flag is here: a variable the started
// program reads (SW_SHOWMINIMIZED).
inline constexpr const char* kStartShowVariable = "KDP_START_SHOW";

struct LendingState {
  platform::Hwnd mainWindow = 0;
  std::filesystem::path installFolder;
  platform::Hwnd slbWindow = 0;
  platform::Process process;  // held until the workstation ends
  enum class Step { kIdle, kFindingWindow, kDetails, kLoggedOn } step = Step::kIdle;
  platform::TimePoint windowDeadline{};
  platform::TimePoint tokenDeadline{};
  bool tokenWritten = false;
  // The trader's ids, password and rights word, from their owners.
  uint32_t memberId = 0, traderId = 0, rights = 0;
  std::string password;
};

LendingState& Lending();
void ResetLending();

// 1 when the lending window was found or the program started, else 0.
int StartSlbProgram();
// The details handed over for `code` (1131 after log-on, 1133/1134 after a
// password change, else a refresh); the last notice's result, 0 without the mapping.
int SendLogInToSlb(int32_t code);
// 1 when a lending window was found and told to close, else 0.
int CloseSlbProgram();
void NotifySlbOfPasswordChange(int32_t code);
// Toolbar command 8030.
void OpenLendingProgram();
// At the end: the started program's handle closed (the program reaped when it
// has ended), and a token no one took removed.
void ReleaseLendingProgram();
