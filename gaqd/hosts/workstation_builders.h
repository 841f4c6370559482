// The workstation messages the NARVPlus side writes by hand, where no
// definition describes the form the workstation expects: the log-on answer,
// the order-rate notice, status answers, download end markers, trade
// notifications of fills, order answers and refusals for a segment that is
// not connected, log-off answers. Each builder returns the whole frame
// (LinkFrameHeader and message); the links send and log it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/exchange_clock.h"

using WorkstationFrame = std::vector<uint8_t>;

// Host times: nanoseconds since 1970 UTC, shown at the exchange's offset.
ExchangeDateTime HostTimeAtExchange(int64_t nanoseconds, int32_t utcOffsetSeconds);

// Host prices: 64-bit fixed point; the three "no price" values give 0.
bool IsNoPrice(int64_t price);
int32_t HostPriceToWorkstation(int64_t price, bool currency);


struct LogonResponseInputs {
  int32_t channel = 0;
  bool success = false;
  int16_t status = 0;
  std::string text;          // a failure's text; empty gives "Unable to connect to NARVPlus"
  bool extended = true;      // the slot's log-on state 7: the 552-byte form
  ExchangeDateTime hostTime; // of the first enabled segment's log-on answer
  uint16_t olderHostValue = 1;
  int32_t messageTag = 0;
};
// 1131: 560 bytes (488 outside the extended form).
WorkstationFrame BuildLogonResponse(const LogonResponseInputs& in);

// 9051, 28 bytes.
WorkstationFrame BuildOrderRate(int32_t rate, int32_t secondValue, int16_t sessionMode, int16_t segmentMask);
// The equity pacing delay an order rate gives; `current` when the rate leaves it unchanged.
int32_t PacingDelayForRate(int32_t rate, int32_t current);

// A status answer to a pending request: 18 bytes.
WorkstationFrame BuildQueryReply(int32_t channel, int32_t code, int16_t status, int32_t orderWord);

// The end marker of a download: 1520 (or 50005), 20 bytes.
WorkstationFrame BuildDownloadOver(int32_t code, int32_t count, int32_t lastWord);

// The answer to a password change (1133, 1134) or reset (1135): 58 bytes.
WorkstationFrame BuildPasswordChangeReply(int32_t channel, int32_t code, int16_t status, const std::string& hostText,
                                          int32_t orderWord);

// The order answer 1025 (144 bytes) the gateway writes itself.
struct OrderResponseInputs {
  int32_t channel = 0;
  int32_t orderWord = 0;
  int16_t status = 0;
  int32_t secondWord = 0;
  int64_t hostOrderId = 0;
  ExchangeDateTime time;
  char actionLetter = 0, sideLetter = 0, kindLetter = 0;
  std::string text;
  int32_t hostWord = 0;
};
WorkstationFrame BuildOrderResponse(const OrderResponseInputs& in);
// The order answer for a segment whose link is not enabled.
WorkstationFrame BuildOrderNotConnected(int32_t channel, int32_t orderWord, int segment);
// The market picture answer 2111 (284 bytes) for a segment whose link is not enabled.
WorkstationFrame BuildMarketPictureNotConnected(int32_t channel, int32_t requestWord);

// One fill as the trade confirmation 1521 (100 bytes).
struct TradeNotificationInputs {
  int32_t scripCode = 0;
  int32_t tradeNumber = 0;
  int32_t price = 0;
  int32_t quantity = 0;
  int32_t figure = 0;
  ExchangeDateTime time;
  std::string clientId;
  char kindLetter = 'L';
  char sideLetter = 'E';
  int64_t hostOrderId = 0;
  int32_t orderWord = 0;
  bool matched = false;
  bool spread = false;  // a spread contract's fill
  uint16_t lastWord = 0;
};
// The trade flags at entry offset 76: the spread bit (32) only for a spread
// contract, so a plain fill is the same trade as its broadcast (one booking,
// counted in positions); bit 1 when the fill matched a pending request.
WorkstationFrame BuildTradeNotification(const TradeNotificationInputs& in);

// 1132 answers: the trader's log-off (64 bytes) and the forced log-off notice (58 bytes).
WorkstationFrame BuildLogoff1(int32_t channel, int32_t messageTag);
WorkstationFrame BuildLogoff2(int16_t status);

// The administrator's trade download answer (60 bytes).
WorkstationFrame BuildAdminQueryReply(int32_t channel, int32_t code, int16_t status, int32_t subKind);

// One order of an order download, a returned order or a trade, in the
// workstation's units.
struct OrderRecord {
  int32_t scripCode = 0;
  int64_t orderId = 0;
  int32_t price = 0;
  int32_t secondPrice = 0;  // returned stop-loss orders: the trigger price
  int32_t thirdPrice = 0;
  int32_t quantity = 0;
  int32_t secondQuantity = 0;
  int32_t retention = 0;
  int32_t hostWord = 0;
  char kindLetter = 'E';
  char sideLetter = 'E';
  ExchangeDateTime time;
  std::string clientId;
  int16_t hostByte = 0;
  int64_t hostValue = 0;
};

// Retention from the host's time in force: 3 gives 0, 7 gives 1, any other 2.
int32_t RetentionOf(int timeInForce);

// One page of an order download: 1092 or 1094 (74-byte entries), or 1311 for
// an administrator (84-byte entries, after the page's parameter word).
WorkstationFrame BuildPendingOrdersPage(int32_t code, const std::vector<OrderRecord>& entries,
                                        int32_t pageParameter = 0);
// One page of the stop-loss order download (1097): at most 11 entries of
// 70 bytes, the layout of the returned stop-loss order's entry.
WorkstationFrame BuildStopLossDownloadPage(const std::vector<OrderRecord>& entries);
// One returned order (1170, 90 bytes) or returned stop-loss order (1173, 86 bytes).
WorkstationFrame BuildReturnedOrder(int32_t code, const OrderRecord& r);

// The administrator's record of a trade (50010, or 50004 in a download), 140 bytes.
WorkstationFrame BuildAdminTradeNotice(std::span<const uint8_t> host, int32_t scripCode, int32_t price,
                                       bool download, int32_t reference, const ExchangeDateTime& tradeTime);

// Order notices made from a host answer: the immediate-or-cancel remainder
// cancelled (1531, 36 bytes) and a market order become a limit order (1530, 32 bytes).
WorkstationFrame BuildIocCancelled(int32_t scripCode, int64_t orderId, int32_t secondWord, int32_t orderWord);
WorkstationFrame BuildMarketToLimit(int32_t scripCode, int64_t orderId, int32_t orderWord, int32_t price);

// The limits answers without a limits block: the trader limits refusal
// (22002, 62 bytes), the group limits answer with no groups (22012, 62
// bytes), the scrip limits status (22005, 58 bytes), and the end of a limits
// download (20 bytes).
WorkstationFrame BuildTraderLimitsStatus(int32_t channel, int16_t status, int32_t parameter, const std::string& text,
                                         int32_t traderId);
WorkstationFrame BuildGroupLimitsStatus(int32_t channel, int16_t status, int32_t parameter, const std::string& text);
WorkstationFrame BuildScripLimitsStatus(int32_t channel, int16_t status, int32_t parameter, const std::string& text);
// The administrator's scrip limits answer (22003, 60 bytes): status, a zero
// half-word, the administrator's parameter word and the text.
WorkstationFrame BuildAdminScripLimitsStatus(int32_t channel, int16_t status, int32_t parameter, const std::string& text);
WorkstationFrame BuildLimitsEnd(int32_t code, int32_t count, int32_t parameter);
