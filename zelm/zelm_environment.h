// What Zelm asks of the platform beyond shared memory and files: its window's
// posts, timers, boxes and destruction, the workstation's window, the
// collector thread, starting the encryption proxy, and the TCP socket of the
// link. The program supplies the real ones (zelm/window); tests supply their
// own, so every rule of the link can be driven without a window system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"

namespace zelm {

using platform::Hwnd;
using platform::LParam;
using platform::ThreadId;
using platform::WParam;

// The one TCP socket of the link, in the socket library's own shape: results
// are counts, 0, or SOCKET_ERROR with the error in LastError().
class HostSocket {
 public:
  virtual ~HostSocket() = default;
  // The handle notices name (wParam of the socket notice).
  virtual uint32_t Handle() const = 0;
  // Blocking connect to a dotted IPv4 address.
  virtual int Connect(const std::string& address, int port) = 0;
  // "%d.%d.%d.%d" of the local end, empty when it cannot be read.
  virtual std::string LocalAddressText() = 0;
  // SO_LINGER on with 0, TCP_NODELAY on, SO_RCVBUF 32,768; results ignored.
  virtual void SetLinkOptions() = 0;
  // Readiness notices `message` to `window` for `events` (FD_READ, FD_CLOSE).
  virtual int AsyncSelect(Hwnd window, uint32_t message, long events) = 0;
  virtual int Send(const void* data, int length) = 0;
  virtual int Receive(void* buffer, int length) = 0;
  virtual int LastError() const = 0;
  // Shut down both ways and close; notices stop.
  virtual void Close() = 0;
};

class ZelmEnvironment {
 public:
  virtual ~ZelmEnvironment() = default;

  // The workstation's main window (class NARVWndClass), 0 when there is none.
  virtual Hwnd FindWorkstationWindow() = 0;
  virtual bool PostMessage(Hwnd window, uint32_t message, WParam wParam, LParam lParam) = 0;
  virtual bool PostThreadMessage(ThreadId thread, uint32_t message, WParam wParam, LParam lParam) = 0;
  virtual int MessageBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) = 0;
  virtual void SetTimer(Hwnd window, uintptr_t id, uint32_t intervalMs) = 0;
  virtual void KillTimer(Hwnd window, uintptr_t id) = 0;
  virtual void DestroyWindow(Hwnd window) = 0;
  virtual void PostQuitMessage(int code) = 0;
  // Starts a program of the installation ("Rastel.exe"); false when it cannot be started.
  virtual bool StartProgram(std::string_view name) = 0;

  // The socket library's start and release around each connection; start
  // gives 0 or an error code.
  virtual int StartSocketLibrary() = 0;
  virtual void ReleaseSocketLibrary() = 0;
  // A new TCP socket, or null (the creation failed).
  virtual std::unique_ptr<HostSocket> OpenSocket() = 0;
};

}  // namespace zelm
