// Sending, posting and the message loop of a thread.
//
// SendMessage runs the window's procedure and returns its answer. On the
// owner's thread it is a call; from another thread the call is carried to the
// owner (it runs the next time the owner gets, peeks or waits, also inside a
// modal loop) and the sender waits, running sends addressed to itself
// meanwhile so two threads that send to each other never deadlock. A window of
// another process is reached through the cross-process channel (see
// cross_process.h).
//
// PostMessage queues a message for the owner's thread (PostThreadMessage, the
// kernel layer's, a thread's own queue); GetMessage/PeekMessage
// take posted messages first, then generated ones (WM_PAINT for windows that
// need painting, then WM_TIMER for due timers), as the system orders them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/kernel/clock.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/types.h"

namespace platform {

LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
inline constexpr uint32_t SMTO_NORMAL = 0x0000;
inline constexpr uint32_t SMTO_BLOCK = 0x0001;
inline constexpr uint32_t SMTO_ABORTIFHUNG = 0x0002;
inline constexpr uint32_t SMTO_NOTIMEOUTIFNOTHUNG = 0x0008;
// False when the time-out passed, the window is gone or its process died
// before answering; *result then holds 0.
bool SendMessageTimeout(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, uint32_t flags,
                        uint32_t timeoutMs, LResult* result);
// Sends without waiting for the answer (a post for another thread's window).
bool SendNotifyMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);
// True while the current procedure call was sent from another thread or process.
bool InSendMessage();
// Sends to the control `id` of `dialog`.
LResult SendDlgItemMessage(Hwnd dialog, int id, uint32_t message, WParam wParam, LParam lParam);
// WM_NOTIFY to `parent` from a control: fills hwndFrom/idFrom/code and sends.
struct NmHdr;
LResult SendNotify(Hwnd parent, Hwnd from, uint32_t code, NmHdr* header);

inline constexpr uint32_t PM_NOREMOVE = 0x0000;
inline constexpr uint32_t PM_REMOVE = 0x0001;
inline constexpr uint32_t PM_NOYIELD = 0x0002;

// False on WM_QUIT. `hwnd` 0 takes messages for any window of the thread and
// thread messages; a range of 0, 0 takes every number.
bool GetMessage(Message* msg, Hwnd hwnd, uint32_t first, uint32_t last);
bool PeekMessage(Message* msg, Hwnd hwnd, uint32_t first, uint32_t last, uint32_t removeFlags);
// Makes WM_CHAR (or WM_SYSCHAR) for a key that types a character.
bool TranslateMessage(const Message* msg);
LResult DispatchMessage(const Message* msg);
// Blocks until a message, sent work or a wake arrives.
bool WaitMessage();
// The time and position of the last message retrieved.
uint32_t GetMessageTime();
Point GetMessagePos();

// The loop a program's WinMain runs: get, offer to `preTranslate` (dialogs,
// accelerators; true means taken), translate, dispatch. Returns the exit code
// of WM_QUIT.
int RunMessageLoop(const std::function<bool(Message&)>& preTranslate = {});

// Runs everything that is ready on this thread (sent work, posted and
// generated messages), offering each message to the dialog it belongs to
// first, until nothing is left; at most `limit` messages. The count handled.
// For tests and for the idle steps of modal loops.
int PumpMessages(int limit = 100000);
// Pumps until `done` holds or the deadline passes (on the clock, and in real
// time under a manual clock); true if done. Checks `done` every millisecond, so
// it also sees work of other threads. For tests and waits of programs.
bool PumpUntil(const std::function<bool()>& done, std::optional<TimePoint> deadline);

// ---- Modal loops ---------------------------------------------------------------
// Runs the loop of a modal window until `done` holds: posted, sent and
// generated messages keep being dispatched (keyboard messages go through the
// window's dialog handling). A WM_QUIT ends the loop and is posted again for
// the outer loop. `onIdle` runs each time the queue is empty and may return a
// deadline at which it wants to run again.
using IdleStep = std::function<std::optional<TimePoint>()>;
void RunModalLoop(Hwnd modal, const std::function<bool()>& done, const IdleStep& onIdle = {});

}  // namespace platform
