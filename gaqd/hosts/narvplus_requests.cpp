// Every request to a NARVPlus host: a workstation request mapped to its host
// message, or the gateway's own (connection gateway request, session log-on,
// downloads) given by id; built from its definition, patched, sent on the
// segment's link in order behind any pause that waits, counted and logged.
#include <cstdio>
#include <cstring>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/computed_fields.h"
#include "gaqd/hosts/converter.h"
#include "gaqd/hosts/narvplus_links.h"
#include "gaqd/slots/error_replies.h"
#include "protocol/byte_reader.h"
#include "protocol/logon.h"

namespace {


// Resizing to the full buffer with zeros wipes the previous request, so a shorter frame leaves no
// old bytes behind it. The body length comes from the frame's own header and is clamped between 0
// and the room left behind that header, so neither a negative nor an oversized length reaches
// memcpy.
void CopyFrame(TraderSlot& slot, SlotBuffer& into) {
  into.assign(kSlotBufferSize, 0);
  const int32_t length = std::max(0, std::min(FrameBodyLength(slot.dozRxBuf), int32_t(kSlotBufferSize) - kLinkFrameHeaderSize));
  std::memcpy(into.data(), slot.dozRxBuf.data(), size_t(length) + kLinkFrameHeaderSize);
}

// The offset counts from the start of the frame, header included. An offset beyond the receive
// buffer reads as 0, which the callers can't tell from a real zero.
int32_t FrameWord(const TraderSlot& slot, size_t offset) {
  const protocol::ByteReader r(slot.dozRxBuf.data(), slot.dozRxBuf.size());
  return r.At<int32_t>(offset).value_or(0);
}

}  // namespace

// With id 0 the request is taken from the frame in dozRxBuf and mapped. With any other id the
// mapping is skipped and nothing is copied here, so the caller must have the request bytes in the
// link's saved buffer already.
int NarvPlusHostLinks::SendToQEL(TraderSlot& slot, Segment segment, int32_t flag, int32_t hostMessageId,
                                 int32_t subKey) {
  if (hostMessageId == 0) return MapAndSend(slot, segment, flag, subKey);
  return SendHostMessage(slot, segment, flag, hostMessageId, subKey);
}

// The reply goes to g.currentChannel, so this must run while the refused request's channel is
// still current. Callers also use it when the link's buffers are empty, so the logged text does
// not by itself prove an unknown code.
void NarvPlusHostLinks::RefuseRequest(TraderSlot& slot, const SegmentLink& l, int32_t code) {
  Gateway& g = slot.gateway();
  slot.SendErrorReply(g.currentChannel, kErrInvalidMessageType);
  g.logs.Text(std::string(l.sender) + "1 Invalid Message Type, " + g.TimeOnDate() +
              ", TraderID: " + std::to_string(slot.traderId) + ", MessageType: " + std::to_string(code) + "\n");
}

// Codes that need slot state prepared, or a fixed host id, are handled in the switch; the rest are
// looked up in the definitions table. Returns 0 when nothing was queued, either after a refusal
// or, without any reply, when the session list has run out.
int NarvPlusHostLinks::MapAndSend(TraderSlot& slot, Segment segment, int32_t flag, int32_t subKey) {
  Gateway& g = slot.gateway();
  const SegmentLink l = LinkOf(slot, segment);
  NarvPlusSlotState& state = StateOf(slot);
  const int32_t code = FrameCode(slot.dozRxBuf);
  // Taken before any copy: CopyFrame gives the saved buffer its full size, after which its
  // emptiness could no longer show that the link isn't ready.
  const bool linkReady = !l.saved->empty() && !l.send->empty();
  // The derivative and currency downloads walk the segment's session ids.
  auto nextSession = [&](int family) {
    // Equity has no session list to walk, so it succeeds and leaves sessionIdCurrent as it was.
    if (segment == Segment::kEquity) return true;
    const SegmentContracts& contracts = segment == Segment::kDerivative ? g.contracts.derivative : g.contracts.currency;
    // Each segment owns four consecutive positions, one per download family. Derivative (1) with
    // family 3 uses index 1 * 4 + 3 = 7, so walks of different families or segments don't disturb
    // each other.
    int& position = slot.sessionListPos[size_t(int(segment) * 4 + family)];
    int32_t current = 0;
    if (!NextSessionId(contracts.sessionIds, 0, position, current)) return false;
    slot.sessionIdCurrent = static_cast<int16_t>(current);
    return true;
  };
  auto copyAndSend = [&](int32_t id, int32_t key) {
    if (!linkReady) {
      RefuseRequest(slot, l, code);
      return 0;
    }
    CopyFrame(slot, *l.saved);
    return SendHostMessage(slot, segment, flag, id, key);
  };
  switch (code) {
    case 22002:
    case 22012:
    case 22005: {
      // The three limit queries share host message 10008 and differ by sub key: 22002 gives kind 7
      // and key 9, 22012 gives 8 and 10, 22005 gives 9 and 11. Parameter and channel are kept
      // under the kind.
      const size_t kind = code == 22002 ? 7 : code == 22012 ? 8 : 9;
      slot.requestParam[kind] = FrameWord(slot, 12);
      slot.requestChannel[kind] = g.currentChannel;
      state.limitQuery = true;
      state.adminLimitsAnswered = false;
      return copyAndSend(10008, code == 22002 ? 9 : code == 22012 ? 10 : 11);
    }
    case 1095:
      slot.downloadLastSeq = -1;
      slot.downloadNextSeq = -2;
      // Rewound before nextSession(0), so the download starts at the first session. 1092 and 1097
      // don't rewind and go on from wherever their positions stand.
      slot.sessionListPos[size_t(int(segment) * 4)] = 0;
      slot.requestParam[0] = FrameWord(slot, 16);
      slot.downloadTradeCount = 0;
      state.closingSent = false;
      if (!nextSession(0)) return 0;
      return copyAndSend(10008, -1);
    case 50004:
      slot.downloadLastSeq = -1;
      slot.requestParam[3] = FrameWord(slot, 12);
      // Each segment's download counts its own trades: the end of the next
      // segment's download must not carry the trades of the one before.
      slot.downloadTradeCount = 0;
      if (!linkReady) {
        RefuseRequest(slot, l, code);
        return 0;
      }
      CopyFrame(slot, *l.saved);
      SendSessionListInquire(slot, segment);
      return 1;
    case 1170:
    case 1173:
      // The stream starts from the first sequence; the session steps for it.
      slot.downloadNextSeq = -2;
      slot.downloadLastSeq = -1;
      state.closingSent = false;
      slot.sessionListPos[size_t(int(segment) * 4 + 3)] = 0;
      if (!nextSession(3)) return 0;
      // Both codes go out as 10008 with key 7; separate parameter places keep one from overwriting
      // the other's value.
      slot.requestParam[code == 1170 ? 4 : 6] = FrameWord(slot, 16);
      return copyAndSend(10008, 7);
    case 1092:
      slot.requestParam[1] = FrameWord(slot, 16);
      if (!nextSession(1)) return 0;
      return copyAndSend(10999, -1);
    case 1094:
      // On the other segments this code isn't refused here but falls through to the table lookup
      // below.
      if (segment != Segment::kEquity) break;
      slot.requestParam[7] = FrameWord(slot, 16);
      return copyAndSend(10999, 6);
    case 1097:
      slot.requestParam[2] = FrameWord(slot, 16);
      if (!nextSession(2)) return 0;
      return copyAndSend(10999, 2);
    case 2111:
      return copyAndSend(10046, -1);
    case 1133:
    case 1134:
      return copyAndSend(10044, -1);
    case 1137:
      // Refused before the table is consulted, so an entry for this code there would have no
      // effect.
      RefuseRequest(slot, l, code);
      return 0;
    default:
      break;
  }
  if (code == 1132) slot.messageTag = FrameWord(slot, 24);
  // Code 1025 alone carries an action letter, at byte 124 of the frame; other codes are looked up
  // under 'Z'.
  const char letter = code == 1025 ? static_cast<char>(slot.dozRxBuf[124]) : 'Z';
  int32_t id = LookupHostMessageId(g.definitions.table, code, letter);
  if (code == 1025 && segment != Segment::kEquity) {
    const SegmentContracts& contracts = segment == Segment::kDerivative ? g.contracts.derivative : g.contracts.currency;
    const int found = FindContractByCode(contracts, FrameWord(slot, 12));
    // Contracts of kind 'C' replace the table's id for the letters A, U and D. An unknown contract
    // or another letter keeps the id already found.
    if (found >= 0 && contracts.byCode[size_t(found)].kind == 'C') {
      id = letter == 'A' ? 10113 : letter == 'U' ? 10114 : letter == 'D' ? 10123 : id;
    }
  }
  if (id <= 0 || !linkReady) {
    RefuseRequest(slot, l, code);
    return 0;
  }
  CopyFrame(slot, *l.saved);
  protocol::StoreLe16(l.send->data() + 4, static_cast<uint16_t>(id));
  return SendHostMessage(slot, segment, flag, id, subKey);
}

// Works in two stages. The checks, events, pause and request snapshot happen now; conversion,
// patching, sending, counting and logging happen in the posted task. A return of 1 therefore means
// queued, and a later conversion or send failure doesn't show in it.
int NarvPlusHostLinks::SendHostMessage(TraderSlot& slot, Segment segment, int32_t flag, int32_t id, int32_t subKey) {
  Gateway& g = slot.gateway();
  SegmentLink l = LinkOf(slot, segment);
  NarvPlusSlotState& state = StateOf(slot);
  if (l.saved->empty() || l.send->empty()) {
    RefuseRequest(slot, l, FrameCode(slot.dozRxBuf));
    return 0;
  }
  std::chrono::milliseconds pause(0);
  // A non-zero flag skips the events, the counter resets and the pause alike.
  if (flag == 0) {
    switch (id) {
      case 10000: {
        char text[96];
        std::snprintf(text, sizeof text, "Sending Session(%s) Logon Request for: %d",
                      *l.sessionMode == 1 ? "HF-Lean" : "LF-Standard", 0);
        g.AddEvent(slot.traderId, kEventInfo, text);
        *l.requestLogNo = 0;
        state.downloadRequests[size_t(segment)] = 0;
        break;
      }
      case 10008:
        if (segment == Segment::kEquity) {
          pause = std::chrono::milliseconds(std::max(0, slot.pacingDelayMs));
        } else if (++state.downloadRequests[size_t(segment)] >= 6) {
          // Every sixth download request of these hosts waits 200 ms.
          state.downloadRequests[size_t(segment)] = 0;
          pause = std::chrono::milliseconds(200);
        }
        break;
      case 10044:
        g.AddEvent(slot.traderId, kEventInfo, "Sending Password Change Request");
        break;
      default:
        break;
    }
  }
  // The id must be in the saved buffer before the snapshot is taken, because BuildRequest reads it
  // back from these bytes to choose the definition.
  protocol::StoreLe16(l.saved->data() + 4, static_cast<uint16_t>(id));
  protocol::StoreLe16(l.send->data() + 4, static_cast<uint16_t>(id));
  // What the build reads is taken now: a request that waits for its pause
  // goes out as it was asked for, whatever comes in meanwhile.
  SlotBuffer request = *l.saved;
  const int32_t channel = g.currentChannel;
  PostFor(slot, pause, [this, &slot, segment, id, subKey, request = std::move(request), channel] {
    // The link is fetched again because the slot may have been released, or its buffers emptied,
    // during the pause; the request is then dropped silently.
    SegmentLink now = LinkOf(slot, segment);
    if (!slot.InUse() || now.saved->empty() || now.send->empty()) return;
    Gateway& gw = slot.gateway();
    *now.saved = request;
    // BuildRequest uses the current channel for the pending entry and for its error reply, so the
    // asker's channel is put in place for the build and the previous one restored afterwards.
    const int32_t previousChannel = gw.currentChannel;
    gw.currentChannel = channel;
    const int length = BuildRequest(slot, now);
    gw.currentChannel = previousChannel;
    if (length <= 0) return;
    uint8_t* m = now.send->data();
    const bool keyed = subKey == 7 || subKey == 9 || subKey == 10 || subKey == 11;
    int32_t sentId = id;
    // These patches must follow the build, which writes the same send buffer.
    if (id == 10025 && keyed) m[28] = static_cast<uint8_t>(subKey);
    if (id == 10008 && keyed) {
      m[46] = static_cast<uint8_t>(subKey);
    }
    if (id == 10999 && (subKey == 2 || subKey == 6)) m[30] = static_cast<uint8_t>(subKey);
    // Ids below 10000 pick their own definition for the conversion but go out under a host id:
    // 9101 becomes 10100, 9107 becomes 10106, and others gain 1000, so 9050 would become 10050.
    if (id < 10000) sentId = id == 9101 || id == 9107 ? id + 999 : id + 1000;
    const bool admin = protocol::IsAdministrator(slot.traderId);
    if (id == 10008 && admin && subKey != 10 && subKey != 11 && !slot.sessionIds.empty()) {
      protocol::StoreLe32(m + 40, static_cast<uint32_t>(slot.sessionIds.back()));
    }
    // The group and scrip limits are asked for the trader at +8 of the
    // workstation's request (an administrator's shown trader; a trader's own
    // id, or 0): the host answers for the trader in the scope.
    if (id == 10008 && (subKey == 10 || subKey == 11)) {
      protocol::StoreLe32(m + 40, protocol::LoadLe32(request.data() + kLinkFrameHeaderSize + 8));
    }
    if (id == 10025 && subKey != 7 && admin) protocol::StoreLe32(m + 24, static_cast<uint32_t>(-1));
    protocol::StoreLe16(m + 4, static_cast<uint16_t>(sentId));
    protocol::StoreLe32(m, static_cast<uint32_t>(length));
    const std::span<const uint8_t> message(m, size_t(length));
    const int error = now.link->Send(message);
    // A failed send is reported, yet the request is still counted and logged below.
    if (error != 0) slot.ReportSendFailure(error, std::string("QEL Send Failed in ") + now.sender);
    // The kind is looked up by the id actually sent, so 9101 counts by definition 30100, not by
    // the 29101 it was converted with.
    const int definition = gw.definitions.FindDefinition(sentId + 20000);
    if (definition >= 0) {
      const int32_t kind = gw.definitions.definitions[size_t(definition)].kind;
      if (kind == 10) ++slot.OrderReq;
      if (kind == 20) ++slot.QueryReq;
    }
    ++slot.TotalReq;
    LogHostRequest(slot, now, message);
  });
  return 1;
}

// Converts the saved request into the send buffer and returns the whole message length, or 0 if
// nothing may be sent. The caller must have stored the id in the saved buffer and set the current
// channel, and writes the length word itself.
int NarvPlusHostLinks::BuildRequest(TraderSlot& slot, const SegmentLink& l) {
  Gateway& g = slot.gateway();
  const int32_t id = protocol::LoadLe16(l.saved->data() + 4);
  // A block deal's request is converted by its own record's list (its
  // 64-byte order is not the 128-byte one of the host message's record).
  const int32_t code = FrameCode(*l.saved);
  const bool blockDeal = (id == 10100 || id == 10106 || id == 10109) && code >= 1071 && code <= 1076;
  const int index = g.definitions.FindDefinition(blockDeal ? code : id + 20000);
  if (index < 0) return 0;
  std::array<PendingEntry, kPendingEntries>& pending = *l.pending;
  // The search starts after the last entry used; -1 counts as 0, so the first candidate is 1 and
  // entry 0 isn't handed out. If the candidate is past the end or taken, the table is scanned from
  // 1 for a key of 0, which marks a free entry.
  int entry = (*l.nextPending == -1 ? 0 : *l.nextPending) + 1;
  if (entry >= kPendingEntries || pending[size_t(entry)].key != 0) {
    entry = -1;
    for (int i = 1; i < kPendingEntries; ++i) {
      if (pending[size_t(i)].key == 0) {
        entry = i;
        break;
      }
    }
  }
  if (entry < 0) {
    slot.SendErrorReply(g.currentChannel, kErrSlotNotFree);
    return 0;
  }
  *l.nextPending = entry;
  NarvPlusFieldContext context = MakeNarvPlusFieldContext(slot, l.segment, utcOffsetSeconds_);
  context.pendingIndex = entry;
  context.channel = g.currentChannel;
  // The conversion writes behind the 6-byte header (length word and id), which is why 6 is added
  // to its length on return.
  const std::span<uint8_t> output(l.send->data() + 6, l.send->size() - 6);
  const std::span<uint8_t> request(l.saved->data() + kLinkFrameHeaderSize, l.saved->size() - kLinkFrameHeaderSize);
  const Conversion converted = RunNarvPlusListTwo(g.definitions.definitions[size_t(index)], output, request, context);
  if (!converted) {
    g.logs.Text(std::string(l.sender) + " conversion refused for message " + std::to_string(id) + ": " +
                converted.reason + "\n");
    return 0;
  }
  protocol::StoreLe16(l.send->data() + 4, static_cast<uint16_t>(id));
  return converted.length + 6;
}

// The id is logged shifted by 20000, matching the definitions' numbering: 10008 appears as 30008.
// The change is made on the masked copy, so the message sent isn't affected.
void NarvPlusHostLinks::LogHostRequest(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> message) {
  // Passwords never reach a log: the masked copy is what is written.
  std::vector<uint8_t> logged = MaskHostPasswords(message);
  if (logged.size() >= 6) {
    protocol::StoreLe16(logged.data() + 4, static_cast<uint16_t>(protocol::LoadLe16(logged.data() + 4) + 20000));
  }
  slot.LogRequest(*l.requestLogNo, *l.nextPending, logged, 2, LogLayout::kHostMessage);
}

// Enters a request that doesn't go through BuildRequest, using the same search for a free entry.
// The key must not be 0, or the entry would still count as free and be given out again.
void NarvPlusHostLinks::RegisterPending(TraderSlot& slot, const SegmentLink& l, int32_t key, int32_t code,
                                        int32_t value) {
  std::array<PendingEntry, kPendingEntries>& pending = *l.pending;
  int entry = (*l.nextPending == -1 ? 0 : *l.nextPending) + 1;
  if (entry >= kPendingEntries || pending[size_t(entry)].key != 0) {
    entry = -1;
    for (int i = 1; i < kPendingEntries; ++i) {
      if (pending[size_t(i)].key == 0) {
        entry = i;
        break;
      }
    }
  }
  if (entry < 0) return;  // the table is full: the answer will match nothing
  *l.nextPending = entry;
  PendingEntry& e = pending[size_t(entry)];
  // Reset first, so fields not set below keep nothing from the entry's previous use.
  e = PendingEntry{};
  e.key = key;
  e.code = code;
  e.orderWord = value;
  e.channel = slot.gateway().currentChannel;
}
