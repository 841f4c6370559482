// Windows of the other programs of the namespace.
//
// Every process that makes windows takes a slot number (1..4095) in the
// namespace's window registry, a folder in /dev/shm named
// NamespacedName("windows", "registry"), mode 0700: its window handles carry
// the slot in their high 12 bits, so handles are unique across the live
// processes of a namespace and a handle names its process. A slot whose
// process has ended (its pid gone, or reused by a process started later) is
// free again.
//
// A top-level window of a public class (WndClass::isPublic: `NARVWndClass`,
// `ZelmSockClass`, `GenWinUdpClass`) has an entry there (process, thread,
// class, title, visibility), kept as the window changes; FindWindow looks
// there after the windows of its own process. Entries of processes that ended
// are ignored and removed.
//
// PostMessage and SendMessage to a handle of another process go through the
// kernel layer's channel (platform/kernel/process_channel.h) to that process,
// which posts to the window's thread or runs the procedure there. A send
// waits for the answer running the sends addressed to the waiting thread
// meanwhile (two programs sending to each other never deadlock), and fails
// when the peer process ends; SendMessageTimeout fails after its time-out.
// wParam and lParam travel whole (an address in them means nothing in the
// other process), except for WM_SETTEXT and WM_GETTEXT, whose texts are
// carried.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/kernel/message.h"

namespace platform {

struct PublicWindowEntry {
  Hwnd hwnd = 0;
  pid_t pid = 0;
  ThreadId thread = 0;
  std::string className;
  std::string title;
  bool visible = false;
};

// The public windows of the live processes of the namespace (this one included).
std::vector<PublicWindowEntry> PublicWindows();
// The slot of this process in the registry (taken on first use); 0 when the
// registry cannot be used (handles then carry slot 1 and stay unseen outside).
uint32_t WindowSlotOfThisProcess();

}  // namespace platform
