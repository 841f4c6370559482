// Zelm's window: the class `ZelmSockClass`, the minimised window "Zelm32",
// the message map `ZelmWndProc`, and the platform behind the program's
// environment. The workstation finds the window by class and title.
#pragma once

#include "platform/window/types.h"
#include "platform/window/window_class.h"
#include "zelm/zelm.h"

namespace zelm {

// The environment over the platform's windows, sockets and processes.
class PlatformZelmEnvironment final : public ZelmEnvironment {
 public:
  Hwnd FindWorkstationWindow() override;
  bool PostMessage(Hwnd window, uint32_t message, WParam wParam, LParam lParam) override;
  bool PostThreadMessage(ThreadId thread, uint32_t message, WParam wParam, LParam lParam) override;
  int MessageBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) override;
  void SetTimer(Hwnd window, uintptr_t id, uint32_t intervalMs) override;
  void KillTimer(Hwnd window, uintptr_t id) override;
  void DestroyWindow(Hwnd window) override;
  void PostQuitMessage(int code) override;
  bool StartProgram(std::string_view name) override;
  int StartSocketLibrary() override;
  void ReleaseSocketLibrary() override;
  std::unique_ptr<HostSocket> OpenSocket() override;
};

platform::Atom RegisterZelmClass(platform::HInstance instance);
// Creates the window for `zelm` (its WM_CREATE runs the start-up), shows it
// minimised; 0 when it could not be made.
Hwnd CreateZelmWindow(platform::HInstance instance, Zelm& zelm);
platform::LResult ZelmWndProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);

// The program: class, window, message loop; the exit code of the loop.
int ZelmMain();

}  // namespace zelm
