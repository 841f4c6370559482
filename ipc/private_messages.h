// The private window and thread message numbers of the suite. The numbers are
// the system's own; several windows reuse a number for their own purpose (1131
// reaches the main window as AM_OUQ_READY and the trades window as
// AM_RETRY_PARKED_TRADE), so a number means something only with its receiver.
#pragma once

#include <cstdint>

namespace ipc {

// ---- Between the workstation and Zelm ------------------------------------------
// To Zelm's window.
inline constexpr uint32_t AM_SEND_REQUEST = 1129;   // lParam: request slot 1..5 just filled
inline constexpr uint32_t AM_ALT_CONNECT = 1175;    // attempt on the alternate address
inline constexpr uint32_t AM_CONNECT_REQ = 1176;    // lParam: member id x kConnectValueFactor + trader id
// The system holds member ids in four digits and trader ids in three (the
// per-trader files are named "%04d%03d"), so the trader id fits below 1,000.
inline constexpr int32_t kConnectValueFactor = 1000;
inline constexpr uint32_t AM_ZELM_SOCKET = 1200;    // the socket layer's notice: socket, event low word, error high word
inline constexpr uint32_t AM_ZELMVERCHK = 3426;     // sent, not posted: Zelm writes its version
// To the workstation's main window.
inline constexpr uint32_t AM_REPLY_READY = 1130;        // lParam: reply slot 1..5
inline constexpr uint32_t AM_REQUEST_FAILED = 1174;     // lParam: reply slot 1..5 holding the refusal
inline constexpr uint32_t AM_CONNECTION_STATUS = 1177;  // wParam: link state; lParam: code
// To the workstation's collector thread.
inline constexpr uint32_t AM_UMS_READY = 25028;

// AM_CONNECTION_STATUS states (wParam) and codes (lParam).
inline constexpr int32_t kLinkFailed = 0;          // lParam 0, 33 or 1111
inline constexpr int32_t kLinkUp = 1;
inline constexpr int32_t kLinkSendError = -1;
inline constexpr int32_t kLinkTryingPrimary = 31;  // lParam: the cycle
inline constexpr int32_t kLinkTryingAlternate = 32;
inline constexpr int32_t kLinkOnePortBad = 301;
inline constexpr int32_t kLinkBothPortsBad = 302;
inline constexpr int32_t kLinkOneAddressBad = 401;
inline constexpr int32_t kLinkBothAddressesBad = 402;
inline constexpr int32_t kLinkRefused = 800;       // lParam: the error number
inline constexpr int32_t kLinkCodeDuplicateTerminal = 33;
inline constexpr int32_t kLinkCodeBroken = 1111;
inline constexpr int32_t kLinkCodeLoginTimeElapsed = 812;

// ---- Between the workstation and Kolvin ----------------------------------------------
inline constexpr uint32_t AM_BCAST_READY = 1132;     // to the main window; wParam ring 1..3, lParam slot or ring-3 batch
inline constexpr uint32_t AM_START_LINK = 1184;      // to Kolvin's window: join the feeds (Zelm: end the proxy wait)
inline constexpr uint32_t AM_KOLVINVERCHK = 3425;    // sent, not posted: Kolvin takes the counts, writes its version
// Inside Kolvin.
inline constexpr uint32_t AM_FEED_EQT_SOCKET = 900;
inline constexpr uint32_t AM_FEED_QEL_SOCKET = 901;
inline constexpr uint32_t AM_FEED_DER_SOCKET = 902;
inline constexpr uint32_t AM_FEED_EQT2_SOCKET = 903;
inline constexpr uint32_t AM_QUEUE1_READY = 2025;    // to the decoder threads
inline constexpr uint32_t AM_QUEUE2_READY = 2026;
inline constexpr uint32_t AM_QUEUE3_READY = 2027;
inline constexpr uint32_t AM_DECODER_QUIT = 2028;

// ---- The workstation's worker threads -------------------------------------------------
inline constexpr uint32_t AM_COLLECTOR_QUIT = 25029;
inline constexpr uint32_t AM_TUQ_READY = 25030;          // to the trade thread; lParam: the TUQ entry, or 0 while waiting
inline constexpr uint32_t AM_TRADE_THREAD_QUIT = 25031;
inline constexpr uint32_t AM_OUQ_POSTED = 25034;         // to the monitor thread; lParam: the OUQ entry
inline constexpr uint32_t AM_MONITOR_QUIT = 25035;
inline constexpr uint32_t AM_OUQ_READY = 1131;           // monitor thread to the main window; lParam: the OUQ entry
inline constexpr uint32_t AM_PUQ_READY = 25036;          // trade thread to the trades window
inline constexpr uint32_t AM_ADMIN_TUQ_READY = 25041;    // collector to the admin trade view
inline constexpr uint32_t AM_PENDSORT_REFRESH = 25025;   // to the pending-list sort thread
inline constexpr uint32_t AM_PENDSORT_RESYNC = 25026;
inline constexpr uint32_t AM_PENDSORT_QUIT = 25027;
// Thread message ranges the threads wait on.
inline constexpr uint32_t kCollectorFirstMessage = 25028;
inline constexpr uint32_t kCollectorLastMessage = 25029;
inline constexpr uint32_t kTradeThreadFirstMessage = 25028;
inline constexpr uint32_t kTradeThreadLastMessage = 25033;
inline constexpr uint32_t kMonitorFirstMessage = 25028;
inline constexpr uint32_t kMonitorLastMessage = 25035;

// ---- Workstation windows ----------------------------------------------------------
// Opens a hidden window, hides a visible one; wParam: the asking command or 0.
inline constexpr uint32_t AM_SHOW_HIDE = 1165;
inline constexpr uint32_t AM_SHOW_TOGGLE = AM_SHOW_HIDE;
inline constexpr uint32_t AM_SHOW_WINDOW = AM_SHOW_HIDE;
inline constexpr uint32_t AM_CMW_MESSAGE = 1425;       // to the common message screen; lParam: the slot
inline constexpr uint32_t AM_CMW_ATTACHED = 25042;     // to the common message screen
inline constexpr uint32_t AM_CMW_SYNC = 25043;         // from the common message screen to the main window
inline constexpr uint32_t AM_WORKSTATION_UNLOCKED = 2064;
inline constexpr uint32_t AM_QORN_LOGOFF = 2075;       // to the outside order program's window
inline constexpr uint32_t AM_SOCKET_IPADDR = 1183;     // to the main window: read the local address block
// Trades and positions.
inline constexpr uint32_t AM_LOGGED_OFF = 1128;
inline constexpr uint32_t AM_RETRY_PARKED_TRADE = 1131;   // to the trades window; lParam: a parked TradeConfirmMessage
inline constexpr uint32_t AM_GET_ENTRY_SCRIP = 1164;
inline constexpr uint32_t AM_CPOSITION_REBUILD = 1167;
inline constexpr uint32_t AM_NETPOS_ROW_CHANGED = 1204;
inline constexpr uint32_t AM_NPDETAILS_ROW = 1208;
inline constexpr uint32_t AM_CPOSITION_ROW = 1225;
inline constexpr uint32_t AM_ADD_SQUAREOFF_ROW = 1228;
inline constexpr uint32_t AM_CPDETAILS_ROW = 1937;
inline constexpr uint32_t AM_CPOSITION_REFRESH = 25037;
inline constexpr uint32_t AM_NPDETAILS_REFRESH = 25038;
inline constexpr uint32_t AM_CPDETAILS_REFRESH = 25039;
inline constexpr uint32_t AM_TRADESINFO_REFRESH = 25040;
// Orders, limits, basket and batch orders.
inline constexpr uint32_t AM_BATCH_PROGRESS = 1150;      // to the batch order window
inline constexpr uint32_t AM_BASKET_ORDER_REPLY = 1150;  // to the basket entry window
inline constexpr uint32_t AM_ORDER_REFUSED = 1150;       // to the batch order window, from the limit checks
inline constexpr uint32_t AM_LIMITS_CHANGED = 1151;      // to the batch order window
inline constexpr uint32_t AM_LOAD_ERRORS_CLOSED = 1205;  // to the batch order window
inline constexpr uint32_t AM_LIMIT_WARNING = 1986;
// The lending program's window.
inline constexpr uint32_t AM_SLB_OPEN = 2130;
inline constexpr uint32_t AM_SLB_LOGGED_ON = 2131;
inline constexpr uint32_t AM_SLB_DETAILS = 2132;
inline constexpr uint32_t AM_SLB_PASSWORD_CHANGED = 2134;
inline constexpr uint32_t AM_SLB_CLOSE = 2136;
// Windows present but never opened in this version.
inline constexpr uint32_t AM_COE_DERIV_RESULT = 2070;
inline constexpr uint32_t AM_COE_TICKER_LINE = 2071;
inline constexpr uint32_t AM_COE_OPEN = 2074;
// The gateway's back-office trade feed socket.
inline constexpr uint32_t AM_TRADEFEED_SOCKET = 7878;

// ---- Main-window messages other parts of the workstation send --------------------
inline constexpr uint32_t kMainLogonReply = 1126;         // the log-on reply, from the reply dispatcher
inline constexpr uint32_t kMainLogoff = 1128;             // log-off reply, forced log-off, segment disconnection
inline constexpr uint32_t kMainIndexBlock = 1146;         // wParam: the index block
inline constexpr uint32_t kMainPersonalDownloadOver = 1151;  // session start of a category-0 trader
inline constexpr uint32_t kMainTickerMessage = 1172;      // wParam: the ticker block; lParam: the message type
inline constexpr uint32_t kMainTokenMemberId = 1186;      // wParam: the member id the log-on must use
inline constexpr uint32_t kMainCloseWindows = 1224;       // lParam: which windows to destroy
inline constexpr uint32_t kMainSessionStartCategory5 = 1944;
inline constexpr uint32_t kMainGeneralDownloadsOver = 1995;
inline constexpr uint32_t kMainLastLogonDownloadAnswered = 2085;  // session start of everyone else
inline constexpr uint32_t kMainCollateralEnd = 2109;      // session start of category 15 when the count matches
inline constexpr uint32_t kMainWorkspaceRestoreEnded = 3025;
inline constexpr uint32_t kAllIndexRefresh = 3026;        // to the all-index window

// wParam of a host message handed to its window.
inline constexpr uintptr_t kHandedAnswer = AM_REPLY_READY;     // 1130: lParam is the answer
inline constexpr uintptr_t kHandedRefusal = AM_REQUEST_FAILED; // 1174: the request was refused
inline constexpr uintptr_t kHandedUnsolicited = 0;

}  // namespace ipc
