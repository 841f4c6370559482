// The workstation listener and the life of a trader slot's links: the
// listening socket and its port in the site file, accepting a workstation
// into a slot, the close of any link and the clearing of a slot.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "gaqd/app/gateway.h"
#include "gaqd/slots/trader_slot.h"
#include "platform/files/profile.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"

namespace {

constexpr int kFirstPort = 6001;
constexpr int kLastPort = 19999;

}  // namespace

bool Gateway::StartListener() {
  char text[16] = {};
  platform::GetPrivateProfileString("RSC", "GAQPort", "0", text, sizeof text, kSiteSettingsFile);
  const int configured = std::atoi(text);
  const uint32_t address = ListenAddressSetting();

  auto tryPort = [&](int port) {
    const platform::Socket s = platform::OpenTcpSocket();
    if (s == platform::INVALID_SOCKET) return platform::INVALID_SOCKET;
    platform::SetReuseAddress(s, true);
    // Listening at once makes the port ours: with the address reusable, two
    // gateways searching together could both bind a port before either listens.
    if (platform::Bind(s, platform::SocketAddress{address, static_cast<uint16_t>(port)}) != 0 ||
        platform::Listen(s, 1) != 0) {
      const int error = platform::LastSocketError();
      platform::CloseSocket(s);
      platform::SetLastSocketError(error);
      return platform::INVALID_SOCKET;
    }
    return s;
  };

  platform::Socket s = platform::INVALID_SOCKET;
  int port = 0;
  if (configured >= kFirstPort && configured <= kLastPort) {
    s = tryPort(configured);
    port = configured;
    if (s == platform::INVALID_SOCKET) {
      // No other port is tried: the listen below reports the failure.
      const int error = platform::LastSocketError();
      logs.LogSocketError(LogOwner{}, -1, error, "SocketCreate failed for the configured GAQPort");
      char line[64];
      std::snprintf(line, sizeof line, "SocketCreate Return Code: %d\n", error);
      logs.Text(line);
    }
  } else {
    for (int p = kFirstPort; p <= kLastPort && s == platform::INVALID_SOCKET; ++p) {
      s = tryPort(p);
      if (s != platform::INVALID_SOCKET) {
        port = p;
        break;
      }
      const int error = platform::LastSocketError();
      logs.LogSocketError(LogOwner{}, -1, error, "SocketCreate failed");
      char line[64];
      std::snprintf(line, sizeof line, "SocketCreate Return Code: %d\n", error);
      logs.Text(line);
    }
    if (s == platform::INVALID_SOCKET) {
      logs.Text("No port available for listening\n");
      currentSlotIndex = 1;
      return false;
    }
  }

  bool listening = false;
  if (s != platform::INVALID_SOCKET) {
    const std::string portText = std::to_string(port);
    platform::WritePrivateProfileString("RSC", "GAQPort", portText.c_str(), kSiteSettingsFile);
    listener.handle = s;
    listener.kind = 0;
    platform::AsyncSelect(s, socketWindow, socketMessage, platform::kAllSocketEvents);
    listening = platform::Listen(s, 1) == 0;
    listenerPort = static_cast<uint16_t>(port);
  }
  const int error = listening ? 0 : platform::LastSocketError();
  char line[64];
  std::snprintf(line, sizeof line, " SocketListen Return Code: %d\n", error);
  logs.Text(line);
  if (!listening) logs.LogSocketError(LogOwner{}, -1, error, "SocketListen failed");
  currentSlotIndex = 1;
  return listening;
}

void Gateway::OnAccept() {
  workstationConnected = true;
  int index = kNoSlot;
  for (int i = 1; i < kSlotCount; ++i) {
    if (!slots[size_t(i)].InUse()) {
      index = i;
      break;
    }
  }
  if (index == kNoSlot) {
    currentSlotIndex = kNoSlot;
    acceptDeferred = true;
    return;
  }
  if (index >= kNoSlot || (GatewayMode == kGatewayModeLocal && index != 1)) {
    // The connection stays in the backlog; it is taken when slot 1 is free again.
    acceptDeferred = true;
    return;
  }
  acceptDeferred = false;
  currentSlotIndex = index;
  TraderSlot& slot = slots[size_t(index)];
  slot.slotIndex = static_cast<int16_t>(index);
  slot.Logged = 1;
  slot.workstationAccepted = false;

  if (broadcastOnly) {
    const platform::Socket s = platform::Accept(listener.handle, nullptr);
    if (s != platform::INVALID_SOCKET) {
      platform::ShutdownSocket(s, platform::SD_BOTH);
      platform::CloseSocket(s);
    }
    slot.slotIndex = -1;
    slot.Logged = 0;
    workstationConnected = false;
    AddEvent(-1, kEventSocketError, "Cannot connect in broadcast only mode");
    return;
  }
  if (connectedCount < 253) ++connectedCount;
  if (!firstConnectionLogged) {
    firstConnectionLogged = true;
    AddEvent(slot.traderId, kEventInfo, "Derivative File read: " + contracts.derivative.contractFile);
    AddEvent(slot.traderId, kEventInfo, "Derivative Spread File read: " + contracts.derivative.spreadFile);
    AddEvent(slot.traderId, kEventInfo, "Currency File read: " + contracts.currency.contractFile);
    AddEvent(slot.traderId, kEventInfo, "Currency Spread File read: " + contracts.currency.spreadFile);
  }
  slot.zubLink.owner = &slot;
  slot.zubLink.kind = kLinkZub;
  if (CHKZUBFLAG) {
    slot.connectAttemptsZub = 0;
    hosts->ConnectToZUB(slot);  // accepts the workstation when its attempt has ended
  }
  if (CHKQELFLAG) {
    slot.qelLink.owner = &slot;
    slot.qelLink.kind = kLinkQel;
    slot.connectAttemptsEq = 0;
    slot.actualSocketEq = 0;
    if (!CHKZUBFLAG) slot.AcceptIntoSlot();
  }
  if (CHKQELDERFLAG) {
    slot.qelDerLink.owner = &slot;
    slot.qelDerLink.kind = kLinkQelDer;
    slot.connectAttemptsDer = 0;
    slot.actualSocketDer = 0;
  }
  if (CHKQELCURFLAG) {
    slot.qelCurLink.owner = &slot;
    slot.qelCurLink.kind = kLinkQelCur;
    slot.connectAttemptsCur = 0;
    slot.actualSocketCur = 0;
  }
  // With no older host attempt under way, the workstation is accepted now
  // whatever the switches say, or it would wait in the slot for ever.
  if (!CHKZUBFLAG && slot.InUse() && !slot.workstationAccepted) slot.AcceptIntoSlot();
}

bool TraderSlot::AcceptIntoSlot() {
  Gateway& g = gateway();
  if (workstationAccepted) return true;  // one workstation per take of the slot
  if (!dozLink.sendHook) {
    const platform::Socket s = platform::Accept(g.listener.handle, nullptr);
    if (s == platform::INVALID_SOCKET) {
      const int error = platform::LastSocketError();
      LogSocketError(traderId, error, "Accept failed in AcceptIntoSlot");
      slotIndex = -1;
      Logged = 0;
      return false;
    }
    dozLink.handle = s;
    platform::SetLinger(s, false, 0);
  }
  for (int i = 0; i < kZubRequestKeys; ++i) {
    zubReqInUse[size_t(i)] = 0;
    zubReqChannel[size_t(i)] = 0;
  }
  try {
    for (SlotBuffer* b : {&dozRxBuf, &zubRxBuf, &replyBuf, &workBuf, &savedLogon, &zubTxBuf, &zubNextOrder,
                          &zubNextQuery, &spareBufs[0], &spareBufs[1], &spareBufs[2], &spareBufs[3]}) {
      b->assign(kSlotBufferSize, 0);
    }
  } catch (const std::bad_alloc&) {
    // Without its buffers the slot cannot serve the workstation: it is not taken.
    g.AddEvent(traderId, kEventSocketError, "Memory Allocation Failure in AcceptIntoSlot");
    dozLink.Close();
    slotIndex = -1;
    Logged = 0;
    return false;
  }
  zubQueuedQueries = 0;
  zubQueuedOrders = 0;
  dozLink.owner = this;
  dozLink.bytesReceived = 0;
  dozInbox.Clear();
  dozSocketEmptied = false;
  dozLink.kind = kLinkDoz;
  zubLink.owner = this;
  zubLink.bytesReceived = 0;
  zubLink.kind = kLinkZub;
  zubPrevRecvSeq = 0;
  zubRecvSeq = 0;
  zubSendSeq = 0;
  zubKey = 0;
  zubKeyKnown = false;
  zubOwnKeyByte = 0;
  OrderReq = OrderRep = QueryReq = QueryRep = TotalReq = TotalRep = UMS = DozErrReq = DozErrRep = SockErr = 0;
  auctionConnecting = 0;
  g.currentSlotIndex = Number();
  if (slotTimer == 0 && g.startLabelTimer) slotTimer = g.startLabelTimer();
  for (MessageDefinition& d : g.definitions.definitions) d.usedBySlot.reset(size_t(Number()));
  workstationAccepted = true;
  return true;
}

void TraderSlot::CloseSlot() {
  Gateway& g = gateway();
  requestWindow = 5;
  queryQueue.clear();
  orderQueue.clear();
  dozLink.Close();
  zubLink.Close();
  mapLink.Close();
  for (SlotBuffer* b : {&zubRxBuf, &zubTxBuf, &dozRxBuf, &workBuf, &replyBuf, &zubNextOrder, &zubNextQuery}) {
    SlotBuffer().swap(*b);
  }
  qelLink.Close();
  qelDerLink.Close();
  qelCurLink.Close();
  for (SlotBuffer* b : {&qelInBuf, &qelOutBuf, &qelExtraBuf, &qelSavedRequest, &qelDerInBuf, &qelDerOutBuf,
                        &qelDerExtraBuf, &qelDerSavedRequest, &qelCurInBuf, &qelCurOutBuf, &qelCurExtraBuf,
                        &qelCurSavedRequest, &savedLogon, &savedLogonReply}) {
    SlotBuffer().swap(*b);
  }
  for (SlotBuffer& b : auctionBufs) SlotBuffer().swap(b);
  for (SlotBuffer& b : spareBufs) SlotBuffer().swap(b);
  slotIndex = -1;
  logonState = 0;
  downloadNextSeq = -2;
  downloadLastSeq = -2;
  zubKey = 0;
  zubKeyKnown = false;
  sessionModeEq = sessionModeDer = sessionModeCur = 0;
  nextPendingEq = nextPendingDer = nextPendingCur = 0;
  fillQuantitySum = 0;
  downloadPageCounts = {};
  downloadExpected = 0;
  downloadCounted = 0;
  downloadTradeCount = 0;
  downloadStarted = {};
  auctionPageCount = {};
  auctionConnected = 0;
  auctionPollFlag = 0;
  downloadTotals = {};
  for (int i = 4; i < 12; ++i) sessionListPos[size_t(i)] = 0;
  sessionUserNo = 0;
  pacingDelayMs = 50;
  auctionMsgNo = 0;
  auctionSeq = 0;
  sessionIds.clear();
  workstationAccepted = false;
  std::memset(logonPassword, 0, sizeof logonPassword);

  g.currentSlotIndex = kNoSlot;
  for (int i = 1; i < kSlotCount; ++i) {
    if (g.slots[size_t(i)].InUse()) {
      g.currentSlotIndex = i;
      break;
    }
  }
  for (int i = 1; i < kPendingEntries; ++i) {
    pendingEq[size_t(i)].key = 0;
    pendingDer[size_t(i)].key = 0;
    pendingCur[size_t(i)].key = 0;
    pendingAuction[size_t(i)].seq = 0;
  }
  if (g.currentSlotIndex == kNoSlot) g.workstationConnected = false;
  // A workstation that waited in the backlog for this slot is taken now: the
  // listener is told of a waiting connection only once.
  if (g.acceptDeferred && g.listener.handle != platform::INVALID_SOCKET) g.OnAccept();
}

void Gateway::OnClose(Sock& link, int error) {
  TraderSlot* owner = link.owner;
  const char kind = link.kind;
  if (std::find(droppingLinks.begin(), droppingLinks.end(), &link) != droppingLinks.end()) return;
  if (kind == kLinkDoz) ClearRows();
  const int32_t trader = owner ? owner->traderId : -1;
  auto withTrader = [&](const char* format) {
    char text[160];
    std::snprintf(text, sizeof text, format, trader);
    return std::string(text);
  };
  const bool aborted = error == platform::WSAECONNABORTED;
  std::string logText, eventText;
  switch (kind) {
    case kLinkBroadcast:
      logText = eventText = "Broadcast Socket closed ";
      break;
    case kLinkQelCur:
      logText = aborted ? withTrader("TraderId %d QELCur Side Connection Dropped") : withTrader("TraderId %d Socket Closed from QELCur Side ");
      eventText = aborted ? logText + " " : logText;
      CHKQELCURFLAG = 0;
      break;
    case kLinkQelDer:
      logText = aborted ? withTrader("TraderId %d QELDer Side Connection Dropped") : withTrader("TraderId %d Socket Closed from QELDer Side ");
      eventText = aborted ? logText + " " : logText;
      CHKQELDERFLAG = 0;
      break;
    case kLinkZub:
      logText = aborted ? withTrader("TraderId %d Connection Dropped") : withTrader("TraderId %d - Connection Dropped");
      eventText = logText + " ";
      CHKZUBFLAG = 0;
      break;
    case kLinkQel:
      logText = aborted ? withTrader("TraderId %d QEL Side Connection Dropped") : withTrader("TraderId %d Socket Closed from QEL Side ");
      eventText = aborted ? logText + " " : logText;
      CHKQELFLAG = 0;
      break;
    case kLinkDoz:
      logText = aborted ? withTrader("TraderId %d DOZ Side Connection Dropped") : withTrader("TraderId %d Socket Closed from DOZ Side ");
      eventText = aborted ? logText + " " : withTrader("TraderId %d - DOZ Side ");
      break;
    case kLinkMap:
      logText = aborted ? withTrader("TraderId %d MAP Side Connection Dropped") : withTrader("TraderId %d Socket Closed from MAP Side ");
      eventText = aborted ? logText + " " : logText;
      break;
    default:
      return;  // a link of no kind is not the gateway's
  }
  logs.Text(logText);
  if (kind == kLinkBroadcast || !owner) {
    AddEvent(-1, kEventSocketError, eventText);
    return;
  }
  TraderSlot& slot = *owner;
  if (kind == kLinkDoz) {
    hosts->NotifyZubLinkDrop(slot, error);
    if (dropPause) {
      droppingLinks.push_back(&link);
      const platform::Socket gone = link.handle;
      dropPause([this, &link, &slot, error, trader, eventText, gone] {
        FinishClose(link, slot, error, trader, eventText, true, gone);
      });
      return;
    }
  }
  FinishClose(link, slot, error, trader, eventText, false, link.handle);
}

void Gateway::FinishClose(Sock& link, TraderSlot& slot, int error, int32_t trader, std::string eventText, bool paused,
                          platform::Socket droppedSocket) {
  const char kind = link.kind;
  if (paused) droppingLinks.erase(std::remove(droppingLinks.begin(), droppingLinks.end(), &link), droppingLinks.end());
  // A slot closed during the pause (and perhaps taken by the next
  // workstation since) is not closed again: the drop only writes its lines.
  const bool stale = paused && (!link.IsOpen() || link.handle != droppedSocket || !slot.InUse());
  if (kind == kLinkMap) {
    const int32_t status = slot.auctionDisconnectAnnounced ? 999 : 0;
    hosts->SendAuctionLoginReply(slot, 10019, "Auction Server Disconnected", status, -1);
    if (!slot.auctionDisconnectAnnounced) slot.auctionDisconnectAnnounced = 1;
    const std::string event = "Auction Server Disconnected [Err Num-" + std::to_string(error) + "]";
    AddEvent(trader, kEventSocketError, event);
    slot.LogSocketError(trader, error, event);
    slot.auctionConnected = 0;
    for (AuctionPendingEntry& e : slot.pendingAuction) e.seq = 0;
    slot.auctionSeq = 0;
    slot.mapLink.Close();
    return;
  }
  const ExchangeDateTime now = logs.Now();
  const std::string timeText = logs.Times().longText;
  char extension[96], dated[256];
  const char* datedFormat;
  switch (error) {
    case platform::WSAENETDOWN:
      std::snprintf(extension, sizeof extension, ", Network subsystem failed / net down [Err Num-%d]", error);
      datedFormat = "| Network subsystem failed / net down at Time: %s on %d/%d/%d [Error Number-%d] \n";
      break;
    case platform::WSAECONNRESET:
      std::snprintf(extension, sizeof extension, ", Connection was reset by the remote side [Err Num-%d]", error);
      datedFormat = "| Connection was reset by the remote side at Time: %s on %d/%d/%d [Error Number-%d]\n";
      break;
    case platform::WSAECONNABORTED:
      std::snprintf(extension, sizeof extension, "with [Err Num-%d]\n", error);
      datedFormat = "| Connection was closed at Time: %s on %d/%d/%d [Error Number-%d]\n";
      break;
    default:
      std::snprintf(extension, sizeof extension, " with [Err Num-%d]", error);
      datedFormat = "| Closed with Error at Time: %s on %d/%d/%d [Error Number-%d]\n";
      break;
  }
  std::snprintf(dated, sizeof dated, datedFormat, timeText.c_str(), now.day, now.month, now.year, error);
  eventText += extension;
  logs.Text(dated);
  AddEvent(trader, kEventSocketError, eventText);
  slot.LogSocketError(trader, error, eventText);
  logs.Text(slot.CounterLine(narvBroadcastCount, broadcastMissingCount));

  if (stale) return;
  link.Close();
  const bool narvPlusAllClosed = !CHKQELFLAG && !CHKQELDERFLAG && !CHKQELCURFLAG;
  bool closeSlot = false;
  if ((kind == kLinkDoz || kind == kLinkZub) && CHKZUBFLAG) {
    closeSlot = true;
  } else if (kind != kLinkDoz && kind != kLinkZub && narvPlusAllClosed) {
    closeSlot = true;
  } else if (kind == kLinkDoz && !slot.qelLink.IsOpen() && !slot.qelDerLink.IsOpen() && !slot.qelCurLink.IsOpen() &&
             !slot.mapLink.IsOpen()) {
    // The workstation went and no host link of the slot is open to close in
    // turn: the slot is freed, so the workstation can connect again.
    closeSlot = true;
  }
  if (closeSlot) {
    slot.Logged = 0;
    slot.CloseSlot();
    return;
  }
  if (kind == kLinkDoz) {
    // The workstation went while host links of the slot are up. Their
    // heartbeats would keep them up all day and, with one workstation slot,
    // keep every later workstation out: the host sessions are logged off as
    // the trader's log-off does, and the slot is freed once that has gone.
    const int sessions = slot.LogOffHostSessions();
    char line[160];
    std::snprintf(line, sizeof line, "TraderId %d DOZ Side gone with host links up: %d host session(s) logged off, slot freed",
                  trader, sessions);
    logs.Text(std::string(line) + ", Time: " + timeText + "\n");
    AddEvent(trader, kEventInfo, line);
    const platform::Socket gone = slot.dozLink.handle;
    hosts->AfterQueued(slot, [&slot, gone] {
      // Only this workstation's slot: one taken since is left alone.
      if (!slot.InUse() || slot.dozLink.handle != gone) return;
      // What the hosts sent meanwhile is read and dropped first: a socket
      // closed with unread input is reset, and the reset can overtake the
      // log-off still on its way.
      for (Sock* host : {&slot.qelLink, &slot.qelDerLink, &slot.qelCurLink}) {
        uint8_t sink[4096];
        for (int i = 0; i < 256 && host->IsOpen() && host->Receive(sink, int(sizeof sink)) > 0; ++i) {
        }
      }
      slot.Logged = 0;
      slot.CloseSlot();
    });
  }
}

Sock* Gateway::FindLink(platform::Socket socket) {
  if (socket == platform::INVALID_SOCKET) return nullptr;
  if (listener.handle == socket) return &listener;
  for (TraderSlot& slot : slots) {
    for (Sock* s : {&slot.zubLink, &slot.dozLink, &slot.qelLink, &slot.qelDerLink, &slot.qelCurLink, &slot.mapLink}) {
      if (s->handle == socket) return s;
    }
  }
  return nullptr;
}

namespace {

// Frames read from a workstation in one notice at most (and the rest of
// what the last receive brought, which no notice would tell again), so one
// busy link still leaves the others their turn.
constexpr int kFramesPerNotice = 256;

// One notice's work is one batch: what it sends leaves, each peer's
// messages in one send, and then what it logs is flushed once, while the
// peers are already at work on what they were sent.
class NoticeBatch {
 public:
  explicit NoticeBatch(GatewayLogs& logs) : logs_(logs) { logs_.HoldFlushes(); }
  ~NoticeBatch() {
    sends_.End([](Sock& sock, int error) {
      if (sock.owner) sock.owner->ReportSendFailure(error, sock.kind == kLinkDoz ? "DOZ Send Failed" : "Send Failed");
    });
    logs_.ReleaseFlushes();
  }
  NoticeBatch(const NoticeBatch&) = delete;
  NoticeBatch& operator=(const NoticeBatch&) = delete;

 private:
  GatewayLogs& logs_;
  SendBatch sends_;
};

}  // namespace

void Gateway::OnSocketNotice(platform::Socket socket, uint16_t event, uint16_t error) {
  const NoticeBatch batch(logs);
  Sock* link = FindLink(socket);
  if (!link) return;  // a notice left for a socket already closed
  if (link == &listener) {
    if (event == platform::FD_ACCEPT) OnAccept();
    return;
  }
  // A workstation link in its drop pause is done with: what it still
  // reports waits for nobody.
  if (std::find(droppingLinks.begin(), droppingLinks.end(), link) != droppingLinks.end()) return;
  TraderSlot* slot = link->owner;
  switch (event) {
    case platform::FD_READ:
      if (!slot) return;
      if (link->kind == kLinkDoz) {
        // Every frame the socket holds, in order, up to the bound.
        for (int i = 0; slot->InUse() && link->handle == socket; ++i) {
          if (i >= kFramesPerNotice && !slot->dozInbox.FrameWaiting()) break;
          if (!slot->GetfromT(0)) break;
        }
      } else if (link->kind == kLinkZub || link->kind == kLinkQel || link->kind == kLinkQelDer ||
                 link->kind == kLinkQelCur || link->kind == kLinkMap) {
        hosts->OnReceive(*slot, *link);
      }
      return;
    case platform::FD_WRITE: {
      const int failed = link->OnWritable();
      if (failed != 0 && slot) slot->ReportSendFailure(failed, "Send Failed on a writable socket");
      return;
    }
    case platform::FD_CONNECT:
      if (slot) hosts->OnConnect(*slot, *link, error);
      return;
    case platform::FD_CLOSE:
      OnClose(*link, error);
      return;
    default:
      return;
  }
}
