// Shows the sample dialog on the display KDP_DISPLAY chooses, for a look by
// eye and for the test on a real X display.
//
//   qt_sample_dialog [seconds]
//
// With a number of seconds it ends by itself after that time; without, when
// the dialog closes. It prints the Qt platform it ran on.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/qt/display.h"
#include "platform/qt/sample/sample_dialog.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"

namespace {

platform::sample::SampleLog g_log;
platform::Hwnd g_dialog = 0;

void EndAfterTime(platform::Hwnd, uint32_t, uintptr_t, uint32_t) { platform::PostQuitMessage(0); }

}  // namespace

int main(int argc, char** argv) {
  platform::DisplaySession display = platform::StartDisplay(argc, argv);
  std::printf("platform: %s\n", display.PlatformName().c_str());
  std::fflush(stdout);
  g_log.quitOnClose = true;
  g_dialog = platform::sample::ShowSampleDialog(g_log);
  if (!g_dialog) {
    std::fprintf(stderr, "qt_sample_dialog: the dialog cannot be made\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  if (argc > 1) {
    int seconds = std::atoi(argv[1]);
    platform::SetTimer(0, 0, static_cast<uint32_t>(std::max(1, seconds) * 1000), EndAfterTime);
  }
  int code = platform::RunMessageLoop([](platform::Message& m) {
    return platform::IsWindow(g_dialog) && platform::IsDialogMessage(g_dialog, &m);
  });
  // The screenshots of KDP_SCREENSHOT_DIR are taken by the display as the
  // dialog goes.
  if (platform::IsWindow(g_dialog)) platform::DestroyWindow(g_dialog);
  return code;
}
