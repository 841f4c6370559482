/*
 * Lets one body of code serve the three segments, whose fields lie under separate names in the
 * slot and the gateway: LinkOf gathers them into a SegmentLink of pointers. Notifications are
 * routed by the kind stored in the socket's Sock. Heartbeats and workstation frames go out through
 * PostFor, which ties each queued action to the slot's current log-on and workstation.
 * ConnectToQEL and ConnectToZUB end that tie by raising the slot's generation, so they must come
 * before anything is queued for the new log-on.
 */
#include "gaqd/hosts/narvplus_links.h"

#include <cstring>

#include "gaqd/app/gateway.h"
#include "gaqd/slots/error_replies.h"
#include "protocol/byte_reader.h"

namespace {

// The values are matched to SegmentTexts by position, so a new field must be added at the same
// place in all three tables. The first three are printf formats and need %s for the host followed
// by %d for the port.
constexpr SegmentTexts kEquityTexts{
    "Connecting to NARVPlus %s on %d",
    "Connecting to Primary NARVPlus %s on %d",
    "Connecting to Secondary NARVPlus %s on %d",
    "NARVPlus Connection Failed",
    "NARVPlus Actual Socket Connected",
    "NARVPlus Default Socket Connected",
    "QEL Receive Failed",
    "setsockopt failed for rec buff size in SetUpQEL\n",
    "setsockopt failed for send buff size in SetUpQEL\n",
    "No delay failure for SocketQEL\n",
    "QEL Send Failed in SendHeartBeatMsg",
};
constexpr SegmentTexts kDerivativeTexts{
    "Connecting to NARVPlusDer %s on %d",
    "Connecting to Primary NARVPlusDer %s on %d",
    "Connecting to Secondary NARVPlusDer %s on %d",
    "NARVPlusDer Connection Failed",
    "NARVPlusDer Actual Socket Connected",
    "NARVPlusDer Default Socket Connected",
    "QELDer Receive Failed",
    "setsockopt failed for rec buff size in SetUpQELDer\n",
    "setsockopt failed for send buff size in SetUpQELDer\n",
    "No delay failure for SetUpQELDer\n",
    "QEL Send Failed in SendHeartBeatMsgDer",
};
constexpr SegmentTexts kCurrencyTexts{
    "Connecting to NARVPlusCur %s on %d",
    "Connecting to Primary NARVPlusCur %s on %d",
    "Connecting to Secondary NARVPlusCur %s on %d",
    "NARVPlusCur Connection Failed",
    "NARVPlusCur Actual Socket Connected",
    "NARVPlusCur Default Socket Connected",
    "QELCur Receive Failed",
    "setsockopt failed for rec buff size in SetUpQELCur\n",
    "setsockopt failed for send buff size in SetUpQELCur\n",
    "No delay failure for SetUpQELCur\n",
    "QEL Send Failed in SendHeartBeatMsgCur",
};

}  // namespace

// Equity gives null, so callers must test the result before using it.
const SegmentContracts* SegmentContractsOf(const Gateway& g, Segment segment) {
  switch (segment) {
    case Segment::kDerivative: return &g.contracts.derivative;
    case Segment::kCurrency: return &g.contracts.currency;
    case Segment::kEquity: break;
  }
  return nullptr;
}

// Built anew on each call and cheap to make. The pointers lead into the slot and the gateway, so
// writing through them changes the real fields, and a SegmentLink must not outlive the slot. The
// flag and the host list belong to the gateway: clearing the flag for one slot clears it for all
// of them.
SegmentLink LinkOf(TraderSlot& s, Segment segment) {
  Gateway& g = s.gateway();
  SegmentLink l;
  l.segment = segment;
  switch (segment) {
    case Segment::kEquity:
      l.link = &s.qelLink, l.in = &s.qelInBuf, l.out = &s.qelOutBuf, l.send = &s.qelExtraBuf;
      l.saved = &s.qelSavedRequest, l.attempts = &s.connectAttemptsEq, l.actualMark = &s.actualSocketEq;
      l.requestLogNo = &s.qelRequestLogNo, l.replyLogNo = &s.qelReplyLogNo, l.pending = &s.pendingEq;
      l.nextPending = &s.nextPendingEq, l.matched = &s.matchedEq, l.sessionMode = &s.sessionModeEq;
      l.flag = &g.CHKQELFLAG, l.hosts = &g.settings.equityHosts, l.kind = kLinkQel;
      l.requestLetter = 'N', l.replyLetter = 'T', l.texts = &kEquityTexts, l.qelName = "QEL";
      // The masks 1, 2 and 4 are separate bits, so several segments can be combined in one value:
      // equity with currency is 5.
      l.sender = "SendToQEL", l.dispatcher = "SendToDOZ", l.segmentMark = 601, l.segmentMask = 1;
      break;
    case Segment::kDerivative:
      l.link = &s.qelDerLink, l.in = &s.qelDerInBuf, l.out = &s.qelDerOutBuf, l.send = &s.qelDerExtraBuf;
      l.saved = &s.qelDerSavedRequest, l.attempts = &s.connectAttemptsDer, l.actualMark = &s.actualSocketDer;
      l.requestLogNo = &s.qelDerRequestLogNo, l.replyLogNo = &s.qelDerReplyLogNo, l.pending = &s.pendingDer;
      l.nextPending = &s.nextPendingDer, l.matched = &s.matchedDer, l.sessionMode = &s.sessionModeDer;
      l.flag = &g.CHKQELDERFLAG, l.hosts = &g.settings.derivativeHosts, l.kind = kLinkQelDer;
      l.requestLetter = 'D', l.replyLetter = 'C', l.texts = &kDerivativeTexts, l.qelName = "QELDer";
      l.sender = "SendToQELDer", l.dispatcher = "SendToDOZDer", l.segmentMark = 602, l.segmentMask = 2;
      break;
    case Segment::kCurrency:
      l.link = &s.qelCurLink, l.in = &s.qelCurInBuf, l.out = &s.qelCurOutBuf, l.send = &s.qelCurExtraBuf;
      l.saved = &s.qelCurSavedRequest, l.attempts = &s.connectAttemptsCur, l.actualMark = &s.actualSocketCur;
      l.requestLogNo = &s.qelCurRequestLogNo, l.replyLogNo = &s.qelCurReplyLogNo, l.pending = &s.pendingCur;
      l.nextPending = &s.nextPendingCur, l.matched = &s.matchedCur, l.sessionMode = &s.sessionModeCur;
      l.flag = &g.CHKQELCURFLAG, l.hosts = &g.settings.currencyHosts, l.kind = kLinkQelCur;
      l.requestLetter = 'R', l.replyLetter = 'Q', l.texts = &kCurrencyTexts, l.qelName = "QELCur";
      l.sender = "SendToQELCur", l.dispatcher = "SendToDOZCur", l.segmentMark = 603, l.segmentMask = 4;
      break;
  }
  return l;
}

// The offset is taken once, at construction; a later change of the environment has no effect on
// this object.
NarvPlusHostLinks::NarvPlusHostLinks() {
  utcOffsetSeconds_ = ExchangeClockSettingsFromEnvironment().utcOffsetSeconds;
}

// ---- The older host: the slot's ZubLink ----

void NarvPlusHostLinks::SendToZUB(TraderSlot& slot, int32_t length) { zub_.Send(slot, length); }
// Remembers the generation and the workstation's socket at the time of posting and compares both
// when the action runs. For example, an action posted at generation 5 does nothing once a new
// log-on has made it 6. The slot is held by reference and must outlive the queued action, and its
// number must be below 256, the size of the generations array.
void NarvPlusHostLinks::PostFor(TraderSlot& slot, std::chrono::milliseconds pause, SendQueue::Action action) {
  const size_t n = size_t(slot.Number());
  const uint32_t generation = generations_[n];
  const platform::Socket workstation = slot.dozLink.handle;
  queue_.Post(pause, [this, &slot, n, generation, workstation, action = std::move(action)] {
    if (generations_[n] != generation || slot.dozLink.handle != workstation || !slot.InUse()) return;
    action();
  });
}

void NarvPlusHostLinks::AfterQueued(TraderSlot& slot, std::function<void()> action) {
  PostFor(slot, std::chrono::milliseconds(0), std::move(action));
}

// Counts as a new log-on just as ConnectToQEL does: what was queued for the earlier one is dropped
// and the slot's state starts empty.
void NarvPlusHostLinks::ConnectToZUB(TraderSlot& slot) {
  ++generations_[size_t(slot.Number())];
  StateOf(slot) = NarvPlusSlotState{};
  zub_.Connect(slot);
}
// Leaves the generation and the slot's state alone, so actions already queued for the current
// log-on still run.
void NarvPlusHostLinks::ConnectToMAP(TraderSlot& slot) {
  slot.connectAttemptsMap = 0;
  auction_.ConnectToAuction(slot);
}
void NarvPlusHostLinks::AuctionRequest(TraderSlot& slot, int32_t code, int entry, int32_t length) {
  auction_.Request(slot, code, entry, length);
}
void NarvPlusHostLinks::SendAuctionLoginReply(TraderSlot& slot, int32_t code, const char* text, int32_t status,
                                              int32_t channel) {
  // Without a channel: the disconnect notice 10019 with `status`; with one:
  // the 10018 answer with status `code` and second status `status`.
  if (channel == -1) return auction_.SendLoginReply(slot, static_cast<int16_t>(status), text, 0, 0);
  auction_.SendLoginReply(slot, static_cast<int16_t>(code), text, channel, static_cast<int16_t>(status));
}
void NarvPlusHostLinks::NotifyZubLinkDrop(TraderSlot& slot, int error) { unconnected_.NotifyZubLinkDrop(slot, error); }

// ---- Notifications ----

void NarvPlusHostLinks::OnReceive(TraderSlot& slot, Sock& link) {
  switch (link.kind) {
    case kLinkQel: return ReceiveFromQel(slot);
    case kLinkQelDer: return ReceiveFromQelDer(slot);
    case kLinkQelCur: return ReceiveFromQelCur(slot);
    case kLinkMap: return auction_.ReceiveFromAuction(slot);
    case kLinkZub: return zub_.ReceiveFromZUB(slot);
    default: return unconnected_.OnReceive(slot, link);
  }
}

// The flags are the gateway's and say nothing about this slot's own links, so SendHeartBeatMsg
// checks the segment's link again.
void NarvPlusHostLinks::SendHeartbeats(TraderSlot& slot) {
  const Gateway& g = slot.gateway();
  if (g.CHKZUBFLAG) zub_.SendZubKeepAlive(slot);
  if (g.CHKQELFLAG) SendHeartBeatMsg(slot, Segment::kEquity);
  if (g.CHKQELDERFLAG) SendHeartBeatMsg(slot, Segment::kDerivative);
  if (g.CHKQELCURFLAG) SendHeartBeatMsg(slot, Segment::kCurrency);
}

// Sends nothing while actualMark is 0, which leaves out a link still in its first stage with the
// connection gateway.
void NarvPlusHostLinks::SendHeartBeatMsg(TraderSlot& slot, Segment segment) {
  const SegmentLink l = LinkOf(slot, segment);
  if (!l.link->IsOpen() || *l.actualMark == 0) return;
  std::vector<uint8_t> beat(16, 0);
  // The beat is 16 bytes: its own length at 0, the id 10011 at 4 (bytes 1B 27), "gaq" at 6, and
  // zeros for the rest.
  protocol::StoreLe32(beat.data(), 16);
  protocol::StoreLe16(beat.data() + 4, 10011);
  std::memcpy(beat.data() + 6, "gaq", 3);
  // The beat is captured by value because the local vector is gone if the action runs after this
  // method returns.
  PostFor(slot, std::chrono::milliseconds(0), [&slot, segment, beat] {
    const SegmentLink now = LinkOf(slot, segment);
    const int error = now.link->Send(beat);
    if (error != 0) slot.ReportSendFailure(error, now.texts->heartbeatFailed);
  });
}

// ---- Workstation messages ----

void NarvPlusHostLinks::ToWorkstation(TraderSlot& slot, WorkstationFrame frame, const std::string& builder,
                                      std::chrono::milliseconds pause) {
  // The send waits in the queue, so the frame is moved into the action and builder is copied.
  PostFor(slot, pause, [&slot, frame = std::move(frame), builder] {
    if (!slot.InUse()) return;
    const int error = slot.dozLink.Send(frame);
    if (error != 0) slot.ReportSendFailure(error, "DOZ Send Failed in " + builder);
    // The channel for the log is read from the frame's first four bytes, so a frame must have at
    // least that many. The entry is written even when the send failed, and under the equity reply
    // log number whichever segment the frame concerns.
    const int32_t channel = static_cast<int32_t>(protocol::LoadLe32(frame.data()));
    slot.LogResponse(slot.qelReplyLogNo, channel, frame, 4, LogLayout::kWorkstationFrame);
  });
}

void NarvPlusHostLinks::SendOrderNotConnected(TraderSlot& slot, Segment segment) {
  const Gateway& g = slot.gateway();
  // The body starts after the 8-byte frame header. The length is held at 0 or above because a
  // negative one would turn into a huge size_t.
  const protocol::ByteReader message(slot.dozRxBuf.data() + 8, size_t(std::max(0, FrameBodyLength(slot.dozRxBuf))));
  // The value at body offset 8 (byte 16 of the buffer) is taken from the request, or 0 if the body
  // is too short. The reply is built before it is queued, so a later message in dozRxBuf cannot
  // change it.
  ToWorkstation(slot, BuildOrderNotConnected(g.currentChannel, message.At<int32_t>(8).value_or(0), int(segment)),
                "SendOrderNotConnected");
}

// Reads the request as SendOrderNotConnected does, but the answer is the same for every segment,
// so that parameter has no name.
void NarvPlusHostLinks::SendMDINotConnected(TraderSlot& slot, Segment) {
  const Gateway& g = slot.gateway();
  const protocol::ByteReader message(slot.dozRxBuf.data() + 8, size_t(std::max(0, FrameBodyLength(slot.dozRxBuf))));
  ToWorkstation(slot, BuildMarketPictureNotConnected(g.currentChannel, message.At<int32_t>(8).value_or(0)),
                "SendMDINotConnected");
}
