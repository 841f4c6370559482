// The Kolvin stub: the window "Kolvin32" of class GenWinUdpClass, the version
// answer (it takes the three counts as the real one does and writes them into
// the transcript), and a transcript line for everything else it receives.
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

constexpr const char* kProgram = "Kolvin";
stubpeers::StubSettings g_settings;
bool g_destroyed = false;

void Log(const std::string& event) { stubpeers::AppendTranscript(g_settings.transcript, kProgram, event); }

void AnswerVersionCheck() {
  SharedMemory block = SharedMemory::Open(ipc::kKolvinVersionMappingName);
  uint8_t* view = block ? block.Map() : nullptr;
  if (!view || block.Size() < sizeof(ipc::KolvinVerChkBlock)) {
    Log("AM_KOLVINVERCHK no block");
    return;
  }
  const std::string counts = std::to_string(static_cast<int32_t>(protocol::LoadLe32(view + 4))) + " " +
                             std::to_string(static_cast<int32_t>(protocol::LoadLe32(view + 8))) + " " +
                             std::to_string(static_cast<int32_t>(protocol::LoadLe32(view + 12)));
  protocol::StoreLe32(view, static_cast<uint32_t>(g_settings.kolvinVersion));
  Log("AM_KOLVINVERCHK " + std::to_string(g_settings.kolvinVersion) + " " + counts);
}

LResult StubKolvinProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case ipc::AM_KOLVINVERCHK:
      AnswerVersionCheck();
      return 0;
    case ipc::AM_START_LINK:
      Log("AM_START_LINK");
      return 0;
    case WM_CLOSE:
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
        Log(stubpeers::MessageName(message) + " " + std::to_string(static_cast<intptr_t>(wParam)) + " " +
            std::to_string(static_cast<intptr_t>(lParam)));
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
  wc.lpfnWndProc = StubKolvinProc;
  wc.lpszClassName = ipc::kKolvinClass;
  wc.isPublic = true;
  if (!RegisterClass(wc)) {
    Log("no class");
    return 1;
  }
  const Hwnd hwnd = CreateWindow(ipc::kKolvinClass, ipc::kKolvinTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, nullptr);
  if (hwnd == 0) {
    Log("no window");
    return 1;
  }
  Log("window");
  const int code = RunMessageLoop();
  Log("end");
  return code;
}
