// The report server's hourly statistics pages: what
// "/kdpreports/HourlyStat.aspx?scripcode=N" answers for a scrip of the sample
// market, and the scripted variants a test asks for.
//
// A page is pieces between '#': the head "code|date" (the date "yyyy-mm-dd";
// a head without it says the scrip did not trade today), one row a piece
// "hh:mm,hh:mm,open,high,low,close,trades,quantity,value" and a closing piece
// that is not a row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testreports {

inline constexpr std::string_view kHourlyStatsPath = "/kdpreports/HourlyStat.aspx?scripcode=";

struct HourlyRowValues {
  int fromHour = 0, fromMinute = 0, toHour = 0, toMinute = 0;
  int32_t open = 0, high = 0, low = 0, close = 0;  // hundredths
  int32_t trades = 0, quantity = 0;
  int64_t value = 0;  // hundredths
};

// The sample rows of a scrip: `rows` hours from 09:15, prices walking from
// a level the code chooses, so each scrip has its own and a run has the same.
HourlyRowValues SampleHourlyRow(int32_t code, int row);
std::string HourlyRowText(const HourlyRowValues& row);

// The page of `code` traded on `date` ("yyyy-mm-dd") with `rows` rows.
std::string HourlyStatsBody(int32_t code, std::string_view date, int rows);
// The same page of three rows with missing values written as null: the
// second row's open, and the third row's value, its last field.
std::string HourlyStatsBodyWithNulls(int32_t code, std::string_view date);

// The scrip code asked for by a request path, or -1 for another path.
int32_t ScripCodeOfPath(std::string_view path);

}  // namespace testreports
