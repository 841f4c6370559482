// Everything the workstation's host link keeps for the run, in one struct: the
// shared objects it created for Zelm, Kolvin and the outside programs, the
// request path's flags, the three worker threads and their queues, the reply
// and other-message dispatchers' state and the receivers they route to.
//
// The workstation reaches its one instance through HostLink(); a test starts
// from a fresh one with ResetHostLink(). What the host link needs of the
// window layer (boxes, status lines, posts and sends) goes through
// HostLinkServices, so a test sees every box and every message.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <shared_mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/named_hook.h"
#include "ipc/broadcast_rings.h"
#include "ipc/message_screen.h"
#include "ipc/request_slots.h"
#include "ipc/ums_queue.h"
#include "platform/kernel/message.h"
#include "workstation/shell/hostlink/queue_room.h"
#include "platform/kernel/named_mutex.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "platform/kernel/thread.h"
#include "protocol/order_request.h"
#include "workstation/shell/hostlink/workspace_load_ack.h"

using HostLinkBoxFunction = std::function<int(platform::Hwnd owner, std::string_view text,
                                              std::string_view caption, uint32_t type)>;

// The host link's way to the window layer and the kernel.
struct HostLinkServices {
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"HostLinkServices::showBox"};
  // A dialog's control text: the requesting window's status line (control 77).
  NamedHook<void(platform::Hwnd dialog, int control, std::string_view text)> setDialogText{"HostLinkServices::setDialogText"};
  NamedHook<void()> beep{"HostLinkServices::beep"};
  NamedHook<bool(platform::Hwnd, uint32_t, platform::WParam, platform::LParam)> postMessage{"HostLinkServices::postMessage"};
  NamedHook<platform::LResult(platform::Hwnd, uint32_t, platform::WParam, platform::LParam)> sendMessage{"HostLinkServices::sendMessage"};
  // A top-level window by its title ("Common Message Window"), 0 when none.
  NamedHook<platform::Hwnd(std::string_view title)> findWindowByTitle{"HostLinkServices::findWindowByTitle"};
  // One line of the workstation's host-link log.
  NamedHook<void(std::string_view line)> log{"HostLinkServices::log"};
  // Kernel objects, as CreateSharedObjects makes them.
  NamedHook<platform::SharedMemory(std::string_view name, size_t size)> createMapping{"HostLinkServices::createMapping"};
  NamedHook<uint8_t*(platform::SharedMemory&)> mapView{"HostLinkServices::mapView"};
  NamedHook<platform::Semaphore(std::string_view name)> createSemaphore{"HostLinkServices::createSemaphore"};  // binary; "" makes an unnamed one
};

// The window layer's versions: MessageBox, SetDlgItemText, MessageBeep,
// PostMessage, SendMessage and FindWindow (posts and sends reach windows of
// other processes of the namespace too).
HostLinkServices PlatformHostLinkServices();

// What other subsystems do at the host link's hand-over points. An empty hook
// does nothing (and the host link says so in its log where a step is lost).
struct HostLinkHooks {
  // Trades and positions: one trade confirmation taken from TUQ.
  NamedHook<void(const ipc::UmsQueueEntry& entry)> applyTrade{"HostLinkHooks::applyTrade"};
  // The start-of-day download chain: an answer to a download request
  // (1092, 1094, 1095, 1097, 1170, 1172, 1173, and 1195 for traders).
  NamedHook<void(uint32_t handedAs, int32_t code, const uint8_t* reply)> downloadReply{"HostLinkHooks::downloadReply"};
  // 1520 with a personal download kind recorded, and 1197 for traders once the reply has arrived too.
  NamedHook<void(int32_t code, const uint8_t* message)> completeDownloadStep{"HostLinkHooks::completeDownloadStep"};
  // 1520 while the personal download kind is 51: the end of one trader's pending orders (ADMINORDDEL).
  NamedHook<void(const uint8_t* message)> endAdminPendingOrderDownload{"HostLinkHooks::endAdminPendingOrderDownload"};
  // Handlers of notices that belong to other Parts of the workstation.
  NamedHook<void(const uint8_t* message)> showRrmNotice{"HostLinkHooks::showRrmNotice"};  // 1920
  NamedHook<void(const uint8_t* message)> showPositionLimitNotice{"HostLinkHooks::showPositionLimitNotice"};  // 1921
  NamedHook<int(int32_t kind, intptr_t data, int flag)> postTickerMessage{"HostLinkHooks::postTickerMessage"};
  NamedHook<void(const uint8_t* message)> applyCircuitFilterRecords{"HostLinkHooks::applyCircuitFilterRecords"};  // 1098
  NamedHook<void(const uint8_t* message)> applyRectification{"HostLinkHooks::applyRectification"};  // 1194
  // 24004, 1524
  NamedHook<void(char segmentLetter)> returnPendingOrders{"HostLinkHooks::returnPendingOrders"};
  // 24004, 1524
  NamedHook<void()> resetTraderRightsCounters{"HostLinkHooks::resetTraderRightsCounters"};
  // 50005 at step 605, odd-lot on
  NamedHook<bool(int32_t step)> sendAdminTradesQuery{"HostLinkHooks::sendAdminTradesQuery"};
  // 1150: new query, sort, mark column
  NamedHook<void()> openInterestEnd{"HostLinkHooks::openInterestEnd"};
  NamedHook<void()> loadDynamicProfiles{"HostLinkHooks::loadDynamicProfiles"};  // after 1184
  // The basket window's record count after a basket order page (1174), shown in LOGONDETAILS.
  NamedHook<int32_t()> basketOrderCount{"HostLinkHooks::basketOrderCount"};
  // 10008
  NamedHook<void(int32_t code, const uint8_t* reply, uint32_t handedAs)>
      pendingOfferReply{"HostLinkHooks::pendingOfferReply"};
  NamedHook<void(int button, bool check, bool enable)> setToolbarButton{"HostLinkHooks::setToolbarButton"};
  // 22005 follow-up: the group-wise limits request for the first segment; false when not queued.
  NamedHook<bool()> sendGroupLimitDownloadQuery{"HostLinkHooks::sendGroupLimitDownloadQuery"};
};

// Where capital information goes: the clearing-member limits window, the
// trader limits window, or the client-wise exposure window.
inline constexpr int kCapitalRouteGroupLimits = 0, kCapitalRouteTradeLimit = 1, kCapitalRouteClientWise = 2;

// Requester marks: set by a window before it asks, read by the routing table.
struct ReplyRoutingMarks {
  bool touchlineMarketPicture = false;
  bool touchlineAuctionPicture = false;
  bool allIndices = false;
  // Who receives the capital information (1922 reply, 1922/1923 pages): the
  // window that asked last (CapitalInfoRoute values below).
  int capitalInfoRoute = 0;
  bool registrationDeletion = false;
  bool scripLimitLoad = false;
  char rectificationKind = 'N';  // 'I', 'C' or 'N'
  bool adminBatchRectification = false;
  int32_t adminTradeDownloadSegment = 0;  // 605, 606 or 0
  bool entry6A7AFirstTab = true;
  // Other-message routing.
  bool scripLimitsAskedByLoader = false;        // 22005/22015 pages: LOADSWLIMITS asked, else SCRIPWISELIMIT
  bool mainWindowReceivingScripLimits = false;  // 22015 goes to the main window
  bool adminTradeViewAskedForEnd = false;       // 1197: main window command 9307 once
};

// What one pass of the collector did, for the log and the tests.
struct CollectorCounters {
  std::atomic<uint64_t> taken{0};        // entries emptied from USHMQ
  std::atomic<uint64_t> toTuq{0};
  std::atomic<uint64_t> toOuq{0};
  std::atomic<uint64_t> toAdminTuq{0};
  std::atomic<uint64_t> notQueued{0};    // administrator state without the admin trade view
  std::atomic<uint64_t> tuqGrowthRefused{0};
  std::atomic<uint64_t> wakes{0};        // USHMQ drains (AM_UMS_READY taken)
};

// A semaphore that is not open (every wait and release fails) until its
// creation step replaces it. (The platform's default constructor is inline
// and cannot be used where the semaphore's word type is not visible.)
platform::Semaphore NotOpenSemaphore();

struct HostLinkState {
  HostLinkServices services = PlatformHostLinkServices();
  HostLinkHooks hooks;

  // ---- Windows --------------------------------------------------------------------
  platform::Hwnd mainWindow = 0;
  platform::Hwnd zelmWindow = 0;
  platform::Hwnd commonMessageWindow = 0;  // found by title when 0
  // Receiving windows by their template names ("PENDINGORDERS", "main window" ...).
  // The trade thread asks for the position windows while the window thread
  // registers windows as they open: both go through ReceiverWindow and
  // RegisterReceiver, which hold receiversLock.
  std::map<std::string, platform::Hwnd, std::less<>> receivers;
  mutable std::shared_mutex receiversLock;
  // Which of DETAILS, DETAILS1, DETAILS2 the scrip details settings chose.
  std::string scripDetailsWindowInUse = "DETAILS";

  // ---- The session, as the log-on and the broadcast intake set it -----------------
  int32_t memberId = 0;
  int32_t traderId = 0;
  // The pinned scrip: bytes 16-19 of the log-on download's end reply (1184); 0 until it comes.
  int32_t pinnedScripCode = 0;
  int16_t userCategory = 0;
  bool adminStateFlag = false;    // set at the session start
  bool sessionStarted = false;    // one of 1151, 2085, 1944, 2109 has arrived
  bool oddLotTradingOn = false;
  uint32_t sessionNumber = 0;
  uint8_t hostHour = 0, hostMinute = 0, hostSecond = 0;
  int messageScreenState = 0;     // 1 while the outside common message screen runs

  // ---- Shared objects -----------------------------------------------------------------
  std::map<std::string, platform::SharedMemory, std::less<>> mappings;
  ipc::RequestMapping* requestView = nullptr;
  ipc::ReplyMapping* replyView = nullptr;
  ipc::USHMQ* ushmq = nullptr;
  ipc::UshmqHeader* umsHeader = nullptr;
  ipc::UmsCollectorBlock* collectorBlock = nullptr;
  ipc::CmwMapping* cmwView = nullptr;
  std::array<ipc::BroadcastRingHeader*, ipc::kRingCount> ringHeaders{};

  std::array<platform::Semaphore, 3> netprocdata_semaphore{NotOpenSemaphore(), NotOpenSemaphore(), NotOpenSemaphore()};
  std::array<platform::Semaphore, 3> netprochdr_semaphore{NotOpenSemaphore(), NotOpenSemaphore(), NotOpenSemaphore()};
  platform::Semaphore umsheader_semaphore = NotOpenSemaphore();
  platform::Semaphore TSLogDetail_semaphore = NotOpenSemaphore();
  platform::Semaphore request_semaphore = NotOpenSemaphore();
  platform::Semaphore reply_semaphore = NotOpenSemaphore();
  platform::Semaphore ums_semaphore = NotOpenSemaphore();
  platform::Semaphore zelmsrv_semaphore = NotOpenSemaphore();
  platform::Semaphore ipaddress_semaphore = NotOpenSemaphore();
  platform::Semaphore CMW_semaphore = NotOpenSemaphore();
  // In-process guards of the queues.
  platform::Semaphore tuqSemaphore = NotOpenSemaphore();
  platform::Semaphore tuqHeaderSemaphore = NotOpenSemaphore();
  platform::Semaphore ouqSemaphore = NotOpenSemaphore();
  platform::Semaphore g_PaintUMSSem = NotOpenSemaphore();
  platform::Semaphore g_PaintUMSHeadSem = NotOpenSemaphore();
  platform::Semaphore g_hProcessOtherUMS = NotOpenSemaphore();
  // The handle numbers the shared semaphore boxes show.
  std::map<const platform::Semaphore*, int> semaphoreNumbers;

  platform::NamedMutex g_hTradeNetPosMutex;
  platform::NamedMutex g_hUpdAvaScpLimMutex;
  platform::NamedMutex g_hUpdUnProcessTrd;
  platform::NamedMutex g_hCnvtToPCMutex;
  platform::NamedMutex g_TradePocessingMutex;
  platform::NamedMutex g_CalNVMutex;
  platform::NamedMutex g_hGetOrderIndex;
  platform::NamedMutex g_hExpandTradeBook;
  platform::NamedMutex g_hAdminMutex;

  // ---- Request path ---------------------------------------------------------------------
  std::atomic<int> lastRequestSlot{-1};  // also read by the workspace restore thread
  std::atomic<int32_t> replyArrived{0};
  std::atomic<int32_t> downloadEndArrived{0};
  std::atomic<int32_t> rrmArrived{0};
  int32_t firstCopyFlag = 0;
  // The per-slot order bookkeeping rows of the order senders (status 'F' or
  // 'B', the request's code, scrip, exchange order id and order index).
  std::array<protocol::RequestSlotContext, ipc::kSlotCount> orderSlotStatus{};

  // ---- Queues (TUQ grows; OUQ and PUQ are fixed) --------------------------------------------
  std::vector<ipc::UmsQueueEntry> tuq;
  uint32_t tuqHighestIndex = 0;
  uint32_t tuqWrite = 0;
  uint32_t tuqRead = 0;
  // A wake of the trade thread is on its way: the collector posts
  // AM_TUQ_READY only when it sets this, the trade thread clears it before
  // each drain, so a burst wakes it once per drain and not once per trade.
  std::atomic<bool> tuqWakePending{false};
  QueueRoom tuqRoom;  // the trade thread frees TUQ entries; the collector waits for one
  // The most entries TUQ may grow to: the memory the system would give.
  size_t tuqEntryLimit = 1'000'000;
  std::vector<ipc::UmsQueueEntry> ouq;
  uint32_t ouqWrite = 0;
  uint32_t ouqReadCount = 0;
  std::vector<ipc::PaintQueueEntry> puq;
  uint32_t puqWrite = 0;
  uint32_t puqRead = 0;
  // The same for PUQ: the trade thread posts AM_PUQ_READY only when it sets
  // this, the paint receiver's drain clears it first.
  std::atomic<bool> puqWakePending{false};
  QueueRoom puqRoom;  // the paint receiver frees PUQ slots; the trade thread waits for one

  // ---- Worker threads -----------------------------------------------------------------------
  platform::Thread g_hUMSCollectorThread;
  platform::Thread g_TradeUMSProcessorThread;
  platform::Thread g_MoniterThread;
  std::atomic<bool> collectorRun{false};
  std::atomic<bool> tradeRun{false};
  std::atomic<bool> monitorRun{false};
  // Collector: the read position still to be written when its guard could not be had.
  std::optional<uint32_t> collectorPendingRead;
  CollectorCounters collector;
  std::atomic<uint64_t> tradesTaken{0};  // TUQ entries the trade thread emptied
  std::atomic<uint64_t> tradeWakes{0};   // TUQ drains (AM_TUQ_READY taken)

  // ---- Administrator state (under MutexToAdm) -------------------------------------------------
  bool adminTradeViewDownloadOver = false;
  platform::Hwnd adminTradeView = 0;  // the ADMINTRADES receiver, as the collector sees it

  // ---- Reply dispatcher -----------------------------------------------------------------------
  int32_t CurrentReplySlot = 0;
  // The length of the answer being dispatched, as Zelm announced it with the
  // reply-ready message (its wParam); the whole slot when it was not said.
  size_t CurrentReplyLength = ipc::kMaxReplyLength;
  int dispatchDepth = 0;
  // True while the dispatcher (this thread) holds reply_semaphore for the
  // answer being handled; a receiver that releases it early clears it.
  bool replySemaphoreHeld = false;
  // Answers announced while this thread held the semaphore: dispatched after it is given back.
  struct HeldReply {
    uint32_t message;
    uint64_t length;  // the wParam it came with
    int64_t slot;
  };
  std::deque<HeldReply> heldBackReplies;
  uint64_t repliesDispatched = 0;
  ReplyRoutingMarks marks;
  bool auctionAnswerFlag = false;
  WorkspaceLoadAck workspaceLoadAck;
  bool brokerQueryDone = false;

  // ---- Other-message dispatcher -----------------------------------------------------------------
  int32_t currentOuqEntry = 0;
  int32_t personalDownloadKind = 0;
  int32_t adminPendingOrderTotal = 0;
  std::map<std::string, int32_t, std::less<>> downloadCounters;
  std::array<int16_t, 3> hftStatus{};  // segments 1, 2 and 4
  bool auctionDownloadDone = false;
  int32_t adminTradeQueryStep = 0;     // 605, 606 or 0
  int32_t openInterestReceived = 0;
  int32_t brokerQueryTotal = 0;
  int32_t pendingOfferTotal = 0;
  int32_t circuitFilterTotal = 0;
  bool downloadLogOpen = false;
  std::vector<std::string> downloadLog;  // lines the HFT notices write
};

HostLinkState& HostLink();
// Stops the worker threads of the current state and starts from a fresh one.
void ResetHostLink();

// A receiver window by template name; 0 when it does not exist.
platform::Hwnd ReceiverWindow(std::string_view name);
void RegisterReceiver(std::string_view name, platform::Hwnd hwnd);

// The administrator tests of the host link.
bool IsAdministrator(const HostLinkState& state);          // trader id 0 or 200
bool IsAdministratorTerminal(const HostLinkState& state);  // and user category 0

// Shows a box through the services (no owner unless given).
int HostLinkBox(std::string_view text, std::string_view caption, uint32_t type = 0, platform::Hwnd owner = 0);
void HostLinkLog(std::string_view line);
