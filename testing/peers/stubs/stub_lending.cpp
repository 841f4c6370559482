// The lending program stub, staged as "Lenbo32" beside kdp: the window of
// class SLBWndClass, one transcript line per notice (AM_SLB_OPEN 2130,
// AM_SLB_LOGGED_ON 2131, AM_SLB_DETAILS 2132, AM_SLB_PASSWORD_CHANGED 2134,
// AM_SLB_CLOSE 2136, WM_SHOWWINDOW). On each of 2131, 2132 and 2134 it reads
// the log-in block under its semaphore and writes the ids and whether any
// password byte is there, then takes the one-time token and writes only
// whether its password matches the one it was told to expect ("matches"),
// the one a password change is to bring ("new"), or neither ("differs").
#include <cstdlib>
#include <string>

#include "ipc/logon_handover.h"
#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "ipc/slb_login.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "testing/peers/stubs/stub_companion.h"

namespace {

using namespace platform;

stubpeers::StubSettings g_settings;

void Log(const std::string& event) { stubpeers::StubLog(event); }

std::string ReadBlock() {
  SharedMemory mapping = SharedMemory::Open(ipc::kSlbLogInMappingName);
  const uint8_t* view = mapping ? mapping.Map() : nullptr;
  if (view == nullptr || mapping.Size() < sizeof(ipc::SlbLogInBlock)) return "block=none";
  Semaphore guard = Semaphore::Open(ipc::kSlbLogDetailSemaphoreName);
  const bool held = guard && guard.Wait(seconds(2)) == WaitResult::kSignaled;
  const uint32_t member = protocol::LoadLe32(view);
  const uint32_t trader = protocol::LoadLe32(view + 4);
  bool passwordByte = false;
  for (size_t i = 8; i < sizeof(ipc::SlbLogInBlock); ++i) passwordByte = passwordByte || view[i] != 0;
  if (held) guard.Release();
  return "member=" + std::to_string(member) + " trader=" + std::to_string(trader) +
         " password-bytes=" + (passwordByte ? "present" : "none") + (held ? "" : " unguarded");
}

std::string TakeToken() {
  std::error_code ec;
  std::string error;
  const auto handover = TakeLogonHandover(std::filesystem::current_path(ec), &error, kSlbLogonHandoverFile);
  if (!handover) return error.empty() ? "handover=none" : "handover=refused";
  if (handover->password == g_settings.slbPassword) return "handover=matches";
  const bool changed = !g_settings.slbNewPassword.empty() && handover->password == g_settings.slbNewPassword;
  return changed ? "handover=new" : "handover=differs";
}

void Notice(const char* name) { Log(std::string(name) + " " + ReadBlock() + " " + TakeToken()); }

bool HandleLendingMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case ipc::AM_SLB_OPEN:
      Log("AM_SLB_OPEN");
      ShowWindow(hwnd, SW_SHOWMAXIMIZED);
      return true;
    case WM_SHOWWINDOW:
      Log("WM_SHOWWINDOW " + std::to_string(static_cast<intptr_t>(wParam)));
      return true;
    case ipc::AM_SLB_LOGGED_ON: Notice("AM_SLB_LOGGED_ON"); return true;
    case ipc::AM_SLB_DETAILS: Notice("AM_SLB_DETAILS"); return true;
    case ipc::AM_SLB_PASSWORD_CHANGED: Notice("AM_SLB_PASSWORD_CHANGED"); return true;
    case ipc::AM_SLB_CLOSE:
      Log("AM_SLB_CLOSE");
      if (g_settings.slbHang) {
        SleepFor(seconds(10));
        Log("AM_SLB_CLOSE answered late");
      }
      DestroyWindow(hwnd);
      return true;
    default:
      return false;
  }
}

}  // namespace

int main() {
  g_settings = stubpeers::ReadStubSettings();
  int show = SW_SHOW;
  if (const char* asked = std::getenv("KDP_START_SHOW")) show = std::atoi(asked);
  const std::string startLine = "start show " + std::to_string(show);
  if (g_settings.slbAppear == "never") {
    stubpeers::AppendTranscript(g_settings.transcript, "Lenbo32", startLine + " no window");
    SleepFor(seconds(20));
    return 0;
  }
  if (g_settings.slbAppear == "late") SleepFor(seconds(3));
  const stubpeers::StubWindow window{"Lenbo32", "SLBWndClass", "SLB", WS_OVERLAPPEDWINDOW, show, false,
                                     HandleLendingMessage};
  return stubpeers::RunStubCompanion(window, g_settings, startLine);
}
