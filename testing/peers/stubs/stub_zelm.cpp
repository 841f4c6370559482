// The Zelm stub: the window "Zelm32" of class ZelmSockClass, the version
// answer, and a transcript line for every message the workstation sends it.
// With ZelmConnect "up" or "down" it answers a connect request as the real
// link would report it; otherwise it stays silent and the log-on waits.
#include <cstring>
#include <string>

#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "ipc/version_check.h"
#include "ipc/window_names.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/shared_memory.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/byte_reader.h"
#include "testing/peers/stubs/stub_companion.h"

namespace {

using namespace platform;

constexpr const char* kProgram = "Zelm";
stubpeers::StubSettings g_settings;
bool g_destroyed = false;

void Log(const std::string& event) { stubpeers::AppendTranscript(g_settings.transcript, kProgram, event); }

std::string Numbers(WParam w, LParam l) {
  return std::to_string(static_cast<intptr_t>(w)) + " " + std::to_string(static_cast<intptr_t>(l));
}

void AnswerVersionCheck() {
  SharedMemory block = SharedMemory::Open(ipc::kZelmVersionMappingName);
  uint8_t* view = block ? block.Map() : nullptr;
  if (!view || block.Size() < sizeof(ipc::ZelmVerChkBlock)) {
    Log("AM_ZELMVERCHK no block");
    return;
  }
  protocol::StoreLe32(view, static_cast<uint32_t>(g_settings.zelmVersion));
  Log("AM_ZELMVERCHK " + std::to_string(g_settings.zelmVersion));
}

void AnswerConnect() {
  if (g_settings.zelmConnect != "up" && g_settings.zelmConnect != "down") return;
  const Hwnd workstation = FindWindow(ipc::kWorkstationClass, "");
  if (workstation == 0) {
    Log("AM_CONNECT_REQ no workstation");
    return;
  }
  PostMessage(workstation, ipc::AM_CONNECTION_STATUS, 31, 1);
  const bool up = g_settings.zelmConnect == "up";
  PostMessage(workstation, ipc::AM_CONNECTION_STATUS, up ? 1 : 0, 0);
  Log(std::string("AM_CONNECTION_STATUS ") + (up ? "1 0" : "0 0"));
}

LResult StubZelmProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case ipc::AM_ZELMVERCHK:
      AnswerVersionCheck();
      return 0;
    case ipc::AM_CONNECT_REQ:
      Log("AM_CONNECT_REQ " + std::to_string(static_cast<intptr_t>(lParam)));
      AnswerConnect();
      return 0;
    case ipc::AM_SEND_REQUEST:
      Log("AM_SEND_REQUEST " + std::to_string(static_cast<intptr_t>(lParam)) + " " +
          std::to_string(stubpeers::RequestCodeInSlot(static_cast<int64_t>(lParam))));
      return 0;
    case WM_CLOSE:
      // As the real one: no closing while the workstation's window exists.
      if (FindWindow(ipc::kWorkstationClass, "") != 0) {
        Log("WM_CLOSE refused");
      } else {
        Log("WM_CLOSE");
        PostMessage(hwnd, WM_DESTROY, 0, 0);
      }
      return 0;
    case WM_QUERYENDSESSION:
      Log("WM_QUERYENDSESSION");
      return 0;
    case WM_DESTROY:
      if (!g_destroyed) {
        g_destroyed = true;
        Log("WM_DESTROY");
        PostQuitMessage(0);
      }
      return 0;
    default:
      if (message >= WM_USER) {
        Log(stubpeers::MessageName(message) + " " + Numbers(wParam, lParam));
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  ProcessChannel::Instance().Start();
  g_settings = stubpeers::ReadStubSettings();
  stubpeers::EndOnTerminate(g_settings.transcript, kProgram, 1);
  Log("start");
  WndClass wc;
  wc.lpfnWndProc = StubZelmProc;
  wc.hInstance = 1;
  wc.lpszClassName = ipc::kZelmClass;
  wc.isPublic = true;
  if (!RegisterClass(wc)) {
    Log("no class");
    return 1;
  }
  const Hwnd hwnd = CreateWindowEx(0, ipc::kZelmClass, ipc::kZelmTitle, WS_CAPTION | WS_THICKFRAME, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 1, nullptr);
  if (hwnd == 0) {
    Log("no window");
    return 1;
  }
  ShowWindow(hwnd, SW_SHOWMINIMIZED);
  Log("window");
  const int code = RunMessageLoop();
  Log("end");
  return code;
}
