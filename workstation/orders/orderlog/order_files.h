// The three files the day's order log is written to when the order entry
// window is destroyed at exit:
//   "LogFiles/OrdLog<member>.<trader>"  the checksummed log of the whole day,
//       read back and merged at the next exit of the same day;
//   "Export/Order/Or<ddmmyy><member>.<trader>"  the order file the report
//       printer reads (no currency contracts);
//   "Export/Order/Or<ddmmyy><member><trader>.csv"  the readable CSV.
// Member and trader ids are written with at least three digits. Each file is
// written aside and renamed over the old one, so a failure at any step leaves
// the day's earlier file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/named_hook.h"
#include "protocol/export_file_header.h"
#include "protocol/order_log.h"
#include "workstation/orders/orderlog/order_log.h"

// Who writes and where.
struct OrderFilesContext {
  NamedHook<int32_t()> memberId{"OrderFilesContext::memberId"};
  NamedHook<int32_t()> traderId{"OrderFilesContext::traderId"};
  NamedHook<std::filesystem::path()> installFolder{"OrderFilesContext::installFolder"};
  // One line per file written or not written (the program's log).
  NamedHook<void(std::string_view line)> log{"OrderFilesContext::log"};
};
OrderFilesContext& OrderFiles();
void ResetOrderFiles();

// The file names for a member, trader and date (two-digit year).
std::string OrderLogFileName(int32_t memberId, int32_t traderId);
std::string OrderFileName(int day, int month, int year, int32_t memberId, int32_t traderId);
std::string OrderCsvFileName(int day, int month, int year, int32_t memberId, int32_t traderId);

// The header of the order log and order file for the current session.
protocol::ExportFileHeader OrderFileHeader(int32_t memberId, int32_t traderId, const OrderLogClock& clock);

// The files' bytes, for the writers below and their tests.
std::vector<char> OrderLogFileBytes(const protocol::ExportFileHeader& header,
                                    std::span<const protocol::OrderLogEntry> entries);
std::vector<char> OrderFileBytes(const protocol::ExportFileHeader& header,
                                 std::span<const protocol::OrderLogEntry> entries);
std::string OrderCsvText(std::span<const protocol::OrderLogEntry> entries);

// 1 every file written, 0 nothing to write (member or trader 0, trader 200,
// an empty log), -1 a file could not be written (named in the log line).
int SaveOrderFiles();
// The same day's log of an earlier run put before this run's entries.
void MergePreviousOrderLog();
void WriteOrderCsv();
