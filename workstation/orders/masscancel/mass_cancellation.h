// The host's mass cancellation (notice 1927, message 2277 of the returned
// orders window): every part collects or spares candidates in the mass
// cancel store; the last part returns the candidates still pending, gives
// back their limit bookings and frees the store.
//
// Candidates are the pending orders of the order table and the pending
// stop-loss orders of the stop-loss table (reached through StopLoss().table
// of workstation/orders/notices until the stop-loss subsystem brings its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "common/named_hook.h"
#include "ipc/ums_queue.h"
#include "protocol/mass_cancel_notice.h"

inline constexpr uint32_t kMassCancellationMessage = 2277;
inline constexpr uint32_t kMassCancelReturnReason = 1927;
// The spared orders one unsolicited message can hold.
inline constexpr size_t kMaxSparedOrders =
    (ipc::kUmsMessageSize - protocol::kMassCancelSparedOffset) / sizeof(protocol::SparedOrder);
// What the outside message screen gets for each order cancelled.
inline constexpr int32_t kMassCancelScreenOrder = 192700;
inline constexpr int32_t kMassCancelScreenStopLoss = 192701;
inline constexpr int kMassCancelScreenBlock = 1004;

// What the cancellation reaches outside the order books.
struct MassCancelHooks {
  // The limit booking of a cancelled order or stop-loss order given back:
  // BuildOrderLimitRecord (quantity, price in rupees, scrip, index) and
  // ReleaseOrderLimits with the scratch record.
  NamedHook<void(int32_t quantity, double price, int32_t scripIndex, int32_t tableIndex)> releaseOrderBooking{
      "MassCancelHooks::releaseOrderBooking"};
  NamedHook<void()> updateLimitCaptions{"MassCancelHooks::updateLimitCaptions"};
  // The stop-loss window's lists (AddReturnedStopLossItem, RemoveStopLossItem).
  NamedHook<void(int32_t stopLossIndex)> addReturnedStopLossItem{"MassCancelHooks::addReturnedStopLossItem"};
  NamedHook<void(int32_t stopLossIndex)> removeStopLossItem{"MassCancelHooks::removeStopLossItem"};
  // The outside common message screen: empty while it is off.
  NamedHook<void(const uint8_t* block, int length)> copyToMessageScreen{"MassCancelHooks::copyToMessageScreen"};
  // A notice refused as malformed.
  NamedHook<void(std::string_view line)> log{"MassCancelHooks::log"};
};
MassCancelHooks& MassCancellation();
void ResetMassCancellation();
// True while releaseOrderBooking gives back a stop-loss order (its index is
// then a stop-loss record's), false for an order of the order table.
bool MassCancelGivesBackStopLoss();

// One part as read: the cancellation's time from the text (only digit pairs
// count; another pair reads 0), and the spared ids as a set.
struct MassCancelPart {
  bool lastPart = false;
  int8_t reason = 0;
  uint8_t time[3] = {};  // hour, minute, second
  uint8_t date[3] = {};  // day, month, two-digit year
  int64_t instrument = 0;
  int32_t product = 0;
  int32_t segment = 0;
  std::unordered_set<int64_t> spared;
};
// None when the bytes are shorter than the head or the spared count is
// negative, above kMaxSparedOrders or past the received bytes.
std::optional<MassCancelPart> ReadMassCancelPart(const uint8_t* notice, size_t length);

// The scrip a notice names: instrument and/or product (neither: nothing),
// and the segment (2 for 'P', 'C', 'F'; 4 for 'X'; 1 otherwise).
bool MassCancelMatches(const MassCancelPart& part, int32_t scripCode, int32_t scripIndex);

// The handler of message 2277; `length` is the received bytes (an
// unsolicited message is ipc::kUmsMessageSize). Answers the number of orders
// and stop-loss orders cancelled, or -1 when the part was refused.
int ApplyOrderMassCancellation(const uint8_t* notice, size_t length);
