// Dates in master file names and the month names of the contract masters.
#pragma once

#include <string>
#include <string_view>

// "JAN" .. "DEC" in any case give 1 .. 12; anything else 0.
int MonthNumber(std::string_view abbreviation);

// A date read from a file name: day, month and a full year (0 when the name
// carries none).
struct NameDate {
  int day = 0;
  int month = 0;
  int year = 0;
};

// Reads "DDMMYY" (six digits) or "DDMM" (four digits) from `text`; false when
// the characters are not digits or the day or month is out of range. Two-digit
// years are 2000 + YY. A four-digit date takes the year of the exchange date
// (`todayDay`, `todayMonth`, `todayYear`), or the year before when it lies
// after that day: a master is never dated in the future, so the newest file
// still wins across a year end.
bool ReadNameDate(std::string_view text, int digits, int todayDay, int todayMonth, int todayYear,
                  NameDate& date);

// -1, 0 or 1 by year, then month, then day.
int CompareNameDates(const NameDate& a, const NameDate& b);

// 1 when date text a is the same as or later than b, else 0. Both start with
// DDMM; six digits (DDMMYY) compare with their year, four digits with the year
// inferred from the exchange date as ReadNameDate does; texts that are not
// dates compare as the earliest.
int CompareDdmmDates(std::string_view a, std::string_view b, int todayDay = 0, int todayMonth = 0,
                     int todayYear = 0);

// The six characters in front of ".TXT" (any case) in a master file name; the
// name from its start when it has no ".TXT". A copy the caller owns.
std::string MasterFileDateStamp(std::string_view name);
std::string GetMasterNameDate(std::string_view path);
