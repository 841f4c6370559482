/*
 * Turns one trader limit record into the text of a single list cell, chosen by column number.
 * Numbers are printed and then passed through GroupAmountText, flags give their own character, and
 * fixed-width names are measured before they are copied. The details window calls it for each cell
 * the list asks for and for the panel's branch and group. Nothing is stored, so the text follows
 * the record as it stands at the call.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "workstation/limits/admin/group_amount_text.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_tables.h"

namespace {

// `format` must hold exactly one long conversion. The buffer of 32 is enough for the widths used
// here: a 64-bit long takes at most 20 characters.
std::string Format(const char* format, long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Flag(char c) { return c ? std::string(1, c) : std::string(); }

// The field may fill its whole width without a terminating zero, so strnlen stops at `width`. The
// placeholder is matched with its leading blank.
std::string Assignment(const char* text, size_t width) {
  std::string s(text, strnlen(text, width));
  return s == " Not Assigned" ? std::string() : s;
}

std::string Grouped(std::string text) {
  GroupAmountText(text);
  return text;
}

}  // namespace

// The case numbers are the positions in the details window's column table, so both must change
// together.
std::string TraderLimitCellText(const TraderLimitRecord& r, int column) {
  switch (column) {
    case 0: return r.traderId == 0 ? std::string() : Format("%ld", r.traderId);
    case 1: return std::string(r.alias, strnlen(r.alias, sizeof r.alias));
    case 2: return Flag(r.unrestrictedRights);
    case 3: return Flag(r.scripMasterDownload);
    case 4: return Flag(r.slb);
    case 5: return Flag(r.active);
    case 6: return Flag(r.oddLot);
    case 7: return Flag(r.basket);
    case 8: return Flag(r.avmScrips);
    case 9: return Flag(r.stopLoss);
    case 10: return Flag(r.sixA7A);
    case 11: return Flag(r.memberQuery);
    case 12: return Flag(r.clientRegistration);
    case 13: return Flag(r.auction);
    case 14: return Flag(r.clientRectify);
    case 15: return Flag(r.exercise);
    case 16: return Flag(r.blockDeal);
    // Any negative gross limit gives an empty cell.
    case 17: return r.grossBuy >= 0 ? Grouped(Format("%8ld", r.grossBuy)) : std::string();
    case 18: return r.grossSell >= 0 ? Grouped(Format("%8ld", r.grossSell)) : std::string();
    // A net value may really be negative, so only the markers -1 and -2 are blanked; -500 is
    // shown.
    case 19: return r.netValue == -1 || r.netValue == -2 ? std::string() : Grouped(Format("%8ld", r.netValue));
    case 20:
    case 21: {
      const int32_t v = column == 20 ? r.netBuyQty : r.netSellQty;
      // -1 reads "No Limit" here, while the single order columns below leave it blank.
      return v == -1 ? "No Limit" : v == -2 ? std::string() : Grouped(Format("%7ld", v));
    }
    case 22:
      return r.singleOrderQty == -1 || r.singleOrderQty == -2 ? std::string() : Grouped(Format("%7ld", r.singleOrderQty));
    case 23:
      return r.singleOrderValue == -1 || r.singleOrderValue == -2 ? std::string()
                                                                  : Grouped(Format("%ld", r.singleOrderValue));
    case 24: return Assignment(r.traderGroup, sizeof r.traderGroup);
    case 25: return Assignment(r.branch, sizeof r.branch);
    case 26: return Flag(r.unrestrictedNetQty);
    case 27: return Flag(r.unrestrictedGroup);
    case 28: {
      char buffer[48];
      std::snprintf(buffer, sizeof buffer, "%.2f", r.tolerableLoss);
      return Grouped(buffer);
    }
    default: return {};
  }
}
