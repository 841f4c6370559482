// The three senders of the code 1847 rectification request: the trades
// window's client id and client type flows (one selected trade each) and the
// batch window's (one TradeLogEntry). The host's answer carries nothing that
// tells who asked: the reply dispatcher routes it by
// HostLink().marks.rectificationKind alone ('C', 'I', else the batch window),
// so one request may be in flight across both windows; a second sender is
// refused until the first one's reply (or its failure notice) has come.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "protocol/trade_rectification.h"
#include "workstation/admin/trade_log.h"
#include "workstation/trades/book/trade_record.h"

inline constexpr std::string_view kRectificationBusyText = "A rectification request is awaiting its reply";
inline constexpr std::string_view kSlotsFullText = "Cannot send Query. All Slots Full!!";
inline constexpr std::string_view kBatchSlotsFullText = "Cannot send Query. All Slots are Full!!";

enum class RectificationSender : char { kNone = 0, kClientId = 'C', kClientType = 'I', kBatch = 'B' };

struct RectificationRequestState {
  RectificationSender inFlight = RectificationSender::kNone;
  int32_t batchEntry = -1;  // the entry whose request is in flight
  char RectOldClientId[12] = {};
  // Who asks: the site's sub-trader id and the logged-in trader.
  NamedHook<uint16_t()> subTraderId{"RectificationRequestHooks::subTraderId"};
  NamedHook<int32_t()> traderId{"RectificationRequestHooks::traderId"};
  // The scrip code of a trade's scrip id; nullopt when the scrip master does not know it.
  NamedHook<int32_t(std::string_view scripId)> scripCodeOfId{"RectificationRequestHooks::scripCodeOfId"};
  // SendHostRequest unless a test sets it: the slot taken, or -1.
  DefaultingHook<int(const void* message, int length, platform::Hwnd owner)> send;  // empty: SendHostRequest
  NamedHook<void(platform::Hwnd owner, std::string_view text, std::string_view caption)> errorBox{"RectificationRequestState::errorBox"};
};
RectificationRequestState& RectificationRequests();
void ResetRectificationRequests();

bool RectificationInFlight();
// The reply (or its failure notice) has come: the next request may leave.
void EndRectificationRequest();

protocol::TradeRectificationRequest TradeRectificationRequestOf(const TradeRecord& trade, int32_t scripCode,
                                                                int32_t traderId, uint16_t subTrader);
protocol::TradeRectificationRequest BatchRectificationRequestOf(const TradeLogEntry& entry, int32_t loggedInTrader,
                                                                uint16_t subTrader);

// 1 queued, 0 not (the box has been shown, or another request is in flight).
int SendClientIdRectification(int32_t tradeIndex, std::string_view newClientId, platform::Hwnd owner);
int SendClientTypeRectification(int32_t tradeIndex, int clientTypeRow, platform::Hwnd owner);
int SendTradeRectification(int32_t entryIndex, platform::Hwnd owner);
