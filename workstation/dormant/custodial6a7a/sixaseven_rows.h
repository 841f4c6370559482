// What the broker's 6A7A lists show and save: the 23 columns of the entry
// window and its non-updatable view (a store record or a batch record), the
// 24 of the administrator's view, their header rows, the comparators of the
// sort modes and the lines of the save files (`SixASevenAFile`: *.UPD and
// *.NUP; `SixASevenAAdminFile`: *.CON, *.UNC, *.ALL).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "workstation/auctions/custodial/entry_6a7a_table.h"
#include "workstation/dormant/custodial6a7a/fast_entry_6a7a.h"
#include "workstation/dormant/custodial6a7a/sixaseven_store.h"

inline constexpr int kSixASevenColumns = 23;
inline constexpr int kSixASevenAdminColumns = 24;

// Widths in average character widths.
extern const std::array<int, kSixASevenColumns> kSixASevenHeaderWidths;
extern const std::array<int, kSixASevenColumns> kSixASevenCellWidths;
extern const std::array<int, kSixASevenAdminColumns> kSixASevenAdminHeaderWidths;
extern const std::array<int, kSixASevenAdminColumns> kSixASevenAdminCellWidths;

// The scrip's display text up to its first blank; empty when the code is not found.
std::string ScripIdCell(int32_t scripCode, const Scrip6A7ALookup& scrip);

// Header row 0 (captions) or 1 (format hints) of a column.
std::string SixASevenHeaderText(int column, int row);
std::string SixASevenAdminHeaderText(int column);

std::string SixASevenCellText(const SixASevenARecord& record, int column, const Scrip6A7ALookup& scrip);
std::string Batch6A7ACellText(const Entry6A7ARecord& record, int column, const Scrip6A7ALookup& scrip);
std::string SixASevenAdminCellText(const SixASevenAAdminRecord& record, int column, const Scrip6A7ALookup& scrip);

// The financial year of a settlement date: its year, one less for a month
// below 4 unless the settlement number is 1 or 2.
int SixASevenFinancialYear(std::string_view settlementDate, int16_t settlementNumber);

enum class SixASevenSort { kScrip, kClient, kCustodian };
enum class SixASevenAdminSort { kTrader, kCustodian, kScrip, kSettlementDate };

// Strict orders (-1, 0, 1): a scrip the master lacks sorts after the known
// ones, by its code; ties go by 6A7A number (store records) or display text
// (batch records).
int Compare6A7AByScrip(const SixASevenARecord& a, const SixASevenARecord& b, const Scrip6A7ALookup& scrip);
int Compare6A7AByClient(const SixASevenARecord& a, const SixASevenARecord& b, const Scrip6A7ALookup& scrip);
int Compare6A7AByCustodian(const SixASevenARecord& a, const SixASevenARecord& b, const Scrip6A7ALookup& scrip);
int Compare6A7ARecords(SixASevenSort sort, const SixASevenARecord& a, const SixASevenARecord& b,
                       const Scrip6A7ALookup& scrip);
int CompareBatch6A7ARecords(SixASevenSort sort, const Entry6A7ARecord& a, const Entry6A7ARecord& b,
                            const Scrip6A7ALookup& scrip);
int Compare6A7AAdminRecords(SixASevenAdminSort sort, const SixASevenAAdminRecord& a, const SixASevenAAdminRecord& b,
                            const Scrip6A7ALookup& scrip);

// `SixASevenAFile`: the first line ("dd-mm-yy|hh:mm|") and one record's line;
// an empty comment becomes one blank in the record itself. The entry window
// writes a block deal below 1 as 0, the view writes it as stored.
std::string SixASevenAFileHeader(int day, int month, int year, int hour, int minute);
std::string SixASevenAFileLine(SixASevenARecord& record, bool entryWindow);
// `SixASevenAAdminFile`: one record's line; a comment's last character is
// replaced by '.', and an empty comment is written blank.
std::string SixASevenAAdminFileLine(const SixASevenAAdminRecord& record, int32_t memberId);
