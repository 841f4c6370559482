// The rows of the stop-loss book (list 9085) and of the returned stop-loss
// book (list 8000): item data = the StopLossRecord index, texts made on
// demand from the record, the comparators of both lists.
#pragma once

#include <cstdint>
#include <string>

#include "workstation/orderkinds/stoploss/table/stop_loss_record.h"

inline constexpr int kStopLossColumnCount = 11;

// Inserts the record's row and sorts the book by the current sort column
// (time when none was chosen) in the current direction.
int AddStopLossItem(int32_t index);
// Redraws the record's row and sorts again; nothing when it has none.
void UpdateStopLossItem(int32_t index);
// Removes the record's row; nothing when it has none.
void RemoveStopLossItem(int32_t index);
// Appends the record's row to the returned book.
void AddReturnedStopLossItem(int32_t index);
// The book's row of record `index`, or -1.
int StopLossRowOf(int32_t index);
// Sorts the book as the window shows it now.
void SortStopLossRows();
// The window is shown (true) or hidden: shown, its list takes the rows that
// changed while it was hidden, the selection kept.
void SyncStopLossListOnShow(bool shown);

// One key per column, ties equal; descending reverses.
int CompareStopLossRows(int32_t a, int32_t b, int column, bool descending);
int CompareReturnedStopLossRows(int32_t a, int32_t b, int column, bool ascending);
int CompareStopLossTimes(const StopLossRecord& a, const StopLossRecord& b);

// A rate as the lists show it: "%5ld.%02ld", currency contracts "%5ld.%04ld".
std::string StopLossRateText(int32_t rate, bool currency);
// The text of column `column` of the book's row and of the returned book's row.
std::string StopLossCellText(const StopLossRecord& r, int column);
std::string ReturnedStopLossCellText(const StopLossRecord& r, int column);
// True for a record of a currency contract.
bool IsCurrencyStopLoss(const StopLossRecord& r);
