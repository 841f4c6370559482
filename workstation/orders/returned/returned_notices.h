// The events that return orders without a fill, as the returned orders
// window's procedure receives them: the host's returned-order notices (1853,
// 1856 as message 1182; 3233 as 2224), the end-of-day return (1854, 2081),
// a suspended scrip (1522, 1131), the closing session (1145, from the
// broadcast intake and the market watch), and the pages of the returned-order
// download (1170, 1172 as 1168). Each returned order gives back what it held
// of the limits, records why it was returned, takes state 6 and moves from
// the pending list to the returned list. Orders a notice names that the
// order table does not know go to the stop-loss window by their entry index.
//
// Counts are bounded by each layout's room and by the bytes received; a count
// that does not fit refuses the notice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/message.h"
#include "protocol/returned_notices.h"

// Window messages of the returned orders window.
inline constexpr uint32_t kReturnedNoticeMessage = 1182;         // 1853, 1856
inline constexpr uint32_t kEndOfDayReturnMessage = 2081;         // 1854
inline constexpr uint32_t kScripSuspensionMessage = 1131;        // 1522
inline constexpr uint32_t kNotice3233Message = 2224;             // 3233
inline constexpr uint32_t kReturnedScripsMessage = 2129;         // 1169
inline constexpr uint32_t kReturnedPageMessage = 1168;           // 1170, 1172
inline constexpr uint32_t kMassCancelMessage = 2277;             // 1927
inline constexpr uint32_t kSessionChangeMessage = 1145;          // wParam the new session code
// Messages to the stop-loss window for orders the table does not know.
inline constexpr uint32_t kStopLossReturnedNotice = 2122;
inline constexpr uint32_t kStopLoss3233Notice = 2225;
// The session codes of the closing-session return.
inline constexpr int kSessionClosing = 4;
// Order kind value and return code of a PCAS order.
inline constexpr int32_t kPcasOrderKind = 31;
inline constexpr int32_t kPcasReturnCode = 31;
// The first 3233 return code of this set ends the notice.
bool IsAccepted3233Code(int32_t code);

// Message 1182; answers the orders returned.
int ApplyReturnedOrderNotice(const uint8_t* notice, size_t length);
// Message 2224.
int ApplyOrder3233Notice(const uint8_t* notice, size_t length);
// Message 2081: every live order but currency contracts, reason 1854.
int ReturnOrdersAtEndOfDay();
// Message 1131: every live order of the suspended scrip, reason 1522.
int ReturnOrdersOfSuspendedScrip(int32_t scripCode);
// Message 1145: from a trading session (1 to 3) into Closing (4), the
// EOSESS orders but currency contracts, reason 1.
int ReturnOrdersAtClosingSession(int newSessionCode);

// Message 1168: a page of the returned-order download (1170 or 1172).
void ApplyReturnedOrderPage(const uint8_t* page, size_t length);
// Fills the record at the remembered free slot from the entry, state 6; 1.
int StoreReturnedOrderEntry(protocol::OrderDownloadEntry entry, int32_t scripIndex);

// The returned orders window's notice messages (above); true when `message`
// was one of them. `lParam` is the record; unsolicited records are
// ipc::kUmsMessageSize bytes.
bool HandleReturnedOrderMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);
