// yemra's windows: the main window of class `YemraClass`, the start dialog
// DRIVEBOX, the child dialog MAINBOX with the menu and the downloaded files,
// and the failed-files box FAILBOX; `WinMain`, the start-up and shut-down.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace yemra {

inline constexpr const char* kYemraCaption = "YEMRA32   DOWNLOAD PROGRAM FOR WINDOWS 2000, VERSION 8.00";
// The background of the main window and of its boxes, behind their labels.
inline constexpr platform::ColorRef kYemraBackground = platform::RGB(62, 116, 139);

extern const platform::DialogTemplate DRIVEBOX;
extern const platform::DialogTemplate MAINBOX;
extern const platform::DialogTemplate FAILBOX;

intptr_t DriveBoxProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
intptr_t MainBoxProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
intptr_t FailBoxProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
platform::LResult YemraWndProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);

// DRIVEBOX's check of the typed drive: the error text, or "" with `letter`.
std::string CheckDriveText(std::string_view typed, char* letter);

// The folder a drive letter stands for: [DRIVES] <letter> of "Yemra32.ini"
// (a folder, relative ones below the working folder), by default the
// folder of that letter's name in the working folder.
std::filesystem::path DriveFolder(char letter, const std::filesystem::path& workingFolder);

// `SetWorkingPaths`: the working folder (the current folder), "newrels"
// below it (created) and `InstallRoot` for the letter.
void SetWorkingPaths(char letter);

// The start-up after the main window exists (steps 2 to 8); false ends the
// program.
bool StartYemra(platform::Hwnd mainWindow);

// Steps 4 to 8 once the drive is chosen: paths, log-in settings, host,
// MAINBOX and the main menu.
bool ConnectAndShowMenu(platform::Hwnd mainWindow);

// Registers `YemraClass` and creates the main window (its start-up runs
// from its first message).
platform::Hwnd CreateYemraWindow();

// Starts `DownloadThread` for the selected item of list 1005, when none runs.
void StartDownload();
// The download thread's work for one item (also run directly by tests).
void RunSelectedItem(int entryIndex);
// Asks a running download to stop between blocks and waits for it, pumping
// the window thread's messages, at most `bound`; true when it ended.
bool StopDownloadThread(std::chrono::milliseconds bound);
// The program's close (EXIT, the window's close, an end request): with a
// download running it asks it to stop, cancels its transfer and ends the
// boxes it has open (a settlement box waiting on the window thread), then
// destroys the main window once the thread has ended or the shut-down bound
// has passed, from the window's own message loop rather than inside a box's.
void CloseYemra();

// The program: registers `YemraClass`, creates the main window, runs the
// message loop; the quit message's parameter.
int WinMain();

// The program's own lines for a KDP_INSPECT dump: menu shown, downloaded
// files, failed files, counters.
void AddYemraInspectSection();

}  // namespace yemra
