/*
 * Assembles link frames from whatever pieces the receive function delivers. ReceiveStep makes one
 * receive call per step, first for the header and then for the body length it announced, while
 * FrameReceiveState keeps the position between steps. ReadAhead serves small reads from one larger
 * receive.
 */
#include "zelm/frame_receiver.h"

#include <algorithm>
#include <cstring>

#include "platform/net/socket.h"

namespace zelm {

int ReadAhead::Read(void* out, int length, const std::function<int(void*, int)>& receive) {
  lastTaken = 0;
  if (Empty()) {
    const int n = receive(bytes.data(), kSize);
    if (n <= 0) return n;
    drained = n < kSize;
    start = 0;
    end = n;
  }
  // Buffered bytes are not topped up: with 3 left and 10 asked for, the caller gets 3.
  const int take = std::min(length, end - start);
  std::memcpy(out, bytes.data() + start, static_cast<size_t>(take));
  start += take;
  lastTaken = take;
  return take;
}

// Only the phase and positions change; ReceiveStep hands out the body after calling this, so the
// buffers must stay untouched.
void FrameReceiveState::Reset() {
  bodyPhase = false;
  headerMissing = static_cast<int32_t>(header.size());
  headerFill = 0;
  bodyMissing = 0;
  bodyFill = 0;
}

ReceiveResult ReceiveStep(FrameReceiveState& state, const std::function<int(void*, int)>& receive,
                          const std::function<int()>& lastError) {
  ReceiveResult result;
  result.inBody = state.bodyPhase;
  if (!state.bodyPhase) {
    const int n = receive(state.header.data() + state.headerFill, state.headerMissing);
    if (n == platform::SOCKET_ERROR) {
      const int error = lastError();
      result.outcome = error == platform::WSAEWOULDBLOCK ? ReceiveOutcome::kWouldBlock : ReceiveOutcome::kError;
      result.error = error;
      return result;
    }
    if (n < state.headerMissing) {
      state.headerMissing -= n;
      state.headerFill += n;
      result.outcome = ReceiveOutcome::kPartial;
      return result;
    }
    ++state.receiveCounter;
    result.header = *protocol::ReadLinkFrameHeader(state.header);
    if (!protocol::IsAcceptableBodyLength(result.header.length, protocol::kMaxReceiveBody)) {
      // The refused header is dropped, so the next step reads a new header.
      state.Reset();
      result.outcome = ReceiveOutcome::kBadLength;
      return result;
    }
    state.bodyMissing = result.header.length;
    state.bodyFill = 0;
    state.bodyPhase = true;
    result.outcome = ReceiveOutcome::kHeaderComplete;
    return result;
  }

  const int n = receive(state.body.data() + state.bodyFill, state.bodyMissing);
  if (n == platform::SOCKET_ERROR) {
    const int error = lastError();
    result.outcome = error == platform::WSAEWOULDBLOCK ? ReceiveOutcome::kWouldBlock : ReceiveOutcome::kError;
    result.error = error;
    return result;
  }
  if (n < state.bodyMissing) {
    // If 60 of 100 bytes arrive, 40 stay missing and the next receive writes at offset 60.
    state.bodyMissing -= n;
    state.bodyFill += n;
    result.outcome = ReceiveOutcome::kPartial;
    return result;
  }
  result.header = *protocol::ReadLinkFrameHeader(state.header);
  const size_t length = static_cast<size_t>(result.header.length);
  // What an earlier, longer frame left behind is not this frame's.
  std::memset(state.body.data() + length, 0, state.body.size() - length);
  state.Reset();
  result.outcome = ReceiveOutcome::kFrameComplete;
  // This is a view into the state's buffer, not a copy; use it before a later body overwrites it.
  result.body = std::span<const std::byte>(state.body.data(), length);
  return result;
}

}  // namespace zelm
