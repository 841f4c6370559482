/*
 * Runs Zelm as a windowed program. ZelmMain starts the process channel, builds the environment and
 * the Zelm over it, creates the window and stays in the message loop until a quit message ends it.
 * Creating the window passes the Zelm's address to ZelmWndProc, which stores it with the window
 * and from then on turns messages into calls on that object. Zelm's own calls go the other way,
 * through PlatformZelmEnvironment to the platform. Both objects live on ZelmMain's stack, so the
 * stored pointer holds for as long as the loop runs.
 */
#include "zelm/window/zelm_window.h"

#include "ipc/private_messages.h"
#include "ipc/window_names.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_message.h"
#include "platform/net/socket.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "zelm/net_host_socket.h"

namespace zelm {

Hwnd PlatformZelmEnvironment::FindWorkstationWindow() {
  return platform::FindWindow(ipc::kWorkstationClass, "");
}
bool PlatformZelmEnvironment::PostMessage(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  // A handle of 0 means no workstation was found; the post then counts as failed without reaching
  // the platform.
  return window != 0 && platform::PostMessage(window, message, wParam, lParam);
}
bool PlatformZelmEnvironment::PostThreadMessage(ThreadId thread, uint32_t message, WParam wParam, LParam lParam) {
  return platform::PostThreadMessage(thread, message, wParam, lParam);
}
int PlatformZelmEnvironment::MessageBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  return platform::MessageBox(owner, text, caption, type);
}
void PlatformZelmEnvironment::SetTimer(Hwnd window, uintptr_t id, uint32_t intervalMs) {
  // With no callback given, the ticks arrive as WM_TIMER messages in ZelmWndProc.
  platform::SetTimer(window, id, intervalMs, nullptr);
}
void PlatformZelmEnvironment::KillTimer(Hwnd window, uintptr_t id) { platform::KillTimer(window, id); }
void PlatformZelmEnvironment::DestroyWindow(Hwnd window) { platform::DestroyWindow(window); }
void PlatformZelmEnvironment::PostQuitMessage(int code) { platform::PostQuitMessage(code); }
bool PlatformZelmEnvironment::StartProgram(std::string_view name) {
  // From the installation folder or its "Sub Systems" only; not waited for.
  return platform::StartProgram(name).Started();
}
int PlatformZelmEnvironment::StartSocketLibrary() {
  // Asks for version 1.1 and turns a failure into the library's error code, so 0 means started.
  return platform::StartSocketLibrary(1, 1) == 0 ? 0 : platform::LastSocketError();
}
void PlatformZelmEnvironment::ReleaseSocketLibrary() { platform::ReleaseSocketLibrary(); }
std::unique_ptr<HostSocket> PlatformZelmEnvironment::OpenSocket() { return OpenNetHostSocket(); }

namespace {

// Null until WM_CREATE has stored the pointer.
Zelm* ZelmOf(Hwnd hwnd) { return reinterpret_cast<Zelm*>(platform::GetWindowLongPtr(hwnd, platform::GWLP_USERDATA)); }

}  // namespace

platform::LResult ZelmWndProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  // Handled ahead of the lookup below, because this message is what brings the pointer.
  if (message == platform::WM_CREATE) {
    const auto* create = reinterpret_cast<const platform::CreateStruct*>(lParam);
    auto* zelm = static_cast<Zelm*>(create->lpCreateParams);
    // Stored before OnCreate runs: start-up may show a message box, whose own loop can deliver
    // further messages to this window, and those need the Zelm.
    platform::SetWindowLongPtr(hwnd, platform::GWLP_USERDATA, reinterpret_cast<platform::LongPtr>(zelm));
    zelm->OnCreate(hwnd);
    return 0;
  }
  Zelm* zelm = ZelmOf(hwnd);
  // Windows sends some messages, such as WM_NCCREATE, before WM_CREATE; they get the default
  // handling.
  if (!zelm) return platform::DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case platform::WM_DESTROY:
      zelm->OnDestroy();
      return 0;
    case platform::WM_CLOSE:
      // Not passed on to DefWindowProc, which would destroy the window at once. OnClose decides
      // whether the program may end.
      zelm->OnClose();
      return 0;
    case platform::WM_QUERYENDSESSION:
      // The answer is 0, which refuses the end of the session.
      return zelm->OnQueryEndSession();
    case platform::WM_QUERYOPEN:
      return 0;  // the window is never restored from its minimised state
    case platform::WM_COMMAND:
      return 0;  // "&Connect" and "&Send" do nothing
    case platform::WM_TIMER:
      // Ticks with another id are dropped.
      if (wParam == IDT_KEEPALIVE) zelm->OnKeepAliveTimer();
      return 0;
    case ipc::AM_SEND_REQUEST:
      // lParam carries the one-based number of the request slot.
      zelm->OnSendRequest(lParam);
      return 0;
    case ipc::AM_ALT_CONNECT:
      zelm->OnAltConnect();
      return 0;
    case ipc::AM_CONNECT_REQ:
      zelm->OnConnectRequest(lParam);
      return 0;
    case ipc::AM_START_LINK:
      zelm->OnStartLink();
      return 0;
    case ipc::AM_ZELM_SOCKET:
      // wParam is the socket the notice is for, and lParam holds the event, such as FD_READ, with
      // its error code.
      zelm->OnSocket(wParam, lParam);
      return 0;
    case ipc::AM_ZELMVERCHK:
      zelm->OnVersionCheck();
      return 0;
    default:
      return platform::DefWindowProc(hwnd, message, wParam, lParam);
  }
}

platform::Atom RegisterZelmClass(platform::HInstance instance) {
  platform::WndClass wc;
  wc.style = platform::CS_HREDRAW | platform::CS_VREDRAW;
  wc.lpfnWndProc = ZelmWndProc;
  wc.hInstance = instance;
  wc.hIcon = platform::LoadIcon(0, platform::IDI_APPLICATION);
  wc.hCursor = platform::LoadCursor(0, platform::IDC_ARROW);
  wc.hbrBackground = static_cast<platform::HBrush>(platform::GetStockObject(platform::WHITE_BRUSH));
  wc.lpszClassName = ipc::kZelmClass;
  wc.isPublic = true;  // the workstation finds it from its own process
  return platform::RegisterClass(wc);
}

Hwnd CreateZelmWindow(platform::HInstance instance, Zelm& zelm) {
  // WM_CREATE is delivered inside this call, so `zelm` must be fully built beforehand and its
  // start-up is over when the handle comes back.
  const Hwnd hwnd = platform::CreateWindowEx(0, ipc::kZelmClass, ipc::kZelmTitle,
                                             platform::WS_CAPTION | platform::WS_THICKFRAME, platform::CW_USEDEFAULT,
                                             platform::CW_USEDEFAULT, platform::CW_USEDEFAULT,
                                             platform::CW_USEDEFAULT, 0, 0, instance, &zelm);
  if (hwnd == 0) return 0;
  platform::ShowWindow(hwnd, platform::SW_SHOWMINIMIZED);
  platform::UpdateWindow(hwnd);
  return hwnd;
}

int ZelmMain() {
  // Posts from the workstation, and its collector's thread id, reach us only
  // through the namespace's channel.
  platform::ProcessChannel::Instance().Start();
  const platform::HInstance instance = 1;
  RegisterZelmClass(instance);
  PlatformZelmEnvironment env;
  // Built after env, which it keeps a reference to, and so destroyed before it.
  Zelm zelm(env, ZelmSettings::FromEnvironment());
  CreateZelmWindow(instance, zelm);
  // Returns when OnDestroy's quit message is taken from the queue.
  return platform::RunMessageLoop();
}

}  // namespace zelm
