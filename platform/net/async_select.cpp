#include "platform/net/async_select.h"

#include <fcntl.h>

#include "platform/net/socket_table.h"

namespace platform {

int AsyncSelect(Socket s, Hwnd hwnd, uint32_t message, long events) {
  ThreadQueue::Current();  // the caller's queue exists from now on
  return AsyncSelect(s, CurrentThreadId(), hwnd, message, events);
}

int AsyncSelect(Socket s, ThreadId thread, Hwnd hwnd, uint32_t message, long events) {
  if (events & ~kAllSocketEvents) return netdetail::Fail(WSAEINVAL);
  auto state = netdetail::FindSocket(s);
  if (!state) return SOCKET_ERROR;
  std::shared_ptr<ThreadQueue> queue;
  std::shared_ptr<netdetail::SocketSet> set;
  if (events != 0) {
    queue = ThreadQueue::Find(thread);
    if (!queue) return netdetail::Fail(WSAEINVAL);
    set = netdetail::SetOfQueue(*queue);
    if (!set) return SOCKET_ERROR;
  }
  auto& st = *state;
  std::lock_guard lock(st.mutex);
  if (!st.nonBlocking) {
    int flags = fcntl(st.fd, F_GETFL);
    if (flags < 0 || fcntl(st.fd, F_SETFL, flags | O_NONBLOCK) != 0) return netdetail::FailErrno();
    st.nonBlocking = true;
  }
  // A new request replaces the old one and starts its notices afresh: what
  // is true of the socket now is told again.
  st.queue = queue;
  if (set) netdetail::MoveToSet(st, set);
  st.hwnd = hwnd;
  st.message = message;
  st.events = events;
  st.unposted.clear();
  st.readArmed = true;
  st.writeArmed = true;
  st.acceptArmed = true;
  st.closePosted = false;
  st.eofSeen = false;
  st.hupSeen = false;
  st.peerEndSeen = false;
  st.readPending = false;
  netdetail::UpdateInterest(st, true);
  return 0;
}

}  // namespace platform
