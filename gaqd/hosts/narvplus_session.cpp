// The end of a trader's NARVPlus log-on, and the two host requests of fixed
// layout: the session list inquiry and the password reset.
#include <cstdio>
#include <cstring>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/computed_fields.h"
#include "gaqd/hosts/narvplus_links.h"
#include "protocol/byte_reader.h"

// Answers the workstation and, on success, opens the slot for work: Logged becomes 2, the member
// id is taken over, the log clock is set from the host time and each enabled segment's order rate
// is sent. A failure returns before any of that.
void NarvPlusHostLinks::LogonResult(TraderSlot& slot, bool success, int16_t code, const std::string& text) {
  Gateway& g = slot.gateway();
  NarvPlusSlotState& state = StateOf(slot);
  if (state.logonResultSent) return;  // a log-on ends exactly once
  state.logonResultSent = true;
  g.AddEvent(slot.traderId, kEventInfo, text);
  LogonResponseInputs in;
  in.channel = FrameChannel(slot.savedLogon);
  in.success = success;
  in.status = code;
  in.text = text;
  in.extended = slot.logonState == 7;
  in.messageTag = slot.messageTag;
  const int32_t* flags[3] = {&g.CHKQELFLAG, &g.CHKQELDERFLAG, &g.CHKQELCURFLAG};
  // The host time comes from the first segment, in the order equity, derivative, currency, that is
  // both enabled and has answered. If none qualifies, the default time stays.
  for (int i = 0; i < 3; ++i) {
    if (*flags[i] == 1 && state.logonAnswered[size_t(i)]) {
      in.hostTime = state.logonTime[size_t(i)];
      break;
    }
  }
  // With the older host in use its log-on reply, kept by the ZUB link, is
  // the answer (after the order rates); a failure also logs it off there.
  const bool older = g.CHKZUBFLAG == 1 && zub_.HasKeptReply(slot);
  if (!older) ToWorkstation(slot, BuildLogonResponse(in), "SendLogonResponse");
  if (!success) {
    if (older) zub_.SendLogonResult(slot, false, code);
    return;
  }
  slot.Logged = 2;
  slot.memberId = slot.registeredMemberId;
  g.logs.SetHostTimeOffset(in.hostTime.hour, in.hostTime.minute, in.hostTime.second, in.hostTime.millisecond);
  for (Segment s : {Segment::kEquity, Segment::kDerivative, Segment::kCurrency}) {
    if (*flags[int(s)] != 1) continue;
    const SegmentLink l = LinkOf(slot, s);
    const int32_t rate = state.orderRate[size_t(s)];
    // Equity's rate alone sets the slot's pacing delay, which SendHostMessage later uses as the
    // pause before equity 10008 requests.
    if (s == Segment::kEquity) slot.pacingDelayMs = PacingDelayForRate(rate, slot.pacingDelayMs);
    // The frame is built now and carried by value, so later changes to the state can't alter it.
    // The slot may be released before the task runs, hence the check inside.
    PostFor(slot, std::chrono::milliseconds(0), [&slot, frame = BuildOrderRate(rate, state.secondValue[size_t(s)],
                                                                             *l.sessionMode, l.segmentMask)] {
      if (!slot.InUse()) return;
      const int error = slot.dozLink.Send(frame);
      if (error != 0) slot.ReportSendFailure(error, "DOZ Send Failed in Send_Order_rate");
      slot.LogResponse(slot.qelReplyLogNo, 0, frame, 4, LogLayout::kWorkstationFrame);
    });
  }
  if (older) zub_.SendLogonResult(slot, true, code);
}

// Builds the 24-byte inquiry by hand: length at 0, id at 4, request number at 16 and -1 at 20. It
// bypasses BuildRequest, so it registers its own pending entry.
void NarvPlusHostLinks::SendSessionListInquire(TraderSlot& slot, Segment segment) {
  Gateway& g = slot.gateway();
  const SegmentLink l = LinkOf(slot, segment);
  const int32_t context = ++*l.requestLogNo;
  std::vector<uint8_t> m(24, 0);
  protocol::StoreLe32(m.data(), 24);
  protocol::StoreLe16(m.data() + 4, 10035);
  protocol::StoreLe32(m.data() + 16, static_cast<uint32_t>(context));
  protocol::StoreLe32(m.data() + 20, static_cast<uint32_t>(-1));
  // Registered before the send is posted, under the same number the message carries at 16, so the
  // entry exists by the time a reply can arrive.
  RegisterPending(slot, l, context, 10035, 0);
  static const char* const kNames[] = {"Equity", "Derivative", "Currency"};
  static const char* const kEvents[] = {"Sent Session Inquire Request for Equity ",
                                        "Sent Session Inquire Request for Derivative",
                                        "Sent Session Inquire Request for Currency"};
  PostFor(slot, std::chrono::milliseconds(0), [this, &slot, segment, m] {
    const SegmentLink now = LinkOf(slot, segment);
    Gateway& gw = slot.gateway();
    const int error = now.link->Send(m);
    if (error != 0) {
      slot.ReportSendFailure(error, std::string("QEL Send Failed in SendSessionListInquire for ") + kNames[int(segment)]);
    } else {
      gw.AddEvent(slot.traderId, kEventInfo, kEvents[int(segment)]);
    }
    LogHostRequest(slot, now, m);
  });
  (void)g;
}

// Reads the request from the link's saved buffer, not from dozRxBuf; the caller must have copied
// it there. Unlike the other refusals, this one gives the caller no result.
void NarvPlusHostLinks::SendPasswordReset(TraderSlot& slot, Segment segment) {
  Gateway& g = slot.gateway();
  const SegmentLink l = LinkOf(slot, segment);
  if (l.saved->empty() || l.send->empty()) {
    RefuseRequest(slot, l, FrameCode(slot.dozRxBuf));
    return;
  }
  std::vector<uint8_t> m(96, 0);
  protocol::StoreLe32(m.data(), 96);
  protocol::StoreLe16(m.data() + 4, 10044);
  const uint32_t target = HostUserNumber(slot.registeredMemberId, slot.passwordResetArg);
  protocol::StoreLe32(m.data() + 24, target);
  protocol::StoreLe32(m.data() + 28, target);
  const std::string old = ResetPasswordSetting();
  // At most 9 characters are copied and the message starts zeroed, so a shorter setting is padded
  // with zeros.
  std::memcpy(m.data() + 32, old.data(), std::min<size_t>(9, old.size()));
  const int32_t context = ++*l.requestLogNo;
  protocol::StoreLe32(m.data() + 16, static_cast<uint32_t>(context));
  // The new password: at most 11 characters from message offset 8 of the request.
  const uint8_t* newPassword = l.saved->data() + 16;
  size_t n = 0;
  while (n < 11 && newPassword[n] != 0) ++n;
  std::memcpy(m.data() + 64, newPassword, n);
  const protocol::ByteReader request(l.saved->data(), l.saved->size());
  // The entry is kept under the workstation's code 1135, not the host's 10044. The order word is
  // at frame byte 27, directly behind the 11 password characters that start at 16.
  RegisterPending(slot, l, context, 1135, request.At<int32_t>(27).value_or(0));
  PostFor(slot, std::chrono::milliseconds(0), [this, &slot, segment, m] {
    const SegmentLink now = LinkOf(slot, segment);
    Gateway& gw = slot.gateway();
    const int error = now.link->Send(m);
    if (error != 0) slot.ReportSendFailure(error, "QEL Send Failed in SendPasswordReset");
    // 30044 is the sent id 10044 plus the 20000 that the definitions add.
    const int definition = gw.definitions.FindDefinition(30044);
    if (definition >= 0) {
      const int32_t kind = gw.definitions.definitions[size_t(definition)].kind;
      if (kind == 10) ++slot.OrderReq;
      if (kind == 20) ++slot.QueryReq;
    }
    ++slot.TotalReq;
    // Neither the old nor the new password is ever written to a log.
    std::vector<uint8_t> logged = m;
    // Each field is cleared before masking, since the 8-character mask alone would leave the tail
    // of a longer password readable. The fixed mask also hides the password's length. Only the
    // copy is changed; m has already been sent.
    std::memset(logged.data() + 32, 0, 10);
    std::memcpy(logged.data() + 32, kPasswordMask, 8);
    std::memset(logged.data() + 64, 0, 11);
    std::memcpy(logged.data() + 64, kPasswordMask, 8);
    LogHostRequest(slot, now, logged);
  });
  (void)g;
}
