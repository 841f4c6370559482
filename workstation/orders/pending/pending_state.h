// What the pending orders window keeps for the run, in one struct reached
// through Pending(): its handles, the modify snapshots, the deletion run's
// counters, the order-under-process queue, the listed orders, and the hooks
// through which the windows of other subsystems (order entry, fast order
// entry, batch and basket windows, limits, the order log) take part in the
// reply handling. A test starts from a fresh one with ResetPending().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "workstation/orders/book/order_record.h"
#include "workstation/orders/pending/oup_queue.h"

// Window messages of the pending orders window.
inline constexpr uint32_t kPendingOrderReply = 1133;
inline constexpr uint32_t kPendingShortAddReply = 1136;
inline constexpr uint32_t kPendingShortCancelReply = 1137;
inline constexpr uint32_t kPendingShortModifyReply = 1138;
inline constexpr uint32_t kPendingReply1061 = 1140;
inline constexpr uint32_t kPendingReply1051 = 1141;
inline constexpr uint32_t kPendingDeletionStep = 1987;
inline constexpr uint32_t kPendingColoursChanged = 1980;
inline constexpr platform::WParam kReplyArrived = 1130;
inline constexpr platform::WParam kRequestFailed = 1174;
// The basket entry window's message 1150 for an order the host refused (0 accepted, 1174 failed).
inline constexpr platform::WParam kBasketOrderRefused = 2;
inline constexpr uint32_t kBatchReplyMessage = 1150;

// Controls of the window.
inline constexpr int kPendingList = 2999;
inline constexpr int kPendingStatus = 77;
inline constexpr int kPendingChange = 188;
inline constexpr int kPendingDelete = 189;
inline constexpr int kPendingSelectAll = 1004;
inline constexpr int kPendingSave = 1890;
inline constexpr int kPendingTotalQtyBox = 179;
inline constexpr int kPendingRevealedQtyBox = 1598;
inline constexpr int kPendingRateBox = 177;
inline constexpr int kPendingRetentionList = 194;
inline constexpr int kPendingClientBox = 193;
inline constexpr int kPendingTypeCheck = 8082;
inline constexpr int kPendingTypeList = 8080;
// The toolbar's pending orders button, pressed while the window shows.
inline constexpr int kPendingToolbarButton = 1407;
inline constexpr std::string_view kSaveDialogOpenText = "Save File window open.Cannot close window.";
inline constexpr int kPendingProtectionBox = 8081;
inline constexpr int kPendingDeleteScripBox = 1817;
inline constexpr int kPendingFooterScrip = 9376;
inline constexpr int kPendingFooterBuy = 9372;
inline constexpr int kPendingFooterSell = 9373;
inline constexpr int kPendingSideFilter = 2681;
inline constexpr int kPendingScripFilter = 2682;
inline constexpr int kPendingClientFilter = 2683;

// Order log events.
enum OrderLogEvent : int {
  kLogAddAccepted = 1,
  kLogModified = 2,
  kLogCancelled = 3,
  kLogAddRefused = 4,
  kLogModifyRefused = 5,
  kLogCancelRefused = 6,
};

// What the replies reach outside the pending window.
struct PendingHooks {
  // The dormant order windows' adds (origins 21 Common Order Entry, 22-25
  // lending and borrowing): the window that sent the order takes its answer
  // (failed: the request failed; else the reply's error code and text).
  NamedHook<void(uint16_t origin, int32_t orderIndex, bool failed, int16_t errorCode, std::string_view text)>
      dormantOrderReply{"PendingHooks::dormantOrderReply"};
  // The order entry window.
  NamedHook<void(std::string_view text)> orderEntryStatus{"PendingHooks::orderEntryStatus"};
  NamedHook<void(int on)> enableOrderEntryButtons{"PendingHooks::enableOrderEntryButtons"};
  NamedHook<void()> clearOrderEntryFields{"PendingHooks::clearOrderEntryFields"};
  // Timer 1 of 60,000 ms on the order entry window (an IOC add outside pre-open).
  NamedHook<void()> startOrderEntryTimer{"PendingHooks::startOrderEntryTimer"};
  // The batch window: message 1150, its reply text, its controls, its sending flag, its slot hook.
  NamedHook<void(platform::WParam wParam, platform::LParam lParam)> batchMessage{"PendingHooks::batchMessage"};
  NamedHook<void(std::string_view text)> batchReplyText{"PendingHooks::batchReplyText"};
  NamedHook<void()> enableBatchControls{"PendingHooks::enableBatchControls"};
  NamedHook<bool()> batchSending{"PendingHooks::batchSending"};
  NamedHook<void(int32_t orderIndex)> markBatchOrderAccepted{"PendingHooks::markBatchOrderAccepted"};
  // The basket entry window: message 1150 and its status control 2565.
  NamedHook<void(platform::WParam wParam, platform::LParam lParam)> basketMessage{"PendingHooks::basketMessage"};
  NamedHook<void(std::string_view text)> basketStatus{"PendingHooks::basketStatus"};
  // The fast order entry: status line; clear fields; give its one order in
  // flight back (FastOrderBusy 'F', focus on its default field).
  NamedHook<void(std::string_view text)> fastOrderStatus{"PendingHooks::fastOrderStatus"};
  NamedHook<void()> clearFastOrderFields{"PendingHooks::clearFastOrderFields"};
  NamedHook<void()> releaseFastOrder{"PendingHooks::releaseFastOrder"};
  // A fast square-off order (its SquareOffMode 2) answered: a failure makes
  // it a filled square-off again (1); an acceptance shows the form's caption anew.
  NamedHook<void(bool failed)> fastSquareOffAnswered{"PendingHooks::fastSquareOffAnswered"};
  // A square-off ticker alert for an order of the position windows.
  NamedHook<void(int32_t orderIndex, std::string_view text)> squareOffAlert{"PendingHooks::squareOffAlert"};
  // Limits given back for the order booked through a request slot, and the captions.
  NamedHook<void(int32_t scripIndex, int32_t orderIndex, int slot)> releaseOrderLimits{
      "PendingHooks::releaseOrderLimits"};
  NamedHook<void()> updateLimitCaptions{"PendingHooks::updateLimitCaptions"};
  // The limit booking of an order the host returned with its scrip (1169):
  // its remainder's value (sold options: the limits' own exposure), then,
  // after the whole notice, the utilisation recalculated.
  NamedHook<void(int32_t orderIndex, double value, bool soldOption)> returnOrderLimits{
      "PendingHooks::returnOrderLimits"};
  NamedHook<void()> recalculateLimits{"PendingHooks::recalculateLimits"};
  // The day's order log.
  NamedHook<void(int32_t orderIndex, int event, int error, std::string_view text)> appendOrderLog{
      "PendingHooks::appendOrderLog"};
  // The risk-reduction update stored for an order: true when one was applied.
  NamedHook<bool(int32_t orderIndex)> applyStoredRrmUpdate{"PendingHooks::applyStoredRrmUpdate"};
  // Parked trades and notices that waited for this order's acceptance.
  NamedHook<void(int32_t orderIndex)> drainUnprocessed{"PendingHooks::drainUnprocessed"};
  // The trade book's last trade of an order (its scrip and exchange order id), 0 none.
  NamedHook<uint32_t(int32_t orderIndex)> bookedTradeNumber{"PendingHooks::bookedTradeNumber"};
  // The market session state (1 pre-open order entry).
  NamedHook<int()> marketSessionState{"PendingHooks::marketSessionState"};
  // The pre-trade limit check of a change ('U') or cancel ('D'); non-zero go on.
  NamedHook<int(char action, int32_t orderIndex, char orderType, int32_t totalQty, int32_t revealedQty,
                double rate)>
      checkOrderLimits{"PendingHooks::checkOrderLimits"};
  // The trader's default market protection text (the modify panel's "Mkt Prot").
  NamedHook<std::string()> marketProtectionText{"PendingHooks::marketProtectionText"};
  // The workstation's sub-trader id (site file RSC SubTrdId).
  NamedHook<uint16_t()> subTraderId{"PendingHooks::subTraderId"};
  // The short client list's check of a changed client: 0 go on with the
  // complete client id in `complete`, non-zero stop (after its own box).
  // Unset: the client id is taken as typed.
  NamedHook<int(platform::Hwnd window, std::string_view client, int mode, std::string_view clientType, int control,
                std::string& complete)>
      checkShortClientList{"PendingHooks::checkShortClientList"};
  // The pending list saved (Sa&ve).
  NamedHook<void(platform::Hwnd window, int mode)> savePendingOrders{"PendingHooks::savePendingOrders"};
};

// What the reply handling does on the window itself; the window sets them,
// a test records them.
struct PendingView {
  NamedHook<void(std::string_view text)> status{"PendingView::status"};
  NamedHook<void(int count)> beep{"PendingView::beep"};
  NamedHook<void(std::string_view text)> errorBox{"PendingView::errorBox"};  // "Error", stop icon
  // 0 the action buttons off, 1 on, 2 only the list.
  NamedHook<void(int mode)> buttons{"PendingView::buttons"};
  NamedHook<void(platform::WParam wParam, platform::LParam lParam)> deletionStep{"PendingView::deletionStep"};  // 1987 posted to itself
  NamedHook<void()> clearPanel{"PendingView::clearPanel"};   // total, revealed, rate and client boxes emptied
  NamedHook<void(int id)> focus{"PendingView::focus"};
  NamedHook<void(int32_t code, const void* bytes, int length)> forward{"PendingView::forward"};  // to the message screen
  // The pauses after a busy batch add (ms): a one-shot timer, not a sleep.
  NamedHook<void(int ms)> pauseDrawing{"PendingView::pauseDrawing"};
  // The pause of a cancellation refused with 1000, then the deletion step (w, l).
  NamedHook<void(int ms, platform::WParam wParam, platform::LParam lParam)> pauseThenStep{"PendingView::pauseThenStep"};
  // The row leaves when the order no longer passes the client filter.
  NamedHook<void(int32_t orderIndex)> recheckFilter{"PendingView::recheckFilter"};
};

struct PendingState {
  // The window's message boxes (a test answers them).
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"PendingState::showBox"};
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  int32_t currentOrder = -1;
  // Taken at Change: the saved copy's State comes back when the change fails.
  OrderRecord savedCopy{};
  bool typeRestore = false;        // a 'P' order went out as 'L'
  int32_t quantityAtSelection = 0;
  // The deletion run.
  int selectedCount = 0;
  int deletedCount = 0;
  bool multipleDelete = false;
  std::string lastReplyText;
  int32_t lastDeleteOrder = -1;
  bool rrmUpdateWaiting = false;
  OupQueue oup;
  PendingHooks hooks;
  PendingView view;
  // The request slot of the reply being handled (counted from 0).
  int replySlot = 0;
  // Rows: the listed orders in list order, and a cache of each one's row,
  // rebuilt only when a row moved since.
  // New rows go in at the top: a deque takes them there without moving the others.
  std::deque<int32_t> rows;
  // Each listed order with the scrip it was listed under, and the listed
  // orders of each scrip (the footer totals walk one scrip's orders only).
  std::unordered_map<int32_t, int32_t> listed;
  std::unordered_map<int32_t, std::unordered_set<int32_t>> listedOfScrip;
  std::unordered_map<int32_t, int> rowOf;
  bool rowsMoved = false;
  // The row deleted last: the order table repaints a row by deleting it and
  // inserting the same order at the same place, which moves no other row.
  struct {
    bool valid = false;
    int row = -1;
    int32_t order = -1;
    bool rowsMovedBefore = false;
  } lastDeleted;
  // The list control follows the rows while the window is shown; hidden (a
  // download at log-on lists thousands of orders), only the rows change and
  // the control is filled once when the window is shown again.
  bool listLive = false;
  bool listStale = false;
  // Sort: the active column and each column's direction; refreshes coalesced.
  int sortColumn = -1;
  bool sortDescending[11] = {};
  bool sortDue = false;
  // The deletion step that waits for the pause after a refusal with 1000.
  struct {
    bool due = false;
    platform::WParam wParam = 0;
    platform::LParam lParam = 0;
  } pausedStep;
};

PendingState& Pending();
void ResetPending();
