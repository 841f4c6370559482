// The NARVPlus host links of a trader slot: one per segment (equity 'N',
// derivatives 'D', currency 'C'), each opened in two stages (a connection
// gateway from the site's host list, then the host it names), the session
// log-on, every request to the hosts, the framing of what they send and its
// dispatch back to the workstation.
//
// The auction host (MAP) is served by the slot's AuctionLink
// (auction_link.h), the older host (ZUB) by its ZubLink (zub_link.h).
//
// Everything runs on the gateway's one thread. Pauses the hosts ask for go
// through a SendQueue: the program arms a timer for it (`Queue().arm`), tests
// pump it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gaqd/app/gateway_settings.h"
#include "gaqd/hosts/auction_link.h"
#include "gaqd/hosts/send_queue.h"
#include "gaqd/hosts/workstation_builders.h"
#include "gaqd/hosts/zub_link.h"
#include "gaqd/slots/host_links.h"

class Gateway;
struct SegmentContracts;
struct MessageDefinition;

// The texts a segment's link writes, as its events, log lines and failures name them.
struct SegmentTexts {
  const char* connecting;         // the default stage's attempt: host, port
  const char* connectingPrimary;  // the actual stage's attempts: host, port
  const char* connectingSecondary;
  const char* connectionFailed;
  const char* actualConnected;
  const char* defaultConnected;
  const char* receiveFailed;
  const char* receiveBufferFailed;  // the text log's lines of a failed socket option
  const char* sendBufferFailed;
  const char* noDelayFailed;
  const char* heartbeatFailed;
};

// The fields of one segment's link in a TraderSlot, under one name.
struct SegmentLink {
  Segment segment = Segment::kEquity;
  Sock* link = nullptr;
  SlotBuffer* in = nullptr;     // the host message in hand
  SlotBuffer* out = nullptr;    // the workstation message being built
  SlotBuffer* send = nullptr;   // the host message being sent
  SlotBuffer* saved = nullptr;  // the copy of the workstation request being converted
  int16_t* attempts = nullptr;
  uint8_t* actualMark = nullptr;
  int32_t* requestLogNo = nullptr;
  int32_t* replyLogNo = nullptr;
  std::array<PendingEntry, kPendingEntries>* pending = nullptr;
  int32_t* nextPending = nullptr;
  int32_t* matched = nullptr;
  int16_t* sessionMode = nullptr;
  int32_t* flag = nullptr;  // the gateway's host-link switch of the segment
  const std::array<HostAndPort, 4>* hosts = nullptr;
  char kind = 0;              // the Sock kind
  char requestLetter = 0;     // BuildHostMessage: 'N', 'D', 'R'
  char replyLetter = 0;       // 'T', 'C', 'Q'
  const SegmentTexts* texts = nullptr;
  const char* qelName = "";   // "QEL", "QELDer", "QELCur"
  const char* sender = "";    // "SendToQEL", "SendToQELDer", "SendToQELCur"
  const char* dispatcher = "";  // "SendToDOZ", "SendToDOZDer", "SendToDOZCur"
  int32_t segmentMark = 0;    // 601, 602, 603
  int16_t segmentMask = 0;    // 1, 2, 4
};
SegmentLink LinkOf(TraderSlot& slot, Segment segment);
// The contract master a segment's host messages are read against: none for equity.
const SegmentContracts* SegmentContractsOf(const Gateway& g, Segment segment);

// What a slot keeps for the NARVPlus side beyond the TraderSlot's fields.
struct NarvPlusSlotState {
  std::array<int32_t, 3> orderRate{};    // the throttle values of each segment's session reply
  std::array<int32_t, 3> secondValue{};
  std::array<ExchangeDateTime, 3> logonTime{};
  std::array<bool, 3> logonAnswered{};
  std::array<int32_t, 3> downloadRequests{};  // derivative and currency pacing counters
  bool logonResultSent = false;
  bool limitQuery = false;
  bool adminLimitsAnswered = false;  // the administrator's limits refusal (22003) went out
  bool closingSent = false;  // the download's closing request is out
  std::array<bool, 3> downloadStartSent{};
};

class NarvPlusHostLinks : public HostLinks {
 public:
  NarvPlusHostLinks();

  // ---- HostLinks ----
  int SendToQEL(TraderSlot& slot, Segment segment, int32_t flag, int32_t hostMessageId, int32_t subKey) override;
  void SendToZUB(TraderSlot& slot, int32_t length) override;
  void ConnectToQEL(TraderSlot& slot, Segment segment) override;
  void ConnectToZUB(TraderSlot& slot) override;
  void ConnectToMAP(TraderSlot& slot) override;
  void AuctionRequest(TraderSlot& slot, int32_t code, int entry, int32_t length) override;
  void SendAuctionLoginReply(TraderSlot& slot, int32_t code, const char* text, int32_t status,
                             int32_t channel) override;
  void SendOrderNotConnected(TraderSlot& slot, Segment segment) override;
  void SendMDINotConnected(TraderSlot& slot, Segment segment) override;
  void SendPasswordReset(TraderSlot& slot, Segment segment) override;
  void NotifyZubLinkDrop(TraderSlot& slot, int error) override;
  void OnReceive(TraderSlot& slot, Sock& link) override;
  void OnConnect(TraderSlot& slot, Sock& link, int error) override;
  void SendHeartbeats(TraderSlot& slot) override;
  void AfterQueued(TraderSlot& slot, std::function<void()> action) override;

  // ---- The link stages ----
  // One attempt of a segment's first stage (the connection gateway) or its
  // second (the host the gateway named).
  void ConnectDefault(TraderSlot& slot, Segment segment);
  void ConnectActual(TraderSlot& slot, Segment segment);
  void ConnectQelDefault(TraderSlot& slot) { ConnectDefault(slot, Segment::kEquity); }
  void ConnectQelDerDefault(TraderSlot& slot) { ConnectDefault(slot, Segment::kDerivative); }
  void ConnectQelCurDefault(TraderSlot& slot) { ConnectDefault(slot, Segment::kCurrency); }
  void ConnectQelActual(TraderSlot& slot) { ConnectActual(slot, Segment::kEquity); }
  void ConnectQelDerActual(TraderSlot& slot) { ConnectActual(slot, Segment::kDerivative); }
  void ConnectQelCurActual(TraderSlot& slot) { ConnectActual(slot, Segment::kCurrency); }
  void SetUpLink(TraderSlot& slot, Segment segment);
  // After a segment's last failed attempt (or a log-on refused by its host).
  void EndFailedSequence(TraderSlot& slot, Segment segment, const std::string& failureText = "");
  // One receive notification of a segment's link.
  void ReceiveFromSegment(TraderSlot& slot, Segment segment);
  void ReceiveFromQel(TraderSlot& slot) { ReceiveFromSegment(slot, Segment::kEquity); }
  void ReceiveFromQelDer(TraderSlot& slot) { ReceiveFromSegment(slot, Segment::kDerivative); }
  void ReceiveFromQelCur(TraderSlot& slot) { ReceiveFromSegment(slot, Segment::kCurrency); }
  void SendHeartBeatMsg(TraderSlot& slot, Segment segment);

  // ---- The session ----
  void LogonResult(TraderSlot& slot, bool success, int16_t code, const std::string& text);
  void SendSessionListInquire(TraderSlot& slot, Segment segment);

  // ---- Replies ----
  void SendToDOZ(TraderSlot& slot, Segment segment, int16_t templateId);

  // ---- Sending ----
  // A frame to the workstation, in order behind what waits, logged.
  void ToWorkstation(TraderSlot& slot, WorkstationFrame frame, const std::string& builder,
                     std::chrono::milliseconds pause = std::chrono::milliseconds(0));

  // Queues an action of `slot`; it is dropped when, by its time, the slot
  // has a new workstation or a new log-on.
  void PostFor(TraderSlot& slot, std::chrono::milliseconds pause, SendQueue::Action action);

  SendQueue& Queue() { return queue_; }
  ZubLink& Zub() { return zub_; }
  AuctionLink& Auction() { return auction_; }
  NarvPlusSlotState& StateOf(const TraderSlot& slot) { return states_[size_t(slot.Number())]; }
  int32_t UtcOffset() const { return utcOffsetSeconds_; }

 private:
  int SendNow(TraderSlot& slot, Segment segment, int32_t flag, int32_t hostMessageId, int32_t subKey);
  int MapAndSend(TraderSlot& slot, Segment segment, int32_t flag, int32_t subKey);
  int SendHostMessage(TraderSlot& slot, Segment segment, int32_t flag, int32_t hostMessageId, int32_t subKey);
  int BuildRequest(TraderSlot& slot, const SegmentLink& l);
  int BuildReply(TraderSlot& slot, const SegmentLink& l, int16_t templateId, int& definitionKind);
  void RegisterPending(TraderSlot& slot, const SegmentLink& l, int32_t key, int32_t code, int32_t value);
  void LogHostRequest(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> message);
  // False when nothing more is to be built for the workstation.
  bool HandleErrorReply(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> host);
  void SendDownloadOver(TraderSlot& slot, int32_t count, int32_t code);
  void AfterSegmentLoggedOn(TraderSlot& slot, Segment segment);
  void HandleFill(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> host);
  void HandleDownloadHeader(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> host, int index);
  void PagingStep(TraderSlot& slot, const SegmentLink& l, int32_t selector);
  void EndTradeDownload(TraderSlot& slot, const SegmentLink& l);
  void EndReturnedDownload(TraderSlot& slot, const SegmentLink& l, int32_t code);
  int32_t RunningTotal(const TraderSlot& slot, int32_t code) const;
  void HandleOrderDownload(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> host);
  void HandleOrderEvent(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> host);
  void HandleLimitsHeader(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> host, int32_t code);
  void HandleSessionList(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> host);
  void RefuseRequest(TraderSlot& slot, const SegmentLink& l, int32_t code);
  // SendScripLimitsReply for the administrator's scrip limits (22003); a
  // refusal clears the last administrator download mark.
  void SendAdminScripLimitsReply(TraderSlot& slot, int16_t status, const std::string& text);

  // ---- The notices built by hand (narvplus_notices.cpp) ----
  // What a follow-up notice of an order takes from the host message and,
  // when the message answers a request, from its pending entry.
  struct OrderFacts {
    int32_t scripCode = 0;
    int64_t orderId = 0;
    int32_t price = 0;
    int32_t quantity = 0, secondQuantity = 0, cancelled = 0;
    int32_t orderWord = 0, secondWord = 0;
    char kindLetter = 'E', sideLetter = 'E';
    ExchangeDateTime time;
    std::string clientId;
    int16_t retention = 0;
    uint16_t word = 0;
    int64_t hostValue = 0;
  };
  OrderFacts FactsOf(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> host, int index) const;
  void SendStopLossTrigger(TraderSlot& slot, const OrderFacts& o);
  void SendMarketToLimit(TraderSlot& slot, const OrderFacts& o);
  void SendIoc(TraderSlot& slot, const OrderFacts& o);
  void Send3233(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> host, int status);
  // 10101, 10102, 10107, 10108: matches the answer and sends its follow-up notices.
  void OrderReplyFollowUps(TraderSlot& slot, const SegmentLink& l, uint16_t id, std::span<const uint8_t> host);
  void HandleUnmatchedFill(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> host);
  // 10033, 10047, 10048 to 10052, 10104, 10112, 10116, 10122, 10308.
  void HandleNotice(TraderSlot& slot, const SegmentLink& l, uint16_t id, std::span<const uint8_t> host);
  void SendReturnedOrder(TraderSlot& slot, const SegmentLink& l, std::span<const uint8_t> host);

  UnconnectedHostLinks unconnected_;
  AuctionLink auction_;
  ZubLink zub_{*this};
  SendQueue queue_;
  std::array<NarvPlusSlotState, 256> states_{};
  std::array<uint32_t, 256> generations_{};
  // What each slot's NARVPlus links have read and not yet framed: bytes
  // [start, start + the link's bytesReceived) of the buffer (narvplus_receive.cpp).
  struct HostReceiveBuffer {
    std::vector<uint8_t> bytes;
    size_t start = 0;
  };
  std::array<std::array<HostReceiveBuffer, 3>, 256> received_{};
  int32_t utcOffsetSeconds_ = kDefaultExchangeUtcOffsetSeconds;
};
