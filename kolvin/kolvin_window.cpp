/*
 * Runs the receiver's window, whose messages drive the whole program. Creating the window installs
 * the hooks, reads the settings and opens the logs; later messages bring the version check, the
 * start of the link, the socket notices and the shut-down. The handlers share the one state from
 * KolvinProgram() and run on the window's thread. Decoder threads ask for boxes and announce
 * records through two hooks that post messages, so they do not wait for either.
 */
#include "kolvin/kolvin_window.h"

#include <memory>
#include <string>

#include "ipc/private_messages.h"
#include "ipc/window_names.h"
#include "kolvin/kolvin_link.h"
#include "kolvin/kolvin_state.h"
#include "platform/files/install_path.h"
#include "platform/kernel/diagnostics.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

namespace kolvin {
namespace {

constexpr const char* kMenuName = "MainWinUdpMenu";
// A box asked for by a decoder thread, shown by the window's thread (boxes
// belong to the thread that runs the windows); lParam: a BoxRequest it deletes.
constexpr uint32_t kShowBoxMessage = 0x0400 + 3425;

// Holds copies of the texts, because the views given to the box hook need not outlive the call.
struct BoxRequest {
  std::string text;
  std::string caption;
  uint32_t type;
};

platform::Hwnd FindKdpWindow() { return platform::FindWindow(ipc::kWorkstationClass, ""); }

// Hooks that are already set stay, so a test can put in its own beforehand. Must run on the
// window's thread, whose id the box hook keeps for its comparison.
void InstallProgramHooks(KolvinState& state, platform::Hwnd hwnd) {
  state.window = hwnd;
  if (!state.box) {
    const platform::ThreadId windowThread = platform::CurrentThreadId();
    state.box = [hwnd, windowThread](std::string_view text, std::string_view caption, uint32_t type) {
      if (platform::CurrentThreadId() == windowThread) {
        platform::MessageBox(hwnd, text, caption, type);
        return;
      }
      auto* request = new BoxRequest{std::string(text), std::string(caption), type};
      // Once posted, the request belongs to the kShowBoxMessage handler; if posting fails it is
      // still owned here and must be deleted.
      if (!platform::PostMessage(hwnd, kShowBoxMessage, 0, reinterpret_cast<platform::LParam>(request))) {
        platform::Diagnostic("Kolvin: box not shown: %s", request->text.c_str());
        delete request;
      }
    };
  }
  if (!state.notice) {
    // Posted from the decoder threads; the workstation's window is found once.
    state.notice = [&state](platform::WParam ring, platform::LParam param) {
      platform::PostMessage(state.workstationWindow, ipc::AM_BCAST_READY, ring, param);
    };
  }
}

void OnCreate(KolvinState& state, platform::Hwnd hwnd) {
  // Comes first because reading the settings and opening the logs are both given the box hook.
  InstallProgramHooks(state, hwnd);
  if (state.folder.empty()) state.folder = platform::InstallationFolder();
  ReadFeedSettings(state.folder, state.settings, state.box.function());
  state.workstationWindow = FindKdpWindow();
  if (state.workstationWindow == 0) {
    state.box("KOLVIN : KDP Main Application Not Active", "Error", platform::MB_OK | platform::MB_ICONERROR);
    // Posted rather than handled on the spot, so the window's creation and the opening of the logs
    // finish before the shut-down runs.
    platform::PostMessage(hwnd, platform::WM_DESTROY, 0, 0);
  }
  state.logs.Open(state.folder, state.box.function());
}

// After kFailed the window stays, and the Connect command can try the start again.
void Start(KolvinState& state, platform::Hwnd hwnd) {
  if (StartBroadcast(state) == StartResult::kDestroyWindow) platform::PostMessage(hwnd, platform::WM_DESTROY, 0, 0);
}

}  // namespace

platform::LResult KolvinWndProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam) {
  KolvinState& state = KolvinProgram();
  switch (message) {
    case platform::WM_CREATE: OnCreate(state, hwnd); return 0;
    case ipc::AM_FEED_EQT_SOCKET:
    case ipc::AM_FEED_QEL_SOCKET:
    case ipc::AM_FEED_DER_SOCKET:
    case ipc::AM_FEED_EQT2_SOCKET:
      // The feed number comes from the distance to the first message, so the four must be
      // consecutive and in feed order: first message plus 2 is feed 3.
      ReceiveDatagram(state, static_cast<platform::Socket>(wParam), lParam,
                      static_cast<int>(message - ipc::AM_FEED_EQT_SOCKET) + 1);
      return 0;
    case ipc::AM_START_LINK: Start(state, hwnd); return 0;
    case platform::WM_COMMAND:
      // The low 16 bits hold the command's id; the high bits tell where it came from and are
      // masked off.
      if ((wParam & 0xFFFF) == kConnectCommand) Start(state, hwnd);
      return 0;
    case ipc::AM_KOLVINVERCHK: KolvinVersionCheck(state); return 0;
    case platform::WM_CLOSE:
      // Searched for anew instead of using the handle kept at creation, since the workstation may
      // have ended in the meantime.
      if (FindKdpWindow() != 0) {
        state.box("KOLVIN : Application still active", "NARV", platform::MB_OK | platform::MB_ICONWARNING);
      } else {
        platform::PostMessage(hwnd, platform::WM_DESTROY, 0, 0);
      }
      return 0;
    case platform::WM_QUERYENDSESSION:
      state.box("KOLVIN : Application still active\n\nQuit NARV before quitting from Windows", "NARV",
                platform::MB_OK | platform::MB_ICONWARNING);
      // Returning 0 to this message refuses the end of the Windows session.
      return 0;
    case kShowBoxMessage: {
      // Takes over the request posted by the box hook, so it is freed once the box is closed.
      std::unique_ptr<BoxRequest> request(reinterpret_cast<BoxRequest*>(lParam));
      if (request) platform::MessageBox(hwnd, request->text, request->caption, request->type);
      return 0;
    }
    case platform::WM_DESTROY:
      // The workstation sends it directly, and a failed start posts it: the
      // shut-down runs once.
      if (!state.stopping) {
        // Set before StopBroadcast, so a WM_DESTROY that arrives during the shut-down does not
        // start it again.
        state.stopping = true;
        StopBroadcast(state);
        platform::PostQuitMessage(0);
      }
      return 0;
    default: return platform::DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Returns 0 if the class or the window cannot be made. WM_CREATE is handled inside CreateWindow,
// so by its return the hooks are installed and the logs have been tried.
platform::Hwnd CreateKolvinWindow() {
  platform::AddMenuResource(kMenuName, {platform::MenuTemplateItem{
                                           "&Option1", 0, platform::MF_POPUP,
                                           {platform::MenuTemplateItem{"&Connect", kConnectCommand, platform::MF_STRING, {}}}}});
  platform::WndClass wc;
  wc.style = platform::CS_HREDRAW | platform::CS_VREDRAW;
  wc.lpfnWndProc = KolvinWndProc;
  wc.hIcon = platform::LoadIcon(0, platform::IDI_APPLICATION);
  wc.hCursor = platform::LoadCursor(0, platform::IDC_ARROW);
  wc.hbrBackground = platform::GetStockObject(platform::WHITE_BRUSH);
  wc.lpszMenuName = kMenuName;
  wc.lpszClassName = ipc::kKolvinClass;
  wc.isPublic = true;
  if (!platform::RegisterClass(wc)) return 0;
  platform::Hwnd hwnd = platform::CreateWindow(ipc::kKolvinClass, ipc::kKolvinTitle, platform::WS_OVERLAPPEDWINDOW,
                                               platform::CW_USEDEFAULT, platform::CW_USEDEFAULT,
                                               platform::CW_USEDEFAULT, platform::CW_USEDEFAULT, 0, 0, 0, nullptr);
  if (hwnd) platform::ShowWindow(hwnd, platform::SW_SHOWMINIMIZED);
  return hwnd;
}

// Gives 1 when there is no window, otherwise the code from the message loop, which the shut-down's
// PostQuitMessage sets to 0.
int KolvinMain() {
  if (!CreateKolvinWindow()) return 1;
  const int code = platform::RunMessageLoop();
  KolvinState& state = KolvinProgram();
  if (!state.memoryReleasable) {
    // The log says which thread would not end (see StopBroadcast); what it
    // uses stays in place until the process is gone.
    platform::Diagnostic("Kolvin: a decoder thread still runs at the end; its memory is left to the process's end");
    LeaveKolvinProgram();
  }
  return code;
}

}  // namespace kolvin
