// The shared rules of the report dialogs: the lending-scheme rule on a chosen
// file's name, the old-layout date, the client category table and the
// rounding of amounts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/export_file_header.h"

namespace dorvik {

struct LendingFlags {
  bool lendingFile = false;
  bool lendingAuctionFile = false;
};

// The lending-scheme rule on a bare file name; letter case counts.
LendingFlags LendingSchemeFlags(std::string_view name);

// True for a header dated before 22 May 2009 (the old layouts); the year is
// the century and year printed as two 2-digit numbers ("20" "09").
bool IsOldLayoutDate(const protocol::ExportFileHeader& header);

struct ClientCategory {
  char name[12];
  int16_t firstCode;
  int16_t secondCode;
};
inline constexpr size_t kClientCategoryCount = 14;
using ClientCategoryTable = std::array<ClientCategory, kClientCategoryCount>;

// The table as `InitClientCategories` fills it.
const ClientCategoryTable& ClientCategories();
// The first row whose first or second code is `code`; 1 ("CLIENT") when none.
int FindClientCategory(int16_t code);
// The name of the category FindClientCategory gives for `code`.
std::string ClientCategoryName(int16_t code);

// True for a header dated before year-month-day (the year formed from the
// century and year fields).
bool HeaderDatedBefore(const protocol::ExportFileHeader& header, int year, int month, int day);

// The amount rounded to a whole number by its first two decimals, halves
// away from zero (12.49 12, 12.5 13, -12.5 -13); saturates at the bounds.
int64_t RoundAmount(double amount);

// A double to a whole number toward zero, saturating (NaN gives 0).
int64_t SaturateToInt64(double value);
int32_t SaturateToInt32(double value);

}  // namespace dorvik
