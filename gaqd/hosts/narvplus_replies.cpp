// SendToDOZ and its twins: a complete host message is converted into the
// workstation's form by its definition, patched where the definition cannot
// say enough, sent on the workstation link and logged; then, by its template
// id, it drives the session (the log-on sequence, paged downloads, fills,
// log-off).
#include <cstdio>
#include <cstring>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/computed_fields.h"
#include "gaqd/hosts/converter.h"
#include "gaqd/hosts/host_fields.h"
#include "gaqd/hosts/narvplus_links.h"
#include "gaqd/hosts/notice_builders.h"
#include "gaqd/slots/error_replies.h"
#include "protocol/byte_reader.h"
#include "protocol/logon.h"

namespace {

// HandleErrorReply searches the refusal's text for this part. On the equity link it marks a
// download that ended normally, so its wording decides between a total and a failure code.
constexpr const char* kNotRouted = "message can not be routed since either serviceId";

// Frees the pending entry whose key is the word at `wordIndex` of the host
// message; the matched index, or -1.
int Match(const SegmentLink& l, const protocol::ByteReader& host, size_t wordIndex) {
  *l.matched = -1;
  // Word 6 is byte 24 and word 10 is byte 40. The receive step may already have found this entry,
  // but left its key in place because the conversion still needs it; here it is given up.
  const std::optional<int32_t> key = host.At<int32_t>(wordIndex * 4);
  if (!key || *key == 0) return -1;
  for (int i = 1; i < kPendingEntries; ++i) {
    if ((*l.pending)[size_t(i)].key == *key) {
      *l.matched = i;
      (*l.pending)[size_t(i)].key = 0;
      // The entry's fields outlive its key, and the handlers read the request through this index
      // right after.
      return i;
    }
  }
  return -1;
}

// The workstation's scrip code of a host instrument: the equity host's id is
// the code; the others go through the segment's contract master.
int32_t ScripOf(const Gateway& g, Segment segment, int64_t instrument) {
  const SegmentContracts* contracts = SegmentContractsOf(g, segment);
  if (!contracts) return int32_t(instrument);
  return ScripCodeOfInstrument(*contracts, uint32_t(instrument), int32_t(instrument >> 32));
}

int32_t PriceOf(const Gateway& g, Segment segment, int64_t instrument, int64_t price) {
  // Tested before any scaling, so that the host's mark for no price is not converted as if it were
  // an amount.
  if (IsNoPrice(price)) return 0;
  const SegmentContracts* contracts = SegmentContractsOf(g, segment);
  if (!contracts) return HostPriceToWorkstation(price, false);
  return int32_t(ScaleHostPrice(*contracts, uint32_t(instrument), int32_t(instrument >> 32), price));
}

// Copies text up to the nearest of four ends: the stated length, `most`, a zero byte, or the end
// of the message. A negative length gives an empty text, and a length of 300 with `most` 254 gives
// at most 254 characters.
std::string HostReplyText(const protocol::ByteReader& host, size_t lengthAt, size_t textAt, size_t most) {
  const int16_t length = host.At<int16_t>(lengthAt).value_or(0);
  std::string text;
  for (size_t i = 0; i < size_t(std::max<int16_t>(0, length)) && i < most; ++i) {
    const std::optional<uint8_t> c = host.At<uint8_t>(textAt + i);
    if (!c || *c == 0) break;
    text += char(*c);
  }
  return text;
}

}  // namespace

// Converts the message in hand into l.out and returns its length, or 0 when there is nothing to
// send. A 0 stops only the sending: SendToDOZ still dispatches the message. definitionKind is set
// once a definition is found.
int NarvPlusHostLinks::BuildReply(TraderSlot& slot, const SegmentLink& l, int16_t templateId, int& definitionKind) {
  Gateway& g = slot.gateway();
  const std::span<uint8_t> host(l.in->data(), protocol::LoadLe32(l.in->data()));
  // Definitions are numbered by template id plus 20000, so 10101 uses 30101. Answers to requests
  // 1071 to 1076 use plus 19000 instead, here 29101.
  int32_t e = int32_t(uint16_t(templateId)) + 20000;
  const int matched = *l.matched;
  // An index of -1 or 0 leaves the entry null, and the conversion then runs with channel 0 and
  // code 0.
  const PendingEntry* entry = matched >= 1 && matched < kPendingEntries ? &(*l.pending)[size_t(matched)] : nullptr;
  // An order answer is matched by its list; which list (a block deal's
  // own) is told by the request it answers, found here by its key.
  const uint16_t tid = uint16_t(templateId);
  if (tid == 10101 || tid == 10102 || tid == 10103 || tid == 10107 || tid == 10108 || tid == 10110 || tid == 10111) {
    const int32_t key = static_cast<int32_t>(protocol::LoadLe32(l.in->data() + kOrderReplyContextOffset));
    for (int i = 1; i < kPendingEntries && key != 0; ++i) {
      const PendingEntry& p = (*l.pending)[size_t(i)];
      if (p.key == key) {
        if (p.code >= 1071 && p.code <= 1076) e = int32_t(tid) + 19000;
        break;
      }
    }
  }
  // A refusal is first handled by its request's code. Only refused orders come back as true, and
  // with them l.matched is set to a valid entry, which the next lines rely on.
  if (e == 30010 || e == 29010) {
    if (!HandleErrorReply(slot, l, host)) return 0;  // a log-on refused, or answered by its builder
    // An order refused: the request the refusal matched (not the one matched before it).
    entry = &(*l.pending)[size_t(*l.matched)];
    // Code 1025 takes definition -1111, the codes 1071 to 1076 take 29010.
    e = entry->code >= 1071 && entry->code <= 1076 ? 29010 : -1111;
  }
  const protocol::ByteReader r(host);
  NarvPlusFieldContext context = MakeNarvPlusFieldContext(slot, l.segment, utcOffsetSeconds_);
  if (e == 30012) g.AddEvent(slot.traderId, kEventInfo, HostReplyText(r, 36, 40, 254));
  if (e == 30500) context.relayedId = e;
  // A template with no definition is normal: messages such as notices are answered by their
  // handlers instead.
  const int index = g.definitions.FindDefinition(e);
  if (index < 0) return 0;
  const MessageDefinition& definition = g.definitions.definitions[size_t(index)];
  definitionKind = definition.kind;
  if (l.out->size() < kSlotBufferSize) l.out->assign(kSlotBufferSize, 0);
  context.channel = entry ? entry->channel : 0;
  context.workstationCode = entry ? entry->code : 0;
  // A refused conversion is logged with its reason and sends nothing, so a half-written frame does
  // not reach the workstation.
  const Conversion converted = RunNarvPlusListOne(definition, std::span<uint8_t>(*l.out), host, context);
  if (!converted) {
    g.logs.Text(std::string(l.dispatcher) + " conversion refused for template " + std::to_string(templateId) + ": " +
                converted.reason + "\n");
    return 0;
  }
  return converted.length;
}

// Sorts a refusal into three cases: a failed log-on step, a refusal with no known request, and a
// refused request, which is answered by its code. Returns true only when a definition has to build
// the answer. The entry is not freed here; the dispatch of 10010 does that afterwards.
bool NarvPlusHostLinks::HandleErrorReply(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> hostBytes) {
  Gateway& g = slot.gateway();
  const protocol::ByteReader host(hostBytes);
  const std::string text = HostReplyText(host, 36, 40, 254);
  char full[320];
  std::snprintf(full, sizeof full, "%s %s: %ld", text.c_str(), "Error code", long(host.At<int32_t>(32).value_or(0)));
  const std::string shortText = text.size() > 38 ? text.substr(0, 37) : text;
  const bool notRouted = text.find(kNotRouted) != std::string::npos;
  // On the equity link this refusal also ends a download that went well, so it is kept out of the
  // trader's events.
  if (!(l.segment == Segment::kEquity && notRouted)) g.AddEvent(slot.traderId, kEventInfo, full);
  const int32_t key = host.At<int32_t>(24).value_or(0);
  const bool admin = protocol::IsAdministrator(slot.traderId);
  // The highest key of a log-on step, matching the end of the sequence in SendToDOZ's 10005 case:
  // 3 for an administrator and 6 for others in session mode 1, one more in other modes.
  const int32_t sequence = admin ? (*l.sessionMode == 1 ? 3 : 4) : (*l.sessionMode == 1 ? 6 : 7);
  // Both conditions are needed: once the log-on result is out, a low key no longer means a log-on
  // step, and closing the link would cut off a working session.
  if (key <= sequence && !StateOf(slot).logonResultSent) {
    *l.flag = 0;
    slot.memberId = slot.registeredMemberId;
    l.link->Close();
    EndFailedSequence(slot, l.segment, shortText);
    return false;
  }
  int index = -1;
  for (int i = 1; i < kPendingEntries; ++i) {
    if ((*l.pending)[size_t(i)].key == key && key != 0) {
      index = i;
      break;
    }
  }
  // No pending request has this key, so the error goes to the gateway's current channel instead of
  // the request's own.
  if (index < 0) {
    slot.SendErrorReply(g.currentChannel, kErrInvalidSlot);
    return false;
  }
  *l.matched = index;
  const PendingEntry& p = (*l.pending)[size_t(index)];
  switch (p.code) {
    case 1025:
    case 1071: case 1072: case 1073: case 1074: case 1075: case 1076:
      return true;  // the order error reply comes from its definition
    case 1092:
    case 1094:
    case 1095:
    case 1097:
    case 1170:
    case 1173: {
      // These positions in downloadStarted are set again in HandleDownloadHeader and
      // HandleOrderDownload; the numbers must stay the same there.
      const size_t mark = p.code == 1095 ? 0 : p.code == 1170 ? 1 : p.code == 1173 ? 2 : p.code == 1092 ? 3
                                                                  : p.code == 1094 ? 4 : 5;
      // Before the first page the query itself is refused with -1. After it the workstation
      // already waits for data, so it has to be told that the download is over.
      if (!slot.downloadStarted[mark]) {
        ToWorkstation(slot, BuildQueryReply(p.channel, p.code, -1, p.orderWord), "SendQueryReply");
      } else if (l.segment == Segment::kEquity) {
        // The unroutable refusal answers the closing request and therefore carries the running
        // total. Any other refusal is a failure, sent as -3.
        SendDownloadOver(slot, notRouted ? RunningTotal(slot, p.code) : -3, p.code);
      } else {
        SendDownloadOver(slot, l.segment == Segment::kDerivative ? -2 : -1, p.code);
      }
      return false;
    }
    case 1111:
    case 2111: {
      WorkstationFrame f = BuildMarketPictureNotConnected(p.channel, p.orderWord);
      // The 16-bit status at byte 16 tells the workstation a throttled request (1000) from any
      // other refusal (1).
      protocol::StoreLe16(f.data() + 16, static_cast<uint16_t>(text.find("Throttle limit exceeded") != std::string::npos ? 1000 : 1));
      ToWorkstation(slot, std::move(f), "SendMDIReply");
      return false;
    }
    case 1133:
    case 1134:
    case 1135:
      ToWorkstation(slot, BuildPasswordChangeReply(p.channel, p.code, 1, shortText, p.orderWord), "SendPasswordChangeReply");
      return false;
    case 10035:
    case 50004:
      if (l.segment == Segment::kEquity && StateOf(slot).limitQuery) {
        // The session list asked for a limits download: the limits request
        // is refused once, and a later refusal ends that download.
        NarvPlusSlotState& state = StateOf(slot);
        if (!state.adminLimitsAnswered) {
          state.adminLimitsAnswered = true;
          SendAdminScripLimitsReply(slot, 1, shortText);
        } else {
          slot.downloadStarted[7] = 0;
          ToWorkstation(slot, BuildLimitsEnd(22004, -2, slot.requestParam[10]), "sendEOD_limits");
        }
        return false;
      }
      if (slot.downloadStarted[0]) {
        // The equity end hands over the session's trade count, and SendDownloadOver may then go on
        // to the next session. The -2 makes it drop the sessions that remain.
        SendDownloadOver(slot, notRouted && l.segment == Segment::kEquity ? int32_t(slot.downloadTradeCount) : -2, 50004);
      } else {
        ToWorkstation(slot, BuildAdminQueryReply(p.channel, 50004, 1, slot.requestParam[3]), "SendAdminQueryReply");
      }
      return false;
    case 22002:
    case 22005:
    case 22012: {
      // A limits request the host refused: its own answer says so, with the host's text.
      const size_t kind = p.code == 22002 ? 7 : p.code == 22012 ? 8 : 9;
      const int32_t channel = slot.requestChannel[kind];
      const int32_t parameter = slot.requestParam[kind];
      // The download state is cleared before the answer, so a refused limits request does not
      // leave a limits query marked as running.
      StateOf(slot).limitQuery = false;
      slot.downloadLastSeq = -2;
      if (p.code == 22002) {
        ToWorkstation(slot, BuildTraderLimitsStatus(channel, 1, parameter, shortText, slot.traderId),
                      "SendTraderLimitsReply");
      } else if (p.code == 22012) {
        ToWorkstation(slot, BuildGroupLimitsStatus(channel, 1, parameter, shortText), "SendGroupLimitsReply");
      } else {
        ToWorkstation(slot, BuildScripLimitsStatus(channel, 1, parameter, shortText), "SendScripLimitsReply");
      }
      return false;
    }
    default:
      return false;
  }
}

// Answers the administrator's limits request. A status other than 0 also ends the download mark.
// The channel comes from position 10 for an administrator and 9 for others, while the parameter is
// taken from position 10 for both.
void NarvPlusHostLinks::SendAdminScripLimitsReply(TraderSlot& slot, int16_t status, const std::string& text) {
  const bool admin = protocol::IsAdministrator(slot.traderId);
  if (status != 0) slot.downloadStarted[7] = 0;
  ToWorkstation(slot, BuildAdminScripLimitsStatus(slot.requestChannel[admin ? 10 : 9], status, slot.requestParam[10], text),
                "SendScripLimitsReply");
}

// Ends a download: clears its state, then sends the final frame with either a total or a failed
// segment's negative code. Since count is a copy, callers may pass a total that the switch below
// sets to 0.
void NarvPlusHostLinks::SendDownloadOver(TraderSlot& slot, int32_t count, int32_t code) {
  ++slot.UMS;
  slot.sessionIdCurrent = 0;
  // -2 stands for no sequence in progress and is the same value the header handler falls back to
  // for an empty answer.
  auto resetTrades = [&] {
    slot.downloadPageCounts = {};
    slot.downloadExpected = 0;
    slot.downloadCounted = 0;
    slot.downloadLastSeq = -2;
    slot.downloadNextSeq = -2;
    slot.downloadTradeCount = 0;
  };
  // A failed segment's count (-1 currency, -2 derivatives, -3 equity) goes
  // out as it is and clears that segment's positions in its session lists.
  const bool failed = count == -1 || count == -2 || count == -3;
  if (failed) {
    const int segment = count == -1 ? 2 : count == -2 ? 1 : 0;
    // The table has four positions for each segment: -2 selects segment 1 and clears positions 4
    // to 7. Within a segment, 0 belongs to the trades, 1 to the 1092 download, 2 to 1097 and 3 to
    // the returned orders.
    for (int i = 0; i < 4; ++i) slot.sessionListPos[size_t(segment * 4 + i)] = 0;
  }
  // kind selects the request parameter that goes back in the final frame; 1095 uses position 0.
  size_t kind = 0;
  switch (code) {
    case 1095: resetTrades(); break;
    case 1092: kind = 1; slot.downloadTotals[0] = 0; break;
    case 1094: kind = 7; slot.downloadTotals[1] = 0; break;
    case 1097: kind = 2; slot.downloadTotals[2] = 0; break;
    case 1170:
    case 1173:
      kind = code == 1170 ? 4 : 6;
      // Clears the returned-order position of all three segments (3, 7 and 11), so the next such
      // download starts at the first session again.
      for (int s = 0; s < 3; ++s) slot.sessionListPos[size_t(s * 4 + 3)] = 0;
      slot.downloadPageCounts = {};
      slot.downloadExpected = 0;
      slot.downloadCounted = 0;
      slot.downloadTradeCount = 0;
      slot.downloadTotals[3] = slot.downloadTotals[4] = 0;
      slot.downloadNextSeq = -2;
      break;
    case 50004: {
      kind = 3;
      if (failed) {
        slot.sessionIds.clear();
      } else if (!slot.sessionIds.empty()) {
        // The session just finished leaves the list. With two sessions of 40 and 25 trades, the
        // first call keeps 40 and asks for the next; the second empties the list and sends 40 + 25
        // = 65.
        slot.sessionIds.pop_back();
      }
      if (!slot.sessionIds.empty()) {
        // The next session of the administrator's download, after a pause.
        slot.requestCount[3] += count;
        resetTrades();
        // The stored parameter tells which link the administrator's download runs on. A value
        // outside these four asks for nothing more.
        const int32_t subKind = slot.requestParam[3];
        Segment segment;
        if (subKind == 601 || subKind == 605) {
          segment = Segment::kEquity;
        } else if (subKind == 602) {
          segment = Segment::kDerivative;
        } else if (subKind == 603) {
          segment = Segment::kCurrency;
        } else {
          return;
        }
        // The slot is captured by reference and may have been given up during the pause, hence the
        // test before anything is sent.
        PostFor(slot, std::chrono::milliseconds(50), [this, &slot, segment] {
          if (!slot.InUse()) return;
          Gateway& g = slot.gateway();
          // sessionIdCurrent was set to 0 at the top, so a link with a contract master has to pick
          // its next session before the request is built.
          if (segment != Segment::kEquity) {
            const SegmentContracts& contracts = segment == Segment::kDerivative ? g.contracts.derivative
                                                                                : g.contracts.currency;
            int32_t current = 0;
            if (NextSessionId(contracts.sessionIds, 0, slot.sessionListPos[size_t(int(segment) * 4)], current)) {
              slot.sessionIdCurrent = static_cast<int16_t>(current);
            }
          }
          SendHostMessage(slot, segment, 0, 10008, -1);
        });
        return;
      }
      // Adds the sessions counted earlier, then clears the sum so the next administrator's
      // download starts from 0.
      const int32_t total = slot.requestCount[3] + count;
      slot.requestCount[3] = 0;
      ToWorkstation(slot, BuildDownloadOver(50005, total, slot.requestParam[3]), "SendDownloadOver");
      return;
    }
    default: break;
  }
  ToWorkstation(slot, BuildDownloadOver(1520, count, slot.requestParam[kind]), "SendDownloadOver");
}

// Links log on one after another: equity, then derivative, then currency. Each success either
// connects the next one whose flag is 1 or, at the end of the chain, sends the single log-on
// result.
void NarvPlusHostLinks::AfterSegmentLoggedOn(TraderSlot& slot, Segment segment) {
  Gateway& g = slot.gateway();
  // A flag of 1 means that the segment counts as available, both for going on to it and for naming
  // it in the result.
  const bool eq = g.CHKQELFLAG == 1, der = g.CHKQELDERFLAG == 1, cur = g.CHKQELCURFLAG == 1;
  // The attempt count and the mark of the actual host are reset first, so that the new link starts
  // its sequence afresh.
  auto connect = [&](Segment s) {
    const SegmentLink n = LinkOf(slot, s);
    *n.attempts = 0;
    *n.actualMark = 0;
    ConnectDefault(slot, s);
  };
  const char letter = slot.logonSegment;
  switch (segment) {
    case Segment::kEquity:
      g.AddEvent(slot.traderId, kEventInfo, "Equity Logged On");
      if (der) return connect(Segment::kDerivative);
      if (cur) return connect(Segment::kCurrency);
      return LogonResult(slot, true, 0, "Equity logon success");
    case Segment::kDerivative:
      g.AddEvent(slot.traderId, kEventInfo, "Derivative Logged On");
      if (cur) return connect(Segment::kCurrency);
      // No currency link follows, so the result is due here. Without equity it is a full success
      // for letter D, and -1 for other letters.
      if (eq) return LogonResult(slot, true, 0, "Equity & Derivative success");
      if (letter == 'D') return LogonResult(slot, true, 0, "Derivative Success");
      return LogonResult(slot, true, -1, "Derivative Success & Equity Failed");
    case Segment::kCurrency:
      g.AddEvent(slot.traderId, kEventInfo, "Currency Logged On");
      // The letter says which segments were asked for: C currency alone, G with equity, H with
      // derivative, A all three. The code names what is missing: -1 equity, -3 derivative, -4
      // both.
      switch (letter) {
        case 'C': return LogonResult(slot, true, 0, "Currency logon success");
        case 'G':
          return eq ? LogonResult(slot, true, 0, "Equity & Currency Success")
                    : LogonResult(slot, true, -1, "Equity failed & Currency success");
        case 'H':
          return der ? LogonResult(slot, true, 0, "Derivative & Currency Success")
                     : LogonResult(slot, true, -3, "Derivative failed & Currency success");
        case 'A':
          if (eq && der) return LogonResult(slot, true, 0, "Equity & Derivative & Currency Success");
          if (eq) return LogonResult(slot, true, -3, "Derivative failed & Currency,Equity success");
          if (der) return LogonResult(slot, true, -1, "Equity failed & Currency,Derivative success");
          return LogonResult(slot, true, -4, "Equity,Derivative failed & Currency success");
        default: return;
      }
  }
}

// Handles one message in two stages: conversion and sending, then the dispatch by template. The
// order matters, because the conversion finds the request by its key and most handlers clear that
// key.
void NarvPlusHostLinks::SendToDOZ(TraderSlot& slot, Segment segment, int16_t templateId) {
  Gateway& g = slot.gateway();
  const SegmentLink l = LinkOf(slot, segment);
  NarvPlusSlotState& state = StateOf(slot);
  const int32_t total = static_cast<int32_t>(protocol::LoadLe32(l.in->data()));
  // The message in hand is taken as it is now: what this dispatch sends
  // later (after a pause) must not see the next message's bytes.
  const std::vector<uint8_t> hostCopy(l.in->begin(), l.in->begin() + total);
  const protocol::ByteReader host(hostCopy.data(), hostCopy.size());
  const uint16_t id = uint16_t(templateId);
  const bool admin = protocol::IsAdministrator(slot.traderId);
  // Only the equity link is paced; a negative setting counts as no pause.
  const std::chrono::milliseconds pacing(segment == Segment::kEquity ? std::max(0, slot.pacingDelayMs) : 0);
  // The posted call runs after this function has returned, so it copies the segment and ids, and
  // checks that the slot is still in use.
  auto request = [&](int32_t hostId, int32_t subKey, std::chrono::milliseconds pause) {
    PostFor(slot, pause, [this, &slot, segment, hostId, subKey] {
      if (slot.InUse()) SendHostMessage(slot, segment, 0, hostId, subKey);
    });
  };

  // ---- Conversion and send ----
  int definitionKind = 0;
  int32_t length = 0;
  // A fill is converted only when byte 63 is 1. Others skip the conversion, but HandleFill still
  // sees them in the dispatch.
  if (!(id == 10103 && host.At<uint8_t>(63).value_or(0) != 1)) length = BuildReply(slot, l, templateId, definitionKind);
  // Twelve bytes are the 8-byte header and the 4-byte message code; below that there is no code to
  // read.
  bool send = length >= 12;
  if (send) {
    uint8_t* out = l.out->data();
    // The length word leaves out the 8-byte header, so a 12-byte frame says 4.
    protocol::StoreLe32(out + 4, static_cast<uint32_t>(length - 8));
    const int32_t code = static_cast<int32_t>(protocol::LoadLe32(out + 8));
    if (code == 1521) {
      const uint8_t kind = host.At<uint8_t>(251).value_or(0);
      if (kind == 3 && length > 58) out[58] = 'G';
      if (kind == 4 && length > 58) out[58] = 'L';
      // Trades of a download are counted here, one by one; EndTradeDownload later reports this
      // count as the total.
      const bool download = host.At<uint8_t>(30).value_or(0) == 1;
      if (download) ++slot.downloadTradeCount;
      if (admin) {
        // An administrator gets the trade as its own record instead.
        const int64_t instrument = host.At<int64_t>(40).value_or(0);
        const int64_t price = host.At<int64_t>(64).value_or(0);
        int32_t scrip = int32_t(instrument);
        int32_t workstationPrice = HostPriceToWorkstation(price, false);
        if (const SegmentContracts* contracts = SegmentContractsOf(g, segment)) {
          scrip = ScripCodeOfInstrument(*contracts, uint32_t(instrument), int32_t(instrument >> 32));
          workstationPrice = IsNoPrice(price) ? 0 : int32_t(ScaleHostPrice(*contracts, uint32_t(instrument),
                                                                            int32_t(instrument >> 32), price));
        }
        const WorkstationFrame notice =
            BuildAdminTradeNotice(hostCopy, scrip, workstationPrice, download, slot.requestParam[3],
                                  HostTimeAtExchange(host.At<int64_t>(80).value_or(0), utcOffsetSeconds_));
        // Replaces the converted frame in the same buffer, and length with it, so the common
        // sending code below also serves this form.
        std::memcpy(out, notice.data(), notice.size());
        length = int32_t(notice.size());
        ++slot.UMS;
      } else if (download) {
        // A trader's downloaded trade goes out under the query's code 1095 instead of 1521, with
        // the word at byte 32 cleared if the frame reaches that far.
        protocol::StoreLe32(out + 8, 1095);
        if (length >= 36) protocol::StoreLe32(out + 32, 0);
      }
    }
    // Stays -1 for templates that are not order answers, which skips the status checks below.
    int statusAt = -1;
    switch (id) {
      case 10101: statusAt = 122; break;
      case 10102: statusAt = 90; break;
      case 10107: statusAt = 134; break;
      case 10108: statusAt = 110; break;
      default: break;
    }
    if (statusAt >= 0) {
      const int16_t status = host.At<int16_t>(size_t(statusAt)).value_or(0);
      bool deletedOrder = false;
      // A zero word at byte 132 of the converted frame means that the order no longer exists.
      // Status 105 is left out, since OrderReplyFollowUps reports that case as an IOC
      // cancellation.
      if ((id == 10107 || id == 10108) && length > 132 && protocol::LoadLe32(out + 8 + 124) == 0 && status != 105) {
        deletedOrder = true;
        protocol::StoreLe16(out + 16, static_cast<uint16_t>(-265));
        protocol::StoreLe32(out + 20, static_cast<uint32_t>(host.At<int32_t>(id == 10107 ? 120 : 96).value_or(0)));
        char text[49] = {};
        std::snprintf(text, sizeof text, "Update deleted order with qty %d", host.At<int32_t>(id == 10107 ? 128 : 104).value_or(0));
        // The text field starts at byte 48 and has 49 bytes, so the frame needs 8 + 40 + 49 = 97.
        // The whole array is copied, zeros included, which leaves nothing of an earlier text
        // behind.
        if (length >= 8 + 40 + 49) std::memcpy(out + 48, text, sizeof text);
      }
      if (!deletedOrder && status == 215) {
        protocol::StoreLe16(out + 16, static_cast<uint16_t>(-784));
        char text[49] = "RRM order accepted successfully for check";
        if (length >= 8 + 40 + 49) std::memcpy(out + 48, text, sizeof text);
      } else if (!deletedOrder && status == 221) {
        // Held for the risk check: the answer comes with the host's later event.
        const int32_t key = host.At<int32_t>(40).value_or(0);
        for (int i = 1; i < kPendingEntries && key != 0; ++i) {
          PendingEntry& p = (*l.pending)[size_t(i)];
          if (p.key == key) {
            // HandleOrderEvent finds the order by this host id, since the later event is not
            // matched by key. It lies at byte 64 in 10101 and 10107, at 48 in 10102 and 10108.
            p.hostOrderId = host.At<int64_t>(id == 10101 || id == 10107 ? 64 : 48).value_or(0);
            // -5 marks the entry as held. It is not 0, so the entry does not count as freed, and
            // HandleOrderEvent answers only entries with this mark.
            p.key = -5;
            break;
          }
        }
        // Leaves before the sending and before the follow-ups; those would clear the key and the
        // held order could not be answered.
        return;
      }
    }
    // Read again here because the code may have changed since the conversion, for example from
    // 1521 to 1095.
    const int32_t sentCode = static_cast<int32_t>(protocol::LoadLe32(out + 8));
    ToWorkstation(slot, WorkstationFrame(out, out + length),
                  std::string(l.dispatcher) + " - msgtype: " + std::to_string(sentCode));
    // Definition kinds 10 and 20 are counted as order and query replies, and only if a frame went
    // out.
    if (definitionKind == 10) ++slot.OrderRep;
    if (definitionKind == 20) ++slot.QueryRep;
    if (definitionKind == 10 || definitionKind == 20) ++slot.TotalRep;
  }

  // ---- Dispatch by template ----
  static const char* const kLoggedOff[] = {"Equity Logged Off", "Derivative Logged Off", "Currency Logged Off"};
  switch (id) {
    // The log-on runs through these cases: 10001 asks for 10018, 10019 for the first 10025, and
    // 10005 either for another 10025 or for the end of the sequence.
    case 10001: {
      Match(l, host, 6);
      ++slot.TotalRep;
      state.orderRate[size_t(segment)] = host.At<int32_t>(40).value_or(0);
      state.secondValue[size_t(segment)] = host.At<int32_t>(44).value_or(0);
      // The host's own log-on time, shown at the exchange's offset; the
      // exchange clock when the host gives none.
      if (const int64_t at = host.At<int64_t>(80).value_or(0); at > 0) {
        state.logonTime[size_t(segment)] = HostTimeAtExchange(at, utcOffsetSeconds_);
      } else {
        state.logonTime[size_t(segment)] = g.logs.Now();
      }
      state.logonAnswered[size_t(segment)] = true;
      request(10018, -1, pacing);
      return;
    }
    case 10003:
      g.AddEvent(slot.traderId, kEventInfo, kLoggedOff[int(segment)]);
      *l.flag = 0;
      // The log-off frame goes out only while this flag is 0; the event and the cleared link flag
      // do not depend on it.
      if (g.CHKZUBFLAG == 0) ToWorkstation(slot, BuildLogoff1(FrameChannel(slot.savedLogon), slot.messageTag), "SendLogoff1");
      return;
    case 10005: {
      Match(l, host, 6);
      ++slot.TotalRep;
      const int32_t key = host.At<int32_t>(24).value_or(0);
      int32_t base = 3;
      if (!admin) {
        // A trader's keys 3, 4 and 5 each ask for one more, as 9, 10 and 11. They fall through to
        // the return below, because the trader's sequence ends at 6 or 7.
        if (key >= 3 && key <= 5) request(10025, key + 6, pacing);
        base = 6;
      }
      if (key == base) {
        // Session mode 1 ends at the base key. Otherwise one more request follows, and its answer,
        // base + 1, ends the sequence: an administrator finishes at 3 or at 4.
        if (*l.sessionMode != 1) {
          request(10025, 7, pacing);
          return;
        }
      } else if (key != base + 1) {
        return;
      }
      AfterSegmentLoggedOn(slot, segment);
      return;
    }
    case 10009: {
      const int index = Match(l, host, 6);
      // The entry was just freed, but its code is what tells the handler which download this
      // header belongs to.
      HandleDownloadHeader(slot, l, std::span<const uint8_t>(hostCopy), index);
      return;
    }
    case 10010:
      // The refusal has already been answered during the conversion; what remains is to free the
      // entry.
      Match(l, host, 6);
      return;
    case 10012:
      g.AddEvent(slot.traderId, kEventInfo,
                 segment == Segment::kEquity ? "Received Session Logout Notification Equity"
                                             : "Received Session Logout Notification");
      *l.flag = 0;
      ToWorkstation(slot, BuildLogoff2(static_cast<int16_t>(segment == Segment::kEquity ? -3 : segment == Segment::kDerivative ? -2 : -1)),
                    "SendLogoff2");
      return;
    case 10019:
      Match(l, host, 6);
      ++slot.TotalRep;
      request(10025, -1, pacing);
      return;
    case 10021:
      Match(l, host, 6);
      ++slot.TotalRep;
      // Goes on to the host this answer names. The mode kept after it, byte 48, decides in the
      // 10005 case and in HandleErrorReply where the log-on ends.
      ConnectActual(slot, segment);
      *l.sessionMode = host.At<uint8_t>(48).value_or(0);
      return;
    case 10024:
      request(10002, -1, std::chrono::milliseconds(0));
      return;
    case 10045: {
      g.AddEvent(slot.traderId, kEventInfo, "Received Password Change Response");
      const int index = Match(l, host, 6);
      ++slot.TotalRep;
      if (index > 0) {
        const PendingEntry& p = (*l.pending)[size_t(index)];
        ToWorkstation(slot,
                      BuildPasswordChangeReply(p.channel, p.code, 0,
                                               segment == Segment::kEquity ? "Password Updated" : "Password updated",
                                               p.orderWord),
                      "SendPasswordChangeReply");
      }
      return;
    }
    case 10101:
    case 10102:
    case 10107:
    case 10108:
      OrderReplyFollowUps(slot, l, id, hostCopy);
      return;
    case 10110:
    case 10111:
      Match(l, host, 10);
      return;
    case 10998:
      // The page is copied into the posted call and the link is looked up again when it runs,
      // because both the buffer and this call's locals are gone by then.
      PostFor(slot, pacing, [this, &slot, segment, hostCopy] {
        if (slot.InUse()) HandleOrderDownload(slot, LinkOf(slot, segment), hostCopy);
      });
      return;
    case 10036:
      HandleSessionList(slot, l, hostCopy);
      return;
    case 10103:
      HandleFill(slot, l, std::span<const uint8_t>(hostCopy));
      return;
    case 10500:
      ++slot.UMS;  // the download counter
      // Only download pages count toward paging, and only while a total is expected; a live
      // message must not complete a page early.
      if (host.At<uint8_t>(30).value_or(0) == 1 && slot.downloadExpected > 0) PagingStep(slot, l, -1);
      return;
    case 10117:
      HandleOrderEvent(slot, l, hostCopy);
      return;
    case 10104: case 10112: case 10116: case 10122: case 10308: case 10033:
    case 10047: case 10048: case 10049: case 10050: case 10051: case 10052:
      HandleNotice(slot, l, id, hostCopy);
      return;
    case 10307:
      return;
    // An unknown template is reported and otherwise ignored; the link stays open.
    default: {
      char line[64];
      std::snprintf(line, sizeof line, "New TemplateID Received: %d", int(templateId));
      g.logs.Text(std::string(line) + "\n");
      g.AddEvent(slot.traderId, kEventInfo, line);
      return;
    }
  }
}

// The header opens a block of a download: it says where the block ends (byte 32), the total (byte
// 40) and how many messages follow (byte 48). PagingStep then counts those messages. Without a
// matched request there is nothing to start.
void NarvPlusHostLinks::HandleDownloadHeader(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> hostBytes,
                                             int index) {
  const protocol::ByteReader host(hostBytes);
  if (index < 1) return;
  const PendingEntry& p = (*l.pending)[size_t(index)];
  if (p.code == 1170 || p.code == 1173) {
    const size_t mark = p.code == 1170 ? 1 : 2;
    // A download may have many headers, but its query is acknowledged once, at the first.
    if (!slot.downloadStarted[mark]) {
      slot.downloadStarted[mark] = 1;
      ToWorkstation(slot, BuildQueryReply(p.channel, p.code, 0, p.orderWord), "SendQueryReply");
    }
    ++slot.QueryRep;
    ++slot.TotalRep;
    slot.downloadCode = p.code;
    slot.downloadNextSeq = host.At<int64_t>(32).value_or(-2);
    slot.downloadLastSeq = slot.downloadNextSeq;
    slot.downloadExpected = host.At<int64_t>(40).value_or(0);
    slot.downloadPageCounts[1] = host.At<int16_t>(48).value_or(0);
    slot.downloadPageCounts[0] = 0;
    // An empty block gets no messages that could finish it, so it is ended here. The reset comes
    // first, because EndReturnedDownload sets downloadLastSeq for the next session.
    if (slot.downloadPageCounts[1] <= 0) {
      slot.downloadPageCounts = {};
      slot.downloadCounted = 0;
      slot.downloadNextSeq = -2;
      slot.downloadLastSeq = -2;
      slot.downloadExpected = 0;
      EndReturnedDownload(slot, l, p.code);
    }
    return;
  }
  if (p.code == 22002 || p.code == 22005 || p.code == 22012) {
    HandleLimitsHeader(slot, l, hostBytes, p.code);
    return;
  }
  // What is left is the trade download, a trader's 1095 or an administrator's 50004; headers of
  // other requests are ignored.
  if (p.code != 1095 && p.code != 50004) return;
  const bool admin = protocol::IsAdministrator(slot.traderId);
  if (!slot.downloadStarted[0]) {
    slot.downloadStarted[0] = 1;
    ToWorkstation(slot, admin ? BuildAdminQueryReply(p.channel, 50004, 0, slot.requestParam[3])
                              : BuildQueryReply(p.channel, 1095, 0, p.orderWord),
                  admin ? "SendAdminQueryReply" : "SendQueryReply");
  }
  ++slot.QueryRep;
  ++slot.TotalRep;
  slot.downloadCode = p.code;
  slot.downloadLastSeq = host.At<int64_t>(32).value_or(-2);
  slot.downloadExpected = host.At<int64_t>(40).value_or(0);
  slot.downloadPageCounts[1] = host.At<int16_t>(48).value_or(0);
  slot.downloadPageCounts[0] = 0;
  if (slot.downloadPageCounts[1] <= 0) {
    slot.downloadPageCounts = {};
    slot.downloadCounted = 0;
    slot.downloadLastSeq = -2;
    slot.downloadExpected = 0;
    EndTradeDownload(slot, l);
  } else {
    // Data has come, so a closing request sent before no longer counts; the next end must send its
    // own.
    StateOf(slot).closingSent = false;
  }
}

// Counts one message of the current block. With 120 expected in blocks of 50, 50 and 20, the
// counted sum goes 50, 100, 120: the first two ask for the next block, the third ends the
// download. Each new header sets the block's size.
void NarvPlusHostLinks::PagingStep(TraderSlot& slot, const SegmentLink& l, int32_t selector) {
  if (slot.downloadExpected <= 0) return;
  auto request = [&] {
    PostFor(slot, std::chrono::milliseconds(0), [this, &slot, segment = l.segment, selector] {
      if (slot.InUse()) SendHostMessage(slot, segment, 0, 10008, selector);
    });
  };
  ++slot.downloadPageCounts[0];
  if (slot.downloadPageCounts[0] < slot.downloadPageCounts[1]) return;
  slot.downloadPageCounts[0] = 0;
  slot.downloadCounted = static_cast<int16_t>(slot.downloadCounted + slot.downloadPageCounts[1]);
  if (slot.downloadCounted < slot.downloadExpected) {
    request();
    return;
  }
  // Cleared before the end routines, which may start another session whose header fills these
  // fields again.
  slot.downloadPageCounts = {};
  slot.downloadCounted = 0;
  slot.downloadExpected = 0;
  slot.downloadLastSeq = -2;
  // The returned orders (selector 7) end as their own download.
  if (selector == 7) {
    slot.downloadNextSeq = -2;
    EndReturnedDownload(slot, l, slot.downloadCode);
    return;
  }
  EndTradeDownload(slot, l);
}

// Ends one stream of trades. Equity sends a closing request and waits for its answer; the other
// segments go through their session list and report the total once no session is left.
void NarvPlusHostLinks::EndTradeDownload(TraderSlot& slot, const SegmentLink& l) {
  Gateway& g = slot.gateway();
  const Segment segment = l.segment;
  if (segment == Segment::kEquity) {
    // The equity host ends the stream by refusing the closing request; a
    // host that answers it with another empty header ends it all the same,
    // rather than being asked for ever.
    NarvPlusSlotState& state = StateOf(slot);
    // Second time here with the closing request already out: the total is sent. In the usual
    // course the host refuses that request and HandleErrorReply sends the total instead.
    if (state.closingSent) {
      state.closingSent = false;
      SendDownloadOver(slot, int32_t(slot.downloadTradeCount), slot.downloadCode == 50004 ? 50004 : 1095);
      return;
    }
    state.closingSent = true;
    PostFor(slot, std::chrono::milliseconds(0), [this, &slot] {
      if (slot.InUse()) SendHostMessage(slot, Segment::kEquity, 0, 10008, -1);
    });
    return;
  }
  const SegmentContracts& contracts = segment == Segment::kDerivative ? g.contracts.derivative : g.contracts.currency;
  // A reference into the slot's table: the position moves on with each call, so the next end
  // continues with the following session.
  int& position = slot.sessionListPos[size_t(int(segment) * 4)];
  int32_t current = 0;
  if (!NextSessionId(contracts.sessionIds, 0, position, current)) {
    SendDownloadOver(slot, int32_t(slot.downloadTradeCount), protocol::IsAdministrator(slot.traderId) ? 50004 : 1095);
    slot.downloadLastSeq = -2;
    return;
  }
  slot.sessionIdCurrent = static_cast<int16_t>(current);
  PostFor(slot, std::chrono::milliseconds(0), [this, &slot, segment] {
    if (slot.InUse()) SendHostMessage(slot, segment, 0, 10008, -1);
  });
}

// Sends a trade notice per fill, and after the order's last fragment the notices for what became
// of its remainder. The request stays pending until then.
void NarvPlusHostLinks::HandleFill(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> hostBytes) {
  Gateway& g = slot.gateway();
  const protocol::ByteReader host(hostBytes);
  const HostFields fields(hostBytes);
  // The fills must lie inside the message: a count it does not hold is refused whole.
  const int fills = fields.Records();
  if (fills < 0) {
    g.logs.Text(std::string(l.dispatcher) + " fill count beyond the message of " + std::to_string(hostBytes.size()) +
                " bytes, TraderID: " + std::to_string(slot.traderId) + "\n");
    g.AddEvent(slot.traderId, kEventDataError, "Fill count beyond the message");
    return;
  }
  const int32_t key = host.At<int32_t>(40).value_or(0);
  int index = -1;
  // Looks the request up without freeing it, since further fills of the same order need it; Match
  // below frees it at the last one.
  for (int i = 1; i < kPendingEntries && key != 0; ++i) {
    if ((*l.pending)[size_t(i)].key == key) {
      index = i;
      break;
    }
  }
  if (fields.Get("ExecType") == 5) {
    // One trade notice per fill.
    const int64_t instrument = fields.Get("SecurityID");
    for (int i = 0; i < fills; ++i) {
      TradeNotificationInputs in;
      in.scripCode = ScripOf(g, l.segment, instrument);
      in.spread = IsSpreadContract(SegmentContractsOf(g, l.segment), in.scripCode);
      in.tradeNumber = int32_t(fields.Get("FillExecID", i));
      in.price = PriceOf(g, l.segment, instrument, fields.Get("FillPx", i));
      in.quantity = int32_t(fields.Get("FillQty", i));
      in.figure = int32_t(fields.Get("FillMatchID", i));
      in.time = HostTimeAtExchange(fields.Get("TransactTime"), utcOffsetSeconds_);
      in.hostOrderId = fields.Get("OrderID");
      in.sideLetter = SideLetter(int(fields.Get("Side")));
      // A fill without its request is still reported, only without the client, the kind letter and
      // the order word.
      if (index > 0) {
        const PendingEntry& p = (*l.pending)[size_t(index)];
        in.matched = true;
        in.kindLetter = p.orderKindLetter;
        in.clientId = std::string(p.clientId, strnlen(p.clientId, sizeof p.clientId));
        in.orderWord = p.orderWord;
      }
      ToWorkstation(slot, BuildTradeNotification(in), "PrepareTradeNotification", std::chrono::milliseconds(5));
    }
  }
  if (fields.Get("LastFragment") == 0) {
    // Not the order's last fill: only its quantities are kept.
    for (int k = 0; k < fills; ++k) slot.fillQuantitySum += int32_t(fields.Get("FillQty", k));
    return;
  }
  // The order's last fill: the notices that follow it, for its request only.
  const int matched = Match(l, host, 10);
  if (matched < 1) return;
  const PendingEntry& p = (*l.pending)[size_t(matched)];
  const OrderFacts facts = FactsOf(slot, l, hostBytes, matched);
  const int32_t marketToLimit = host.At<int32_t>(124).value_or(0);
  // Both 0 and the host's not-set value mean that no remainder was turned into a limit order.
  if (p.orderKindLetter == 'G' && marketToLimit != 0 && marketToLimit != kHostNotSet32) {
    // The market order's remainder rests as a limit order at its last fill's price.
    OrderFacts limit = facts;
    // Records count from 0, so with three fills the price is that of record 2. With no fills the
    // price from the facts stays.
    if (fills > 0) limit.price = PriceOf(g, l.segment, fields.Get("SecurityID"), fields.Get("FillPx", fills - 1));
    SendMarketToLimit(slot, limit);
  }
  if (host.At<uint8_t>(143).value_or(0) == 1 && p.orderKindLetter == 'P') {
    SendStopLossTrigger(slot, facts);
    if (host.At<int16_t>(138).value_or(0) == 135) {
      SendMarketToLimit(slot, facts);
      // An empty post, as in SendStopLossTrigger: what is queued after it leaves 2 ms later.
      PostFor(slot, std::chrono::milliseconds(2), [] {});
    }
  }
  if (p.retention == 0) {
    // What the host cancelled of the order, not the request's quantity: an
    // order that traded in part (or whole) is killed for its rest only.
    OrderFacts killed = facts;
    // For an order of 100 of which 60 traded, the host says 40, and the notice must not repeat the
    // 100.
    killed.secondWord = int32_t(fields.Get("CxlQty"));
    SendIoc(slot, killed);
  }
}

// Takes one message of a pending-order download, sends its orders in pages, and after the last
// fragment moves to the segment's next session or reports the total.
void NarvPlusHostLinks::HandleOrderDownload(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> hostBytes) {
  Gateway& g = slot.gateway();
  const protocol::ByteReader host(hostBytes);
  const HostFields fields(hostBytes);
  const int index = Match(l, host, 10);
  ++slot.QueryRep;
  ++slot.TotalRep;
  if (host.At<uint8_t>(52).value_or(0) != 0) ++slot.UMS;  // a download page with orders
  const int records = fields.Records();
  if (records < 0) {
    g.logs.Text(std::string(l.dispatcher) + " order download count beyond the message, TraderID: " +
                std::to_string(slot.traderId) + "\n");
    g.AddEvent(slot.traderId, kEventDataError, "Order download count beyond the message");
    return;
  }
  const int16_t kind = static_cast<int16_t>(fields.Get("DownloadKind"));
  int32_t code = 0;
  size_t mark = 0, total = 0;
  int family = 1, subKey = -1;
  // The kind fixes everything that follows: the workstation code, the started mark, the running
  // total, the position in the session table and the selector of the next request. The marks and
  // totals are those of HandleErrorReply and RunningTotal.
  switch (kind) {
    case 213: code = 1092, mark = 3, total = 0, family = 1, subKey = -1; break;
    case 239:
      if (l.segment != Segment::kEquity) return;
      code = 1094, mark = 4, total = 1, family = 1, subKey = 6;
      break;
    case 214: code = 1097, mark = 5, total = 2, family = 2, subKey = 2; break;
    default: return;
  }
  // The first page acknowledges the query. It needs the request for its channel, so without a
  // match the mark stays clear.
  if (!slot.downloadStarted[mark] && index > 0) {
    slot.downloadStarted[mark] = 1;
    const PendingEntry& p = (*l.pending)[size_t(index)];
    ToWorkstation(slot, BuildQueryReply(p.channel, code, 0, p.orderWord), "SendQueryReply");
  }
  slot.downloadTotals[total] += records;
  std::vector<OrderRecord> page;
  // A stop-loss page holds 11 orders, the others 12: 30 pending orders go out as 12, 12 and 6.
  const size_t perPage = code == 1097 ? 11 : 12;
  const bool admin = protocol::IsAdministrator(slot.traderId);
  auto flush = [&] {
    // With 24 orders both pages were already sent inside the loop, and the final flush must not
    // send an empty third.
    if (page.empty()) return;
    if (code == 1097) ToWorkstation(slot, BuildStopLossDownloadPage(page), "SendPendingSTOrders");
    else ToWorkstation(slot, BuildPendingOrdersPage(admin ? 1311 : code, page), "SendPendingOrders");
    page.clear();
  };
  for (int i = 0; i < records; ++i) {
    OrderRecord r;
    const int64_t instrument = fields.Get("SecurityID", i);
    r.scripCode = ScripOf(g, l.segment, instrument);
    r.orderId = fields.Get("OrderID", i);
    r.price = PriceOf(g, l.segment, instrument, fields.Get("Price", i));
    r.quantity = int32_t(fields.Get("OrderQty", i));
    r.secondQuantity = int32_t(fields.Get("LeavesQty", i));
    r.retention = RetentionOf(int(fields.Get("TimeInForce", i)));
    r.hostWord = int32_t(fields.Get("MessageTag", i));
    r.kindLetter = OrderTypeLetter(int(fields.Get("OrdType", i)));
    r.sideLetter = SideLetter(int(fields.Get("Side", i)));
    r.time = HostTimeAtExchange(fields.Get("TransactTime", i), utcOffsetSeconds_);
    r.clientId = fields.Text("PartyIDClientID", i).substr(0, 11);
    if (code == 1097) {
      // A stop-loss entry: what is left of it, its disclosed part (all of it when none), the limit.
      r.quantity = r.secondQuantity;
      const int32_t shown = int32_t(fields.Get("DisplayQty", i));
      // With 80 left and 20 disclosed the pair is 80 and 20; with nothing disclosed it is 80 and
      // 80.
      r.secondQuantity = shown > 0 ? shown : r.quantity;
      r.hostWord = 0;
    }
    page.push_back(r);
    if (page.size() == perPage) flush();
  }
  flush();
  // More messages of this session follow. The totals are kept in the slot, so they go on adding
  // up.
  if (fields.Get("LastFragment") == 0) return;
  if (l.segment != Segment::kEquity) {
    const SegmentContracts& contracts = *SegmentContractsOf(g, l.segment);
    int& position = slot.sessionListPos[size_t(int(l.segment) * 4 + family)];
    int32_t current = 0;
    // Another session is left on this link, so the download goes on and the total is held back
    // until the last one.
    if (NextSessionId(contracts.sessionIds, 0, position, current)) {
      slot.sessionIdCurrent = static_cast<int16_t>(current);
      SendHostMessage(slot, l.segment, 0, 10999, subKey);
      return;
    }
  }
  SendDownloadOver(slot, slot.downloadTotals[total], code);
}

// Keeps the sessions an administrator's download has to go through and asks for the first.
// SendDownloadOver removes one for each finished session until the list is empty.
void NarvPlusHostLinks::HandleSessionList(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> hostBytes) {
  Gateway& g = slot.gateway();
  static const char* const kEvents[] = {"Received Session Enquire Response for Equity",
                                        "Received Session Enquire Response for Derivative",
                                        "Received Session Enquire Response for Currency"};
  g.AddEvent(slot.traderId, kEventInfo, kEvents[int(l.segment)]);
  const protocol::ByteReader host(hostBytes);
  const HostFields fields(hostBytes);
  const int index = Match(l, host, 6);
  const int records = fields.Records();
  if (records < 0) {
    g.logs.Text(std::string(l.dispatcher) + " session count beyond the message, TraderID: " +
                std::to_string(slot.traderId) + "\n");
    return;
  }
  slot.sessionIds.clear();
  for (int i = 0; i < records; ++i) {
    const int64_t type = fields.Get("SessionSubMode", i);
    // Sessions of other sub-modes are left out, so the list may end up empty although the host
    // returned records.
    if (type == 1 || type == 2) slot.sessionIds.push_back(int32_t(fields.Get("SessionID", i)));
  }
  if (slot.sessionIds.empty()) {
    const PendingEntry* p = index > 0 ? &(*l.pending)[size_t(index)] : nullptr;
    // An empty list is answered in the form of the request that asked for it: 22003 on equity gets
    // the limits answer, the rest the query answer, on channel 0 if no request matched.
    if (p && p->code == 22003 && l.segment == Segment::kEquity) {
      SendAdminScripLimitsReply(slot, 1, "No Records Found");
      return;
    }
    ToWorkstation(slot, BuildAdminQueryReply(p ? p->channel : 0, 50004, 1, slot.requestParam[3]), "SendAdminQueryReply");
    return;
  }
  if (l.segment != Segment::kEquity) {
    const SegmentContracts& contracts = *SegmentContractsOf(g, l.segment);
    int& position = slot.sessionListPos[size_t(int(l.segment) * 4)];
    int32_t current = 0;
    if (!NextSessionId(contracts.sessionIds, 0, position, current)) return;
    slot.sessionIdCurrent = static_cast<int16_t>(current);
  }
  // Selector 9 asks for limits instead of trades, when the session list was fetched for a limits
  // query.
  SendHostMessage(slot, l.segment, 0, 10008, StateOf(slot).limitQuery && l.segment == Segment::kEquity ? 9 : -1);
}

// Handles a later event of an order in two parts. Some statuses are plain notices and return at
// once. The rest may first answer an order held for the risk check, found by its host id, and then
// send the follow-ups.
void NarvPlusHostLinks::HandleOrderEvent(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> hostBytes) {
  const protocol::ByteReader host(hostBytes);
  const int16_t status = host.At<int16_t>(194).value_or(0);
  const int64_t orderId = host.At<int64_t>(56).value_or(0);
  const OrderFacts facts = FactsOf(slot, l, hostBytes, -1);
  switch (status) {
    case 235: {
      const HostFields f(hostBytes);
      // Unlike the 10112 notice, which passes 0 for both, this one gives the quantity left and the
      // order type.
      ReturnOrderInputs in{facts.scripCode, facts.orderId, facts.secondQuantity, facts.quantity, facts.orderWord,
                           uint16_t(f.Get("OrdType"))};
      ++slot.UMS;
      ToWorkstation(slot, BuildReturnOrderNotice(status, in), "SendReturnOrderUMS");
      return;
    }
    case 199: case 232: case 233: case 234: case 236: case 237: case 243:
      Send3233(slot, l, hostBytes, status);
      return;
    case 216: case 217: case 218: case 219: case 220: {
      RrmNoticeInputs in;
      in.scripCode = facts.scripCode;
      in.price = facts.price;
      in.quantity = facts.quantity;
      in.firstWord = facts.secondQuantity;
      in.secondWord = facts.orderWord;
      in.segmentCode = l.segment == Segment::kEquity ? 1 : l.segment == Segment::kDerivative ? 2 : 4;
      in.hostStatus = status;
      in.retention = facts.retention;
      in.orderId = facts.orderId;
      in.time = facts.time;
      in.kindLetter = facts.kindLetter;
      in.clientId = facts.clientId;
      ++slot.UMS;
      ToWorkstation(slot, BuildRrmNotice(in), "Send_RRM_UMS");
      // Status 220 is the one of this group that also turns the order into a limit order, so that
      // notice follows.
      if (status == 220) SendMarketToLimit(slot, facts);
      return;
    }
    default: break;
  }
  int index = -1;
  // An order id of 0 must not be searched for: answered entries have their host id set back to 0
  // and would match.
  for (int i = 1; i < kPendingEntries && orderId != 0; ++i) {
    if ((*l.pending)[size_t(i)].hostOrderId == orderId) {
      index = i;
      break;
    }
  }
  PendingEntry* p = index > 0 ? &(*l.pending)[size_t(index)] : nullptr;
  // A matching host id is not enough; the -5 set in SendToDOZ shows that the workstation still
  // waits for an answer.
  const bool held = p && p->key == -5;
  if (held) {
    // The order held for the risk check is answered now.
    OrderResponseInputs in;
    in.channel = p->channel;
    in.orderWord = p->orderWord;
    // 1 tells the workstation that the order is not in the book, whether rejected (223) or removed
    // (225).
    in.status = status == 223 || status == 225 ? 1 : 0;
    in.secondWord = p->secondWord;
    in.hostOrderId = orderId;
    in.time = HostTimeAtExchange(host.At<int64_t>(8).value_or(0), utcOffsetSeconds_);
    in.actionLetter = p->actionLetter;
    in.sideLetter = p->sideLetter;
    in.kindLetter = p->orderKindLetter;
    switch (status) {
      case 221: in.text = "Order Accepted"; break;
      case 222: in.text = "Order Added Successfully"; break;
      case 223: in.text = "Order Rejected"; break;
      case 224: in.text = "Order Updated Successfully"; break;
      // Status 225 reads as a rejection for a request with action letter A, and as a successful
      // deletion for others.
      case 225: in.text = p->actionLetter == 'A' ? "Order Rejected" : "Order Deleted Successfully"; break;
      default: break;
    }
    ToWorkstation(slot, BuildOrderResponse(in), "Send_HOVC_OrderResponse");
    ++slot.OrderRep;
    // Frees the entry once its answer is built. The pointer stays usable, and the follow-ups below
    // still read its letter and retention.
    p->key = 0;
    p->hostOrderId = 0;
  }
  const bool stopLoss = held && p->orderKindLetter == 'P';
  switch (status) {
    case 172:
      SendStopLossTrigger(slot, facts);
      if (held && p->retention == 0) SendIoc(slot, facts);
      return;
    case 135:
      // Without a held request the trigger is sent for every 135. For a held one the kind letter
      // is known, and only P gets it.
      if (!held || stopLoss) SendStopLossTrigger(slot, facts);
      SendMarketToLimit(slot, facts);
      return;
    case 105:
      // A held order is judged by its letter. For others byte 286 of the event says whether the
      // order was triggered.
      if (held ? stopLoss : host.At<uint8_t>(286).value_or(0) == 1) SendStopLossTrigger(slot, facts);
      SendIoc(slot, facts);
      return;
    case 238:
      SendMarketToLimit(slot, facts);
      return;
    default:
      return;
  }
}

// Gives the total to report at the end of a download, from the counters the page handlers raise.
// Codes without a counter of their own, such as 1095 and 50004, use the trade count.
int32_t NarvPlusHostLinks::RunningTotal(const TraderSlot& slot, int32_t code) const {
  switch (code) {
    case 1092: return slot.downloadTotals[0];
    case 1094: return slot.downloadTotals[1];
    case 1097: return slot.downloadTotals[2];
    case 1170: return slot.downloadTotals[3];
    case 1173: return slot.downloadTotals[4];
    default: return int32_t(slot.downloadTradeCount);
  }
}

// The counterpart of EndTradeDownload for returned orders: the same closing request on equity and
// the same walk through the sessions elsewhere, but with selector 7 and its own position in the
// session table.
void NarvPlusHostLinks::EndReturnedDownload(TraderSlot& slot, const SegmentLink& l, int32_t code) {
  Gateway& g = slot.gateway();
  const Segment segment = l.segment;
  NarvPlusSlotState& state = StateOf(slot);
  if (segment == Segment::kEquity) {
    if (state.closingSent) {
      state.closingSent = false;
      SendDownloadOver(slot, RunningTotal(slot, code), code);
      return;
    }
    state.closingSent = true;
    PostFor(slot, std::chrono::milliseconds(0), [this, &slot] {
      if (slot.InUse()) SendHostMessage(slot, Segment::kEquity, 0, 10008, 7);
    });
    return;
  }
  const SegmentContracts& contracts = segment == Segment::kDerivative ? g.contracts.derivative : g.contracts.currency;
  int& position = slot.sessionListPos[size_t(int(segment) * 4 + 3)];
  int32_t current = 0;
  if (!NextSessionId(contracts.sessionIds, 0, position, current)) {
    slot.downloadNextSeq = -2;
    // The total is read before SendDownloadOver clears it, and it covers all sessions of the
    // download.
    SendDownloadOver(slot, RunningTotal(slot, code), code);
    return;
  }
  slot.sessionIdCurrent = static_cast<int16_t>(current);
  // Set after the callers have put it back to -2; done earlier, their reset would overwrite it
  // before the next request is built.
  slot.downloadLastSeq = -1;
  PostFor(slot, std::chrono::milliseconds(0), [this, &slot, segment] {
    if (slot.InUse()) SendHostMessage(slot, segment, 0, 10008, 7);
  });
}

// Answers the header of a limits download. No pages means that there are no limits; a block that
// reaches the total has its last sequence noted for HandleNotice; otherwise the tail is asked for.
void NarvPlusHostLinks::HandleLimitsHeader(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> hostBytes,
                                           int32_t code) {
  const protocol::ByteReader host(hostBytes);
  NarvPlusSlotState& state = StateOf(slot);
  const size_t kind = code == 22002 ? 7 : code == 22012 ? 8 : 9;
  const size_t last = code == 22002 ? 0 : code == 22012 ? 1 : 2;
  // Each kind of limits has its own selector for the follow-up request: 9 trader, 10 group, 11
  // scrip.
  const int32_t subKey = code == 22002 ? 9 : code == 22012 ? 10 : 11;
  // Only the scrip limits are acknowledged here, before the pages; the other two are answered by
  // their data or by the status below.
  if (code == 22005) {
    ToWorkstation(slot, BuildScripLimitsStatus(slot.requestChannel[kind], 0, slot.requestParam[kind],
                                               "Query Registered. Plz Wait"),
                  "SendScripLimitsReply");
  }
  const int16_t pages = host.At<int16_t>(48).value_or(0);
  // A trader without limits gets status 1 with a text, a group an ordinary success, and scrip
  // limits an end frame with 0 records.
  if (pages <= 0) {
    slot.downloadLastSeq = -2;
    state.limitQuery = false;
    switch (code) {
      case 22002:
        ToWorkstation(slot, BuildTraderLimitsStatus(slot.requestChannel[kind], 1, slot.requestParam[kind],
                                                    "No limit set for this trader", slot.traderId),
                      "SendTraderLimitsReply");
        return;
      case 22012:
        ToWorkstation(slot, BuildGroupLimitsStatus(slot.requestChannel[kind], 0, slot.requestParam[kind],
                                                   "Download Successful"),
                      "SendGroupLimitsReply");
        return;
      default:
        ToWorkstation(slot, BuildLimitsEnd(22015, 0, slot.requestParam[kind]), "sendEOD_limits");
        return;
    }
  }
  const int64_t end = host.At<int64_t>(32).value_or(0);
  const int64_t total = host.At<int64_t>(40).value_or(0);
  // With end and total both 120, sequence 120 is noted and the page that carries it closes the
  // download in HandleNotice.
  if (end == total) {
    // The pages of the last block carry the limits; the last of them ends it.
    slot.limitsDownloadSeq[last] = end;
    return;
  }
  slot.limitsDownloadSeq[last] = 0;
  // With an end of 50 and a total of 120 the next request starts from 119, so its block holds the
  // latest limits and reaches the total.
  slot.downloadLastSeq = total - 1;
  PostFor(slot, std::chrono::milliseconds(0), [this, &slot, segment = l.segment, subKey] {
    SendHostMessage(slot, segment, 0, 10008, subKey);
  });
}
