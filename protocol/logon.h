// The log-on and log-off request and the host's log-on reply (code 1131),
// with the segment letters, segment codes and user categories they carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/byte_reader.h"
#include "protocol/transaction_codes.h"

namespace protocol {

#pragma pack(push, 1)

// Log-on (1131) and log-off (1132) share this layout.
struct TraderLogonRequest {
  int32_t code;      // 1131 log-on, 1132 log-off
  char password[11]; // NUL-terminated, at most 10 characters
  char segment;      // a segment letter naming the set of segments
  int32_t traderId;  // as typed
};
static_assert(sizeof(TraderLogonRequest) == 20);
static_assert(offsetof(TraderLogonRequest, password) == 4);
static_assert(offsetof(TraderLogonRequest, segment) == 15);
static_assert(offsetof(TraderLogonRequest, traderId) == 16);
using TraderLogoffRequest = TraderLogonRequest;

// The host's answer to the log-on request: 552 bytes.
struct TraderLogonReply {
  int32_t code;               // 1131
  int16_t status;             // kLogonAccepted, kLogonPasswordExpired, kLogonNewHostAddresses...
  int16_t unused6;
  int32_t marketStatus;       // 1 to 9
  uint32_t rights;            // the trader's rights word (bit 20: the lending program may be used)
  char logonMessage[40];      // shown when the log-on is refused
  char welcomeText[400];
  uint8_t century;            // of the exchange date (20)
  uint8_t year;               // year less 1900
  uint8_t month;              // 1 to 12
  uint8_t day;
  uint8_t hour;               // host time
  uint8_t minute;
  uint8_t second;
  uint8_t previousYear;       // previous exchange date, year less 1900
  uint8_t previousMonth;
  uint8_t previousDay;
  uint8_t unused466[3];
  uint8_t hostVersion;
  uint8_t hostRelease;
  uint8_t unused471[2];
  char indexShortName[7];     // flagship index, NUL-terminated
  int32_t indexValue;
  uint16_t clearingMemberLimits;  // 1 when command 9131 is offered to the administrator
  int16_t userCategory;       // 0, 5, 10 or 15
  char primaryHost[16];       // read with status 712 or 172
  char secondaryHost[16];
  char multicastAddress[16];
  uint16_t hostPort1;         // status 712 or 172
  uint16_t hostPort2;
  uint16_t oddLotStatus;      // 0 odd-lot market connected; 218 password expired; else not connected.
                              // With status 712 or 172 also the third host port.
  uint16_t indexTrendValue;
  uint8_t unused544[8];
};
static_assert(sizeof(TraderLogonReply) == 552);
static_assert(offsetof(TraderLogonReply, status) == 4);
static_assert(offsetof(TraderLogonReply, marketStatus) == 8);
static_assert(offsetof(TraderLogonReply, rights) == 12);
static_assert(offsetof(TraderLogonReply, logonMessage) == 16);
static_assert(offsetof(TraderLogonReply, welcomeText) == 56);
static_assert(offsetof(TraderLogonReply, century) == 456);
static_assert(offsetof(TraderLogonReply, previousYear) == 463);
static_assert(offsetof(TraderLogonReply, hostVersion) == 469);
static_assert(offsetof(TraderLogonReply, indexShortName) == 473);
static_assert(offsetof(TraderLogonReply, indexValue) == 480);
static_assert(offsetof(TraderLogonReply, clearingMemberLimits) == 484);
static_assert(offsetof(TraderLogonReply, userCategory) == 486);
static_assert(offsetof(TraderLogonReply, primaryHost) == 488);
static_assert(offsetof(TraderLogonReply, secondaryHost) == 504);
static_assert(offsetof(TraderLogonReply, multicastAddress) == 520);
static_assert(offsetof(TraderLogonReply, hostPort1) == 536);
static_assert(offsetof(TraderLogonReply, hostPort2) == 538);
static_assert(offsetof(TraderLogonReply, oddLotStatus) == 540);
static_assert(offsetof(TraderLogonReply, indexTrendValue) == 542);

#pragma pack(pop)

// Log-on reply status (+4).
inline constexpr int16_t kLogonAccepted = 0;
inline constexpr int16_t kLogonEquityFailed = -1;
inline constexpr int16_t kLogonCurrencyFailed = -2;
inline constexpr int16_t kLogonDerivativeFailed = -3;
inline constexpr int16_t kLogonEquityAndDerivativeFailed = -4;
inline constexpr int16_t kLogonCurrencyAndDerivativeFailed = -5;
inline constexpr int16_t kLogonCurrencyAndEquityFailed = -6;
inline constexpr int16_t kLogonPasswordExpired = 218;
inline constexpr int16_t kLogonNewHostAddresses = 712;
inline constexpr int16_t kLogonNewHostAddressesAlt = 172;

// User categories (+486).
inline constexpr int16_t kUserCategoryTrader = 0;
inline constexpr int16_t kUserCategory5 = 5;
inline constexpr int16_t kUserCategory10 = 10;
inline constexpr int16_t kUserCategory15 = 15;

// Trader ids of administrators.
inline constexpr int32_t kAdministratorTraderId = 0;
inline constexpr int32_t kAdministratorTraderIdAlt = 200;
inline constexpr bool IsAdministrator(int32_t traderId) {
  return traderId == kAdministratorTraderId || traderId == kAdministratorTraderIdAlt;
}

// Segments: codes and letters.
inline constexpr int32_t kSegmentEquity = 601;
inline constexpr int32_t kSegmentDerivative = 602;
inline constexpr int32_t kSegmentCurrency = 603;
inline constexpr int32_t kSegmentOddLot = 604;
inline constexpr char kLetterEquity = 'E';
inline constexpr char kLetterDerivative = 'D';
inline constexpr char kLetterCurrency = 'C';
inline constexpr char kLetterOddLot = 'B';

// The segment letter of a log-on or log-off request for the segments asked
// for; the first matching row decides. No segment: no letter (0), and the
// request is not sent.
inline constexpr char LogonSegmentLetter(bool equity, bool derivative, bool currency) {
  if (equity && derivative && currency) return 'A';
  if (equity && currency) return 'G';
  if (derivative && currency) return 'H';
  if (equity && derivative) return 'F';
  if (currency) return 'C';
  if (derivative) return 'D';
  if (equity) return 'E';
  return '\0';
}

// The log-on reply as received: the whole 552 bytes are required. A shorter
// reply is refused rather than read with leftovers standing in for fields.
inline std::optional<TraderLogonReply> ReadTraderLogonReply(std::span<const std::byte> body) {
  ByteReader r(body);
  TraderLogonReply reply{};
  if (!r.ReadRecord(reply)) return std::nullopt;
  return reply;
}

}  // namespace protocol
