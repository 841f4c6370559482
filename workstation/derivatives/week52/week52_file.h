// The 52-week file "52WHLC" and the day's price range file "DP<ddmmyy>" of
// the "Master files" folder: the choice of the file at log-on, its lines,
// the load into the 52-week table and the touchline, the ranked list, and
// the write at close.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ipc/market_tables.h"
#include "workstation/derivatives/week52_table.h"
#include "workstation/market/scrip_master_state.h"

inline constexpr size_t kWeek52LineLength = 249;

// A data line into `r` (fields past the 14th ignored, missing ones left).
void ParseWeekHighLowLine(std::string_view line, WeekHighLowRecord& r);
std::string FormatWeekHighLowLine(const WeekHighLowRecord& r);

void ClearRankedScripList(Week52TableState& t);
// 1 when the scrip went into the list, 0 when the list is full of lower or equal ranks.
int AddRankedScrip(Week52TableState& t, int32_t masterIndex, int32_t rank);

// "DDMMYY" of a date.
std::string Week52DateText(int day, int month, int year);

// The file to load at log-on, after the day file ("DP" and the date text)
// is adopted (renamed to the 52-week file and stamped) or dropped, and a
// stale 52-week file deleted; nothing when neither a day file nor a current
// 52-week file is there.
std::optional<std::filesystem::path> Prepare52WeekFile(const std::filesystem::path& dayFile,
                                                      const std::filesystem::path& weekFile,
                                                      const std::string& dateText);

enum class Week52Load { kLoaded, kNoRows, kUnreadable, kNoMemory };
struct Week52Sources {
  ScripMasterState& master;
  std::span<TouchlineRecord> touchline;
  bool marketBeforeOpen = true;  // market status below 4: the close is seeded too
  // An index code's previous close for its index row (when the index rows exist).
  std::function<void(int32_t indexCode, int32_t previousClose)> indexPreviousClose;
};
Week52Load Load52WeekFile(const std::filesystem::path& file, Week52TableState& t, const Week52Sources& s);

// Written beside the file and renamed over it, the date text on line 1;
// false (and the file as it was) when it cannot be written.
bool Write52WeekFile(const std::filesystem::path& file, const std::string& dateText, const Week52TableState& t);
void Free52WeekData(Week52TableState& t);
