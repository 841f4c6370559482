// The link's frames: sending requests, the registration and keep-alives,
// and reassembling what the peer sends into frames for their handlers.
#include <array>
#include <cstring>

#include "ipc/private_messages.h"
#include "platform/net/async_select.h"
#include "platform/net/socket.h"
#include "platform/window/message_box.h"
#include "zelm/link_control.h"
#include "zelm/zelm.h"
#include "zelm/zelm_texts.h"

namespace zelm {
namespace {

enum class SendOutcome { kSent, kNothingSent, kPartlySent };

// Frames read in one socket notice at most, so a flood from the host still
// leaves room for the window's other messages (requests, timers) between batches.
constexpr int kFramesPerWake = 256;

}  // namespace

// Sends the whole frame. A socket may take only part of it; the rest is
// sent as soon as there is room, for at most the finish limit, because a
// frame cut short would make every following byte on the link meaningless.
bool Zelm::SendAll(const std::byte* data, int length, int* lastResult) {
  int sent = 0;
  const platform::TimePoint deadline = platform::Now() + settings_.sendFinishLimit;
  *lastResult = platform::SOCKET_ERROR;
  if (!link_.socket) return false;
  while (sent < length) {
    const int n = link_.socket->Send(data + sent, length - sent);
    if (n <= 0) {
      const bool mustWait = n == 0 || link_.socket->LastError() == platform::WSAEWOULDBLOCK;
      if (!mustWait || platform::Now() >= deadline) {
        *lastResult = sent == 0 ? platform::SOCKET_ERROR : -2;
        return false;
      }
      platform::SleepFor(settings_.sendRetryStep);
      continue;
    }
    sent += n;
  }
  *lastResult = sent;
  return true;
}

int Zelm::SendToHost(std::span<const std::byte> body, int32_t channel, const std::function<void()>& logSent) {
  std::array<std::byte, sizeof(protocol::LinkFrameHeader) + protocol::kMaxSendBody> frame{};
  if (body.size() > protocol::kMaxSendBody) {
    // Never sent, and still logged as the frame asked for.
    if (logSent) logSent();
    return 0;
  }
  protocol::WriteLinkFrameHeader(frame, protocol::LinkFrameHeader{channel, static_cast<int32_t>(body.size())});
  if (!body.empty()) std::memcpy(frame.data() + sizeof(protocol::LinkFrameHeader), body.data(), body.size());
  const int length = static_cast<int>(body.size() + sizeof(protocol::LinkFrameHeader));

  int result = 0;
  const bool sent = SendAll(frame.data(), length, &result);
  if (logSent) logSent();
  if (!sent) {
    const LogTime t = logs_.Now();
    if (result == -2) {
      // Part of the frame is on the link: the link cannot be trusted any more.
      logs_.ErrorStandard(t, kPartialSendText);
      logs_.TrafficError(t, kPartialSendText);
      CloseLink();
    } else {
      logs_.ErrorStandard(t, kSendErrorText);
      logs_.Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, SOCKET_ERROR = [%d]\n",
                    {int64_t{platform::SOCKET_ERROR}});
    }
    PostStatus(ipc::kLinkSendError, 0);
    return 0;
  }
  env_.KillTimer(shell_.ownWindow, IDT_KEEPALIVE);
  env_.SetTimer(shell_.ownWindow, IDT_KEEPALIVE,
                static_cast<uint32_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(settings_.keepAliveInterval).count()));
  return 1;
}

int Zelm::SendTerminalRegistration() {
  std::array<std::byte, sizeof(protocol::LinkFrameHeader) + sizeof(protocol::TerminalRegistrationMsg)> frame{};
  protocol::ByteWriter w(frame);
  w.WriteI32(protocol::kChannelControl);
  w.WriteI32(static_cast<int32_t>(sizeof(protocol::TerminalRegistrationMsg)));
  w.WriteI32(protocol::kRegistrationCode);
  w.WriteI32(-1);
  w.WriteI32(link_.terminalId / kConnectValueFactor);
  w.WriteI32(link_.terminalId % kConnectValueFactor);
  int result = 0;
  if (SendAll(frame.data(), static_cast<int>(frame.size()), &result)) return 1;
  if (result == -2) CloseLink();
  const int64_t shown = platform::SOCKET_ERROR;
  const LogTime t = logs_.Now();
  logs_.Error(t, "%02d-%02d, %02d:%02d:%02d:%03d, %s, , SOCKET_ERROR [%ld]\n",
              {std::string(kRegistrationSendErrorText), shown});
  logs_.Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, %s,SOCKET_ERROR [%ld]\n",
                {std::string(kRegistrationSendErrorText), shown});
  env_.MessageBox(0, kRegistrationSendBoxText, "Error", platform::MB_OK);
  return 0;
}

void Zelm::SendKeepAlive() {
  logs_.Traffic(logs_.Now(), kKeepAliveLabel, "%s, %02d:%02d:%02d:%03d\n", {});
  std::array<std::byte, sizeof(protocol::KeepAliveMsg)> body{};
  protocol::StoreLe32(body.data(), static_cast<uint32_t>(protocol::kKeepAliveCode));
  SendToHost(body, protocol::kChannelUnsolicited);
}

void Zelm::ReceiveFromHost(WParam socket, LParam notice) {
  // A notice still queued for a socket closed since names no link of ours.
  if (!link_.socket || static_cast<uint32_t>(socket) != link_.socket->Handle()) return;
  const uint16_t event = platform::SelectEvent(notice);
  if (event != platform::FD_READ) {
    if (event == platform::FD_CLOSE) {
      // The socket was read to its end, but frames read ahead of the last
      // batch's bound are still to be handled.
      const uint32_t linkHandle = link_.socket->Handle();
      int frames = 0;
      while (!receive_.ahead.Empty() && ReceiveOneStep(linkHandle, frames)) {
      }
      NoticeUmsCollector();
      if (!link_.socket || link_.socket->Handle() != linkHandle) return;
      logs_.ErrorStandard(logs_.Now(), kPeerClosedText);
    }
    CloseLink();
    if (shell_.closingFlag == 0) PostStatus(ipc::kLinkFailed, ipc::kLinkCodeBroken);
    shell_.closingFlag = 0;
    return;
  }

  // Everything the socket holds, up to a bound, in one wake: the frames go
  // to their handlers in order and the collector hears of the unsolicited
  // ones once, after the batch. A socket with nothing more ends the batch;
  // data still waiting past the bound brings the next notice.
  const uint32_t linkHandle = link_.socket->Handle();
  int frames = 0;
  receive_.ahead.drained = false;
  while (frames < kFramesPerWake && ReceiveOneStep(linkHandle, frames)) {
  }
  NoticeUmsCollector();
  // Frames already read ahead get no notice of the socket's: one of our own.
  if (frames == kFramesPerWake && link_.socket && link_.socket->Handle() == linkHandle && !receive_.ahead.Empty()) {
    PostSelf(ipc::AM_ZELM_SOCKET, linkHandle, platform::MakeSelectReply(platform::FD_READ, 0));
  }
}

// One step of the frame being read, and its handler when it is complete;
// false when nothing more is to be read in this wake.
bool Zelm::ReceiveOneStep(uint32_t linkHandle, int& frames) {
  if (!link_.socket || link_.socket->Handle() != linkHandle) return false;
  HostSocket& link = *link_.socket;
  ReadAhead& ahead = receive_.ahead;
  // A short receive emptied the socket: asking again would only hear that
  // nothing waits.
  if (ahead.Empty() && ahead.drained) return false;
  const std::function<int(void*, int)> fromSocket = [&link](void* buffer, int length) {
    return link.Receive(buffer, length);
  };
  const ReceiveResult r = ReceiveStep(
      receive_, [&](void* buffer, int length) { return ahead.Read(buffer, length, fromSocket); },
      [&link] { return link.LastError(); });
  switch (r.outcome) {
    case ReceiveOutcome::kWouldBlock:
      return false;
    case ReceiveOutcome::kPartial:
      // The buffer ran out within a frame: the socket may hold the rest.
      // Nothing at all (the stream's end) ends the batch; FD_CLOSE follows.
      return ahead.lastTaken > 0;
    case ReceiveOutcome::kHeaderComplete:
      return true;
    case ReceiveOutcome::kError: {
      const LogTime t = logs_.Now();
      if (!r.inBody) {
        logs_.Error(t, "%02d-%02d, %02d:%02d:%02d:%03d, %s , , Error = [%d]\n",
                    {std::string(kReadErrorText), int64_t{r.error}});
        logs_.Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, Error = [%d]\n", {int64_t{r.error}});
      } else {
        logs_.ErrorStandard(t, kReadErrorText);
      }
      return false;
    }
    case ReceiveOutcome::kBadLength: {
      // Nothing after such a header can be read as frames: the link ends.
      const LogTime t = logs_.Now();
      logs_.Error(t, "%02d-%02d, %02d:%02d:%02d:%03d, %s, , Channel = [%d], Length = [%d]\n",
                  {std::string(kBadFrameLengthText), int64_t{r.header.channel}, int64_t{r.header.length}});
      logs_.Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, %s, Channel = [%d], Length = [%d]\n",
                    {std::string(kBadFrameLengthText), int64_t{r.header.channel}, int64_t{r.header.length}});
      CloseLink();
      if (shell_.closingFlag == 0) PostStatus(ipc::kLinkFailed, ipc::kLinkCodeBroken);
      shell_.closingFlag = 0;
      return false;
    }
    case ReceiveOutcome::kFrameComplete:
      break;
  }

  ++frames;
  // The buffer is zero behind the body, so a body shorter than a word reads
  // its missing bytes as zeros, never another frame's.
  const int32_t first = static_cast<int32_t>(protocol::LoadLe32(receive_.body.data()));
  const protocol::LinkFrameHeader header = r.header;
  if (header.channel == protocol::kChannelUnsolicited && !IsControlFrame(header.channel, first)) {
    HandleUms(r.body);
    return true;
  }
  // What came before this frame is in the ring before its handler posts or
  // closes anything.
  PublishUmsBatch();
  if (IsControlFrame(header.channel, first)) {
    HandleControlMsg(r.body, header);
  } else if (protocol::IsRequestChannel(header.channel)) {
    HandleReply(r.body, ipc::AM_REPLY_READY, header);
  }
  return true;
}

}  // namespace zelm
