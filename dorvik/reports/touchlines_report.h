// The touchlines report of `PRNTTLINE`: a saved market watch
// (`SavedTouchlineFile`, ".SAV", the
// lending scheme's ".SSAV") one row per scrip, in the "Normal" layout
// (rates, open, high, low, last traded price, volume) or the "Munto" one
// (lend and borrow rates, quantities and yields), sorted by scrip code or
// scrip id, 1 to 50 rows a page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dorvik/framework/report_steps.h"
#include "dorvik/framework/text_report_steps.h"

namespace dorvik {

inline constexpr int kTouchlinesCommand = 20009;
inline constexpr int kTouchlinesSelector = 2011;
inline constexpr int kTouchlinesFilter = 2012;

struct NormalTouchlineRow {
  std::string scripId;  // at most 11 characters
  int32_t scripCode = 0;
  int32_t buyRate = 0, sellRate = 0, openRate = 0, highRate = 0, lowRate = 0, lastTradedRate = 0;  // paise
  int32_t tradedVolume = 0;
};

struct MuntoTouchlineRow {
  std::string scripId;  // at most 11 characters
  int32_t scripCode = 0;
  int32_t lendRate = 0, lendQuantity = 0, lendYield = 0;
  int32_t borrowRate = 0, borrowQuantity = 0, borrowYield = 0;
  int32_t standardRate = 0, weightedAverage = 0, tradedVolume = 0;
  std::string statusText;  // at most 11 characters, not printed
};

// Line 1's three texts (DateText, TimeText and the index), split at '|'.
std::array<std::string, 3> ReadTouchlineFirstLine(std::string_view line);
// DateText of the "Normal" layout: its 15th and 16th characters, a
// two-digit year, become the four-digit year; what follows is dropped.
std::string NormalTouchlineDate(const std::string& dateText);

// "%[^|]|%Fld|%Fld|%Fld|%Fld|%Fld|%Fld|%Fld|%Fld|" of nine fields; a price written with a decimal point
// (the save's rupees for some scrips) is read as rupees and paise.
NormalTouchlineRow ReadNormalTouchline(std::string_view line);
// Twelve fields of a tokenizer that skips empty ones.
MuntoTouchlineRow ReadMuntoTouchlineRow(std::string_view line);

int CompareTouchlineByScripCode(const NormalTouchlineRow& a, const NormalTouchlineRow& b);
int CompareTouchlineByScripId(const NormalTouchlineRow& a, const NormalTouchlineRow& b);
int CompareTouchlineByScripCode(const MuntoTouchlineRow& a, const MuntoTouchlineRow& b);
int CompareTouchlineByScripId(const MuntoTouchlineRow& a, const MuntoTouchlineRow& b);

enum class TouchlineSort { kScripCode, kScripId };
void SortTouchlines(std::vector<NormalTouchlineRow>& rows, TouchlineSort sort);
void SortTouchlines(std::vector<MuntoTouchlineRow>& rows, TouchlineSort sort);

// `first` the three texts as the page header prints them (the "Normal"
// date already widened).
void PrintNormalTouchlines(ReportWriter& out, const std::array<std::string, 3>& first,
                           const std::vector<NormalTouchlineRow>& rows, bool lendingFile, int linesPerPage);
void PrintMuntoTouchlines(ReportWriter& out, const std::array<std::string, 3>& first,
                          const std::vector<MuntoTouchlineRow>& rows, bool lendingFile, int linesPerPage);

struct TouchlinesOptions {
  TextReportInput input;
  std::string linesPerPage = "50";
  TouchlineSort sort = TouchlineSort::kScripId;
  bool munto = false;  // "Munto"; else "Normal"
};
// One Print: kComplete after "   Printing Complete. ", else kReset; the
// lines edit's text in `linesPerPage`.
RunResult RunTouchlinesReport(const TouchlinesOptions& options, const SinkOpener& open, ReportUi& ui);

}  // namespace dorvik
