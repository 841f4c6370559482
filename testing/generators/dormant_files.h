// The files of kdp's dormant windows and the lending program that the
// report printer reads, in their written layouts: the 6A7A lists (".UPD",
// ".NUP" and the lending scheme's ".SUPD", ".SNUP"), the break-up data
// "BU<ddmmyy>.DAT" (the normal 40-number and the MUNTO 21-number lines,
// an empty line among them), the lending scheme's touchlines ".SSAV",
// binary limits and scrip-wise limits, and the auction delivery file
// "DELY<ddmm>.<notice>" (a 62-byte header and 256-byte records).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/generators/report_files.h"

namespace testexchange {

// "six-a-seven-a-upd", "-nup", "-supd", "-snup", "breakup", "munto-breakup-data",
// "lending-touchlines", "binary-limits", "lending-scrip-limits", "auction-delivery";
// false for any other `plan.what`.
bool GenerateDormantFile(const ReportFilePlan& plan, GeneratedReportFile* out);

struct AuctionHeaderFields {
  int16_t settlementNo = 245;
  std::string noticeNo = "X01/2026";
  int16_t auctionNo = 17;
  int32_t memberNo = 1001;
  std::string memberName;  // written zero-filled by kdp
};
std::vector<uint8_t> AuctionHeaderBytes(const AuctionHeaderFields& h);  // 62 bytes

struct AuctionDeliveryFields {
  int32_t scripCode = 500010;
  std::string scripName = "SCRIP";
  char flag = 'B';
  int32_t standardRate = 12345, deliveryOrderId = 1, oppositeMemberId = 1002, bdcNo = 24501;
  std::string oppositeMemberName = "OPPOSITE MEMBER";
  int32_t quantity = 100, bankCode = 999;
  std::string bankName = "BANK";
  char deliveryType = 'C';
  std::string clientId = "C1001";
  int16_t subId = 0;
};
std::vector<uint8_t> AuctionDeliveryRecordBytes(const AuctionDeliveryFields& d);  // 256 bytes

}  // namespace testexchange
