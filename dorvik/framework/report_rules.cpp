/*
 * Decides how a report treats its input and its amounts: the scheme a file name belongs to, the
 * layout a header's date implies, the category of a client code and the rounding of doubles.
 * Nothing here keeps changing state; the category table is constant and shared. Category names are
 * found through the same lookup as indexes, and RoundAmount leaves its bounds to SaturateToInt64.
 */
#include "dorvik/framework/report_rules.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace dorvik {

LendingFlags LendingSchemeFlags(std::string_view name) {
  LendingFlags flags;
  const size_t dot = name.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? name : name.substr(dot + 1);
  auto isOneOf = [&](std::initializer_list<std::string_view> list) {
    for (std::string_view e : list)
      if (ext == e) return true;
    return false;
  };
  if (isOneOf({"SORD", "SSAV", "STRD", "STSL", "SUPD", "SNUP", "SADM"})) {
    flags.lendingFile = true;
  } else if (isOneOf({"ORD", "SAV", "TRD", "TSL", "UPD", "NUP", "ADM"})) {
    flags.lendingFile = false;
  } else {
    // Extensions outside both lists fall back on the name's first letter. The lists come first so
    // that a known extension outweighs that letter: "SALES.TRD" is not a lending file.
    flags.lendingFile = !name.empty() && name[0] == 'S';
  }
  if (ext == "SBIN" || (ext == "BIN" && name.substr(0, 3) == "SBo")) flags.lendingFile = true;
  const std::string_view word = name.substr(0, 4);
  // "MONY.S01" begins with M and is still false at this point; the S of its extension sets both
  // flags.
  if ((word == "MONY" || word == "DELY" || word == "OFFS") && !ext.empty() && ext[0] == 'S') {
    flags.lendingFile = true;
    flags.lendingAuctionFile = true;
  }
  return flags;
}

// A year of 100 or more prints as three digits, which shifts the century by 1000: 20 and 109 read
// as 20109.
bool IsOldLayoutDate(const protocol::ExportFileHeader& header) {
  // "%02d%02d" of century and year, read back as a number.
  const long year = static_cast<long>(header.century) * (header.year >= 100 ? 1000 : 100) + header.year;
  if (year < 2009) return true;
  if (year > 2009) return false;
  return header.month < 5 || (header.month == 5 && header.day < 22);
}

const ClientCategoryTable& ClientCategories() {
  // Row order matters: FindClientCategory takes the first match and falls back on index 1, so
  // CLIENT must stay the second row.
  static const ClientCategoryTable table = {{
      {"BANK", 50, 51}, {"CLIENT", 30, 30}, {"DFI", 60, 61}, {"FII", 80, 81}, {"INS", 85, 86},
      {"MF", 70, 71},   {"NRI", 87, 88},    {"OWN", 20, 20}, {"FI", 10, 11},  {"WH", 40, 41},
      {"NPS", 75, 76},  {"QFI", 89, 90},    {"HNI", 28, 28}, {"BCO", 29, 29},
  }};
  return table;
}

std::string ClientCategoryName(int16_t code) {
  const ClientCategory& row = ClientCategories()[static_cast<size_t>(FindClientCategory(code))];
  const void* end = std::memchr(row.name, 0, sizeof row.name);
  return std::string(row.name, end ? static_cast<size_t>(static_cast<const char*>(end) - row.name) : sizeof row.name);
}

bool HeaderDatedBefore(const protocol::ExportFileHeader& h, int year, int month, int day) {
  const int y = h.century * 100 + h.year;
  if (y != year) return y < year;
  if (h.month != month) return h.month < month;
  return h.day < day;
}

int FindClientCategory(int16_t code) {
  const ClientCategoryTable& table = ClientCategories();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].firstCode == code || table[i].secondCode == code) return static_cast<int>(i);
  return 1;
}

int64_t SaturateToInt64(double value) {
  if (std::isnan(value)) return 0;
  // Casting a double outside the target range is undefined, so the bounds are caught first. The
  // literal is 2^63, one more than the int64_t maximum.
  if (value >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

int32_t SaturateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int64_t RoundAmount(double amount) {
  const double magnitude = std::fabs(amount);
  const int64_t hundredths = SaturateToInt64(magnitude * 100);
  // Decimals past the second are cut, not rounded: 12.499 gives 1249, fraction 49 and 12, while
  // 12.5 gives fraction 50 and 13.5, cut to 13.
  const int64_t fraction = hundredths % 100;
  const double rounded = fraction < 50 ? magnitude : magnitude + 1;
  const int64_t whole = SaturateToInt64(rounded);
  return amount < 0 ? -whole : whole;
}

}  // namespace dorvik
