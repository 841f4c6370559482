/*
 * Carries a message to a window procedure in one of three ways: a direct call on the owner's
 * thread, a closure pushed onto the owner's queue from another thread, or the remote channel when
 * the handle is not found here. On the receiving side GetMessage and PeekMessage share
 * PeekMessageFor, which runs sent work, then looks at the thread's front list, then at its queue.
 * TranslateMessage puts characters into that front list, so a loop calls it before asking for the
 * next message. Key state, front lists and paint counts are guarded by D().mutex, which is
 * released before a window procedure is called.
 */
#include "platform/window/message_loop.h"

#include <atomic>
#include <cctype>
#include <thread>

#include "platform/kernel/diagnostics.h"
#include "platform/window/accelerator.h"
#include "platform/window/controls/common.h"
#include "platform/window/detail/desktop.h"
#include "platform/window/detail/remote.h"
#include "platform/window/dialog.h"
#include "platform/window/message_sender.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"

namespace platform {
namespace {

using detail::D;
using detail::Find;
using detail::Window;

// Shared between the sender and the queued closure, so a sender whose deadline passes can return
// while the closure still has somewhere to write. `result` is written before `done`, and is read
// only once `done` is true.
struct SendResult {
  std::atomic<bool> done{false};
  LResult result = 0;
};

// Carries a send to the owner thread of a window of this process.
bool CrossThreadSend(const std::shared_ptr<Window>& w, uint32_t message, WParam wParam, LParam lParam,
                     std::optional<TimePoint> deadline, bool wait, LResult* result) {
  auto target = ThreadQueue::Find(w->thread);
  if (!target) {
    if (result) *result = 0;
    return false;
  }
  auto shared = std::make_shared<SendResult>();
  ThreadId me = CurrentThreadId();
  ThreadId owner = w->thread;
  Hwnd hwnd = w->hwnd;
  target->PushSent([shared, hwnd, owner, message, wParam, lParam, me, wait] {
    // The handle is looked up again because the window may be destroyed before the owner gets
    // here; the answer then stays 0 and the sender is released all the same.
    auto win = Find(hwnd);
    if (win) {
      auto& ts = detail::ThreadStateOf(owner);
      // InSendMessage reads this depth. It is a counter and not a flag, because a procedure can
      // wait and run a further send inside this one.
      ts.sendDepth++;
      shared->result = detail::CallProcedure(win, message, wParam, lParam);
      ts.sendDepth--;
    }
    shared->done = true;
    // The sender waits on its own queue, so it is woken there; it is looked up by id because it
    // may have ended after a time-out.
    if (wait)
      if (auto q = ThreadQueue::Find(me)) q->Wake();
  });
  if (!wait) return true;
  bool done = ThreadQueue::Current().WaitUntilDone([&] { return shared->done.load(); }, deadline);
  if (result) *result = done ? shared->result : 0;
  return done;
}

// Bit 0x80 is "down" and bit 0x01 the toggle, flipped only on the step from up to down so that
// auto-repeat leaves it alone. From 0x00 a press gives 0x81, a repeat 0x81, a release 0x01, and
// the next press 0x80.
void UpdateKeyState(const Message& m) {
  auto& d = D();
  std::lock_guard lock(d.mutex);
  auto set = [&](uint32_t vk, bool down) {
    if (vk >= 256) return;
    uint8_t& s = d.keyState[vk];
    if (down) {
      if (!(s & 0x80)) s ^= 0x01;
      s |= 0x80;
    } else {
      s &= static_cast<uint8_t>(~0x80);
    }
  };
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
      uint32_t vk = static_cast<uint32_t>(m.wParam);
      set(vk, down);
      // TranslateMessage asks only for the generic keys, so a left or right key has to move its
      // generic one too.
      if (vk == VK_LSHIFT || vk == VK_RSHIFT) set(VK_SHIFT, down);
      if (vk == VK_LCONTROL || vk == VK_RCONTROL) set(VK_CONTROL, down);
      if (vk == VK_LMENU || vk == VK_RMENU) set(VK_MENU, down);
      break;
    }
    case WM_LBUTTONDOWN: set(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: set(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: set(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: set(VK_RBUTTON, false); break;
    default: break;
  }
}

// Takes the first match, not necessarily the first entry, so a filter can pass over characters
// meant for another window. With `remove` false the entry stays for the next call.
bool TakeFront(detail::ThreadState& ts, const MessageFilter& filter, bool remove, Message* out) {
  std::lock_guard lock(D().mutex);
  for (auto it = ts.front.begin(); it != ts.front.end(); ++it) {
    if (!filter.Matches(*it)) continue;
    *out = *it;
    if (remove) ts.front.erase(it);
    return true;
  }
  return false;
}

void Retrieved(detail::ThreadState& ts, const Message& m, bool remove) {
  if (!remove) return;
  // UpdateKeyState locks the same mutex itself, so it runs before the lock below. A message merely
  // looked at changes neither the keys nor the last message.
  UpdateKeyState(m);
  std::lock_guard lock(D().mutex);
  ts.lastMessage = m;
}

// Characters typed by a key on a US keyboard, for TranslateMessage.
int CharOfKey(uint32_t vk, bool shift, bool caps, bool control) {
  // Control turns letters into the codes 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3.
  if (vk >= 'A' && vk <= 'Z') {
    if (control) return static_cast<int>(vk - 'A' + 1);
    // Caps Lock and Shift cancel out: with both on, the A key types 'a'.
    bool upper = shift != caps;
    return upper ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  }
  if (control) return vk == VK_RETURN ? '\n' : (vk == VK_BACK ? 0x7F : -1);
  if (vk >= '0' && vk <= '9') {
    static const char shifted[] = ")!@#$%^&*(";
    return shift ? shifted[vk - '0'] : static_cast<int>(vk);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return -1;
  }
}

}  // namespace

LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  auto w = Find(hwnd);
  if (!w) {
    if (hwnd == HWND_BROADCAST) {
      for (Hwnd t : GetTopLevelWindows()) SendMessage(t, message, wParam, lParam);
      return 0;
    }
    LResult r = 0;
    detail::RemoteSend(hwnd, message, wParam, lParam, 0, &r);
    return r;
  }
  if (w->thread == CurrentThreadId()) return detail::CallProcedure(w, message, wParam, lParam);
  LResult r = 0;
  CrossThreadSend(w, message, wParam, lParam, std::nullopt, true, &r);
  return r;
}

bool SendMessageTimeout(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, uint32_t, uint32_t timeoutMs,
                        LResult* result) {
  if (result) *result = 0;
  auto w = Find(hwnd);
  // SendMessage, which has no time-out, passes 0 here, so a caller's 0 is raised to 1 ms to stay
  // distinct from it.
  if (!w) return detail::RemoteSend(hwnd, message, wParam, lParam, timeoutMs ? timeoutMs : 1, result);
  if (w->thread == CurrentThreadId()) {
    LResult r = detail::CallProcedure(w, message, wParam, lParam);
    if (result) *result = r;
    return true;
  }
  return CrossThreadSend(w, message, wParam, lParam, Now() + milliseconds(timeoutMs), true, result);
}

bool SendNotifyMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  auto w = Find(hwnd);
  if (!w) return detail::RemotePost(hwnd, message, wParam, lParam);
  if (w->thread == CurrentThreadId()) {
    detail::CallProcedure(w, message, wParam, lParam);
    return true;
  }
  return CrossThreadSend(w, message, wParam, lParam, std::nullopt, false, nullptr);
}

bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (hwnd == 0) return ThreadQueue::Current().Post(0, message, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    for (Hwnd t : GetTopLevelWindows()) PostMessage(t, message, wParam, lParam);
    return true;
  }
  auto w = Find(hwnd);
  if (!w) return detail::RemotePost(hwnd, message, wParam, lParam);
  auto q = ThreadQueue::Find(w->thread);
  if (!q) return false;
  return q->Post(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { ThreadQueue::Current().PostQuit(exitCode); }

bool InSendMessage() {
  auto* ts = detail::FindThreadState(CurrentThreadId());
  return ts && ts->sendDepth > 0;
}

LResult SendDlgItemMessage(Hwnd dialog, int id, uint32_t message, WParam wParam, LParam lParam) {
  Hwnd item = GetDlgItem(dialog, id);
  return item ? SendMessage(item, message, wParam, lParam) : 0;
}

LResult SendNotify(Hwnd parent, Hwnd from, uint32_t code, NmHdr* header) {
  if (!header || !parent) return 0;
  header->hwndFrom = from;
  header->idFrom = static_cast<uintptr_t>(GetDlgCtrlID(from));
  header->code = code;
  return SendMessage(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LParam>(header));
}

namespace {

// PeekMessage; `beforeWait`: for GetMessage, which waits when nothing comes.
bool PeekMessageFor(Message* msg, Hwnd hwnd, uint32_t first, uint32_t last, bool remove, bool beforeWait) {
  auto& ts = detail::ThreadStateOf(CurrentThreadId());
  ThreadQueue& q = ThreadQueue::Current();
  MessageFilter filter{hwnd == static_cast<Hwnd>(-1) ? kThreadMessagesOnly : hwnd, first, last};
  // Sent work runs even when no message matches the filter, so a thread that only peeks still
  // answers other threads.
  q.RunSent();
  // Characters made by TranslateMessage come out before the queue: with keys A and B both posted,
  // the order is A down, 'a', B down.
  if (TakeFront(ts, filter, remove, msg)) {
    Retrieved(ts, *msg, remove);
    return true;
  }
  if (!(beforeWait ? q.PeekBeforeWait(*msg, filter) : q.Peek(*msg, filter, remove))) return false;
  Retrieved(ts, *msg, remove);
  return true;
}

}  // namespace

bool PeekMessage(Message* msg, Hwnd hwnd, uint32_t first, uint32_t last, uint32_t removeFlags) {
  if (!msg) return false;
  return PeekMessageFor(msg, hwnd, first, last, (removeFlags & PM_REMOVE) != 0, false);
}

// A wake can come from sent work or from a message the filter refuses, so each wait is followed by
// a fresh look. A null `msg` gives false, the same answer as WM_QUIT.
bool GetMessage(Message* msg, Hwnd hwnd, uint32_t first, uint32_t last) {
  if (!msg) return false;
  ThreadQueue& q = ThreadQueue::Current();
  while (!PeekMessageFor(msg, hwnd, first, last, true, true)) q.Wait(std::nullopt);
  return msg->message != WM_QUIT;
}

bool TranslateMessage(const Message* msg) {
  if (!msg) return false;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return false;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool control = GetKeyState(VK_CONTROL) < 0;
  bool alt = GetKeyState(VK_MENU) < 0 || msg->message == WM_SYSKEYDOWN;
  bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  // Control together with Alt counts as no Control, so Ctrl+Alt+Q types 'q' and not code 17.
  int ch = CharOfKey(static_cast<uint32_t>(msg->wParam), shift, caps, control && !alt);
  if (ch < 0) return false;
  Message c = *msg;
  c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  c.wParam = static_cast<WParam>(static_cast<unsigned char>(ch));
  auto& ts = detail::ThreadStateOf(CurrentThreadId());
  std::lock_guard lock(D().mutex);
  ts.front.push_back(c);
  return true;
}

LResult DispatchMessage(const Message* msg) {
  if (!msg || !msg->hwnd) {
    if (msg && msg->message == WM_TIMER && msg->lParam) {
      reinterpret_cast<TimerProc>(msg->lParam)(0, WM_TIMER, msg->wParam, TickCount());
    }
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TimerProc>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, TickCount());
    return 0;
  }
  auto w = Find(msg->hwnd);
  if (!w) return 0;
  if (msg->message != WM_PAINT) {
    // Set directly before the call, which takes the pid on entry; another procedure call in
    // between would use it up.
    detail::SetNextSender(static_cast<pid_t>(msg->senderProcess));
    return detail::CallProcedure(w, msg->message, msg->wParam, msg->lParam);
  }
  uint32_t before;
  {
    std::lock_guard lock(D().mutex);
    before = w->paintCount;
  }
  LResult r = detail::CallProcedure(w, WM_PAINT, 0, 0);
  bool unpainted;
  {
    std::lock_guard lock(D().mutex);
    // `w` keeps the Window object alive even if the procedure destroyed the window, hence the
    // check of `destroyed`. A changed count is taken as having painted, and an area that is still
    // invalid is then left for a later WM_PAINT.
    unpainted = !w->destroyed && w->paintCount == before && !w->update.Empty();
  }
  // A procedure that answers WM_PAINT without painting would get it forever.
  if (unpainted) ValidateRect(msg->hwnd, nullptr);
  return r;
}

bool WaitMessage() { return ThreadQueue::Current().Wait(std::nullopt); }

uint32_t GetMessageTime() {
  auto* ts = detail::FindThreadState(CurrentThreadId());
  return ts ? ts->lastMessage.time : 0;
}

Point GetMessagePos() { return {}; }

int RunMessageLoop(const std::function<bool(Message&)>& preTranslate) {
  Message m;
  while (GetMessage(&m, 0, 0, 0)) {
    if (preTranslate && preTranslate(m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return static_cast<int>(m.wParam);
}

namespace {

bool OfferToDialog(Message& m) {
  if (!m.hwnd) return false;
  Hwnd root = GetAncestor(m.hwnd, GA_ROOT);
  if (!root || detail::KindOf(root) != detail::Kind::kDialog) return false;
  return IsDialogMessage(root, &m);
}

}  // namespace

int PumpMessages(int limit) {
  int count = 0;
  Message m;
  while (count < limit && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // Peeking removed the WM_QUIT, so it is posted again for the loop that called this pump. It
      // is not counted as handled.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    ++count;
    if (OfferToDialog(m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return count;
}

bool PumpUntil(const std::function<bool()>& done, std::optional<TimePoint> deadline) {
  // The deadline is on the program's clock; under a manual clock it is also
  // kept in real time, so the loop ends even when nobody moves the clock.
  auto realDeadline = deadline ? std::optional(std::chrono::steady_clock::now() + (*deadline - Now())) : std::nullopt;
  for (;;) {
    PumpMessages();
    if (done()) return true;
    // PumpMessages has posted the WM_QUIT again, so another round would only meet it once more.
    if (ThreadQueue::Current().QuitPosted()) return done();
    // `realDeadline` holds a value whenever `deadline` does. With 50 ms left on a clock that
    // stands still, the second test ends the loop after about 50 ms of real time.
    if (deadline && (Now() >= *deadline || std::chrono::steady_clock::now() >= *realDeadline)) return done();
    // Sleeps and does not wait on the queue, because `done` may turn true through another thread
    // that posts nothing here.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void RunModalLoop(Hwnd modal, const std::function<bool()>& done, const IdleStep& onIdle) {
  ThreadQueue& q = ThreadQueue::Current();
  detail::EnterModal(modal);
  while (!done()) {
    Message m;
    if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // The outer loop still has to see it.
        PostQuitMessage(static_cast<int>(m.wParam));
        // Leaves by break and not by return, so that LeaveModal still follows EnterModal.
        break;
      }
      if (IsWindow(modal) && IsDialogMessage(modal, &m)) continue;
      if (OfferToDialog(m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
      // Back to the top, so `done` is tested after each message and `onIdle` runs only when no
      // message is ready.
      continue;
    }
    std::optional<TimePoint> wake;
    if (onIdle) wake = onIdle();
    // `onIdle` may itself have made `done` true; without this test the wait, which has no limit
    // when `wake` is empty, could hold up a finished loop.
    if (done()) break;
    q.Wait(wake);
  }
  detail::LeaveModal(modal);
}

// ---- Key state ------------------------------------------------------------------

int16_t GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  std::lock_guard lock(D().mutex);
  uint8_t s = D().keyState[virtualKey];
  // 0x8000 becomes the sign bit, which is why callers test for < 0: state 0x81 gives 0x8001, or
  // -32767.
  return static_cast<int16_t>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

int16_t GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

void SetKeyDown(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  std::lock_guard lock(D().mutex);
  uint8_t& s = D().keyState[virtualKey];
  if (down) {
    if (!(s & 0x80)) s ^= 0x01;
    s |= 0x80;
  } else {
    s &= static_cast<uint8_t>(~0x80);
  }
}

}  // namespace platform
