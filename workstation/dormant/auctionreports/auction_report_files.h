// The report files of the auction reports: a kind's collected rows written
// behind the 62-byte header into "MONY1412.X12" (the file word, the trading
// day and month, the notice number's first three characters) in the Auction
// folder, and for the money, delivery and offer status reports the same rows
// as a CSV text file "%04ld%03ld_MONY_%d_%s.CSV". The report printer reads
// the report files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "workstation/dormant/auctionreports/auction_report_store.h"

// The notice number as it may stand in a file name: only letters, digits,
// '-' and '_' are kept, so nothing a host sends leaves the Auction folder.
std::string FileSafeNotice(std::string_view notice);
// "MONY1412.X12" of the kind.
std::string AuctionReportFileName(const AuctionReportKindInfo& kind, const AuctionReportContext& context);
// "0100200_MONY_7_X12.CSV" of the kind (the notice cut before its first '/').
std::string AuctionReportCsvName(const AuctionReportKindInfo& kind, const AuctionReportContext& context);

// The Auction folder of an export folder ("%s\Auction"), as a path on disk.
std::filesystem::path AuctionReportFolder(std::string_view exportFolder);

// One kind's files of one auction in the Auction folder: the report file
// (the 62-byte header, then one record per row) and, for the money, delivery
// and offer status reports, its CSV text (empty for the other two).
struct AuctionReportFile {
  std::filesystem::path report;
  std::filesystem::path csv;
};
AuctionReportFile AuctionReportFileOf(const AuctionReportKindInfo& kind, const AuctionReportContext& context,
                                      const std::filesystem::path& auctionFolder);

// What a save did: its result, the error box (caption "ERR", stop icon)
// when one is shown, the kind's status box text (check state 8) and the
// status field's text when they change.
struct AuctionSaveOutcome {
  bool ok = false;
  std::string box;
  std::string statusBox;
  std::string statusField;
  AuctionReportFile file;  // its csv is empty when no text file was written
};

// Writes the rows 0..rowCount-1 of the kind into `auctionFolder` (created
// when missing).
AuctionSaveOutcome SaveAuctionReport(const AuctionReportStores& stores, int kind, const AuctionReportContext& context,
                                     const std::filesystem::path& auctionFolder);

// One CSV line of a stored row of kinds 1 to 3 (heading: AuctionReportCsvHeading).
std::string AuctionReportCsvLine(int kind, const uint8_t* row);
std::string AuctionReportCsvHeading(int kind);
