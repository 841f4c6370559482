// The collateral operator's two stores: "Collateral Master Data" (the members
// the host sends, index 0 the "--Select--" placeholder) and "Collateral PD
// Data" (the day's collateral additions, downloaded and added). Both hold 100
// records at first and grow by 100; host pages are stored bounded by the
// received length. The export writes the day's additions as a .cpd report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CollateralMasterRecord {
  int32_t memberId = 0;
  char accountNumber[17] = {};
  char memberName[43] = {};
};

struct CollateralPdRecord {
  int32_t memberId = 0;
  char memberName[41] = {};
  char accountNumber[17] = {};
  int8_t day = 0, month = 0, year = 0;  // year since 1900
  int8_t hour = 0, minute = 0, second = 0;
  int64_t amount = 0;  // paise
};

inline constexpr int32_t kCollateralStoreStep = 100;

template <class Record>
struct CollateralStore {
  std::vector<Record> records;
  int32_t count = 0;
  int32_t lastUsable = -1;  // -1: not allocated
};

struct CollateralStores {
  CollateralStore<CollateralMasterRecord> master;  // "Collateral Master Data"
  CollateralStore<CollateralPdRecord> pd;          // "Collateral PD Data"
  int32_t downloadedPd = 0;                        // records of the 1100 download
  std::string bankName;                            // of the last member master page
};
CollateralStores& Collateral();

// false after the allocation failure's box text in *error.
bool AllocCollateralPdData(std::string* error);
bool AllocCollateralMasterData(std::string* error);
// 100 empty records from `start`, the count set to start; returns start + 99.
int32_t InitCollateralMasterRecords(int32_t start);
int32_t InitCollateralPdRecords(int32_t start);

// The entries of one member master page (UMS 1397) appended from index
// count + 1; the bank name remembered. false when the store could not grow
// (*error: its message); what fitted stays.
bool StoreMemberMasterPage(const uint8_t* page, size_t length, std::string* error);
// The entries of one collateral data page (UMS 1100), each also counted as downloaded.
bool StoreCollateralPdPage(const uint8_t* page, size_t length, std::string* error);
bool AppendCollateralPdRecord(const CollateralPdRecord& record, std::string* error);

// "COLL%02d%02d%02d.cpd" of the trading date.
std::string CollateralExportFileName(int day, int month, int year);
// The report's whole text; `year` with its century.
std::string FormatCollateralReport(const std::vector<CollateralPdRecord>& records, int day, int month, int year);
