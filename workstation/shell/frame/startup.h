// WinMain: the workstation's start-up from its one argument to the message
// loop, and the small routines around it (the start-failure report, the wait
// for the companions' windows, the version handshakes, the closing of what an
// earlier run left behind).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"
#include "platform/window/types.h"

// The argument as the site file name: every "*" sets the queue-status flag
// and ends the name there. False (after its box) for an empty or too long name.
bool TakeSiteArgument(std::string_view argument);
// "./Narv.ini" -> "<installation>/Narv.ini".
std::string JoinSiteFilePath(const std::string& installFolder, const std::string& siteFileName);

// The text of a failed companion start; empty for code 16 (handled apart).
std::string StartFailureText(std::string_view program, int code);
int ReportStartFailure(std::string_view program, int code);

// Starts a companion from the installation (its process id goes to the
// companions' record); false after the start-failure report.
bool StartCompanion(std::string_view program, std::string_view reportName, const std::vector<std::string>& arguments);
// A companion's window once it exists, within the companion window wait; 0 after it.
platform::Hwnd WaitForCompanionWindow(std::string_view className);

// Waits (on the clock, KDP_WAIT_COMPANION_WINDOW_MS, 20 s) for Zelm's and
// Kolvin's windows; 1 when both were found, else 0 after the box.
int FindHelperWindows();
// The handshakes over zelmverchk_msgmapfile and kolvinverchk_msgmapfile: 1
// when the companion answered its version; 0 after the box.
int CheckZelmVersion();
int CheckKolvinVersion();

// No .NET Framework exists here: 2 (the key is missing), with "" in `out`.
int DetectDotNet4(char* out);
// Ends every running program of this namespace with that image name.
void KillProcessByName(std::string_view imageName);
// Closes at most one gateway window ("RORADE Ver" in its title) left running.
void CloseStaleGaqWindows();

// Waits (KDP_WAIT_GATEWAY_WINDOW_MS, 20 s) for the started gateway's window:
// it writes GAQPort before it makes it, so Zelm reads the port in use.
bool WaitForGatewayWindow();
// Shown over the log-on box when the gateway's window did not come in time;
// Retry waits again.
inline constexpr std::string_view kGatewayNotStartedText =
    "Gateway (Gaqd) Not Started In Time\n\nRetry To Wait For It Again";

// The start-up's waits for the companions grow with the machine's load: the
// base wait times the load per processor, at least 1 and at most
// kLoadWaitBound.
inline constexpr double kLoadWaitBound = 4.0;
platform::Duration LoadScaledWait(platform::Duration base, double load, int processors);
platform::Duration LoadScaledWait(platform::Duration base);

// Reaps every started companion that has ended and logs its end once: name,
// process id and exit code or signal. With `waitUpTo`, waits that long on the
// clock for the rest to end too. The number still running.
int ReapEndedCompanions(std::optional<platform::Duration> waitUpTo = std::nullopt);

// The whole start-up; returns the exit code.
int WinMain(platform::HInstance instance, const std::string& commandLine);
