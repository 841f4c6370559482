// GetfromT: every request a workstation sends comes through here. A frame is
// assembled from the slot's workstation link, checked against the message
// table, and handed to the link that serves it: a NARVPlus host for the
// trader's segment, the older host, the auction host, or a local answer.
#include <cstdio>
#include <cstring>

#include "gaqd/app/gateway.h"
#include "gaqd/slots/error_replies.h"
#include "gaqd/slots/trader_slot.h"
#include "protocol/byte_reader.h"

namespace {


// Codes listed here need a finished NARVPlus log-on and, except for 10018, a connected auction
// link. A code that is neither here nor in RouteFrame's switch goes to the older host.
bool IsAuctionCode(int32_t code) {
  switch (code) {
    case 10001:
    case 10002:
    case 10003:
    case 10008:
    case 10011:
    case 10020:
    case 2222:
    case 10018:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The buffer is zeroed but keeps its size, so spans and offsets into it stay valid. Log or echo a
// frame before calling this, because its bytes are gone afterwards.
void TraderSlot::ClearDozRxBuf() {
  if (!dozRxBuf.empty()) std::memset(dozRxBuf.data(), 0, dozRxBuf.size());
}

void TraderSlot::LogFrame(int32_t sequence, int32_t tag, int32_t length, int32_t destination) {
  // Only what is in hand is logged: a frame refused for its length has
  // nothing but its header here.
  const size_t n = length >= 1 && length <= kMaxWorkstationBody ? size_t(length) + kLinkFrameHeaderSize : size_t(kLinkFrameHeaderSize);
  LogRequest(sequence, tag, std::span<const uint8_t>(dozRxBuf.data(), std::min(n, dozRxBuf.size())), destination);
}

// The flags belong to the gateway, not to the slot, so a log-on that changes them in CheckFrame
// changes the routing of the other slots too.
bool TraderSlot::SegmentEnabled(Segment segment) const {
  const Gateway& g = gateway();
  switch (segment) {
    case Segment::kEquity: return g.CHKQELFLAG != 0;
    case Segment::kDerivative: return g.CHKQELDERFLAG != 0;
    case Segment::kCurrency: return g.CHKQELCURFLAG != 0;
  }
  return false;
}

int TraderSlot::SendToSegment(Segment segment, int32_t flag, int32_t hostMessageId, int32_t subKey) {
  return gateway().hosts->SendToQEL(*this, segment, flag, hostMessageId, subKey);
}

SlotBuffer& TraderSlot::SavedRequestOf(Segment segment) {
  switch (segment) {
    case Segment::kDerivative: return qelDerSavedRequest;
    case Segment::kCurrency: return qelCurSavedRequest;
    case Segment::kEquity: break;
  }
  return qelSavedRequest;
}

// Replays the saved log-off as if the workstation had just sent it: the frame goes into dozRxBuf,
// the tag and current channel are taken from it, and then each open segment gets it. Whatever
// frame was in dozRxBuf is overwritten.
int TraderSlot::LogOffHostSessions() {
  Gateway& g = gateway();
  // Only a finished log-on has sessions to end, and only its saved log-off
  // (the log-on request under code 1132) says whom to log off.
  if (Logged != 2 || savedLogon.size() < kSlotBufferSize || FrameCode(savedLogon) != 1132) return 0;
  const int32_t length = FrameBodyLength(savedLogon);
  // The length comes out of the saved frame and sizes the copy below, so it is bounded first.
  if (length <= 0 || length > kMaxWorkstationBody) return 0;
  if (dozRxBuf.size() < kSlotBufferSize) dozRxBuf.assign(kSlotBufferSize, 0);
  std::memcpy(dozRxBuf.data(), savedLogon.data(), size_t(length) + kLinkFrameHeaderSize);
  // Offset 16 of the body is the field from which RouteFrame takes the tag of a 1131 or 1132.
  messageTag = static_cast<int32_t>(protocol::LoadLe32(savedLogon.data() + kLinkFrameHeaderSize + 16));
  g.currentChannel = FrameChannel(savedLogon);
  bool logged = false;
  int sessions = 0;
  for (Segment s : {Segment::kCurrency, Segment::kDerivative, Segment::kEquity}) {
    const Sock& link = s == Segment::kEquity ? qelLink : s == Segment::kDerivative ? qelDerLink : qelCurLink;
    // The 1132 route in RouteFrame tests only the flag. Here the link must be open as well, since
    // a segment without a link has no session to end.
    if (!SegmentEnabled(s) || !link.IsOpen()) continue;
    // The request is logged once, before the first send, however many segments receive it.
    if (!logged) LogFrame(qelRequestLogNo, g.currentChannel, length, 4);
    logged = true;
    if (SendToSegment(s, length, 0, -1) > 0) ++sessions;
  }
  return sessions;
}

bool TraderSlot::GetfromT(int mode) {
  Gateway& g = gateway();
  g.directionMark = 'P';
  if (dozRxBuf.size() < kSlotBufferSize) dozRxBuf.assign(kSlotBufferSize, 0);
  const std::span<uint8_t> buffer(dozRxBuf);

  if (mode == 0) {
    std::span<const uint8_t> frame;
    // The inbox is asked before the socket because one receive can bring several frames, and those
    // already here must be taken first, in order.
    FrameStep step = dozInbox.Next(frame);
    if (step == FrameStep::kNeedMore) {
      const std::span<uint8_t> room = dozInbox.Room();
      const int got = dozLink.Receive(room.data(), static_cast<int>(room.size()));
      // A result of 0 is reported below just as an error is; only a would-block error is passed
      // over in silence.
      if (got <= 0) {
        // A notice that finds nothing waiting is no failure.
        if (got == platform::SOCKET_ERROR && platform::LastSocketError() == platform::WSAEWOULDBLOCK) return false;
        ReportReceiveFailure(got, "DOZ Receive Failed");
        return false;
      }
      dozInbox.Received(static_cast<size_t>(got));
      // With room for 1000 bytes, a receive of 300 shows that the socket was drained, while one of
      // exactly 1000 leaves the question open and the caller is told to come back.
      dozSocketEmptied = static_cast<size_t>(got) < room.size();
      step = dozInbox.Next(frame);
      // A frame cut short by an empty socket waits for the next notice.
      if (step == FrameStep::kNeedMore) return !dozSocketEmptied;
    }
    // CheckFrame, RouteFrame and the host links read the request from dozRxBuf, not from the
    // inbox, so the copy has to come before any of them runs.
    std::memcpy(buffer.data(), frame.data(), frame.size());
    g.currentChannel = FrameChannel(buffer);
    // With an unusable length there is no telling where the next frame starts, so the link is
    // closed after the error reply instead of skipping ahead.
    if (step == FrameStep::kBadLength) {
      LogFrame(-99, -99, FrameBodyLength(buffer), 0);
      ++DozErrReq;
      messageTag = 0;
      SendErrorReply(g.currentChannel, kErrInvalidLength);
      CloseSlot();
      return true;
    }
  } else {
    // The latency test's frame.
    protocol::ByteWriter w(buffer.data(), buffer.size());
    // The words are the channel, the body length, the code and one value: 16 bytes in all, of
    // which the last 8 are the body that the length announces.
    w.WriteI32(1);
    w.WriteI32(8);
    w.WriteI32(99999);
    w.WriteI32(123);
    dozLink.bytesReceived = 0;
    g.currentChannel = 1;
  }
  CheckFrame();
  // More may follow: a whole frame in the inbox, or what the socket still holds.
  return mode != 0 || dozInbox.FrameWaiting() || !dozSocketEmptied;
}

// Decides between three outcomes. A bad length is answered and closes the slot, an unknown type is
// answered but leaves the link up, and a good frame goes on to RouteFrame. Every refusal adds to
// DozErrReq and sets messageTag to 0.
void TraderSlot::CheckFrame() {
  Gateway& g = gateway();
  const std::span<uint8_t> buffer(dozRxBuf);

  const int32_t length = FrameBodyLength(buffer);
  // Everything below builds spans and copies from this length, so it must be within the body limit
  // before the code or any field is used. Frames injected in mode 1 pass no other length check.
  if (length < 1 || length > kMaxWorkstationBody) {
    LogFrame(-99, -99, length, 0);
    ++DozErrReq;
    messageTag = 0;
    SendErrorReply(g.currentChannel, kErrInvalidLength);
    CloseSlot();
    return;
  }
  const int32_t code = FrameCode(buffer);
  lastValidation = ValidateMessageType(g.definitions.table, code, length);
  if (lastValidation != kMessageValid) {
    LogFrame(-99, -99, length, 0);
    ++DozErrReq;
    messageTag = 0;
    // A known type with the wrong length ends the link, whereas an unknown type does not.
    if (lastValidation == kMessageWrongLength) {
      SendErrorReply(g.currentChannel, kErrInvalidLength);
      CloseSlot();
      return;
    }
    SendErrorReply(g.currentChannel, kErrInvalidMessageType);
    g.logs.Text("GetfromT Invalid Message Type, " + g.TimeOnDate() + ", TraderID: " + std::to_string(traderId) +
                ", MessageType: " + std::to_string(code) + "\n");
    LogFrame(-98, -98, length, 0);
    // The refused frame itself follows the error reply back to the workstation. It is read from
    // the buffer, so this and the log call must stay ahead of the clearing.
    SendToDOZ(std::span<const uint8_t>(buffer.data(), size_t(length) + kLinkFrameHeaderSize), "DOZ Send Failed in GT Invalid MsgType");
    ClearDozRxBuf();
    return;
  }
  const protocol::ByteReader message(buffer.data() + kLinkFrameHeaderSize, size_t(length));
  // This runs before RouteFrame because the flags set here decide which link the same 1131 is then
  // sent to.
  if (code == 1131 && g.GatewayMode == kGatewayModeLocal) {
    logonState = 7;
    traderId = message.At<int32_t>(16).value_or(0);
    logonSegment = static_cast<char>(message.At<uint8_t>(15).value_or(0));
    int32_t* flags[3] = {&g.CHKQELFLAG, &g.CHKQELDERFLAG, &g.CHKQELCURFLAG};
    // A value of -1 means leave the flag alone. Letter 'F' gives 1, 1, 0, so equity and derivative
    // go on and currency goes off; a letter not listed changes none of the three.
    int values[3] = {-1, -1, -1};
    switch (logonSegment) {
      case 'A': values[0] = 1, values[1] = 1, values[2] = 1; break;
      case 'E': values[0] = 1, values[1] = 0, values[2] = 0; break;
      case 'D': values[0] = 0, values[1] = 1, values[2] = 0; break;
      case 'C': values[0] = 0, values[1] = 0, values[2] = 1; break;
      case 'F': values[0] = 1, values[1] = 1, values[2] = 0; break;
      case 'G': values[0] = 1, values[1] = 0, values[2] = 1; break;
      case 'H': values[0] = 0, values[1] = 1, values[2] = 1; break;
      default: break;
    }
    for (int i = 0; i < 3; ++i) {
      if (values[i] >= 0) *flags[i] = values[i];
    }
    char line[128];
    std::snprintf(line, sizeof line, "\nCHKQELFLAG: %d, CHKQELDERFLAG: %d, CHKQELCURFLAG: %d\n", g.CHKQELFLAG,
                  g.CHKQELDERFLAG, g.CHKQELCURFLAG);
    g.logs.Text(line);
  }

  // A type may pass the table's validation and still have no definition. It is refused here
  // without being sent back, and the link stays open.
  if (g.definitions.FindDefinition(code) < 0) {
    ++DozErrReq;
    messageTag = 0;
    SendErrorReply(g.currentChannel, kErrInvalidMessageType);
    g.logs.Text("GetfromT Invalid Message Type, " + g.TimeOnDate() + ", TraderID: " + std::to_string(traderId) +
                ", MessageType: " + std::to_string(code) + "\n");
    LogFrame(-98, -98, length, 0);
    ClearDozRxBuf();
    return;
  }
  RouteFrame(length);
}

// Picks the link by message code. The switch comes first, then the auction codes, and what remains
// goes to the older host. CheckFrame must have bounded the length, since the frame is copied by it
// without another check.
void TraderSlot::RouteFrame(int32_t length) {
  Gateway& g = gateway();
  HostLinks& hosts = *g.hosts;
  uint8_t* frame = dozRxBuf.data();
  const protocol::ByteReader message(frame + kLinkFrameHeaderSize, size_t(length));
  const int32_t code = FrameCode(dozRxBuf);
  const int32_t channel = g.currentChannel;
  auto log = [&] { LogFrame(qelRequestLogNo, channel, length, 4); };
  auto refuse = [&] { SendErrorReply(channel, kErrInvalidMessageType); };
  auto toSegment = [&](Segment s) { return SendToSegment(s, length, 0, -1); };
  // On false the segment is left unset, so callers must test the result before they use it; the &&
  // in the 22002 case relies on that order.
  auto segmentOfMark = [](int32_t mark, Segment& s) {
    switch (mark) {
      case 601: s = Segment::kEquity; return true;
      case 602: s = Segment::kDerivative; return true;
      case 603: s = Segment::kCurrency; return true;
      default: return false;
    }
  };
  // The target is zeroed to full size first, so a short frame leaves no tail of a longer one saved
  // earlier.
  auto copyFrame = [&](SlotBuffer& into) {
    into.assign(kSlotBufferSize, 0);
    std::memcpy(into.data(), frame, size_t(length) + kLinkFrameHeaderSize);
  };
  // The first enabled NARVPlus segment, equity first.
  auto firstEnabled = [&](Segment& s) {
    for (Segment candidate : {Segment::kEquity, Segment::kDerivative, Segment::kCurrency}) {
      if (SegmentEnabled(candidate)) {
        s = candidate;
        return true;
      }
    }
    return false;
  };

  switch (code) {
    case 22002:
    case 22012:
    case 22005: {
      log();
      Segment s;
      if (segmentOfMark(message.At<int32_t>(4).value_or(0), s) && SegmentEnabled(s)) {
        toSegment(s);
      } else {
        refuse();
      }
      return;
    }
    case 13:
      return;  // the communication process's keep-alive: no answer
    case 0:
    case 7:
      hosts.SendToZUB(*this, length);
      return;
    case 1131: {
      std::memset(logonPassword, 0, sizeof logonPassword);
      std::memcpy(logonPassword, frame + kLinkFrameHeaderSize + 4, sizeof logonPassword);
      copyFrame(savedLogon);
      // Only the saved copy becomes a 1132; the frame in dozRxBuf stays a 1131 for the link that
      // serves it. LogOffHostSessions later sends this copy, and does nothing if its code is not
      // 1132.
      protocol::StoreLe32(savedLogon.data() + kLinkFrameHeaderSize, 1132);
      messageTag = message.At<int32_t>(16).value_or(0);
      // Exactly one link is given the log-on: the older host if its flag is set, otherwise the
      // first enabled segment in the order equity, derivative, currency.
      if (g.CHKZUBFLAG) {
        hosts.SendToZUB(*this, length);
      } else if (g.CHKQELFLAG) {
        hosts.ConnectToQEL(*this, Segment::kEquity);
      } else if (g.CHKQELDERFLAG) {
        hosts.ConnectToQEL(*this, Segment::kDerivative);
      } else if (g.CHKQELCURFLAG) {
        hosts.ConnectToQEL(*this, Segment::kCurrency);
      } else {
        // No link would answer the log-on: say so rather than leave it waiting.
        refuse();
      }
      return;
    }
    case 1132: {
      log();
      copyFrame(savedLogon);
      messageTag = message.At<int32_t>(16).value_or(0);
      bool sent = false;
      // Unlike the log-on, the log-off goes to every enabled segment and to the older host as
      // well. The sent mark records that a link was tried, not that the send succeeded.
      for (Segment s : {Segment::kCurrency, Segment::kDerivative, Segment::kEquity}) {
        if (SegmentEnabled(s)) {
          toSegment(s);
          sent = true;
        }
      }
      if (g.CHKZUBFLAG) {
        hosts.SendToZUB(*this, length);
        sent = true;
      }
      if (!sent) refuse();
      return;
    }
    case 1094:
      if (g.CHKQELFLAG) {
        log();
        toSegment(Segment::kEquity);
        downloadStarted[4] = 0;
      } else {
        refuse();
        g.logs.Text("GetfromT2 Invalid Message Type, " + g.TimeOnDate() + ", TraderID: " + std::to_string(traderId) +
                    ", MessageType: " + std::to_string(code) + "\n");
        SendErrorReply(channel, kErrAllowedOnce);
      }
      return;
    case 1095:
    case 1092:
    case 1170:
    case 1173:
    case 1097:
    case 50004: {
      log();
      Segment s = Segment::kEquity;
      bool narvPlus = false;
      if (code == 50004) {
        const int32_t mark = message.At<int32_t>(4).value_or(0);
        // Marks 601 and 605 both mean equity. A mark that is not listed leaves narvPlus false and
        // the request goes to the older host, while a listed one whose segment is switched off is
        // refused.
        if (mark == 601 || mark == 605) {
          s = Segment::kEquity, narvPlus = true;
        } else if (mark == 602) {
          s = Segment::kDerivative, narvPlus = true;
        } else if (mark == 603) {
          s = Segment::kCurrency, narvPlus = true;
        }
      } else {
        const char letter = static_cast<char>(message.At<uint8_t>(7).value_or(0));
        if (letter == 'E') {
          s = Segment::kEquity, narvPlus = true;
        } else if (letter == 'D') {
          s = Segment::kDerivative, narvPlus = true;
        } else if (letter == 'C') {
          s = Segment::kCurrency, narvPlus = true;
        }
      }
      if (!narvPlus) {
        hosts.SendToZUB(*this, length);
        return;
      }
      if (!SegmentEnabled(s)) {
        refuse();
        return;
      }
      toSegment(s);
      if (code == 50004) {
        downloadStarted[0] = 0;
        requestCount[3] = 0;
      } else {
        // Marks 0 to 3 and 5 are cleared, whichever of the five codes came. Mark 4 is skipped
        // because it belongs to 1094, which clears it in its own case.
        downloadStarted[5] = 0;
        for (int i = 0; i < 4; ++i) downloadStarted[size_t(i)] = 0;
      }
      return;
    }
    case 1134:
    case 1133: {
      for (Segment s : {Segment::kEquity, Segment::kDerivative, Segment::kCurrency}) {
        // Every enabled segment keeps its own copy, although at most one of them is sent to below,
        // and the copies are made even when the older host takes the request.
        if (SegmentEnabled(s)) copyFrame(SavedRequestOf(s));
      }
      Segment s;
      if (g.CHKZUBFLAG) {
        hosts.SendToZUB(*this, length);
      } else if (firstEnabled(s)) {
        // Here the flag argument is 0 and the host message id is given, where an ordinary forward
        // passes the body length and 0.
        SendToSegment(s, 0, 10044, -1);
      } else {
        refuse();
      }
      return;
    }
    case 1135: {
      log();
      Segment s;
      // Looked up before the older host's flag is tested, because the request is saved for this
      // segment whichever link serves it.
      const bool any = firstEnabled(s);
      if (any) copyFrame(SavedRequestOf(s));
      passwordResetArg = message.At<int32_t>(4).value_or(0);
      if (g.CHKZUBFLAG) {
        hosts.SendToZUB(*this, length);
      } else if (any) {
        hosts.SendPasswordReset(*this, s);
      } else {
        refuse();
      }
      return;
    }
    case 1025: {
      log();
      const int16_t segment = message.At<int16_t>(70).value_or(0);
      if (segment >= 1 && segment <= 3) {
        // The message counts segments from 1 and the enum from 0, so 2 becomes kDerivative. A
        // value outside 1 to 3, or a body too short to hold it, goes to the older host.
        const Segment s = static_cast<Segment>(segment - 1);
        if (SegmentEnabled(s)) {
          toSegment(s);
        } else {
          hosts.SendOrderNotConnected(*this, s);
        }
      } else {
        hosts.SendToZUB(*this, length);
      }
      return;
    }
    case 2111: {
      log();
      const int32_t segment = message.At<int32_t>(4).value_or(0);
      // Same numbering as for 1025, but a value outside 1 to 3 is refused here and never reaches
      // the older host.
      if (segment >= 1 && segment <= 3) {
        const Segment s = static_cast<Segment>(segment - 1);
        if (SegmentEnabled(s)) {
          toSegment(s);
        } else {
          hosts.SendMDINotConnected(*this, s);
        }
      } else {
        // No segment would answer: refused rather than left waiting.
        refuse();
      }
      return;
    }
    case 1071:
    case 1072:
    case 1073:
    case 1074:
    case 1075:
    case 1076:
      log();
      if (g.CHKQELFLAG) {
        toSegment(Segment::kEquity);
      } else {
        SendErrorReply(channel, kErrAllowedOnce);
      }
      return;
    default:
      break;
  }

  if (IsAuctionCode(code)) {
    if (Logged != 2) {
      ++DozErrReq;
      SendErrorReply(channel, kErrFirstConnectNarvPlus);
      g.AddEvent(traderId, kEventDataError, "First Connect to Narvplus System [Msg Type - " + std::to_string(code) + "]");
      LogFrame(-98, -98, length, 0);
      ClearDozRxBuf();
      return;
    }
    if (code == 10018) {
      // Neither mark set starts a connect, connected alone gets the ready answer, and a connect
      // still under way is refused so that a second one cannot start beside it.
      if (!auctionConnected && !auctionConnecting) {
        copyFrame(auctionBufs[0]);
        // Set before the call because ConnectToMAP may clear it when it gives up at once. Set
        // afterwards, it would stay at 1 with no connect running.
        auctionConnecting = 1;
        hosts.ConnectToMAP(*this);
      } else if (auctionConnected && !auctionConnecting) {
        LogFrame(-98, -98, length, 0);
        hosts.SendAuctionLoginReply(*this, 1, "Already Logged in", 0, channel);
      } else {
        refuse();
      }
      return;
    }
    if (!auctionConnected) {
      LogFrame(-98, -98, length, 0);
      SendErrorReply(FrameChannel(dozRxBuf), kErrFirstConnectAuction);
      return;
    }
    // The table has 50 usable entries, so a request that finds them all waiting is refused and
    // takes no sequence number.
    const int entry = FindFreePendingEntry(true);
    if (entry < 0) {
      SendErrorReply(channel, kErrSlotNotFree);
      return;
    }
    // Counting up before use makes the first key 1, since 0 marks a free entry.
    ++auctionSeq;
    // The entry is filled before the request goes out, because AuctionRequest may refuse it and
    // free the entry again. The channel kept here is the one a later host reply is sent back on.
    pendingAuction[size_t(entry)] = AuctionPendingEntry{auctionSeq, channel, code};
    hosts.AuctionRequest(*this, code, entry, length);
    return;
  }
  hosts.SendToZUB(*this, length);
}
