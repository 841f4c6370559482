// dorvik32's shell: the single instance `ZezivevOzare`, the main window of
// class `PrntWndClass` with its toolbar of sixteen toggles, the accelerators
// `RUDOVOZACC`, one creator per report dialog, dialog routing and shut-down.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "dorvik/shell/report_table.h"
#include "platform/kernel/instance_lock.h"
#include "platform/window/accelerator.h"
#include "platform/window/types.h"

namespace dorvik {

inline constexpr const char* kInstanceName = "ZezivevOzare";
inline constexpr const char* kMainClass = "PrntWndClass";
inline constexpr const char* kMainCaption = "DORVIK32  REPORT PRINTER, VERSION 8.00";
inline constexpr int kToolbarId = 178;
inline constexpr const char* kStandInText = "Not available in this version";

struct ShellState {
  platform::Hwnd mainWindow = 0;
  platform::Hwnd toolbar = 0;
  std::array<platform::Hwnd, kReportCount> dialogs{};
  platform::InstanceLock lock;
  platform::HAccel accelerators = 0;
};

ShellState& Shell();

bool RegisterPrntWndClass();
platform::LResult PrntWndProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);
platform::Hwnd CreateReportToolbar(platform::Hwnd mainWindow);
// Offers a queued message to each open report dialog in the routing order.
bool RouteDialogMessage(platform::Message* msg);
// The toolbar command of one report: creates and shows its dialog, or
// destroys it.
void ToggleReportDialog(int command);
// The accelerator table RUDOVOZACC's entries, in their order.
std::vector<platform::Accel> ReportAccelerators();

// True for the rows whose dialog is built (the others are stand-ins).
bool IsBuiltReport(size_t row);
// The templates not built in this version ("not built in this version: X").
std::vector<std::string> StandInTemplates();

// dorvik32's log (LogFiles/dorvik32.log of the installation).
void DorvikLog(const std::string& line);

// The program: lock, class, window, accelerators, loop; the quit code.
int WinMain();

}  // namespace dorvik
