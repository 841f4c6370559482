/*
 * Holds the fixed list of report dialogs, finds a row by its command, and gives a second order for
 * offering messages to the dialogs. Both functions speak in row indexes: ReportIndex returns one
 * and DialogRoutingOrder lists them. Moving a row in the table therefore changes which dialog each
 * number in the routing list means. Both arrays are built on first use and handed out by const
 * reference.
 */
#include "dorvik/shell/report_table.h"

#include "platform/window/accelerator.h"
#include "platform/window/messages.h"

namespace dorvik {

using platform::FCONTROL;
using platform::FSHIFT;
using platform::FVIRTKEY;

// The key flags tell apart rows that share a key: F1 alone is row 0 and F1 with FCONTROL is row
// 15. The two rows with flags and key both 0 have no key.
const std::array<ReportRow, kReportCount>& ReportTable() {
  static const std::array<ReportRow, kReportCount> table = {{
      {20006, 183, "Trades Printing", FVIRTKEY, platform::VK_F1, "PRNTRPT", "Trades Printing"},
      {20007, 196, "NetPosition Printing", FVIRTKEY, platform::VK_F2, "PRNTNP", "Net Position Printing"},
      {7020, 200, "SLB Position Printing", FVIRTKEY | FCONTROL, platform::VK_F2, "PRNTNPRET", "Position Printing - SLB"},
      {20008, 184, "Auction Report Printing", FVIRTKEY, platform::VK_F3, "AUCRPT", "Auction Report Printing"},
      {20009, 192, "TouchLines Printing", FVIRTKEY, platform::VK_F4, "PRNTTLINE", "Touchlines Printing "},
      {20010, 195, "Trader Limits Printing", FVIRTKEY, platform::VK_F5, "PRNTTRDLM", "Trader Limits Printing"},
      {20011, 194, "6A 7A Report Printing", FVIRTKEY, platform::VK_F6, "PRNTSIXASEVENA", "6A7A  Report Printing"},
      {20012, 189, "BreakUp Data Printing", FVIRTKEY, platform::VK_F7, "PRNTBRKUP", "Breakup Data Printing"},
      {20013, 187, "Broker Query Printing", FVIRTKEY, platform::VK_F8, "PRNTBRKREP", "Print Broker Report"},
      {20014, 188, "Convert", FVIRTKEY, platform::VK_F9, "CONVERT", "Convert"},
      {40033, 190, "Auc.Delv Statement Printing", 0, 0, "DELV", "Delivery Statement Printing"},
      {20015, 185, "Munto Printing", FVIRTKEY, platform::VK_F10, "PRNTCFRS", "MUNTO TRADES PRINTING"},
      {20016, 186, "Munto Net Position Printing", FVIRTKEY, platform::VK_F11, "PRNTNETPOS", "MUNTO NET POSITION PRINTING"},
      {4049, 191, "Order Log Printing", 0, 0, "PRNTORDLOG", "Order Log Printing"},
      {20018, 197, "Quote Log Printing", FVIRTKEY | FSHIFT, platform::VK_F12, "PRNTQUOTELOG", "Quote Log Printing"},
      {40037, 202, "Admin Log Printing", FVIRTKEY | FCONTROL, platform::VK_F1, "PRNTADMINLOG", ""},
  }};
  return table;
}

// Command 7020 gives 2; callers must test for -1 before indexing the table.
int ReportIndex(int command) {
  const auto& table = ReportTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].command == command) return static_cast<int>(i);
  return -1;
}

// Each row from 0 to 15 must stand here exactly once. The second entry is 8, so broker query comes
// before net position, row 1.
const std::array<int, kReportCount>& DialogRoutingOrder() {
  // trades, broker query, convert, 6A7A, trader limits, touchlines, auction,
  // break-up, net position, SLB position, MUNTO printing, MUNTO net position,
  // order log, quote log, delivery statement, admin log.
  static const std::array<int, kReportCount> order = {0, 8, 9, 6, 5, 4, 3, 7, 1, 2, 11, 12, 13, 14, 10, 15};
  return order;
}

}  // namespace dorvik
