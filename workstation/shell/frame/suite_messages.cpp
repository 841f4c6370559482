/*
 * Decides whether a message reserved for the suite may be acted on, judging by the sender of the
 * message being handled. SendFromSuite marks its own thread for the length of a send, and the
 * acceptance check reads that mark for senders in this process. So the receiver has to run on the
 * sending thread, before the send returns.
 */
#include "workstation/shell/frame/suite_messages.h"

#include "platform/window/message_loop.h"
#include "platform/window/message_sender.h"

namespace {
thread_local int suiteSendDepth = 0;
}  // namespace

bool IsSuiteOnlyMessage(uint32_t message) {
  return message == 1824 || message == 2073 || message == 1186 || message == 2074 || message == 0x004A;
}

bool FromSuiteProcess() { return suiteSendDepth > 0; }

bool SuiteMessageAccepted(uint32_t message) {
  if (!IsSuiteOnlyMessage(message)) return true;
  const platform::MessageSender sender = platform::CurrentMessageSender();
  if (sender.FromThisProcess()) return FromSuiteProcess();
  // WM_COPYDATA carries its bytes across; inside this process nothing sends it.
  if (message == 0x004A) return sender.sameNamespace;
  return sender.sameNamespace && message != 2073;
}

platform::LResult SendFromSuite(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam) {
  // A count, not a flag: a nested send that returns must not unmark the outer one.
  ++suiteSendDepth;
  const platform::LResult result = platform::SendMessage(hwnd, message, wParam, lParam);
  --suiteSendDepth;
  return result;
}
