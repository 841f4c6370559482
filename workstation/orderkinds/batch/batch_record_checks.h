// The checks of one line of a batch order file: the CSV and the pipe format
// each fill the record at the loader's position field by field and return one
// result code. Code 0 and the warnings load the record; every other code
// refuses it (the record stays free for the next line).
#pragma once

#include <cstdint>
#include <string_view>

#include "workstation/orders/batch/batch_order_row.h"

// Result codes and their texts.
struct BatchResult {
  int code;
  bool warning;
  std::string_view text;
};
inline constexpr BatchResult kBatchResults[] = {
    {1, false, "Invalid Bought/Sold flag"},
    {2, false, "Invalid Quantity - too small"},
    {3, false, "Invalid Quantity - too large"},
    {4, false, "Invalid Rate - too small"},
    {5, false, "Invalid Rate - too large"},
    {6, false, "Invalid Scrip"},
    {19, false, "Too few parameters in record"},
    {20, false, "Too many parameters in record"},
    {22, true, "Invalid Retention - default used(Warning)"},
    {24, false, "Odd Lots not possible"},
    {26, false, "Invalid Retention. "},
    {31, true, "Client Type Absent - default used(Warning)"},
    {32, true, "Retention & Client Type not present, default used(Warning)"},
    {36, false, "Qty should not be equal to Mkt Lot"},
    {37, false, "Invalid Order Type"},
    {40, false, "Invalid Revealed Qty - too small"},
    {41, false, "Invalid Revealed Qty - too large"},
    {42, false, "Revealed Qty should be multiple of Mkt Lot"},
    {43, false, "Revealed Qty should be equal to Total Qty"},
    {58, false, "Invalid Market Protection specified"},
    {59, false, "Invalid Rate"},
    {60, false, "Null/Invalid ClientId not allowed"},
    {61, false, "MarketProtection more than 2 decimal places not allowed"},
    {63, true, "Invalid Client ID for OWN Client Type, default(OWN) used(Warning)"},
    {64, false, "Market order should be placed with order type G and not M"},
    {66, false, "ClientId should not be more than 11 characters"},
    {67, false, "OddLot and Block Deal not Allowed for Future Scrip"},
    {68, false, "ClientID is not present in Short Client List, Please add through Client Profiling."},
    {70, true, "Retention, Client & order type not present, default used(Warning)"},
    {71, true, "OrderType Absent.Assuming default (L)"},
    {72, true, "Retention & Order Type Absent - default used(Warning)"},
    {73, true, "Client Type & Order Type Absent - default used(Warning)"},
    {74, true, "Warning: Client is not present in Short Client List, Please add through Client Profiling."},
    {75, true, "Warning: Order Qty exceeds Single Order Qty Limit"},
    {76, true, "Warning: Order Value exceeds Single Order Value Limit"},
    {77, true, "Warning: Both Single Order Qty and Value exceeded"},
    {90, false, "Invalid Character in Quantity"},
    {91, false, "Invalid Character in Revealed Quantity"},
    {93, false, "Invalid Client Type"},
    {95, false, "You are not Logged in to Currency Derivative"},
    {96, false, "You are not Logged in to Equity Derivative"},
    {97, false, "You are not Logged in to Equity"},
    {98, false, "You are not Logged in to OddLot Mkt"},
    // A line longer than a read takes: refused whole, its tail never an order.
    {99, false, "Record longer than 199 characters"},
};
inline constexpr int kBatchRecordTooLong = 99;
inline constexpr std::string_view kOrderTypeAbsentText = "OrderType Absent.Assuming default (L)";

// The text of a code; empty for 0 and unknown codes.
std::string_view BatchResultText(int code);
bool IsBatchWarning(int code);

// `line` without its line end; `record` the free record at `position`.
int CheckCsvBatchRecord(std::string_view line, BatchOrderRecord& record, int32_t position);
int CheckPipeBatchRecord(std::string_view line, BatchOrderRecord& record, int32_t position);
