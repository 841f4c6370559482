// Files for the report printer that no program of the suite writes, built
// byte by byte at the offsets of their layouts, apart from any program's
// structs: the older 132-byte trade and broker query records, the lending
// scheme's 142-byte ones, 144-byte lending records with side 'L', kdp's 144-
// and 160-byte records, headers of any type and date, and partial trailing
// records. The same builders are the golden records of the writers' and the
// readers' tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testexchange {

// Little-endian fields at their offsets in a zero-filled record.
struct RecordBytes {
  std::vector<uint8_t> b;
  explicit RecordBytes(size_t n) : b(n, 0) {}
  RecordBytes& I32(size_t at, int64_t v);
  RecordBytes& U16(size_t at, uint32_t v);
  RecordBytes& I64(size_t at, int64_t v);
  RecordBytes& Text(size_t at, std::string_view text);  // the bytes as given, no NUL added
  RecordBytes& Byte(size_t at, char c);
};

struct FileHeaderFields {
  char type = 'V';   // 'V', 'N' or 'B'
  char kind = 'T';   // 'T' trades, 'B' broker query
  int32_t memberId = 1001;
  int32_t traderId = 101;
  int day = 16, month = 12, year = 2026;
  int hour = 15, minute = 31, second = 2;
};
std::vector<uint8_t> FileHeaderBytes(const FileHeaderFields& h);  // 24 bytes

// The record layouts by size: trades 132 ('N'), 142 ('B'), 144 ('V', and
// 'N' in a lending scheme's file); broker query 132 ('N'), 142 ('B'), 160.
enum class TradeLayout { k132, k142, k144 };
enum class BrokerQueryLayout { k132, k142, k160 };

struct TradeFields {
  int32_t scripCode = 500010;
  std::string scripId = "SCRIP";
  uint32_t tradeNumber = 1;
  int32_t rate = 10000;            // paise; ten-thousandths of a rupee in 142-byte records
  int32_t quantity = 10;
  int32_t confirmationWord = 0;    // 144: +28; 132 and 142: the counter broker
  int32_t secondWord = 0;          // 144: +32; 132 and 142: the counter trader
  std::string time = "10:00:00";
  std::string date = "2026/12/16";
  std::string orderTime = "2026-12-16:09:59:59";  // 144 only
  std::string clientId = "C1001";
  char side = 'B';
  char kind = 'L';
  int64_t orderNumber = 1000000001;
  std::string clientTypeName = "CLIENT";  // 144; the inst id of 132
  std::string isin = "INE000A01011";      // 144
  std::string group = "A";                // 144
  uint16_t settlementNumber = 245;        // 144
  int32_t financialYear = 2026;           // 144
  int8_t lendingDays = 0;                 // 142
  std::string settlementFyear;            // 142
};
std::vector<uint8_t> TradeRecordBytes(TradeLayout layout, const TradeFields& t);

struct BrokerQueryFields {
  uint32_t firstWord = 0;
  int32_t traderId = 101;          // the second word
  int32_t scripCode = 500010;
  std::string scripId = "SCRIP";
  int32_t rate = 20000;
  int32_t quantity = 5;
  int32_t confirmationWord = 0;    // 160: +32/+36; 142: the counter broker and trader
  int32_t secondConfirmationWord = 0;
  std::string time = "11:00:00";
  std::string date = "2026/12/16";
  std::string orderTime = "2026-12-16:10:59:59";  // 160
  std::string clientId = "C1001";
  int64_t orderNumber = 2000000001;
  char kind = 'L';
  char side = 'B';
  uint32_t tradeNumber = 8001;
  std::string clientTypeName = "CLIENT";  // 160; the inst id of 132
  std::string isin = "INE000A01011";      // 160
  std::string group = "A";                // 160
  uint16_t settlementNumber = 245;        // 160
  int32_t financialYear = 2026;           // 160
  int8_t lendingDays = 0;                 // 142
  std::string settlementFyear;            // 142
};
std::vector<uint8_t> BrokerQueryRecordBytes(BrokerQueryLayout layout, const BrokerQueryFields& q);

// A quote log record "Qo..." (126 bytes): a two-sided quote, written by no
// program of the suite. Texts fill their fields (the reply may take all 40
// bytes, no NUL).
struct QuoteLogFields {
  int32_t scripCode = 500010;
  int32_t bidQuantity = 100, bidRevealedQty = 50, bidRate = 12345;
  int32_t offerQuantity = 200, offerRevealedQty = 0, offerRate = 12400;
  int64_t quoteId = 3000000001;
  int16_t bidClientType = 0, offerClientType = 0;
  int hour = 9, minute = 15, second = 30;
  int16_t actionCode = 1;
  std::string bidClientId = "C1001", offerClientId = "C1002", scripId = "SCRIP";
  std::string replyMessage = "QUOTE ACCEPTED";
};
std::vector<uint8_t> QuoteLogRecordBytes(const QuoteLogFields& q);

// An order log record (kdp's 136-byte layout, or its first 112 bytes for
// files dated before 22 November 2003) and a consolidated order record (142
// bytes, the trader id at +4).
struct OrderLogFields {
  int32_t traderId = 101;  // consolidated records
  int32_t scripCode = 500010;
  int32_t quantity = 100, revealedQty = 0;
  int32_t limitRate = 12345, triggerRate = 0, stopLossLimitRate = 0;
  int64_t orderNumber = 1001LL * 100000000000000LL + 1;
  int16_t retention = 3, clientType = 0, newClientType = 0;
  char orderType = 'L', side = 'B';
  int hour = 9, minute = 30, second = 0;
  int day = 15, month = 12, year = 26;
  int16_t eventCode = 1;
  std::string clientId = "C1001", scripId = "SCRIP", message = "ORDER ACCEPTED", newClientId;
  int32_t tradeId = 0;
  char recordKind = 'N';
  std::string timeText = "09:30:00";  // consolidated records
  std::string dateText = "15/12/2026";
};
std::vector<uint8_t> OrderLogRecordBytes(const OrderLogFields& o, bool oldLayout = false);
std::vector<uint8_t> ConsolidatedOrderRecordBytes(const OrderLogFields& o);

// An admin trade record: the old 144-byte layout, the 168-byte layout of
// files dated before 24 July 2010, kdp's 176-byte layout.
enum class AdminTradeLayout { k144, k168, k176 };
struct AdminTradeFields {
  int32_t memberId = 1001, traderId = 101, scripCode = 500010;
  std::string scripId = "SCRIP";
  int32_t tradeId = 9001, rate = 12345, quantity = 10, counterBrokerId = 0, counterTraderId = 0;
  std::string time = "10:15:20", date = "2026/12/15";
  std::string orderTimeStamp = "2026-12-15:10:15:19";  // 168 and 176
  std::string clientId = "C1001";
  char side = 'B', orderType = 'L';
  int64_t orderNumber = 1001LL * 100000000000000LL + 101LL * 100000000000LL + 42;
  std::string instId = "CLIENT", scripText = "INE000A01011";
  int32_t value120 = 77;                           // 144
  int32_t settlementType = 1, settlementNumber = 245;  // 168 and 176
  std::string scripGroup = "A";
  int64_t adminRowValue = 123456789012LL;          // 176
};
std::vector<uint8_t> AdminTradeRecordBytes(AdminTradeLayout layout, const AdminTradeFields& a);

// An entry of the administrator's pending-order deletion log (142 bytes).
struct AdminDeletionFields {
  int32_t scripCode = 500010;
  int32_t values[4] = {100, 50, 12345, 0};
  int64_t orderNumber = 1001LL * 100000000000000LL + 7;
  int16_t retention = 3, clientType = 0;
  char orderType = 'L', side = 'S';
  int hour = 11, minute = 5, second = 9;
  std::string clientId = "C1001", scripId = "SCRIP", text = "DELETED BY ADMIN";
  int32_t rowValue110 = 101;
  int64_t rowValue134 = 5000000001LL;
};
std::vector<uint8_t> AdminDeletionRecordBytes(const AdminDeletionFields& d);

// An administrators' action log ".adl": the 36-byte header of member,
// counts and date, then `counts` entries of each section (trader limits,
// scrip-wise, group-wise, general activities), built at their offsets. The
// general activities hold password texts an outside file may carry
// ("CHANGE PASSWORD" with "oldpw1"/"newpw1", "RESET PASSWORD" with "-" and
// "newpw2"), so a report can be held to never print them.
struct AdminLogPlan {
  int32_t memberId = 1001;
  std::array<int32_t, 4> counts{2, 2, 2, 3};
  int day = 15, month = 12, year = 2026, hour = 17, minute = 30, second = 5;
  std::vector<uint8_t> Bytes() const;
};
// One entry of each section, at their offsets.
std::vector<uint8_t> TraderLimitsLogEntry(int32_t traderId, int hour, int minute, int second, int16_t actionCode,
                                          std::string_view alias, std::string_view reply);
std::vector<uint8_t> GeneralActivityLogEntry(int32_t traderId, std::string_view operation, std::string_view oldPassword,
                                             std::string_view newPassword, int hour, int minute, int second,
                                             std::string_view reply);

// The golden records both sides check: kdp's writers must write exactly
// these bytes from their inputs, and dorvik must read these fields back.
// The day's equity trade of member 1001, trader 101 on 15-12-2026.
TradeFields GoldenDayTrade();
// A downloaded broker query record of 12-12-2026, every text field full.
BrokerQueryFields GoldenBrokerQuery();
// The header of member 1001, trader 101, 15-12-2026 at 10:20:30.
FileHeaderFields GoldenHeader(char type, char kind);

// A header, its records and `partialBytes` of one more record ('x').
std::vector<uint8_t> ReportFileBytes(const FileHeaderFields& header, const std::vector<std::vector<uint8_t>>& records,
                                     size_t partialBytes = 0);
bool WriteReportFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The samples kdp-gen-files writes, each a whole file: `records` records
// from `first`, then `partialBytes` of a cut one.
struct ReportFilePlan {
  std::string what;   // "lending", "lending-144", "munto-ct", "munto-bt", "old-trades", "broker-query-132", "broker-query-142", "broker-query-160",
                      // "broker-query-sbin", "munto-cb", "munto-bb", "quote-log",
                      // "order-log" (with rectification and stop-loss events), "consolidated-orders",
                      // "admin-trades" (kind 'A': 'N' and 144 bytes before 22 May 2009, else 'V' and 168 bytes
                      // before 24 July 2010, else 176), "admin-deletion-log" ('J','J'),
                      // "admin-log" ("Ad...adl", `records` entries a section), "lending-admin-log" ("SAd...adl"),
                      // the MUNTO text files "munto-cft" ("CTL....CFT"), "munto-breakup" ("CBrkUp....DAT"),
                      // "munto-trader-limits" ("CTrdLim....trd"), "munto-scrip-limits" ("CTrdLim....tsl")
  FileHeaderFields header;
  int records = 2;
  size_t partialBytes = 0;
  int32_t scripCode = 500010;
  char noticeLetter = 'X';  // the auction files' notice number "<letter>01/2026" ('S': the lending scheme's)
};
// The file's bytes and its usual name ("STRddmmyy.Bnn" for the lending
// scheme's, "CTddmmyy.Bnn" and "BTddmmyy.Bnn" for MUNTO trades, "Trddmmyy.Bnn", "Brddmmyy.BIN" or "Brddmmyy.SBIN" for the others, "Qoddmmyy" member "." trader for a quote log); empty bytes
// for an unknown `what`.
struct GeneratedReportFile {
  std::string name;
  std::vector<uint8_t> bytes;
};
GeneratedReportFile GenerateReportFile(const ReportFilePlan& plan);

}  // namespace testexchange
