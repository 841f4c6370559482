// The admin trade CSV log: one line per stored or rectified admin trade in
// "<Export>\<member>AD2TR<day><part>.csv", parts of at most 200 MiB, each
// starting with the header line; the files of an earlier day are renamed
// "AD1TR" at the next day's first administrator log-on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "workstation/trades/pipeline/other_bookings.h"

inline constexpr uint64_t kAdminTradeCsvPartLimit = 209'715'200;  // 200 MiB
inline constexpr std::string_view kAdminTradeLoggingFailedText =
    "Trade Logging Failed,Please Close Admin CSV File If Open And Try Again!";
inline constexpr std::string_view kAdminTradeLoggingCaption = "Admin Trade Logging";

// RectFlag values.
inline constexpr int kRectFlagTrade = 11;
inline constexpr int kRectFlagRectification = 12;
inline constexpr int kRectFlagAccepted = 17;
inline constexpr int kRectFlagRejected = 18;

// What a line takes from the scrip master.
struct AdminTradeScripFacts {
  std::string scripId;
  std::string isin;
  std::string group;
  char instrumentKind = 'E';
};

std::string AdminTradeCsvHeader();
// 17 for status "A", 18 for "R"; otherwise 12 for a rectification line, else 11.
int AdminTradeRectFlag(const AdminTradeRecord& trade, bool rectificationLine);
// The data line of one trade (texts guarded for spreadsheets). `fullReserve`:
// the site setting ADMINFILESETTING is 'Y' (the deal code is written).
std::string AdminTradeCsvLine(int32_t memberId, const AdminTradeRecord& trade, const AdminTradeScripFacts& scrip,
                              int rectFlag, bool fullReserve);

// "<folder>/<member>AD2TR<day><part>.csv".
std::filesystem::path AdminTradeCsvPath(const std::filesystem::path& folder, int32_t memberId, int day, int part);

struct AdminTradeCsvState {
  std::filesystem::path folder;
  int32_t memberId = 0;
  int day = 0;
  int part = 1;
  uint64_t bytes = 0;                            // of the current part
  uint64_t partLimit = kAdminTradeCsvPartLimit;  // smaller in tests
  std::FILE* file = nullptr;
  std::string lastError;
};
AdminTradeCsvState& AdminTradeCsv();
void ResetAdminTradeCsv();  // closes the file

// The earlier days' files of the member: AD1TR deleted, AD2TR renamed AD1TR
// (today's AD2TR files stay: a second log-on of the day goes on with them).
// Their number renamed.
int RotateAdminTradeCsvFiles(const std::filesystem::path& folder, int32_t memberId, int today);
// Today's files of the member deleted (a full trades download starts the log afresh). Their number.
int DeleteTodayAdminTradeCsv(const std::filesystem::path& folder, int32_t memberId, int day);
// Opens today's log from part 1 in append mode, with the header when asked
// (into an empty part only), and moves on past the parts that already hold
// 200 MiB; a part begun that way starts with the header. False (the log
// closed, the reason in lastError) when a part cannot be opened.
bool CreateAdminTradeCsv(const std::filesystem::path& folder, int32_t memberId, int day, bool header);
// Writes `text` (whole lines) and switches to the next part once the part
// holds 200 MiB. False when the log is not open or a write failed.
bool WriteAdminTradeCsv(std::string_view text);
bool FlushAdminTradeCsv();
bool CloseAdminTradeCsv();
