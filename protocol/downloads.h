// The start-of-day download messages: the download request, the answers that
// every download step checks, the end-of-download notice, the limits and
// error-code answers, and the small requests of the log-on time.
//
// Every answer starts with its i32 code and an i16 status at +4 (0 success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "protocol/byte_reader.h"
#include "protocol/transaction_codes.h"

namespace protocol {

#pragma pack(push, 1)

// A download request of one kind and segment (12 bytes).
struct DownloadRequest {
  int32_t code;          // 1092, 1094, 1095, 1097, 1170 or 1173
  uint8_t startHour;     // trade start time: 0 except in the personal download of trades
  uint8_t startMinute;
  uint8_t startSecond;
  char segmentLetter;    // 'E', 'D', 'C' or 'B'; 0 in the personal download
  int32_t segment;       // 601..604; in the personal download the sub-trader word
};
static_assert(sizeof(DownloadRequest) == 12);
static_assert(offsetof(DownloadRequest, startHour) == 4);
static_assert(offsetof(DownloadRequest, segmentLetter) == 7);
static_assert(offsetof(DownloadRequest, segment) == 8);

// The head of the answer to a download request; the first 10 bytes are what
// the message screen is given as the reply.
struct DownloadReply {
  int32_t code;
  int16_t status;   // 0 accepted; -1 a failure a retry may cure; 361..365 cannot be done; else fatal
  int32_t segment;
};
static_assert(sizeof(DownloadReply) == 10);
static_assert(offsetof(DownloadReply, status) == 4);
static_assert(offsetof(DownloadReply, segment) == 6);

// Unsolicited 1520: the end of a download step (12 bytes).
struct DownloadOverNotice {
  int32_t code;     // 1520
  int32_t count;    // records sent; -1, -2, -3: the currency, derivative, equity download failed
  int32_t segment;
};
static_assert(sizeof(DownloadOverNotice) == 12);
static_assert(offsetof(DownloadOverNotice, count) == 4);
static_assert(offsetof(DownloadOverNotice, segment) == 8);

// The 8-byte trader limits request {22002, segment}.
struct TraderLimitsRequest {
  int32_t code;
  int32_t segment;
};
static_assert(sizeof(TraderLimitsRequest) == 8);

// The trader limits answer (22002, 102 bytes).
struct TraderLimitsDownloadReply {
  int32_t code;
  int16_t status;
  int32_t segment;
  char statusText[56];
  int32_t rights;
  int32_t secondLimitWord;
  int32_t grossBuyLimit;        // lakhs
  int32_t grossSellLimit;       // lakhs
  int32_t netValueLimit;        // -1 no limit
  int32_t netBuyQuantityLimit;  // per scrip; -1 no limit
  int32_t netSellQuantityLimit;
  int32_t singleOrderQuantityLimit;
  int32_t singleOrderValueLimit;  // -1 none
};
static_assert(sizeof(TraderLimitsDownloadReply) == 102);
static_assert(offsetof(TraderLimitsDownloadReply, segment) == 6);
static_assert(offsetof(TraderLimitsDownloadReply, statusText) == 10);
static_assert(offsetof(TraderLimitsDownloadReply, rights) == 66);
static_assert(offsetof(TraderLimitsDownloadReply, grossBuyLimit) == 74);
static_assert(offsetof(TraderLimitsDownloadReply, netValueLimit) == 82);
static_assert(offsetof(TraderLimitsDownloadReply, singleOrderValueLimit) == 98);

struct GroupLimitEntry {
  char name[4];  // NUL-terminated
  int64_t buyValueLimit;
  int64_t sellValueLimit;
};
static_assert(sizeof(GroupLimitEntry) == 20);

// The group-wise limits answer (22012, 554 bytes). Bytes 10 to 49 are not read.
struct GroupLimitsDownloadReply {
  int32_t code;
  int16_t status;
  int32_t segment;
  uint8_t unread10[40];
  int32_t count;
  GroupLimitEntry entries[25];
};
static_assert(sizeof(GroupLimitsDownloadReply) == 554);
static_assert(offsetof(GroupLimitsDownloadReply, segment) == 6);
static_assert(offsetof(GroupLimitsDownloadReply, count) == 50);
static_assert(offsetof(GroupLimitsDownloadReply, entries) == 54);

struct ErrorCodeEntry {
  int16_t code;
  uint8_t unread2[2];
  char text[24];
};
static_assert(sizeof(ErrorCodeEntry) == 28);

// The error codes answer (1192, 992 bytes). Bytes 8 to 11 are not read.
struct ErrorCodesDownloadReply {
  int32_t code;
  int16_t status;
  int16_t count;
  uint8_t unread8[4];
  ErrorCodeEntry entries[35];
};
static_assert(sizeof(ErrorCodesDownloadReply) == 992);
static_assert(offsetof(ErrorCodesDownloadReply, count) == 6);
static_assert(offsetof(ErrorCodesDownloadReply, entries) == 12);

// NewsHeadlineDownloadRequest (1124) and ErrorCodesDownloadRequest (1192).
struct SubTraderRequest {
  int32_t code;
  uint32_t subTrader;  // the sub-trader id in the upper 16 bits, 0 in the lower
};
static_assert(sizeof(SubTraderRequest) == 8);
using NewsHeadlineDownloadRequest = SubTraderRequest;
using ErrorCodesDownloadRequest = SubTraderRequest;

struct CircuitFilterEntry {
  int32_t scripCode;
  int32_t lowerFilter;
  int32_t upperFilter;
};
static_assert(sizeof(CircuitFilterEntry) == 12);

#pragma pack(pop)

// The word that carries the sub-trader id: its low 16 bits in the high half.
inline constexpr uint32_t SubTraderWord(uint32_t subTraderId) { return (subTraderId & 0xFFFFu) << 16; }

// Offsets of answers whose full length the workstation does not rely on.
inline constexpr std::size_t kReplyStatusOffset = 4;         // i16, every answer
inline constexpr std::size_t kPageCountOffset = 4;           // i32 record count of a download page
inline constexpr std::size_t kBrokerQueryTextOffset = 12;    // 1096 answer: text shown when the status is not 0
inline constexpr std::size_t kAdminTradeReplyCopyLength = 52;  // 50004 answer: bytes copied to the message screen
inline constexpr std::size_t kLocationIdTextOffset = 12;     // 1198: status text
inline constexpr std::size_t kLocationIdTextWidth = 40;      // up to the id at 52
inline constexpr std::size_t kLocationIdValueOffset = 52;    // 1198: i64 location id
inline constexpr std::size_t kLogonEndFinancialYearOffset = 12;  // 1184: i32 FinancialYear when status 0
inline constexpr std::size_t kLogonEndMarketWatchWordOffset = 16;  // 1184: i32 kept for the market watch
inline constexpr std::size_t kHftUmsStatusOffset = 16;       // 9051: i16 HFT status
inline constexpr std::size_t kHftUmsSegmentOffset = 18;      // 9051: i16 segment (1, 2 or 4)
inline constexpr std::size_t kCircuitFilterCountOffset = 4;  // 1098: i32 count
inline constexpr std::size_t kCircuitFilterEntriesOffset = 8;
inline constexpr std::size_t kPersonalDownloadStatusOffset = 8;  // 1195 answer: i16 that must be 0

// The status of any answer, when the answer is long enough to hold one.
inline std::optional<int16_t> ReplyStatus(std::span<const std::byte> body) {
  return ByteReader(body).At<int16_t>(kReplyStatusOffset);
}

inline std::optional<DownloadReply> ReadDownloadReply(std::span<const std::byte> body) {
  ByteReader r(body);
  DownloadReply reply{};
  if (!r.ReadRecord(reply)) return std::nullopt;
  return reply;
}

inline std::optional<DownloadOverNotice> ReadDownloadOverNotice(std::span<const std::byte> body) {
  ByteReader r(body);
  DownloadOverNotice notice{};
  if (!r.ReadRecord(notice)) return std::nullopt;
  return notice;
}

// The entries a group-wise limits answer really holds, bounded by its
// capacity and its length; nullopt when the count cannot be trusted.
inline std::optional<std::size_t> GroupLimitsEntryCount(std::span<const std::byte> body) {
  auto count = ByteReader(body).At<int32_t>(offsetof(GroupLimitsDownloadReply, count));
  if (!count) return std::nullopt;
  return BoundedCount(*count, offsetof(GroupLimitsDownloadReply, entries), sizeof(GroupLimitEntry),
                      body.size(), 25);
}

inline std::optional<std::size_t> ErrorCodesEntryCount(std::span<const std::byte> body) {
  auto count = ByteReader(body).At<int16_t>(offsetof(ErrorCodesDownloadReply, count));
  if (!count) return std::nullopt;
  return BoundedCount(*count, offsetof(ErrorCodesDownloadReply, entries), sizeof(ErrorCodeEntry),
                      body.size(), 35);
}

// A circuit-filter page has no fixed capacity: its entries are bounded by
// the length it arrived with.
inline std::optional<std::size_t> CircuitFilterEntryCount(std::span<const std::byte> body) {
  auto count = ByteReader(body).At<int32_t>(kCircuitFilterCountOffset);
  if (!count) return std::nullopt;
  const std::size_t room = body.size() > kCircuitFilterEntriesOffset
                               ? (body.size() - kCircuitFilterEntriesOffset) / sizeof(CircuitFilterEntry)
                               : 0;
  return BoundedCount(*count, kCircuitFilterEntriesOffset, sizeof(CircuitFilterEntry), body.size(), room);
}

}  // namespace protocol
