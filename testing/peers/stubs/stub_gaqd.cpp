// The Gaqd stub: run from the installation folder with the start word as the
// real gateway is, it makes the gateway's hidden window (class and title as
// the real one), so the workstation's clean-up of a stale gateway finds it,
// and writes a transcript line for what it receives and for its end (the
// workstation closes it or ends its process).
#include <string>

#include "gaqd/start_word.h"
#include "platform/kernel/process_channel.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/peers/stubs/stub_companion.h"

namespace {

using namespace platform;

constexpr const char* kProgram = "Gaqd";
stubpeers::StubSettings g_settings;
bool g_destroyed = false;

void Log(const std::string& event) { stubpeers::AppendTranscript(g_settings.transcript, kProgram, event); }

LResult StubGaqdProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_CLOSE:
      Log("WM_CLOSE");
      DestroyWindow(hwnd);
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

int main(int argc, char** argv) {
  g_settings = stubpeers::ReadStubSettings();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  if (!CommandLineBeginsWithStartWord(commandLine, GatewayStartWord())) {
    Log("refused \"" + commandLine + "\"");
    return 1;
  }
  ProcessChannel::Instance().Start();
  stubpeers::EndOnTerminate(g_settings.transcript, kProgram, 1);
  Log("start " + commandLine);
  WndClass wc;
  wc.lpfnWndProc = StubGaqdProc;
  wc.lpszClassName = stubpeers::kGaqdClass;
  wc.isPublic = true;
  if (!RegisterClass(wc)) {
    Log("no class");
    return 1;
  }
  const Hwnd hwnd = CreateWindowEx(0, stubpeers::kGaqdClass, stubpeers::kGaqdTitle, WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                   100, 0, 0, 0, nullptr);
  if (hwnd == 0) {
    Log("no window");
    return 1;
  }
  ShowWindow(hwnd, SW_HIDE);
  Log("window");
  const int code = RunMessageLoop();
  Log("end");
  return code;
}
