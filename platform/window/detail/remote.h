// The window layer's side of windows in other processes of the namespace:
// the handle slot of this process, the registry of public windows, and
// delivery of posts and sends to them (cross_process.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"

namespace platform::detail {

// The high 12 bits of every window handle this process makes (unique among
// the live processes of the namespace once cross-process windows are in use).
uint32_t ProcessHandleSlot();
int CurrentProcessId();

// Registry upkeep for top-level windows of public classes.
void RemoteWindowCreated(Hwnd hwnd);
void RemoteWindowDestroyed(Hwnd hwnd);
void RemoteWindowTextChanged(Hwnd hwnd);
void RemoteWindowShown(Hwnd hwnd);

// Queries about a handle that is not a window of this process.
bool IsRemoteWindow(Hwnd hwnd);
Hwnd FindRemoteWindow(std::string_view className, std::string_view windowName, Hwnd after);
ThreadId RemoteWindowThread(Hwnd hwnd, uint32_t* processId);
std::string RemoteWindowText(Hwnd hwnd);
bool RemoteWindowVisible(Hwnd hwnd);

// Delivery; false when the handle is no window of a live process.
bool RemotePost(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
// `timeoutMs` 0: wait as long as the peer lives.
bool RemoteSend(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, uint32_t timeoutMs, LResult* result);

// Used by the window layer: kill the timers of a window that is going away.
void KillTimersOf(Hwnd hwnd);
Hwnd DesktopHandle();

}  // namespace platform::detail
