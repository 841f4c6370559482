// A queued message, as every thread's queue holds it. Window and thread
// messages share one shape: a thread message has window handle 0.
#pragma once

#include <cstdint>

namespace platform {

// A window handle: 32 bits, unique across the processes of one namespace.
using Hwnd = uint32_t;
// Parameters are pointer-wide, as receivers get a reply's address in lParam.
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
// A thread id: the kernel's id of the thread, unique across processes.
using ThreadId = uint32_t;

struct Message {
  Hwnd hwnd = 0;
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  uint32_t time = 0;  // TickCount() when posted
  // The process of this namespace that posted it through the cross-process
  // channel (the kernel's word for it); 0 when it was posted in this process.
  int32_t senderProcess = 0;
};

inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_QUIT = 0x0012;

// A handle filter that selects thread messages only (window handle 0).
inline constexpr Hwnd kThreadMessagesOnly = 0xFFFFFFFFu;

}  // namespace platform
