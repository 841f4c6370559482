// The workstation messages built by hand from a NARVPlus host message that
// no definition can express: the market picture answer, the limits answers
// and pages with their limit blocks and groups, the order notices the host
// sends on its own (3233, the stop-loss trigger, returned orders, the
// risk-reduction notice), the risk and capital notices, and the order mass
// cancellation. Each builder returns the whole frame (LinkFrameHeader and
// message); counts from the host are bounded by the message (the caller
// refuses a message whose count passes it, see HostFields::Records).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/exchange_clock.h"
#include "gaqd/hosts/workstation_builders.h"

// How a builder turns host instruments, prices and times into the
// workstation's: the segment's contract master and the exchange's offset.
struct HostValueRules {
  std::function<int32_t(int64_t instrument)> scrip;
  // The no-price values give 0.
  std::function<int32_t(int64_t instrument, int64_t price)> price;
  // Divided as it stands (no no-price test).
  std::function<int32_t(int64_t instrument, int64_t price)> rawPrice;
  int32_t utcOffsetSeconds = kDefaultExchangeUtcOffsetSeconds;
};

// A 32-bit host field holding this is not set.
inline constexpr int32_t kHostNotSet32 = INT32_MIN;

// 2111, 284 bytes, from the host's market picture answer 10047.
WorkstationFrame BuildMarketPictureReply(int32_t channel, int32_t orderWord, int16_t status,
                                         std::span<const uint8_t> host, const HostValueRules& rules);

// Limits amounts: 64-bit host amounts in the workstation's whole units.
int32_t HostLimitAmount(int64_t amount);

// 22002 (110 bytes on status 0, else 62) or unsolicited 22001 (64 bytes)
// with the 48-byte limits block of the host's trader limits 10050.
WorkstationFrame BuildTraderLimitsReply(int32_t channel, int16_t status, int32_t parameter, const std::string& text,
                                        int32_t traderId, std::span<const uint8_t> host, bool unsolicited);
// 22012 (62 + 20 per group) or unsolicited 22016 (20 + 20 per group) from
// the host's group limits 10051; at most 25 groups; none on a refusal.
WorkstationFrame BuildGroupLimitsReply(int32_t channel, int16_t status, int32_t parameter, const std::string& text,
                                       std::span<const uint8_t> host, bool unsolicited);
inline constexpr int kMostLimitGroups = 25;
// The scrip limits pages (22005, or 22006 unsolicited; 20 + 12 per entry)
// of the host's scrip limits 10052: entries 1 to 50 on the first page, all
// the rest on a second. `entries` is the bounded record count.
std::vector<WorkstationFrame> BuildScripLimitsPages(int32_t parameter, std::span<const uint8_t> host, int entries,
                                                    bool unsolicited);
inline constexpr int kScripLimitsFirstPage = 50;

// 3233, 80 bytes: an order the host changed on its own.
int32_t Reason3233(int hostStatus);
struct Notice3233Inputs {
  int32_t scripCode = 0;
  int32_t firstWord = 0;
  int32_t secondWord = 0;
  int hostStatus = 0;
  int64_t hostValue = 0;
  ExchangeDateTime time;
};
WorkstationFrame BuildNotice3233(const Notice3233Inputs& in);

// 1853 (1856 for host status 235), 48 bytes: one returned order.
struct ReturnOrderInputs {
  int32_t scripCode = 0;
  int64_t orderId = 0;
  int32_t firstWord = 0, secondWord = 0, thirdWord = 0;
  uint16_t hostByte = 0;
};
WorkstationFrame BuildReturnOrderNotice(int hostStatus, const ReturnOrderInputs& in);

// 2507, 76 bytes: a stop-loss order was triggered.
struct StopLossTriggerInputs {
  int32_t scripCode = 0;
  int64_t orderId = 0;
  int32_t price = 0;
  int32_t quantity = 0, secondQuantity = 0;
  int32_t orderWord = 0;
  char kindLetter = 'E', sideLetter = 'E';
  ExchangeDateTime time;
  std::string clientId;
  uint16_t word = 0;
  uint16_t retention = 0;
  int64_t hostValue = 0;
};
WorkstationFrame BuildStopLossTrigger(const StopLossTriggerInputs& in);

// 1920, 176 bytes: a risk-reduction notice on an order.
struct RrmNoticeInputs {
  int32_t scripCode = 0;
  int32_t price = 0;
  int32_t quantity = 0;
  int32_t firstWord = 0, secondWord = 0;
  int32_t segmentCode = 1;  // 1, 2 or 4
  int hostStatus = 0;
  int16_t retention = 0;
  int64_t orderId = 0;
  ExchangeDateTime time;
  char kindLetter = 'E';
  std::string clientId;
};
WorkstationFrame BuildRrmNotice(const RrmNoticeInputs& in);

// 1921, 176 bytes: the position-limit and regulatory notices of kind 1 to 5
// from the host's risk notice 10033 (kinds 1 to 4) or capital notices
// 10048, 10049 (kind 5); `segment` 1, 2 or 3.
WorkstationFrame BuildPositionLimitNotice(int kind, std::span<const uint8_t> host, int segment, int32_t utcOffset);

// 24004 and 1528, 104 bytes each; `segment` 1, 2 or 3.
WorkstationFrame BuildBrokerSuspension(int segment, const ExchangeDateTime& time);
WorkstationFrame BuildMemberReactivation(int segment, int32_t traderId);

// 1922, 168 bytes, from the host's capital notice 10048 (administrator) or
// 10049 (trader); `segment` 1, 2 or 3.
WorkstationFrame BuildCapitalInfo(std::span<const uint8_t> host, int segment, int32_t utcOffset);

// 1927, 64 + 16 per entry: the host's mass cancellation 10122 (its spared
// orders, `entries` bounded) or event 10308 (no entries); `segment` 1, 2, 4.
WorkstationFrame BuildMassCancellation(std::span<const uint8_t> host, int segment, int entries,
                                       const HostValueRules& rules);
