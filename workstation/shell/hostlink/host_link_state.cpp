/*
 * Keeps the one HostLinkState of the process and the small helpers that work on it: receiver
 * lookup and registration, the administrator tests, boxes and log lines. PlatformHostLinkServices
 * fills the service hooks with the real window and kernel calls, and a caller may replace them
 * afterwards. The receivers map is shared between threads and is touched here only under
 * receiversLock. ResetHostLink replaces the whole state, so a reference taken from HostLink()
 * earlier must not be used after it.
 */
#include "workstation/shell/hostlink/host_link_state.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "platform/kernel/diagnostics.h"
#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "workstation/shell/hostlink/receiver_messages.h"
#include "platform/window/window.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace {

// The holder is allocated once and never deleted, so no destructor of the state runs at process
// exit while a worker might still use it.
std::unique_ptr<HostLinkState>& Instance() {
  static auto* instance = new std::unique_ptr<HostLinkState>(std::make_unique<HostLinkState>());
  return *instance;
}

}  // namespace

HostLinkServices PlatformHostLinkServices() {
  HostLinkServices s;
  s.showBox = [](platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return platform::MessageBox(owner, text, caption, type);
  };
  s.setDialogText = [](platform::Hwnd dialog, int control, std::string_view text) {
    platform::SetDlgItemText(dialog, control, text);
  };
  s.beep = [] { platform::MessageBeep(platform::MB_OK); };
  // A zero window answers false here, and 0 in sendMessage, without a platform call.
  s.postMessage = [](platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
    return hwnd != 0 && platform::PostMessage(hwnd, message, wParam, lParam);
  };
  s.sendMessage = [](platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                     platform::LParam lParam) -> platform::LResult {
    return hwnd == 0 ? 0 : platform::SendMessage(hwnd, message, wParam, lParam);
  };
  s.findWindowByTitle = [](std::string_view title) { return platform::FindWindow({}, title); };
  s.log = [](std::string_view line) {
    // The copy supplies the terminating zero a string_view may lack, and the "%s" keeps percent
    // signs in the line from being read as a format.
    const std::string l(line);
    platform::Diagnostic("%s", l.c_str());
  };
  s.createMapping = [](std::string_view name, size_t size) { return platform::SharedMemory::Create(name, size); };
  s.mapView = [](platform::SharedMemory& memory) { return memory.Map(); };
  s.createSemaphore = [](std::string_view name) {
    return name.empty() ? platform::Semaphore::CreateUnnamed(1, 1) : platform::Semaphore::Create(name, 1, 1);
  };
  return s;
}

platform::Semaphore NotOpenSemaphore() { return platform::Semaphore::CreateUnnamed(0, 0); }

HostLinkState& HostLink() { return *Instance(); }

void ResetHostLink() {
  // A worker that still runs keeps the state it uses: it is left, not freed.
  if (!StopUmsThreads()) (void)Instance().release();
  // After a release() the holder is empty and this assignment frees nothing; otherwise it destroys
  // the old state, its threads already stopped.
  Instance() = std::make_unique<HostLinkState>();
}

platform::Hwnd ReceiverWindow(std::string_view name) {
  const HostLinkState& s = HostLink();
  std::shared_lock lock(s.receiversLock);
  auto it = s.receivers.find(name);
  return it == s.receivers.end() ? 0 : it->second;
}

platform::LResult SendToReceiver(HostLinkState& s, std::string_view receiver, uint32_t message,
                                 platform::WParam wParam, platform::LParam lParam) {
  // The lookup goes through HostLink(), so s supplies only the send service. The lock is gone
  // before the send, so the receiving window may itself register receivers.
  const platform::Hwnd hwnd = ReceiverWindow(receiver);
  if (!hwnd || !s.services.sendMessage) return 0;
  return s.services.sendMessage(hwnd, message, wParam, lParam);
}

void RegisterReceiver(std::string_view name, platform::Hwnd hwnd) {
  HostLinkState& s = HostLink();
  {
    std::unique_lock lock(s.receiversLock);
    s.receivers[std::string(name)] = hwnd;
  }
  if (name == kAdminTradesReceiver) {
    // The collector reads the admin trade view's handle under MutexToAdm.
    platform::MutexGuard guard(s.g_hAdminMutex, "g_hAdminMutex");
    // A mutex that tests false does not block the store; one that exists but cannot be taken
    // leaves adminTradeView as it was, though the map already holds the new handle.
    if (guard || !s.g_hAdminMutex) s.adminTradeView = hwnd;
  }
}

bool IsAdministrator(const HostLinkState& state) { return state.traderId == 0 || state.traderId == 200; }

bool IsAdministratorTerminal(const HostLinkState& state) {
  return state.userCategory == 0 && IsAdministrator(state);
}

int HostLinkBox(std::string_view text, std::string_view caption, uint32_t type, platform::Hwnd owner) {
  const HostLinkServices& s = HostLink().services;
  // Without a box service the answer is IDOK, as if the user had confirmed.
  if (!s.showBox) return platform::IDOK;
  return s.showBox(owner, text, caption, type);
}

void HostLinkLog(std::string_view line) {
  const HostLinkServices& s = HostLink().services;
  if (s.log) s.log(line);
}
