// `WinMain`, the main window of class `YemraClass`, the start-up, the
// download thread and the shut-down.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "common/ini_file.h"
#include "platform/files/install_path.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/diagnostics.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/inspect.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "yemra/actions/menu_actions.h"
#include "yemra/hosts/download_hosts.h"
#include "yemra/hosts/yemra_login.h"
#include "yemra/menu/menu_file.h"
#include "yemra/shell/main_box_ops.h"
#include "yemra/shell/window_calls.h"
#include "yemra/shell/yemra_ids.h"
#include "yemra/shell/yemra_state.h"
#include "yemra/shell/yemra_windows.h"

namespace fs = std::filesystem;
using namespace platform;

namespace yemra {
namespace {

// Runs the program from window creation to exit around one shared state object, `Yemra()`.
// WM_CREATE posts a start message whose handler shows the dialogs, picks the host and fills the
// menu; `StartDownload` then hands the selected entry to a worker thread, one at a time. The
// window thread reads `downloadThreads` (1 while a download runs) and answers through
// `stopRequested`. A close during a download keeps the message loop going until the worker has
// ended or a deadline has passed, and WM_DESTROY joins the worker before the session, log-in and
// boxes go.
constexpr uint32_t kStartMessage = WM_USER + 78;
// How long shut-down waits for the download thread (KDP_WAIT_YEMRA_SHUTDOWN_MS).
// Every wait the thread makes is bounded or given up on the stop request
// within about a second, so it ends well inside this.
std::chrono::milliseconds ShutDownBound() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      ConfiguredWait("YEMRA_SHUTDOWN", std::chrono::seconds(10)));
}

// Copies the chosen entry into `s.current`, dispatches its action and puts the controls back for
// the next choice. An index outside the menu skips the copy, and the action then runs with what
// `s.current` already holds.
void DownloadThread(int entryIndex) {
  YemraState& s = Yemra();
  SetStatusLine("DOWNLOADING FILES .PLEASE WAIT..");
  const Menu& menu = s.menus[static_cast<size_t>(s.currentMenu)];
  if (entryIndex >= 0 && static_cast<size_t>(entryIndex) < menu.size()) {
    const MenuEntry& entry = menu[static_cast<size_t>(entryIndex)];
    s.current.remote = entry.remote;
    // `toupper` is undefined for negative values other than EOF, so each char passes through
    // unsigned char first. The remote name alone is raised ("smdate" becomes "SMDATE"); the local
    // name keeps its case.
    for (char& c : s.current.remote) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s.current.local = entry.local;
    s.current.action = entry.action;
  }
  // The action is given copies, so nothing it does to these two strings reaches `s.current`.
  std::string remote = s.current.remote, local = s.current.local;
  const bool ok = DispatchMenuAction(s.current.action, remote, local, 0);
  // Read after the action has run: an action that changes `currentMenu` is judged by the menu it
  // leaves behind, and the main menu (0) gets no Back button.
  const bool submenu = s.currentMenu > 0;
  if (!ok) {
    SetStatusLine(s.failureText);
    ShowFileName("");
    ShowBytes(-1);
    if (submenu) EnableBack(true);
    FocusMenuList();
    // Only a failure zeroes the counters here; after a success they keep what the action last
    // showed.
    ResetTransferCounters();
  } else {
    FocusMenuList();
    ShowFileName("");
    ShowBytes(-1);
    // A list that stopped part-way still succeeds; what stopped it is shown.
    SetStatusLine(s.failureText.empty() ? "Double click to download files" : s.failureText);
    if (submenu) EnableBack(true);
  }
  // Must stay the last step. The window thread takes 0 as leave to join this thread and destroy
  // the windows that the lines above still write to.
  s.downloadThreads.store(0);
}

// Draws the connecting text until MAINBOX exists. BeginPaint and EndPaint are called even when
// nothing is drawn, because they mark the area as painted; without them WM_PAINT would keep coming
// back.
void PaintStartText(Hwnd hwnd) {
  PaintStruct paint{};
  const Hdc dc = BeginPaint(hwnd, &paint);
  if (dc && !Yemra().mainBox) {
    SetBkColor(dc, kYemraBackground);
    TextOut(dc, 250, 100, " CONNECTING TO HOST, PLEASE WAIT...");
  }
  EndPaint(hwnd, &paint);
}

}  // namespace

fs::path DriveFolder(char letter, const fs::path& workingFolder) {
  const std::string ini =
      ResolveInstallPath("Yemra32.ini", PathOrigin::kSystem, workingFolder).path.string();
  const std::string key(1, letter);
  char value[512] = {};
  ReadIniValue("DRIVES", key.c_str(), "", value, sizeof value, ini.c_str());
  const std::string folder = value;
  // With letter Q and working folder /w, a missing or empty entry gives /w/Q, an entry "data"
  // gives /w/data, and an entry "/srv/q" is used as it stands.
  if (folder.empty()) return workingFolder / key;
  const fs::path path(folder);
  return path.is_absolute() ? path : workingFolder / path;
}

void SetWorkingPaths(char letter) {
  YemraState& s = Yemra();
  std::error_code ec;
  // The error_code overloads report a failure in `ec` instead of throwing, and a "newrels" folder
  // that already exists is no error. The working folder has to be set first, since both other
  // paths are built from it.
  s.workingFolder = fs::current_path(ec);
  s.newrelsFolder = s.workingFolder / "newrels";
  fs::create_directory(s.newrelsFolder, ec);
  s.driveLetter = letter;
  s.installRoot = DriveFolder(letter, s.workingFolder);
}

void RunSelectedItem(int entryIndex) { DownloadThread(entryIndex); }

void StartDownload() {
  YemraState& s = Yemra();
  const Hwnd list = GetDlgItem(s.mainBox, kMenuList);
  const LResult selected = SendMessage(list, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL answers -1 when no row is selected.
  if (selected < 0) return;
  EnableBack(false);
  if (s.downloadThreads.load() != 0) return;
  // The entry's index comes from the row's item data, not from the row number, so whatever fills
  // the list has to set that data.
  const int entry = static_cast<int>(SendMessage(list, LB_GETITEMDATA, static_cast<WParam>(selected), 0));
  // A thread that has finished stays joinable until it is joined, and assigning over a joinable
  // std::thread ends the program. The counter is 0 here, so this join waits for little more than
  // the thread's return.
  if (s.downloadThread.joinable()) s.downloadThread.join();
  // Set before the thread starts. Set afterwards, it could overwrite the 0 of a very short
  // download, and every later download would be turned away.
  s.downloadThreads.store(1);
  s.downloadThread = std::thread(DownloadThread, entry);
}

namespace {

constexpr uintptr_t kCloseTimer = 78;

// Follows the whole owner chain, so a box opened on top of another box of the main window counts
// as well.
bool OwnedByMainWindow(Hwnd hwnd) {
  const Hwnd main = Yemra().mainWindow;
  for (Hwnd owner = GetWindow(hwnd, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER))
    if (owner == main) return true;
  return false;
}

// Every box the download asked for (a settlement box, its message boxes) is
// ended unanswered: the download sees the stop and goes no further.
void EndDownloadBoxes() {
  const YemraState& s = Yemra();
  for (Hwnd box : GetTopLevelWindows())
    if (box != s.mainBox && box != s.failBox && OwnedByMainWindow(box)) EndDialog(box, IDCANCEL);
}

void AskDownloadToStop() {
  YemraState& s = Yemra();
  // The flag goes up before the transfer is cancelled and the boxes are ended, so a download
  // released from either finds the stop already requested. Repeating the call does no harm; the
  // close timer makes it on each tick.
  s.stopRequested.store(true);
  if (s.ftp) s.ftp->Cancel();
  EndDownloadBoxes();
}

}  // namespace

void CloseYemra() {
  YemraState& s = Yemra();
  if (s.downloadThreads.load() == 0) {
    DestroyWindow(s.mainWindow);
    return;
  }
  // The deadline is fixed by the first close request. Closing again while the download winds down
  // asks it to stop once more but neither extends the wait nor restarts the timer.
  if (!s.closeBy) {
    s.closeBy = Now() + ShutDownBound();
    SetTimer(s.mainWindow, kCloseTimer, 50, nullptr);
  }
  AskDownloadToStop();
}

bool StopDownloadThread(std::chrono::milliseconds bound) {
  YemraState& s = Yemra();
  // Not joinable means that no download was started or the last one was already joined. One that
  // has finished but was not joined goes on below, where the wait ends at once and the join
  // collects it.
  if (!s.downloadThread.joinable()) return true;
  AskDownloadToStop();
  // Messages are handled during the wait because the worker changes windows that belong to this
  // thread; a plain join could leave each thread waiting for the other.
  const bool ended = PumpUntil([&s] { return s.downloadThreads.load() == 0; }, Now() + bound);
  if (ended) {
    s.downloadThread.join();
    // Lowered again so that a later download does not start out already stopped.
    s.stopRequested.store(false);
  } else {
    // Still running: nothing it may be using is torn down under it.
    Diagnostic("yemra: the download did not stop within %lld ms", static_cast<long long>(bound.count()));
  }
  return ended;
}

bool StartYemra(Hwnd mainWindow) {
  YemraState& s = Yemra();
  // 1.
  ShowWindow(mainWindow, SW_MAXIMIZE);
  InitCommonControls();
  InvalidateRect(mainWindow, nullptr, true);
  UpdateWindow(mainWindow);
  // 2.
  s.failBox = CreateDialog(FAILBOX, mainWindow, FailBoxProc);
  // The program goes on without the failed-files box; a missing MAINBOX, by contrast, ends the
  // start-up.
  if (!s.failBox) MessageBox(mainWindow, "Failed to Create 'FAIL BOX'", "ERROR", MB_OK | MB_ICONEXCLAMATION);
  else ShowWindow(s.failBox, SW_HIDE);
  // 3. (DRIVEBOX reads the notice key from the working folder.)
  std::error_code ec;
  s.workingFolder = fs::current_path(ec);
  // Any result but 1, a dialog that could not be created included, makes the start message's
  // handler destroy the main window.
  if (DialogBox(DRIVEBOX, mainWindow, DriveBoxProc) != 1) return false;
  return ConnectAndShowMenu(mainWindow);
}

bool ConnectAndShowMenu(Hwnd mainWindow) {
  YemraState& s = Yemra();
  // 4.
  SetWorkingPaths(s.driveLetter);
  std::string error;
  // Refused log-in settings are logged and the start-up carries on; the connection attempt below
  // decides whether it can continue.
  if (!ReadYemraLogin(s.workingFolder, s.login, &error)) Diagnostic("yemra: FTP log-in settings refused: %s", error.c_str());
  // 5.
  if (!ConnectAndGetMenu(ChooseDownloadHost())) {
    MessageBox(mainWindow, "Connection to Host failed ", "ERROR", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // 6.
  s.mainBox = CreateDialog(MAINBOX, mainWindow, MainBoxProc);
  if (!s.mainBox) {
    MessageBox(mainWindow, "Dialog creation failed", "", MB_OK);
    return false;
  }
  // 7.
  FilterMenuFile(s.workingFolder / "menu.dat", s.mainHost);
  LoadMenuFile(s.workingFolder / "menufile.dat");
  ShowCurrentMenu();
  // 8.
  FocusMenuList();
  SetStatusLine("Double Click To Download Files");
  ShowWindow(mainWindow, SW_MAXIMIZE);
  ResetTransferCounters();
  s.failedCount = 0;
  ShowFailedCount();
  return true;
}

LResult YemraWndProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  YemraState& s = Yemra();
  switch (message) {
    case WM_CREATE:
      s.mainWindow = hwnd;
      s.windowThread = std::this_thread::get_id();
      // Posted rather than called, because WM_CREATE arrives while CreateWindow is still running.
      // The start-up, with its modal dialog, thus begins in the message loop, after `WinMain` has
      // the handle and has shown the window.
      if (s.runStartUp) PostMessage(hwnd, kStartMessage, 0, 0);
      return 0;
    case kStartMessage:
      if (!StartYemra(hwnd)) DestroyWindow(hwnd);
      return 0;
    case kRunOnWindowMessage:
      if (const auto* work = reinterpret_cast<const std::function<void()>*>(lParam)) (*work)();
      return 0;
    case WM_PAINT:
      PaintStartText(hwnd);
      return 0;
    case WM_ACTIVATE:
      if (s.mainBox) SetFocus(GetDlgItem(s.mainBox, kMenuList));
      return 0;
    case WM_CLOSE:
      CloseYemra();
      return 0;
    case WM_TIMER:
      if (wParam != kCloseTimer) return 0;
      // A box the download opened since is ended too; the window goes once
      // the thread has ended or the bound has passed.
      if (s.downloadThreads.load() != 0 && Now() < *s.closeBy) {
        AskDownloadToStop();
        return 0;
      }
      KillTimer(hwnd, kCloseTimer);
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // After a close request the wait is what remains of its deadline, not a fresh bound: 3 s
      // left gives 3000 ms, and a deadline passed 40 ms ago gives 0 instead of -40. A window
      // destroyed without such a request, as after a failed start-up, gets the full bound.
      if (!StopDownloadThread(s.closeBy ? std::max(std::chrono::milliseconds(0),
                                                   std::chrono::duration_cast<std::chrono::milliseconds>(*s.closeBy - Now()))
                                        : ShutDownBound())) {
        // A thread past its bound keeps its handles: the program ends at once
        // without closing them (the system does), instead of freeing them
        // under it.
        WipeYemraLogin(s.login);
        std::_Exit(1);
      }
      // From here on no download thread exists, so the session it used can be closed and the
      // log-in wiped.
      CloseDownloadSession();
      WipeYemraLogin(s.login);
      if (s.mainBox) DestroyWindow(s.mainBox);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

void AddYemraInspectSection() {
  AddInspectSection("yemra", [] {
    std::vector<std::string> lines;
    const std::function<void()> collect = [&lines] {
      const YemraState& s = Yemra();
      lines.push_back("menu=" + std::to_string(s.currentMenu));
      const Menu& menu = s.menus[static_cast<size_t>(s.currentMenu)];
      for (size_t i = 0; i < menu.size(); ++i)
        lines.push_back("item " + std::to_string(i) + " code=" + std::to_string(menu[i].action) + " caption=" +
                        menu[i].caption);
      for (const DownloadedFileRecord& r : s.downloaded)
        lines.push_back("downloaded " + r.name + " size=" + std::to_string(r.size) + " times=" + std::to_string(r.times));
      for (const std::string& name : s.failedNames) lines.push_back("failed " + name);
      lines.push_back("remaining=" + std::to_string(s.filesRemaining) + " total=" + std::to_string(s.totalFiles) +
                      " failedCount=" + std::to_string(s.failedCount));
      lines.push_back("downloading=" + std::to_string(s.downloadThreads.load()));
    };
    // The state is read on the window thread. A caller already on it, or one with no window left
    // to send to, collects directly.
    if (OnTheWindowThread() || !IsWindow(Yemra().mainWindow)) {
      collect();
    } else {
      LResult result = 0;
      SendMessageTimeout(Yemra().mainWindow, kRunOnWindowMessage, 0, reinterpret_cast<LParam>(&collect),
                         SMTO_NORMAL, 2000, &result);
    }
    return lines;
  });
}

Hwnd CreateYemraWindow() {
  // The images are registered before LoadIcon below asks for 111 by the same number.
  AddImageResource(ImageKind::kIcon, MAKEINTRESOURCE(111), {32, 32});
  AddImageResource(ImageKind::kBitmap, MAKEINTRESOURCE(117), {24, 24});
  WndClass wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = YemraWndProc;
  wc.hIcon = LoadIcon(0, MAKEINTRESOURCE(111));
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.hbrBackground = CreateSolidBrush(kYemraBackground);
  wc.lpszClassName = "YemraClass";
  // Registered once per program (WinMain is given no previous instance).
  static const bool registered = RegisterClass(wc) != 0;
  // `registered` is static, so a failed registration is remembered as well and later calls also
  // end here.
  if (!registered) return 0;
  return CreateWindow("YemraClass", kYemraCaption, WS_OVERLAPPEDWINDOW, 0, 0, CW_USEDEFAULT,
                      CW_USEDEFAULT, 0, 0, 0, nullptr);
}

int WinMain() {
  const Hwnd window = CreateYemraWindow();
  if (!window) return 0;
  ShowWindow(window, SW_SHOWNORMAL);
  // UpdateWindow paints at once, so the connecting text is on screen before the loop takes up the
  // posted start message.
  UpdateWindow(window);
  AddYemraInspectSection();
  return RunMessageLoop();
}

}  // namespace yemra
