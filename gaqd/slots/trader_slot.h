// The gateway's record of one connected trader: its six links, the buffers
// every message passes through, the tables that match host replies to their
// requests, and its counters. 255 of them exist for the whole run (index 0 is
// never a workstation's); nothing is allocated per message, only the fixed
// buffers when a workstation is accepted or a link is set up.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "gaqd/app/gateway_logs.h"
#include "gaqd/slots/link_framing.h"
#include "gaqd/slots/sock.h"

class Gateway;

inline constexpr int kPendingEntries = 51;  // entries 1 to 50 used, 0 never
inline constexpr int kZubRequestKeys = 51;

enum class Segment : int { kEquity = 0, kDerivative = 1, kCurrency = 2 };

// One outstanding NARVPlus request (88 bytes).
struct PendingEntry {
  int32_t key = 0;  // the request's context number; 0 free; -5 held back for a risk check
  int32_t code = 0;
  int32_t orderWord = 0;
  int32_t secondWord = 0;
  char actionLetter = 0;  // 'U' marks a modification
  char sideLetter = 0;
  char orderKindLetter = 0;
  int32_t wordC = 0;
  int32_t wordD = 0;
  int32_t channel = 0;
  int16_t retention = 0;
  char clientId[12] = {};
  int32_t wordE = 0;
  int16_t wordF = 0;
  int64_t value = 0;
  int64_t hostOrderId = 0;
  char text[15] = {};
};
static_assert(sizeof(PendingEntry) == 88);

struct AuctionPendingEntry {
  int32_t seq = 0;  // 0 = free
  int32_t requestSlot = 0;
  int32_t code = 0;
};

using SlotBuffer = std::vector<uint8_t>;  // empty until allocated; kSlotBufferSize when in use

class TraderSlot {
 public:
  TraderSlot();
  TraderSlot(const TraderSlot&) = delete;
  TraderSlot& operator=(const TraderSlot&) = delete;

  void Attach(Gateway* gateway, int index) {
    gateway_ = gateway;
    number_ = index;
  }
  Gateway& gateway() const { return *gateway_; }
  int Number() const { return number_; }
  bool InUse() const { return slotIndex != -1; }

  // ---- The workstation link (GetfromT and its replies) ----
  // Mode 0: the next frame of the workstation's link (one receive when the
  // inbox holds no whole frame); mode 1: the latency test's injected frame
  // {1, 8, 99999, 123}.
  // True when it took a frame (mode 0) or the latency frame (1) and more
  // may follow: a whole frame waits in the inbox, or the socket may hold more.
  bool GetfromT(int mode);
  // The frame in dozRxBuf checked against the message table and answered
  // or routed.
  void CheckFrame();
  void SendErrorReply(int32_t requestSlot, int32_t error);
  // Sends a message to the workstation; failures are reported with `what`.
  void SendToDOZ(std::span<const uint8_t> message, const char* what);

  // ---- Links ----
  bool AcceptIntoSlot();
  void CloseSlot();
  // The workstation's link has closed while host links of the slot are up:
  // each logged-on NARVPlus session is logged off with the trader's saved
  // log-off, as the workstation's own log-off would; the count of sessions
  // the log-off went to.
  int LogOffHostSessions();
  // The slot's auction poll on its MAP link, logged in the MAP log.
  void SendAuctionPoll();

  // ---- Logs and failure reports (the slot's trader id goes into each) ----
  LogOwner Owner() const { return LogOwner{traderId, logonState, memberId}; }
  void LogRequest(int32_t sequence, int32_t tag, std::span<const uint8_t> frame, int32_t destination,
                  LogLayout layout = LogLayout::kWorkstationFrame);
  void LogResponse(int32_t sequence, int32_t tag, std::span<const uint8_t> message, int32_t destination,
                   LogLayout layout = LogLayout::kWorkstationBody);
  void LogSocketError(int32_t trader, int32_t code, const std::string& text);
  // After a failed send: reports a non-zero code. Returns RetryWouldBlockSend's result.
  int ReportSendFailure(int code, const std::string& text);
  // A would-block send is never retried here: Sock queues the rest and sends
  // it when the socket is writable again. Returns the code unchanged.
  int RetryWouldBlockSend(int code) { return code; }
  void ReportReceiveFailure(int result, const std::string& text);

  // ---- Pending tables: entry 1..50 or -1 ----
  int FindPendingEntry(int32_t key, bool auction) const;
  int FindPendingEntryDer(int32_t key) const;
  int FindPendingEntryCur(int32_t key) const;
  int FindPendingByOrderId(int64_t orderId) const;
  int FindPendingByOrderIdDer(int64_t orderId) const;
  int FindPendingByOrderIdCur(int64_t orderId) const;
  int FindFreePendingEntry(bool auction) const;
  int FindFreePendingEntryDer() const;
  int FindFreePendingEntryCur() const;

  // The counter line written whenever a link closes.
  std::string CounterLine(int32_t broadcastCount, int32_t broadcastMissing) const;

  // ---- Fields, as the system names them ----
  int32_t memberId = 0;
  int32_t traderId = -1;
  int32_t sessionUserNo = 0;
  int16_t sessionModeEq = 0, sessionModeDer = 0, sessionModeCur = 0;
  std::array<int32_t, 12> requestParam{};
  std::array<int32_t, 12> requestChannel{};
  std::array<int32_t, 9> requestCount{};
  // Trade download (and 50004), returned orders 1170, returned stop-loss 1173,
  // orders 1092, block deals 1094, stop-loss orders 1097, two administrator marks.
  std::array<uint8_t, 8> downloadStarted{};
  std::array<uint8_t, 3> auctionDownloadSent{};
  std::array<int32_t, 3> auctionPageCount{};
  std::array<int32_t, 3> auctionRecordCount{};
  int32_t auctionWritePos = 0;
  int32_t downloadCode = 0;
  int32_t fillQuantitySum = 0;
  char logonPassword[11] = {};
  int32_t registeredMemberId = 0;
  int32_t terminalId = 0;
  uint8_t zubSessionToken[6] = {};
  int32_t zubPrevRecvSeq = 0;
  int32_t passwordResetArg = 0;
  int32_t zubRecvSeq = 0;
  int32_t qelReplyLogNo = 0;
  int32_t zubSendSeq = 0;
  int32_t qelRequestLogNo = 0;
  int32_t qelDerReplyLogNo = 0, qelDerRequestLogNo = 0;
  int32_t qelCurReplyLogNo = 0, qelCurRequestLogNo = 0;
  uint8_t zubKey = 0, zubOwnKeyByte = 0;
  // The host's packet 1 has set zubKey. A session byte of 0 is a key like any
  // other (the two halves were equal), so the value cannot say it.
  bool zubKeyKnown = false;
  std::array<int64_t, 3> limitsDownloadSeq{};
  std::array<int16_t, 2> downloadPageCounts{};
  int64_t downloadNextSeq = -2, downloadLastSeq = -2, downloadExpected = 0;
  int16_t downloadCounted = 0;
  int64_t downloadTradeCount = 0;
  int16_t sessionIdCurrent = 0;
  std::array<int32_t, 5> downloadTotals{};
  int32_t zubLogonChannel = 0;
  std::array<int32_t, kZubRequestKeys> zubReqInUse{};
  std::array<int32_t, kZubRequestKeys> zubReqChannel{};
  std::array<int32_t, kZubRequestKeys> zubReqTag{};
  std::array<PendingEntry, kPendingEntries> pendingEq{}, pendingDer{}, pendingCur{};
  std::array<AuctionPendingEntry, kPendingEntries> pendingAuction{};
  int32_t nextPendingEq = 0, nextPendingDer = 0, nextPendingCur = 0;
  int32_t messageTag = 0;
  int32_t zubQueuedQueries = 0, zubQueuedOrders = 0;
  int16_t slotIndex = -1;
  int16_t ecastQueryCount = 0;
  int32_t requestWindow = 5;
  int32_t lastValidation = 0;
  int16_t connectAttemptsZub = 0, connectAttemptsEq = 0, connectAttemptsDer = 0, connectAttemptsCur = 0;
  int16_t connectAttemptsMap = 0;
  SlotBuffer dozRxBuf, zubRxBuf, replyBuf, workBuf;
  SlotBuffer qelInBuf, qelOutBuf, qelExtraBuf, qelSavedRequest;
  SlotBuffer qelDerInBuf, qelDerOutBuf, qelDerExtraBuf, qelDerSavedRequest;
  SlotBuffer qelCurInBuf, qelCurOutBuf, qelCurExtraBuf, qelCurSavedRequest;
  std::array<SlotBuffer, 6> auctionBufs;  // [0] keeps the saved auction connect request
  SlotBuffer savedLogon, savedLogonReply;
  int32_t matchedEq = -1, matchedDer = -1, matchedCur = -1;
  uint8_t auctionConnected = 0;
  uint8_t auctionDisconnectAnnounced = 1;
  uint8_t auctionPollFlag = 0;  // the auction link wants the poll every heartbeat round
  int32_t auctionMsgNo = 0;
  int32_t auctionSeq = 0;
  uint8_t primarySiteMark = 0;
  uint8_t auctionConnecting = 0;
  SlotBuffer zubTxBuf, zubNextOrder, zubNextQuery;
  std::array<int32_t, 12> sessionListPos{};
  char logonSegment = 0;
  std::deque<SlotBuffer*> queryQueue, orderQueue;
  std::array<SlotBuffer, 4> spareBufs;
  std::vector<int32_t> sessionIds;
  uint8_t eodReturnPending = 1;
  // Counters.
  int32_t Logged = 0, OrderReq = 0, OrderRep = 0, QueryReq = 0, QueryRep = 0, TotalReq = 0, TotalRep = 0, UMS = 0,
          DozErrReq = 0, DozErrRep = 0, SockErr = 0;
  char actualPrimaryHost[16] = {}, actualSecondaryHost[16] = {};
  int32_t actualPrimaryPort = 0, actualSecondaryPort = 0;
  uint8_t actualSocketEq = 0, actualSocketDer = 0, actualSocketCur = 0;
  int32_t pacingDelayMs = 50;
  uintptr_t slotTimer = 0;
  Sock zubLink, dozLink, qelLink, qelDerLink, qelCurLink, mapLink;
  // What the workstation's link received and GetfromT has not taken yet;
  // `dozSocketEmptied`: its last receive took less than it could, so the
  // socket held nothing more then.
  LinkInbox dozInbox;
  bool dozSocketEmptied = false;
  int16_t logonState = 0;
  uint8_t zubLogoffRequested = 0;

  // This system's: the workstation link has been accepted into the slot.
  bool workstationAccepted = false;

  std::span<uint8_t> DozFrame() { return std::span<uint8_t>(dozRxBuf); }

 private:
  void RouteFrame(int32_t length);
  void LogFrame(int32_t sequence, int32_t tag, int32_t length, int32_t destination);
  void ClearDozRxBuf();
  bool SegmentEnabled(Segment segment) const;
  int SendToSegment(Segment segment, int32_t flag, int32_t hostMessageId, int32_t subKey);
  SlotBuffer& SavedRequestOf(Segment segment);

  Gateway* gateway_ = nullptr;
  int number_ = 0;
};

// The field splitter of the auction replies: with a text it starts there, with
// none it continues after the previous field. Fields end at the first
// delimiter, which becomes a terminator; empty fields between adjacent
// delimiters are fields; null when no text is left.
class NextField {
 public:
  char* operator()(char* text, const char* delimiters);

 private:
  char* next_ = nullptr;
};
