// The NARVPlus messages whose workstation form is built by hand: the market
// picture answer, the limits pages, the risk and capital notices, the
// returned-order and host-changed order notices, the mass cancellations,
// the fills without a request (10104) and the follow-up notices of the
// order answers (stop-loss triggers, market-to-limit, IOC remainders).
#include <cstdio>
#include <cstring>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/host_fields.h"
#include "gaqd/hosts/narvplus_links.h"
#include "gaqd/hosts/notice_builders.h"
#include "protocol/byte_reader.h"
#include "protocol/logon.h"

namespace {

// The equity host names a scrip by its code; the others through the segment's contract master.
HostValueRules RulesOf(const Gateway& g, Segment segment, int32_t utcOffset) {
  HostValueRules rules;
  rules.utcOffsetSeconds = utcOffset;
  const SegmentContracts* contracts = SegmentContractsOf(g, segment);
  // The id carries two halves for the contract master, the low 32 bits and the high 32 bits, so
  // 0x0000000500000007 is looked up as 7 and 5. The lambda keeps a pointer to the master, so the
  // rules must not outlive it.
  rules.scrip = [contracts](int64_t instrument) {
    if (!contracts) return int32_t(instrument);
    return ScripCodeOfInstrument(*contracts, uint32_t(instrument), int32_t(instrument >> 32));
  };
  // Without a master the division drops six decimal digits and truncates: 12345678900 becomes
  // 12345. A price the host left unset is not caught here but in rules.price.
  rules.rawPrice = [contracts](int64_t instrument, int64_t price) {
    if (!contracts) return int32_t(price / 1000000);
    return int32_t(ScaleHostPrice(*contracts, uint32_t(instrument), int32_t(instrument >> 32), price));
  };
  // Captures a copy of rawPrice, so rawPrice has to be assigned before this line, and a later
  // change to it would not reach price.
  rules.price = [raw = rules.rawPrice](int64_t instrument, int64_t price) {
    return IsNoPrice(price) ? 0 : raw(instrument, price);
  };
  return rules;
}

// Frees the pending entry whose key is the host's word at `wordIndex`; the index or -1.
int MatchKey(const SegmentLink& l, std::span<const uint8_t> hostBytes, size_t wordIndex) {
  *l.matched = -1;
  const protocol::ByteReader host(hostBytes);
  // Word 10 is byte 40, word 6 is byte 24. A message too short for the word reads as 0, and 0 is
  // the key of a freed entry, so it must not match.
  const int32_t key = host.At<int32_t>(wordIndex * 4).value_or(0);
  if (key == 0) return -1;
  // Entry 0 is not searched, because callers take an index below 1 as no match.
  for (int i = 1; i < kPendingEntries; ++i) {
    if ((*l.pending)[size_t(i)].key == key) {
      *l.matched = i;
      (*l.pending)[size_t(i)].key = 0;
      // Only the key was cleared. Callers go on to read the request's channel, letters and
      // quantities through this index, so they must do it before the entry is used for another
      // request.
      return i;
    }
  }
  return -1;
}

// The segment numbers the builders take: 1, 2, 3 and 1, 2, 4.
int SegmentNumber(Segment s) { return s == Segment::kEquity ? 1 : s == Segment::kDerivative ? 2 : 3; }
int SegmentMask(Segment s) { return s == Segment::kEquity ? 1 : s == Segment::kDerivative ? 2 : 4; }

// The client id may fill its whole array with no closing zero, so the length is bounded by the
// array.
std::string EntryClient(const PendingEntry& p) { return std::string(p.clientId, strnlen(p.clientId, sizeof p.clientId)); }

}  // namespace

// Gathers what the follow-up notices need. The host's fields are read first; with a matched index
// the request's own values then replace most of them. Callers without a request pass -1 and get
// the host's values alone.
NarvPlusHostLinks::OrderFacts NarvPlusHostLinks::FactsOf(TraderSlot& slot, const SegmentLink& l,
                                                         std::span<const uint8_t> hostBytes, int index) const {
  const Gateway& g = slot.gateway();
  const HostFields f(hostBytes);
  const HostValueRules rules = RulesOf(g, l.segment, utcOffsetSeconds_);
  OrderFacts o;
  const int64_t instrument = f.Get("SecurityID");
  o.scripCode = rules.scrip(instrument);
  o.orderId = f.Get("OrderID");
  o.price = rules.price(instrument, f.Get("Price"));
  o.quantity = int32_t(f.Get("OrderQty"));
  o.secondQuantity = int32_t(f.Get("LeavesQty"));
  o.cancelled = int32_t(f.Get("CxlQty"));
  o.orderWord = int32_t(f.Get("MessageTag"));
  // Without a request the second word is the cancelled quantity, which SendIoc sends on. A matched
  // request overwrites it below with its own word.
  o.secondWord = o.cancelled;
  o.kindLetter = OrderTypeLetter(int(f.Get("OrdType")));
  o.sideLetter = SideLetter(int(f.Get("Side")));
  // The first non-zero time wins, in the order transaction, sending, request; a zero counts as not
  // given.
  const int64_t at = f.Get("TransactTime") ? f.Get("TransactTime") : f.Get("SendingTime") ? f.Get("SendingTime")
                                                                                            : f.Get("RequestTime");
  o.time = HostTimeAtExchange(at, utcOffsetSeconds_);
  o.clientId = f.Text("PartyIDClientID").substr(0, 11);
  o.retention = int16_t(RetentionOf(int(f.Get("TimeInForce"))));
  if (index >= 1 && index < kPendingEntries) {
    const PendingEntry& p = (*l.pending)[size_t(index)];
    // For scrip, price and order id the host's value has precedence, and the request fills in only
    // where the host gave 0. Quantities, letters, client and retention are taken from the request
    // outright.
    if (!instrument) o.scripCode = p.wordD;
    if (!o.price) o.price = p.wordC;
    o.quantity = p.secondWord;
    o.secondQuantity = p.wordE;
    o.orderWord = p.orderWord;
    o.secondWord = p.secondWord;
    o.kindLetter = p.orderKindLetter;
    o.sideLetter = p.sideLetter;
    o.clientId = EntryClient(p);
    o.retention = p.retention;
    o.word = uint16_t(p.wordF);
    o.hostValue = p.value;
    if (!o.orderId) o.orderId = p.hostOrderId;
  }
  return o;
}

// Callers send this before the market-to-limit or IOC notice of the same order, since the empty
// post at its end holds back what is queued after it.
void NarvPlusHostLinks::SendStopLossTrigger(TraderSlot& slot, const OrderFacts& o) {
  StopLossTriggerInputs in;
  in.scripCode = o.scripCode;
  in.orderId = o.orderId;
  in.price = o.price;
  in.quantity = o.quantity;
  in.secondQuantity = o.secondQuantity;
  in.orderWord = o.orderWord;
  in.kindLetter = o.kindLetter;
  in.sideLetter = o.sideLetter;
  in.time = o.time;
  in.clientId = o.clientId;
  in.word = o.word;
  in.retention = uint16_t(o.retention);
  in.hostValue = o.hostValue;
  ToWorkstation(slot, BuildStopLossTrigger(in), "PrepareStopLossTrigger");
  // What follows the trigger leaves 10 ms after it (queued, never a sleep).
  PostFor(slot, std::chrono::milliseconds(10), [] {});
}

void NarvPlusHostLinks::SendMarketToLimit(TraderSlot& slot, const OrderFacts& o) {
  ToWorkstation(slot, BuildMarketToLimit(o.scripCode, o.orderId, o.orderWord, o.price), "PrepareMktToLimit");
}

// The quantity sent is secondWord. After a match that is the request's word, so a caller that
// wants what the host cancelled must put CxlQty there first.
void NarvPlusHostLinks::SendIoc(TraderSlot& slot, const OrderFacts& o) {
  ToWorkstation(slot, BuildIocCancelled(o.scripCode, o.orderId, o.secondWord, o.orderWord), "PrepareIOC");
}

// The facts come from the host message alone (index -1), so the notice does not depend on a
// pending request. Its second word is therefore the host's LeavesQty.
void NarvPlusHostLinks::Send3233(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> hostBytes,
                                 int status) {
  const OrderFacts o = FactsOf(slot, l, hostBytes, -1);
  Notice3233Inputs in;
  in.scripCode = o.scripCode;
  in.firstWord = o.orderWord;
  in.secondWord = o.secondQuantity;
  in.hostStatus = status;
  in.hostValue = o.orderId;
  in.time = o.time;
  ++slot.UMS;
  ToWorkstation(slot, BuildNotice3233(in), "Prepare3233");
}

// Runs after the answer itself has been converted and sent, because it frees the pending entry
// that BuildReply still looks up by key. An answer sent on hold (status 221) returns from
// SendToDOZ earlier, which keeps its entry alive.
void NarvPlusHostLinks::OrderReplyFollowUps(TraderSlot& slot, const SegmentLink& l, uint16_t id,
                                            std::span<const uint8_t> hostBytes) {
  const protocol::ByteReader host(hostBytes);
  const int index = MatchKey(l, hostBytes, 10);
  if (index < 1) return;
  const PendingEntry& p = (*l.pending)[size_t(index)];
  // Each answer layout has its execution byte directly before its 16-bit status, for example 121
  // and 122 in 10101. The status offsets repeat the table in SendToDOZ, so both change together.
  const size_t execAt = id == 10101 ? 121 : id == 10102 ? 89 : id == 10107 ? 133 : 109;
  const size_t statusAt = id == 10101 ? 122 : id == 10102 ? 90 : id == 10107 ? 134 : 110;
  const char exec = char(host.At<uint8_t>(execAt).value_or(0));
  const int16_t status = host.At<int16_t>(statusAt).value_or(0);
  const char letter = p.orderKindLetter;
  const bool entry = id == 10101 || id == 10102;
  // An entry's answer triggers on the execution byte alone; a later change also looks at status
  // and retention. With letter P, retention 1, byte '4' and status 105, a 10101 sends the trigger
  // and a 10107 does not.
  const bool stopLoss = letter == 'P' && (entry ? exec == 'L' || exec == '4' || exec == '5'
                                                : (p.retention == 0 && status == 105) || exec == 'L' ||
                                                      (exec == '5' && status == 135));
  // Needs letter G where stopLoss needs P, and status 135 where ioc needs 105, so it excludes
  // both. stopLoss and ioc can hold together.
  const bool toLimit = letter == 'G' && status == 135 && (!entry || p.retention != 0);
  const bool ioc = p.retention == 0 && status == 105;
  // Most answers ask for nothing more: their facts are not read.
  if (!stopLoss && !toLimit && !ioc) return;
  const OrderFacts o = FactsOf(slot, l, hostBytes, index);
  if (stopLoss) {
    SendStopLossTrigger(slot, o);
    if (exec == '5') SendMarketToLimit(slot, o);
  }
  if (entry) {
    if (toLimit) SendMarketToLimit(slot, o);
    if (ioc) SendIoc(slot, o);
    return;
  }
  if (ioc) {
    // A modification's answer says what the host cancelled of the order.
    OrderFacts killed = o;
    // FactsOf left the request's word here. If that was 100 and the host cancelled 40, the notice
    // has to say 40.
    killed.secondWord = int32_t(HostFields(hostBytes).Get("CxlQty"));
    SendIoc(slot, killed);
  }
  if (toLimit) SendMarketToLimit(slot, o);
}

// With no request to match, one trade notice goes out per fill record, then the follow-ups that
// the transaction status asks for, all from the facts of the message itself.
void NarvPlusHostLinks::HandleUnmatchedFill(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> hostBytes) {
  Gateway& g = slot.gateway();
  const HostFields f(hostBytes);
  const protocol::ByteReader host(hostBytes);
  const int fills = f.Records();
  if (fills < 0) {
    g.logs.Text(std::string(l.dispatcher) + " fill count beyond the message of " + std::to_string(hostBytes.size()) +
                " bytes, TraderID: " + std::to_string(slot.traderId) + "\n");
    g.AddEvent(slot.traderId, kEventDataError, "Fill count beyond the message");
    return;
  }
  const HostValueRules rules = RulesOf(g, l.segment, utcOffsetSeconds_);
  const OrderFacts o = FactsOf(slot, l, hostBytes, -1);
  // The value compared is the number 5, not the character '5' that OrderReplyFollowUps tests.
  if (f.Get("ExecType") == 5) {
    const int64_t instrument = f.Get("SecurityID");
    for (int i = 0; i < fills; ++i) {
      TradeNotificationInputs in;
      in.scripCode = o.scripCode;
      in.spread = IsSpreadContract(SegmentContractsOf(g, l.segment), in.scripCode);
      in.tradeNumber = int32_t(f.Get("FillExecID", i));
      in.price = rules.price(instrument, f.Get("FillPx", i));
      in.quantity = int32_t(f.Get("FillQty", i));
      in.figure = int32_t(f.Get("FillMatchID", i));
      in.time = o.time;
      in.clientId = o.clientId;
      // The kind letter otherwise comes from the matched request. There is none here, so it is
      // fixed at L.
      in.kindLetter = 'L';
      in.sideLetter = o.sideLetter;
      in.hostOrderId = o.orderId;
      in.orderWord = o.orderWord;
      ToWorkstation(slot, BuildTradeNotification(in), "PrepareTradeNotification", std::chrono::milliseconds(5));
    }
  }
  // This stops the follow-ups only; the trade notices above have already gone out.
  if (f.Text("ExecInst") == "0") return;
  // Decides whether statuses 135 and 105 are preceded by a stop-loss trigger. Status 172 sends the
  // trigger without asking this byte.
  const bool triggered = host.At<uint8_t>(196).value_or(0) == 5;
  switch (f.Get("TransactionStatus")) {
    case 135:
      if (triggered) SendStopLossTrigger(slot, o);
      SendMarketToLimit(slot, o);
      return;
    case 238: SendMarketToLimit(slot, o); return;
    case 172: SendStopLossTrigger(slot, o); return;
    case 105:
      if (triggered) SendStopLossTrigger(slot, o);
      SendIoc(slot, o);
      return;
    case 199: Send3233(slot, l, hostBytes, 199); return;
    default: return;
  }
}

void NarvPlusHostLinks::HandleNotice(TraderSlot& slot, const SegmentLink& l, uint16_t id,
                                     std::span<const uint8_t> hostBytes) {
  Gateway& g = slot.gateway();
  const protocol::ByteReader host(hostBytes);
  const HostFields f(hostBytes);
  const HostValueRules rules = RulesOf(g, l.segment, utcOffsetSeconds_);
  const int segment = SegmentNumber(l.segment);
  auto refuse = [&](const char* what) {
    g.logs.Text(std::string(l.dispatcher) + " " + what + " count beyond the message of " +
                std::to_string(hostBytes.size()) + " bytes, TraderID: " + std::to_string(slot.traderId) + "\n");
    g.AddEvent(slot.traderId, kEventDataError, std::string(what) + " count beyond the message");
  };
  // The 5-character member id of a notice against the trader's member.
  auto forThisMember = [&] {
    // The id matches in padded or plain form: member 42 accepts "00042" and "42". Only the last
    // five digits count, so 123456 is compared as "23456". Eight bytes hold five digits, a sign
    // and the closing zero.
    char member[8];
    std::snprintf(member, sizeof member, "%05d", int(slot.memberId % 100000));
    const std::string named = f.Text("ClientText").substr(0, 5);
    return named == member || named == std::to_string(slot.memberId);
  };
  switch (id) {
    case 10047: {
      // The receive step does not look up a request for this id, so the match is made here, on
      // word 6. The reply counters rise even when no request is found.
      const int index = MatchKey(l, hostBytes, 6);
      ++slot.QueryRep;
      ++slot.TotalRep;
      if (index < 1) return;
      const PendingEntry& p = (*l.pending)[size_t(index)];
      ToWorkstation(slot, BuildMarketPictureReply(p.channel, p.orderWord, 0, hostBytes, rules), "SendMDIReply");
      return;
    }
    case 10033: {
      g.AddEvent(slot.traderId, kEventInfo, "Received Risk Notification");
      const uint8_t suspension = host.At<uint8_t>(70).value_or(0);
      // Read as not set when the message is too short, so that a missing limit falls through to
      // the tests on kind instead of being shown as a limit.
      const int32_t limit = host.At<int32_t>(60).value_or(kHostNotSet32);
      const int16_t kind = host.At<int16_t>(64).value_or(0);
      ++slot.UMS;
      // The tests run from the most specific down and the first that holds decides: the suspension
      // letter, then a limit that is set and not 0, then kind 1 or 2. If none holds, nothing is
      // sent, though UMS was counted.
      if (suspension == 'Y' || suspension == 'N') {
        ToWorkstation(slot, BuildPositionLimitNotice(3, hostBytes, segment, utcOffsetSeconds_), "SendPositionLimitUMS");
      } else if (limit != kHostNotSet32 && limit != 0) {
        const int k = host.At<uint8_t>(71).value_or(0) != 0 ? 2 : 1;
        ToWorkstation(slot, BuildPositionLimitNotice(k, hostBytes, segment, utcOffsetSeconds_), "SendPositionLimitUMS");
      } else if (kind == 1) {
        const uint8_t action = host.At<uint8_t>(66).value_or(0);
        // The notice may name another member; the suspension or reactivation is passed on only to
        // traders of the one it names.
        if (!forThisMember()) return;
        if (action == 1) {
          ToWorkstation(slot, BuildBrokerSuspension(segment, HostTimeAtExchange(f.Get("TransactTime"), utcOffsetSeconds_)),
                        "SendBrokerSuspensionUMS");
        } else if (action == 2) {
          ToWorkstation(slot, BuildMemberReactivation(segment, slot.traderId), "SendUMSforMemberReactivation");
        }
      } else if (kind == 2) {
        ToWorkstation(slot, BuildPositionLimitNotice(4, hostBytes, segment, utcOffsetSeconds_), "SendPositionLimitUMS");
      }
      return;
    }
    case 10048:
    case 10049: {
      const bool admin = id == 10048;
      g.AddEvent(slot.traderId, kEventInfo,
                 admin ? "Received Captial Utilization Info Admin" : "Received Captial Utilization Info Trader");
      ++slot.UMS;
      // One word tells the two forms apart, at byte 76 for the administrator layout and 52 for the
      // trader's. Not set means the capital form, any other value the position-limit form 5.
      if (host.At<int32_t>(admin ? 76 : 52).value_or(kHostNotSet32) == kHostNotSet32) {
        ToWorkstation(slot, BuildCapitalInfo(hostBytes, segment, utcOffsetSeconds_),
                      admin ? "SendCapitalInfoUMSAdmin" : "SendCapitalInfoUMSTrader");
      } else {
        ToWorkstation(slot, BuildPositionLimitNotice(5, hostBytes, segment, utcOffsetSeconds_), "SendPositionLimitUMS");
      }
      return;
    }
    case 10050:
    case 10051:
    case 10052: {
      // kind indexes the request's channel and parameter, last the awaited end sequence.
      // HandleLimitsHeader uses the same numbers, so both places must agree.
      const size_t kind = id == 10050 ? 7 : id == 10051 ? 8 : 9;
      const size_t last = id == 10050 ? 0 : id == 10051 ? 1 : 2;
      const int records = f.Records();
      if (records < 0) {
        refuse(id == 10051 ? "Group limits" : "Scrip limits");
        return;
      }
      // Byte 30 is 1 on a page of a requested download. Anything else, a missing byte included, is
      // taken as an unasked update.
      const bool online = host.At<uint8_t>(30).value_or(0) != 1;
      std::string text;
      if (online) {
        // Replaces the parameter of the last request, because the builders below read it back as
        // the segment mark.
        slot.requestParam[kind] = l.segmentMark;
        text = l.segment == Segment::kEquity ? "Online UMS" : "Download Successful";
      } else if (slot.limitsDownloadSeq[last] != 0 && f.Get("ApplSeqNum") == slot.limitsDownloadSeq[last]) {
        // The last page of the limits download.
        slot.downloadLastSeq = -2;
        // Cleared so that a later page cannot end the same download twice.
        slot.limitsDownloadSeq[last] = 0;
        StateOf(slot).limitQuery = false;
        text = "Download Successful";
      } else {
        // A download page other than the awaited last one sends nothing: with 12 noted by
        // HandleLimitsHeader, page 11 stops here and page 12 goes on. A noted 0 means that no end
        // is awaited.
        return;
      }
      // An unasked update belongs to no request, so it goes out on channel 0.
      const int32_t channel = online ? 0 : slot.requestChannel[kind];
      const int32_t parameter = slot.requestParam[kind];
      ++slot.UMS;
      if (id == 10050) {
        ToWorkstation(slot, BuildTraderLimitsReply(channel, 0, parameter, text, slot.traderId, hostBytes, online),
                      "SendTraderLimitsReply");
      } else if (id == 10051) {
        ToWorkstation(slot, BuildGroupLimitsReply(channel, 0, parameter, text, hostBytes, online),
                      "SendGroupLimitsReply");
      } else {
        // Scrip limits may need several frames, so a separate end frame with the record count
        // follows them.
        for (WorkstationFrame& page : BuildScripLimitsPages(parameter, hostBytes, records, online)) {
          ToWorkstation(slot, std::move(page), "SendScripLimitsUMS");
        }
        ToWorkstation(slot, BuildLimitsEnd(22015, records, parameter), "sendEOD_limits");
      }
      return;
    }
    case 10112: {
      const int16_t status = int16_t(f.Get("TransactionStatus"));
      if (status == 103) {
        const OrderFacts o = FactsOf(slot, l, hostBytes, -1);
        ReturnOrderInputs in{o.scripCode, o.orderId, 0, o.quantity, o.orderWord, 0};
        ++slot.UMS;
        ToWorkstation(slot, BuildReturnOrderNotice(status, in), "SendReturnOrderUMS");
      } else if (status == 199 || status == 231) {
        Send3233(slot, l, hostBytes, status);
      }
      return;
    }
    case 10116: {
      ++slot.UMS;  // the download counter
      // Without the download mark this is a live notice, with its status at byte 136; it must not
      // advance the paging of a running download.
      if (host.At<uint8_t>(30).value_or(0) != 1) {
        Send3233(slot, l, hostBytes, host.At<uint16_t>(136).value_or(0));
        return;
      }
      // The order goes out before the paging step, since that step may end the download and send
      // its total. The step also counts orders that SendReturnedOrder filters out, because the
      // host's page count includes every message.
      SendReturnedOrder(slot, l, hostBytes);
      PagingStep(slot, l, 7);
      return;
    }
    case 10122:
    case 10308: {
      if (id == 10122) {
        static const char* const kTexts[] = {"Received Order Mass Cancellation Equity",
                                             "Received Order Mass Cancellation Derv",
                                             "Received Order Mass Cancellation Currnecy"};
        g.AddEvent(slot.traderId, kEventInfo, kTexts[int(l.segment)]);
      }
      // A 10308 is converted as having no records; only a 10122 has its count checked against the
      // message.
      const int records = id == 10122 ? f.Records() : 0;
      if (records < 0) {
        refuse("Mass cancellation");
        return;
      }
      if (id == 10308 && l.segment == Segment::kEquity && slot.eodReturnPending &&
          host.At<uint8_t>(76).value_or(0) == 's') {
        // The end of the end-of-day returned-order lists.
        for (const int32_t code : {1854, 1855}) {
          // The smallest frame: 12 bytes with the length word at 4 (12 - 8 = 4) and the code at 8.
          WorkstationFrame marker(12, 0);
          protocol::StoreLe32(marker.data() + 4, 4);
          protocol::StoreLe32(marker.data() + 8, uint32_t(code));
          ToWorkstation(slot, std::move(marker), code == 1854 ? "SendReturnEODOrders1" : "SendReturnEODOrders2");
        }
        // Reset so that the two end markers go out once per request for the lists.
        slot.eodReturnPending = 0;
      }
      ++slot.UMS;
      ToWorkstation(slot, BuildMassCancellation(hostBytes, SegmentMask(l.segment), records, rules),
                    "SendOrderMassCancellationNotification");
      return;
    }
    case 10104:
      HandleUnmatchedFill(slot, l, hostBytes);
      return;
    default:
      return;
  }
}

void NarvPlusHostLinks::SendReturnedOrder(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> hostBytes) {
  const Gateway& g = slot.gateway();
  const HostFields f(hostBytes);
  const HostValueRules rules = RulesOf(g, l.segment, utcOffsetSeconds_);
  // Any download code but 1173 is handled as 1170, which decides both the kinds accepted and the
  // total that is raised.
  const int32_t code = slot.downloadCode == 1173 ? 1173 : 1170;
  const int type = int(f.Get("OrdType"));
  // Each download takes its own kinds of order.
  const bool wanted = type == 1 || type == 5 || (code == 1170 ? type == 2 : type == 3 || type == 4);
  // A kind of the other download is dropped without being counted. Type 2, for instance, is sent
  // under 1170 and skipped under 1173, while types 1 and 5 go out under both.
  if (!wanted) return;
  const int64_t instrument = f.Get("SecurityID");
  OrderRecord r;
  r.scripCode = rules.scrip(instrument);
  r.orderId = f.Get("OrderID");
  r.price = rules.price(instrument, f.Get("Price"));
  r.secondPrice = rules.price(instrument, f.Get("TriggerPx"));
  r.thirdPrice = rules.price(instrument, f.Get("StopPx"));
  r.quantity = int32_t(f.Get("OrderQty"));
  r.secondQuantity = int32_t(f.Get("LeavesQty"));
  r.retention = RetentionOf(int(f.Get("TimeInForce")));
  r.hostWord = int32_t(f.Get("MessageTag"));
  r.kindLetter = OrderTypeLetter(type);
  r.sideLetter = SideLetter(int(f.Get("Side")));
  r.time = HostTimeAtExchange(f.Get("TransactTime"), utcOffsetSeconds_);
  r.clientId = f.Text("PartyIDClientID").substr(0, 11);
  r.hostByte = int16_t(f.Get("OrderFlag"));
  r.hostValue = f.Get("TrdRegTSEntryTime");
  // Totals 3 and 4 are the ones RunningTotal returns for 1170 and 1173 when the download ends.
  ++slot.downloadTotals[code == 1170 ? 3 : 4];
  ToWorkstation(slot, BuildReturnedOrder(code, r), "SendReturnedOrders");
}
