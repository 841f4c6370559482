// The entries of the administrators' action log ".adl" (protocol/
// admin_log_file.h gives the header and where each section starts), as
// dorvik32 prints them. A stored password never leaves the decoder: the
// password columns hold only an empty text, "-" or eight '*'.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "protocol/admin_log_file.h"

namespace dorvik {

#pragma pack(push, 1)
struct TrdWiseLmtLog {
  int32_t traderId;
  char alias[12];
  // unrestRights, activeStatus, oddlot, basket, reserveFld20, stoploss,
  // sixASevenA, memQuery, reserveFld24, auction, blockDeal, scripMasDnload,
  // reserveFld28, clientRectify, reserveFld30, unrestQtyLmt, unrestGroupLmt
  char flags[17];
  uint8_t hour, minute, second;
  uint8_t day, month, year;
  uint8_t reserved39[3];
  int16_t actionCode;
  uint8_t reserved44[2];
  // grossBuy, grossSell, netVal, netBuyQty, netSellQty, singleOrdQty, singleOrdVal
  int32_t limits[7];
  char replyText[48];
};
struct SCWiseLmtLog {
  int32_t traderId;
  int32_t scripCode;
  int32_t buyLimit;
  int32_t sellLimit;
  char scripId[12];
  uint8_t hour, minute, second;
  uint8_t day, month, year;
  uint8_t reserved34[2];
  int16_t actionCode;
  uint8_t reserved38[2];
  char replyText[48];
};
struct GrpWiseLmtLog {
  int32_t traderId;
  double buyLimit;  // lakhs
  double sellLimit;
  uint8_t hour, minute, second;
  uint8_t day, month, year;
  char groupName[3];
  char replyText[48];
  uint8_t reserved77[3];
  int16_t actionCode;
  uint8_t reserved82[2];
};
struct GenActLog {
  int32_t traderId;  // -1 all traders, 0 the administrator himself
  char operation[20];
  char oldPassword[11];
  char newPassword[11];
  uint8_t hour, minute, second;
  uint8_t day, month, year;
  char replyText[48];
};
#pragma pack(pop)

static_assert(sizeof(TrdWiseLmtLog) == protocol::kAdminLogEntrySize[0]);
static_assert(offsetof(TrdWiseLmtLog, hour) == 33);
static_assert(offsetof(TrdWiseLmtLog, actionCode) == 42);
static_assert(offsetof(TrdWiseLmtLog, limits) == 46);
static_assert(offsetof(TrdWiseLmtLog, replyText) == 74);
static_assert(sizeof(SCWiseLmtLog) == protocol::kAdminLogEntrySize[1]);
static_assert(offsetof(SCWiseLmtLog, actionCode) == 36);
static_assert(offsetof(SCWiseLmtLog, replyText) == 40);
static_assert(sizeof(GrpWiseLmtLog) == protocol::kAdminLogEntrySize[2]);
static_assert(offsetof(GrpWiseLmtLog, groupName) == 26);
static_assert(offsetof(GrpWiseLmtLog, actionCode) == 80);
static_assert(sizeof(GenActLog) == protocol::kAdminLogEntrySize[3]);
static_assert(offsetof(GenActLog, hour) == 46);
static_assert(offsetof(GenActLog, replyText) == 52);

enum AdminLogSection : int { kTraderLimits = 0, kScripLimits, kGroupLimits, kGeneralActivities };

// The flags by their place in TrdWiseLmtLog::flags.
enum TraderFlag : int {
  kUnrestRights, kActiveStatus, kOddlot, kBasket, kReserveFld20, kStoploss, kSixASevenA, kMemQuery, kReserveFld24,
  kAuction, kBlockDeal, kScripMasDnload, kReserveFld28, kClientRectify, kReserveFld30, kUnrestQtyLmt, kUnrestGroupLmt,
};

// One entry of any section, its texts bounded and its reply cut at the first
// carriage return or line feed.
struct AdminLogEntry {
  int32_t traderId = 0;
  int hour = 0, minute = 0, second = 0;
  int16_t actionCode = 0;
  std::string reply;
  // Trader limits.
  std::string alias;  // at most 11 characters
  std::array<char, 17> flags{};
  std::array<int32_t, 7> limits{};
  // Scrip-wise and group-wise limits.
  int32_t scripCode = 0, buyQty = 0, sellQty = 0;
  std::string scripId, groupName;
  double buyValue = 0, sellValue = 0;
  // General activities.
  std::string operation, oldPasswordColumn, newPasswordColumn;
};

// One entry of `section` from its whole record.
AdminLogEntry DecodeAdminLogEntry(AdminLogSection section, std::span<const uint8_t> record);

// A password column: an empty or "-" text as it is, any other as "********".
std::string PasswordColumn(const char* field, size_t width);

}  // namespace dorvik
