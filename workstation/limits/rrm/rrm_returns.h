// ReturnPendingOrdersOnRrm: when the host puts the member into risk reduction
// mode for a segment it returns every pending order of that segment; the
// dispatcher of notices 24004 and 1524 calls this with the notice's segment
// letter ('C' equity, 'F' derivatives, 'B' both) so that the workstation's
// books follow at once: each pending order and stop-loss order of the segment
// is marked returned, gives back its group-wise value and moves from its
// pending list to its returned list in the same pass; then the limit
// utilisation is rebuilt and the captions refreshed. Currency orders are never
// returned here. Nothing happens for an administrator's log-on.
//
// The stop-loss table is reached through StopLoss().table of
// workstation/orders/notices until the stop-loss subsystem brings its own.
#pragma once

#include <cstdint>
#include <functional>

#include "common/named_hook.h"

struct ScripMasterRecord;

inline constexpr uint32_t kRrmReturnReason = 24004;
inline constexpr int32_t kRrmScreenOrderTag = 192700;
inline constexpr int32_t kRrmScreenStopLossTag = 192701;
inline constexpr int kRrmScreenBlock = 1004;

struct RrmReturnHooks {
  // True for a trader's own log-on (user type 0, not trader 0 or 200).
  NamedHook<bool()> tradingLogon{"RrmReturnHooks::tradingLogon"};
  // GetExposureValue: (strike - rate) x quantity in hundredths.
  NamedHook<double(int32_t scripIndex, int32_t quantity, int32_t rate)> exposureValue{
      "RrmReturnHooks::exposureValue"};
  // ApplySpreadOrderLimits with action 'G': 0 when the spread is not in the spread map.
  NamedHook<int(int32_t scripIndex, int32_t quantity, char side, char orderType, char action)>
      applySpreadOrderLimits{"RrmReturnHooks::applySpreadOrderLimits"};
  // UpdateGroupLimitUsage: a negative rupee value gives it back to the group.
  NamedHook<void(int32_t scripCode, double rupees, char side)> updateGroupLimitUsage{
      "RrmReturnHooks::updateGroupLimitUsage"};
  NamedHook<void()> recalculateLimitUtilisation{"RrmReturnHooks::recalculateLimitUtilisation"};
  NamedHook<void()> updateLimitCaptions{"RrmReturnHooks::updateLimitCaptions"};
  // The stop-loss window's lists.
  NamedHook<void(int32_t stopLossIndex)> addReturnedStopLossItem{"RrmReturnHooks::addReturnedStopLossItem"};
  NamedHook<void(int32_t stopLossIndex)> removeStopLossItem{"RrmReturnHooks::removeStopLossItem"};
  // The outside common message screen: empty while it is off.
  NamedHook<void(const uint8_t* block, int length)> copyToMessageScreen{"RrmReturnHooks::copyToMessageScreen"};
};

RrmReturnHooks& RrmReturns();
void ResetRrmReturns();

// True when an order of this scrip is returned for the letter.
bool InRrmSegment(const ScripMasterRecord& scrip, char segmentLetter);

// Answers the orders and stop-loss orders returned.
int ReturnPendingOrdersOnRrm(char segmentLetter);
