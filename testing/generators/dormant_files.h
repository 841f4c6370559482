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
// "lending-touchlines", "binary-limits", "lending-scrip-limits", "auction-delivery",
// "auction-money" ("MONY": buyer, close-out, "CC", seller debit and credit,
// offerer and entitlement records), "auction-offers" (its "OFFS": three
// offers of one scrip), "auction-closeout" ("CLBD"), "auction-entitlements"
// ("ENTL", reasons 1 to 5 in turn);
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

struct AuctionMoneyFields {
  int32_t scripCode = 500010;
  std::string scripName = "SCRIP", entryType = "B";
  int32_t bdcNo = 0, quantity = 100, standardRate = 12345, closeOutRate = 12000, auctionRate = 12500;
  int32_t debitRupees = 0;
  int16_t debitPaise = 0, creditPaise = 0;
  int32_t creditRupees = 0, auctionCommission = 0, bankCode = 999;
};
std::vector<uint8_t> AuctionMoneyRecordBytes(const AuctionMoneyFields& m);  // 102 bytes

struct AuctionOfferFields {
  int32_t scripCode = 500010;
  std::string scripName = "SCRIP";
  int32_t offerRate = 12500, offerQuantity = 100, highestOfferRate = 12600, selectedQuantity = 100;
  double creditAmount = 1250000;
  int32_t standardRate = 12345, closeOutRate = 12000;
  std::string clientId = "C1001", deliveryType = "C";
};
std::vector<uint8_t> AuctionOfferRecordBytes(const AuctionOfferFields& o);  // 64 bytes

struct AuctionCloseOutFields {
  int32_t scripCode = 500010;
  std::string scripName = "SCRIP";
  int32_t bdcNo = 24501, totalAuctionQty = 100, qtyAuctioned = 60, qtyClosedOut = 40, closeOutRate = 12000,
          auctionRate = 12500, closeOutValue = 480000;
};
std::vector<uint8_t> AuctionCloseOutRecordBytes(const AuctionCloseOutFields& c);  // 46 bytes

struct AuctionEntitlementFields {
  char buySellFlag = 'B';
  int32_t scripCode = 500010;
  std::string scripName = "SCRIP";
  int32_t oppositeMemberId = 1002;
  std::string oppositeMemberName = "OPPOSITE MEMBER";
  int32_t bdcNo = 24501;
  std::string entitlementType = "RR";
  int32_t closingRate = 1000, entitlementRate = 1500;
  int16_t reason = 1;
};
std::vector<uint8_t> AuctionEntitlementRecordBytes(const AuctionEntitlementFields& e);  // 84 bytes

}  // namespace testexchange
