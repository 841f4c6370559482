// The auction scrip master: the table and its code map (room in steps of
// 1000 records), the download pages stored into them, the sort by scrip id
// and the look-ups by code and by id; and the auction report status list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "workstation/auctions/auction_tables.h"

inline constexpr size_t kAuctionScripGrowth = 1000;

inline constexpr std::string_view kAuctionAllocationFailure = "Auction Download : Memory Allocation Failure";
inline constexpr std::string_view kAuctionExpansionFailure = "Auction Download : Memory Expansion Failure";

// Makes room for 1000 records (false: the allocation failed).
bool AllocAuctionScripTables(AuctionTablesState& a);
// 1000 records more; false leaves the tables as they were.
bool GrowAuctionScripTables(AuctionTablesState& a);

// Appends one download page (10011, at most 14 entries, as many as its head
// says and its length holds); takes the current auction from its head. False
// when the table could not grow: the records stored so far stay.
bool StoreAuctionScripRecords(AuctionTablesState& a, const uint8_t* page, size_t length);

// Sorts the records by scrip id and builds the code map.
void IndexAuctionScrips(AuctionTablesState& a);

// The id blank-padded to 11 characters (longer ids cut there).
std::string PadAuctionScripId(std::string_view id);
// The index of the scrip with that id (padded first), or -1.
int32_t FindAuctionScripById(const AuctionTablesState& a, std::string_view id);

// The auction report status list: 26 entries, filled by the reports window
// this version never opens; the current auction goes on top when the pending
// offers download ends.
struct AuctionReportEntry {
  uint16_t auctionNumber = 65535;
  uint16_t settlementNumber = 65535;
  std::string noticeNumber;
  std::string date;
};
struct AuctionReportStatus {
  AuctionReportEntry entries[26];
  int16_t count = 0;
  std::string backupText;  // the text of the backup auction numbers' answer (+56)
  bool reportsDownloaded = false;
  bool currentInserted = false;
};
AuctionReportStatus& AuctionReports();
void ResetAuctionReportStatus();
// The current auction on top of the list (once per auction).
void InsertCurrentAuctionReport(const AuctionIdentity& identity, std::string_view date);
