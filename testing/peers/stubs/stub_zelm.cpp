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
#include "platform/kernel/shared_memory.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "testing/peers/stubs/stub_companion.h"

namespace {

using namespace platform;

stubpeers::StubSettings g_settings;

void Log(const std::string& event) { stubpeers::StubLog(event); }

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

bool HandleZelmMessage(Hwnd, uint32_t message, WParam, LParam lParam) {
  switch (message) {
    case ipc::AM_ZELMVERCHK:
      AnswerVersionCheck();
      return true;
    case ipc::AM_CONNECT_REQ:
      Log("AM_CONNECT_REQ " + std::to_string(static_cast<intptr_t>(lParam)));
      AnswerConnect();
      return true;
    case ipc::AM_SEND_REQUEST:
      Log("AM_SEND_REQUEST " + std::to_string(static_cast<intptr_t>(lParam)) + " " +
          std::to_string(stubpeers::RequestCodeInSlot(static_cast<int64_t>(lParam))));
      return true;
    default:
      return false;
  }
}

}  // namespace

int main() {
  g_settings = stubpeers::ReadStubSettings();
  const stubpeers::StubWindow window{"Zelm", ipc::kZelmClass, ipc::kZelmTitle, WS_CAPTION | WS_THICKFRAME,
                                     SW_SHOWMINIMIZED, true, HandleZelmMessage};
  return stubpeers::RunStubCompanion(window, g_settings);
}
