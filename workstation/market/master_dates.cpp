/*
 * Reads dates out of master file names, turns month names into numbers and puts dates in order.
 * ReadNameDate makes a NameDate from digits and CompareNameDates orders two of them;
 * CompareDdmmDates combines both for raw texts. GetMasterNameDate strips the folder and leaves
 * MasterFileDateStamp to cut out the characters before the extension.
 */
#include "workstation/market/master_dates.h"

#include <cstdint>

#include "workstation/market/master_text.h"

int MonthNumber(std::string_view abbreviation) {
  // The three letters folded to capitals in one word, against the months' words.
  if (abbreviation.size() != 3) return 0;
  static constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // Packs the letters into one number, first letter highest: "JAN" and a folded "jan" both become
  // 0x4A414E, so each month costs one integer comparison.
  auto word = [](std::string_view text, bool fold) {
    uint32_t w = 0;
    for (char c : text) {
      unsigned char u = static_cast<unsigned char>(c);
      if (fold && u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 'a' + 'A');
      w = w << 8 | u;
    }
    return w;
  };
  const uint32_t key = word(abbreviation, true);
  for (int i = 0; i < 12; ++i) {
    if (key == word(kMonths[i], false)) return i + 1;
  }
  return 0;
}

namespace {

bool TwoDigits(std::string_view text, size_t at, int& value) {
  if (text.size() < at + 2) return false;
  char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  value = (a - '0') * 10 + (b - '0');
  return true;
}

}  // namespace

bool ReadNameDate(std::string_view text, int digits, int todayDay, int todayMonth, int todayYear,
                  NameDate& date) {
  // Filled apart from the caller's date, which stays untouched when the text is refused.
  NameDate d;
  if (!TwoDigits(text, 0, d.day) || !TwoDigits(text, 2, d.month)) return false;
  // The day limit is 31 in every month, so "3102" passes.
  if (d.day < 1 || d.day > 31 || d.month < 1 || d.month > 12) return false;
  if (digits >= 6) {
    int yy = 0;
    if (!TwoDigits(text, 4, yy)) return false;
    d.year = 2000 + yy;
  } else if (todayYear > 0) {
    // When today is 5 January 2025, "3112" lies later in the year and becomes 2024, while "0501"
    // is today and stays 2025.
    bool afterToday = d.month > todayMonth || (d.month == todayMonth && d.day > todayDay);
    d.year = afterToday ? todayYear - 1 : todayYear;
  }
  date = d;
  return true;
}

int CompareNameDates(const NameDate& a, const NameDate& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

int CompareDdmmDates(std::string_view a, std::string_view b, int todayDay, int todayMonth, int todayYear) {
  auto digitsOf = [](std::string_view t) {
    size_t n = 0;
    while (n < t.size() && n < 6 && t[n] >= '0' && t[n] <= '9') ++n;
    // Fewer than four digits also gives 4; ReadNameDate then refuses the text.
    return n >= 6 ? 6 : 4;
  };
  // Both sides are read the same way, so a six-digit and a four-digit text
  // still compare by one rule.
  int digits = std::min(digitsOf(a), digitsOf(b));
  NameDate da, db;
  bool okA = ReadNameDate(a, digits, todayDay, todayMonth, todayYear, da);
  bool okB = ReadNameDate(b, digits, todayDay, todayMonth, todayYear, db);
  // Two texts that are both no dates count as equal, hence 1.
  if (!okA) return okB ? 0 : 1;
  if (!okB) return 1;
  return CompareNameDates(da, db) >= 0 ? 1 : 0;
}

std::string MasterFileDateStamp(std::string_view name) {
  for (size_t i = 0; i + 4 <= name.size(); ++i) {
    if (CompareCaseBlind(name.substr(i, 4), ".TXT") == 0) {
      // "SCRIP_150325.TXT" has its extension at 12, so the stamp runs from 6 and is "150325". With
      // fewer than six characters in front, those there are make the stamp.
      size_t start = i >= 6 ? i - 6 : 0;
      return std::string(name.substr(start, i - start));
    }
  }
  return std::string(name.substr(0, 6));
}

std::string GetMasterNameDate(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return MasterFileDateStamp(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
