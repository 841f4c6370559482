/*
 * Stands in for the host links where no host is attached, so that each workstation request it
 * handles is refused or completed locally. Nearly every request entry point ends in one shared
 * refusal, which takes the channel from the gateway and usually the message code from the slot's
 * receive buffer, so both must still belong to the request in hand. The exceptions are the
 * registration frame, which gets a real connect reply, and the older host's connect, which goes
 * straight on to accept the workstation. The link event handlers and the heartbeat do nothing.
 */
#include <cstdio>

#include "gaqd/app/gateway.h"
#include "gaqd/slots/error_replies.h"
#include "gaqd/slots/host_links.h"
#include "protocol/byte_reader.h"

namespace {

void RefuseForNoHost(TraderSlot& slot, const char* routine, int32_t code) {
  Gateway& g = slot.gateway();
  slot.SendErrorReply(g.currentChannel, kErrInvalidMessageType);
  g.logs.Text(std::string(routine) + " Invalid Message Type, " + g.TimeOnDate() +
              ", TraderID: " + std::to_string(slot.traderId) + ", MessageType: " + std::to_string(code) + "\n");
}

const char* SenderName(Segment segment) {
  switch (segment) {
    case Segment::kDerivative: return "SendToQELDer";
    case Segment::kCurrency: return "SendToQELCur";
    case Segment::kEquity: break;
  }
  return "SendToQEL";
}

}  // namespace

// Only a registration on channel -1 is answered; the same codes on another channel are refused
// like the rest. The length is that of the body, so the whole frame is 8 bytes longer.
void AnswerWithoutOlderHost(TraderSlot& slot, int32_t length) {
  Gateway& g = slot.gateway();
  const int32_t code = FrameCode(slot.dozRxBuf);
  const protocol::ByteReader message(slot.dozRxBuf.data() + 8, size_t(length));
  if ((code == 0 || code == 7) && g.currentChannel == -1) {
    // The registration: the member id it names, and for code 7 the extended layouts.
    slot.registeredMemberId = message.At<int32_t>(8).value_or(0);
    if (code == 7) slot.logonState = 7;
    slot.LogRequest(slot.zubSendSeq, g.currentChannel, std::span<const uint8_t>(slot.dozRxBuf.data(), size_t(length) + 8), 0);
    const ErrorReplyFrame reply = BuildConnectReply();
    slot.LogResponse(-98, -98, reply, 1);
    slot.SendToDOZ(reply, "DOZ Send Failed");
    return;
  }
  RefuseForNoHost(slot, "SendToZUB", code);
}

// The result 0 matters to LogOffHostSessions, which counts a session only when the result is above
// 0.
int UnconnectedHostLinks::SendToQEL(TraderSlot& slot, Segment segment, int32_t, int32_t, int32_t) {
  RefuseForNoHost(slot, SenderName(segment), FrameCode(slot.dozRxBuf));
  return 0;
}

void UnconnectedHostLinks::SendToZUB(TraderSlot& slot, int32_t length) { AnswerWithoutOlderHost(slot, length); }

void UnconnectedHostLinks::ConnectToQEL(TraderSlot& slot, Segment) {
  slot.gateway().AddEvent(slot.traderId, kEventInfo, "No NARVPlus host link in this installation");
  RefuseForNoHost(slot, "SendToQEL", FrameCode(slot.dozRxBuf));
}

void UnconnectedHostLinks::ConnectToZUB(TraderSlot& slot) {
  // No older host exists here: the attempt gives up at once, as after its
  // two failed attempts, and the workstation is accepted all the same.
  Gateway& g = slot.gateway();
  // With the flag at 0, RouteFrame offers later log-ons and password requests to the NARVPlus
  // segments instead of the older host.
  g.CHKZUBFLAG = 0;
  slot.AcceptIntoSlot();
}

void UnconnectedHostLinks::ConnectToMAP(TraderSlot& slot) {
  // RouteFrame set this mark just before the call. Left at 1, it would have each later 10018
  // refused as still connecting.
  slot.auctionConnecting = 0;
  RefuseForNoHost(slot, "ConnectToMAP", FrameCode(slot.dozRxBuf));
}

void UnconnectedHostLinks::AuctionRequest(TraderSlot& slot, int32_t code, int entry, int32_t) {
  // A seq of 0 frees the entry the caller has just filled. Otherwise 50 refused requests would use
  // up the table.
  if (entry >= 1 && entry < kPendingEntries) slot.pendingAuction[size_t(entry)].seq = 0;
  RefuseForNoHost(slot, "AuctionRequest", code);
}

void UnconnectedHostLinks::SendAuctionLoginReply(TraderSlot&, int32_t, const char*, int32_t, int32_t) {}

void UnconnectedHostLinks::SendOrderNotConnected(TraderSlot& slot, Segment) {
  RefuseForNoHost(slot, "SendOrderNotConnected", FrameCode(slot.dozRxBuf));
}

void UnconnectedHostLinks::SendMDINotConnected(TraderSlot& slot, Segment) {
  RefuseForNoHost(slot, "SendMDINotConnected", FrameCode(slot.dozRxBuf));
}

void UnconnectedHostLinks::SendPasswordReset(TraderSlot& slot, Segment) {
  RefuseForNoHost(slot, "SendPasswordReset", FrameCode(slot.dozRxBuf));
}

void UnconnectedHostLinks::NotifyZubLinkDrop(TraderSlot&, int) {}

void UnconnectedHostLinks::OnReceive(TraderSlot&, Sock&) {}

void UnconnectedHostLinks::OnConnect(TraderSlot&, Sock&, int) {}

void UnconnectedHostLinks::SendHeartbeats(TraderSlot&) {}
