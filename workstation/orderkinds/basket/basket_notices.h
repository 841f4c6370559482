// The host's basket order messages as the basket entry window receives them:
// the start-of-day download (2005), the notice of each scrip order of a
// basket order (2011), the reply to a basket deletion (2012) and the notice
// of each deleted scrip order (2157); and the deletion request (1179).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"

// The basket entry window and its panel, as the messages reach them.
struct BasketWindowSeams {
  NamedHook<void()> enableButtons{"BasketWindowSeams::enableButtons"};  // Add, Delete Basket, Refresh
  NamedHook<void()> focusBasketList{"BasketWindowSeams::focusBasketList"};
  NamedHook<void()> redraw{"BasketWindowSeams::redraw"};
  // A basket finished: the entry fields reset, Basket Qty "1.00".
  NamedHook<void()> resetEntry{"BasketWindowSeams::resetEntry"};
  // The basket order list (2546) and the statistics list of the panel.
  NamedHook<void(int32_t record)> addToOrderList{"BasketWindowSeams::addToOrderList"};
  NamedHook<void(int32_t record)> showStatistics{"BasketWindowSeams::showStatistics"};
  // The basket order id the Basket Order IDs list shows, 0 none.
  NamedHook<uint64_t()> shownBasketOrderId{"BasketWindowSeams::shownBasketOrderId"};
};

// What the messages reach outside the basket subsystem.
struct BasketNoticeHooks {
  NamedHook<void(int32_t code, const void* message, int length)> forwardToMessageScreen{
      "BasketNoticeHooks::forwardToMessageScreen"};
  NamedHook<void(int32_t orderIndex, int event, int error, std::string_view text)> appendOrderLog{
      "BasketNoticeHooks::appendOrderLog"};
  // An accepted scrip order booked: group limit usage, gross limit, captions, scrip-wise quantity.
  NamedHook<void(int32_t orderIndex)> bookAcceptedOrder{"BasketNoticeHooks::bookAcceptedOrder"};
  // A deleted scrip order's pending rest given back the same way.
  NamedHook<void(int32_t orderIndex)> releaseDeletedOrder{"BasketNoticeHooks::releaseDeletedOrder"};
  NamedHook<uint16_t()> subTraderId{"BasketNoticeHooks::subTraderId"};
  // The request queued with the basket window waiting; the slot, -1 when none was free.
  NamedHook<int(const void* request, int length)> sendHostRequest{"BasketNoticeHooks::sendHostRequest"};
  // A line of the program's log.
  NamedHook<void(std::string_view line)> programLog{"BasketNoticeHooks::programLog"};
  // empty: the platform's message box
  DefaultingHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox;
};

struct BasketNoticeState {
  BasketWindowSeams window;
  BasketNoticeHooks hooks;
  platform::Hwnd basketWindow = 0;
  platform::Hwnd mainWindow = 0;
  int32_t noticesReceived = 0;  // basket order notices of the basket being sent
  // Notices of the order whose answer has not come yet (BasketStoreState::awaitedAnswer), as they came.
  std::vector<std::vector<uint8_t>> heldNotices;
};
BasketNoticeState& BasketNotices();
void ResetBasketNotices();

// Order log events of basket orders.
inline constexpr int kLogBasketAccepted = 15;
inline constexpr int kLogBasketDeleted = 16;
inline constexpr int kLogBasketRejected = 17;
inline constexpr int kLogBasketDeleteRefused = 18;

// 2005: a record per entry (status 84, no order); the entries stored.
int HandleBasketOrderDownload(const uint8_t* message, size_t size);
// 2011, 2012 (wParam 1130 or 1174), 2157.
// A notice that comes before its order's own answer is held and handled
// just after the answer (HandleHeldBasketOrderNotices), so either order of
// arrival leaves the same records, order states and log.
void HandleBasketOrderNotice(const uint8_t* message, size_t size);
// The held notices handled, in the order they came (after the awaited answer).
void HandleHeldBasketOrderNotices();
void HandleBasketDeleteReply(platform::WParam wParam, const uint8_t* message, size_t size);
void HandleBasketDeleteNotice(const uint8_t* message, size_t size);
// The deletion of the record's whole basket order; 1 queued, 0 after "Cannot send Query. All Slots Full!!".
int SendBasketDeleteRequest(int32_t recordIndex);
