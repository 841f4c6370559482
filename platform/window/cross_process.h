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
//
// A tool that drives a program from outside (the end-to-end tests' window
// driver) sees every window of a program of the namespace, of any class,
// top-level windows and their controls, as that program answers for them
// (ProgramWindows), and acts on them as a person would (SendProgramInput):
// the program does the input of platform/window/input.h on the window's own
// thread, so the messages reach it through its own loop. FindWindow stays
// with the public windows. Only what the channel lets through is heard: the
// same user, the same namespace.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/message.h"

namespace platform {

// lParam of WM_COPYDATA: a number and a block of bytes the receiver reads
// during the call. Across processes the block travels with the message (up
// to the channel's payload less the number's 8 bytes; a larger block is
// refused, never cut) and the receiver gets its own copy.
struct CopyDataStruct {
  uintptr_t dwData;
  uint32_t cbData;
  const void* lpData;
};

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

// ---- Driving a program from outside ----------------------------------------------

struct ProgramWindowEntry {
  Hwnd hwnd = 0;
  Hwnd parent = 0;  // 0 for a top-level window
  Hwnd owner = 0;
  int id = 0;       // a control's id; 0 for a top-level window
  int depth = 0;    // 0 top-level, 1 its controls, ...
  ThreadId thread = 0;
  uint32_t style = 0;
  std::string className;
  std::string text;      // a password edit's text masked with '*'
  bool visible = false;  // shown, and every window above it shown
  bool enabled = false;  // its own WS_DISABLED bit clear
  bool focused = false;  // the program's focus window
};

// The live processes of the namespace that make windows (this one excluded).
std::vector<pid_t> WindowPrograms();
// Every window of process `pid`: each top-level window (z-order, top first)
// followed by its controls, depth first. Nullopt when the process does not
// answer (not a program of this namespace and user, or gone).
std::optional<std::vector<ProgramWindowEntry>> ProgramWindows(pid_t pid);

// What a person does to a window of another program of the namespace.
enum class ProgramInput : uint32_t {
  kClick = 1,           // a click in the window's middle
  kClickListRow,        // `index`: the row of a list view or list box, with `modifiers`
  kDoubleClickListRow,  // `index`: the row of a list view or list box
  kChooseItem,          // `index`: the item of a combo box, list box or tab control
  kClickToolbarButton,  // `index`: the button's command, on a toolbar
  kChooseMenuItem,      // `index`: the command, from the window's menu (WM_COMMAND, or WM_SYSCOMMAND)
  kPressKey,            // `index`: the virtual key, with `modifiers`, to the focus when it is in the window
  kTypeText,            // `text`, key by key, to the focus when it is in the window
  kClickCloseBox,       // the close box of the window's frame
  // The right button, in the window's middle or, with `index` >= 0, on that
  // row of a list view or list box: a click (down, up, WM_CONTEXTMENU; a list
  // view sends its NM_RCLICK), or the button pressed and held, then let go.
  kRightClick,
  kRightButtonDown,
  kRightButtonUp,
};
enum class ProgramInputResult {
  kDone,       // the input is on its way (posted to the window's thread)
  kNoWindow,   // no such window in a live program
  kDisabled,   // the window, the button or the menu item does not take input now
  kNoItem,     // no such row, item, button or command
  kWrongKind,  // not a window that takes this input
  kNoAnswer,   // the program did not answer in time
};
// `modifiers`: kShift, kControl, kAlt of platform/window/input.h. Waits for
// the program to have posted the input (at most a few seconds), not for the
// program to act on it. A text longer than a channel packet carries is
// refused as kNoItem, nothing of it typed.
ProgramInputResult SendProgramInput(Hwnd hwnd, ProgramInput input, int index = 0, uint32_t modifiers = 0,
                                    std::string_view text = {});
const char* ProgramInputResultText(ProgramInputResult result);

}  // namespace platform
