/*
 * Turns the reason code of a returned order, with its detail code, into a text to show and a
 * category. Most reasons have one fixed answer in the switch of GetReturnReasonText; three go
 * through a shared detail table with a column for each, and a mass cancel picks its text by
 * position from a short list. Whatever is not found becomes "Other", so the text is never empty.
 * The data is constant and the texts are literals, so results stay valid and no state is kept.
 */
#include "workstation/orders/returned/return_reasons.h"

#include <array>

namespace {

constexpr std::string_view kOther = "Other";

// One detail of the three tables of reasons 1170, 1172 and 3233; an empty
// text is "Other".
struct DetailRow {
  int32_t detail;
  // One answer per reason, because the same detail can differ between them: 151 has category 4
  // under 1170 and 1172 but 2 under 3233.
  ReturnReason by1170, by1172, by3233;
};

// Marks a detail that a reason does not know. The empty text is what the lookup tests, not the
// category.
constexpr ReturnReason None{};
constexpr ReturnReason R(std::string_view text, int category) { return {text, category}; }

// The size must match the number of rows: too many fail to compile, while too few would leave
// blank rows with detail 0 at the end. Each detail appears once, since the lookup stops at the
// first match. Spacing and wording vary between columns, as in 22 and 29, so equal-looking entries
// are not interchangeable.
constexpr std::array<DetailRow, 43> kDetailRows{{
    {0, None, R("Block Deal", 4), None},
    {2, R("Scrip Suspended", 4), R("Scrip Suspended", 4), R("Scrip Suspended", 4)},
    {3, R("Admin Delete", 4), None, None},
    {18, R("Unmatched SPOS orders", 3), R("Unmatched SPOS orders", 3), R("Unmatched SPOS orders", 3)},
    {19, R("Out of price band", 3), R("Out of price band", 3), R("Out of price band", 3)},
    {20, R("Insufficient Collateral", 4), R("Insufficient Collateral", 4), R("Insufficient Collateral", 4)},
    {21, R("Position Limit Exceed", 2), R("Position Limit Exceed", 2), R("Position Limit Exceed", 2)},
    {22, R("MWPL RRM -Client", 2), R("MWPL RRM", 2), R("MWPL RRM -Client", 2)},
    {23, R("MWPL Admin RRM", 2), R("MWPL Admin RRM", 2), R("MWPL Admin RRM", 2)},
    {24, R("MWPL Admin RRM -Client", 2), R("MWPL Admin RRM -Client", 2), R("MWPL Admin RRM -Client", 2)},
    {25, R("MWPL Capital RRM", 2), R("MWPL Capital RRM", 2), R("MWPL Capital RRM", 2)},
    {26, R("MWPL Capital RRM -Client", 2), R("MWPL Capital RRM -Client", 2), R("MWPL Capital RRM -Client", 2)},
    {27, R("MWPL Exchange RRM", 2), R("MWPL Exchange RRM", 2), R("MWPL Exchange RRM", 2)},
    {28, R("MWPL Exchange RRM -Client", 2), R("MWPL Exchange RRM -Client", 2), R("MWPL Exchange RRM-Client", 2)},
    {29, R("MWPL  RRM", 2), R("MWPL RRM", 2), R("MWPL RRM", 2)},
    {30, R("MWPL  RRM -Client", 2), R("MWPL RRM -Client", 2), R("MWPL RRM -Client", 2)},
    {31, R("Rate worst than Close Price", 4), None, R("Rate worst than Close Price", 4)},
    {101, R("Session Expired in RRM", 2), None, None},
    {149, R("Mem/Trd suspended", 4), None, R("Mem/Trd suspended", 4)},
    {150, R("Market Halt", 4), R("Market Halt", 4), R("Market Halt", 4)},
    {151, R("RRM/Mem Suspended ", 4), R("RRM/Mem Suspended ", 4), R("RRM/Mem Suspended ", 2)},
    {152, R("Trader Suspended", 4), R("Trader Suspended", 4), R("Trader Suspended", 4)},
    {262, R("Invalid Rate", 4), None, R("Invalid Rate", 4)},
    {285, R("Only IOC ord RRM", 2), None, None},
    {420, R("End of Session", 0), None, R("End of Session", 0)},
    {422, R("End of Today", 0), None, R("End of Today", 0)},
    {423, R("Call Auction Failure", 4), None, R("Call Auction Failure", 4)},
    {425, R("End of Session", 0), None, R("End of Session", 0)},
    {426, R("End of Today", 0), None, R("End of Today", 0)},
    {595, R("Multiple RRM order", 2), None, None},
    {599, R("RRM order", 2), None, None},
    {620, R("End of Session", 0), None, R("End of Session", 0)},
    {622, R("End of Today", 0), None, R("End of Today", 0)},
    {625, R("End of Session", 0), None, R("End of Session", 0)},
    {626, R("End of Today", 0), None, R("End of Today", 0)},
    {767, R("Invalid Mem(BUYBACK)", 4), None, None},
    {888, R("Insufficient Capital", 4), None, None},
    {986, R("Error in MWPL", 2), None, None},
    {987, R("Multiple RRM order", 2), None, None},
    {990, R("Insufficient collateral", 2), None, None},
    {991, R("Non margined", 2), None, None},
    {992, R("Invalid Order", 2), None, None},
    {999, R("Equity Derivative", 4), None, R("Equity Derivative", 4)},
}};

// The detail is the position in this list. The two empty texts hold places 8 and 9, so that "End
// of Session" stays at 10.
constexpr std::array<std::string_view, 11> kMassCancelTexts{
    "No special Reason", "Stop Trading", "Emergency", "Market Maker Protection", "Stop Button Activated",
    "Business Unit Suspended", "Session Loss", "RRM", "", "", "End of Session"};

// Finds the row by detail, then the column by reason. Detail 3 gives "Admin Delete" under 1170,
// but its entry under 1172 is empty and gives "Other". Any reason besides 1170 and 1172 reads the
// 3233 column, so the caller must pass one of the three.
ReturnReason FromDetailTable(int32_t reason, int32_t detail) {
  for (const DetailRow& row : kDetailRows) {
    if (row.detail != detail) continue;
    const ReturnReason& r = reason == kReturnDownload1170 ? row.by1170
                            : reason == kReturnDownload1172 ? row.by1172
                                                            : row.by3233;
    if (!r.text.empty()) return r;
    break;
  }
  return {kOther, kReturnCategoryOther};
}

}  // namespace

// The detail counts for the three table reasons and the mass cancel; the other reasons ignore it.
ReturnReason GetReturnReasonText(int32_t reason, int32_t detail) {
  switch (reason) {
    case kReturnClosingSession: return {"End of Session", kReturnCategoryEndOfSession};
    case kReturnScripsCallAuction: return {"Call Auction Fail", kReturnCategoryNone};
    case kReturnScripSuspended: return {"Scrip Suspended", kReturnCategoryOther};
    case kReturnAdminDelete: return {"Admin Delete/Capital", kReturnCategoryOther};
    case kReturnEndOfDay: return {"End of Day", kReturnCategoryEndOfSession};
    case kReturnBlockDeal: return {"Block Deal", kReturnCategoryOther};
    case kReturnRrmOrder: return {"Cancel RRM Order", kReturnCategoryRrm};
    case kReturnRrmMemberSuspended: return {"RRM/Mem Suspended", kReturnCategoryRrm};
    case kReturnDownload1170:
    case kReturnDownload1172:
    case kReturnNotice3233: return FromDetailTable(reason, detail);
    case kReturnMassCancel: {
      // The sign is tested before the cast, as a negative detail would turn into a huge index.
      // Details below 0 or above 10 yield an empty text.
      const std::string_view text =
          detail >= 0 && size_t(detail) < kMassCancelTexts.size() ? kMassCancelTexts[size_t(detail)] : "";
      // An unknown detail changes the text but not the category: 8 gives "Other", still filed as a
      // mass cancel.
      return {text.empty() ? kOther : text, kReturnCategoryMassCancel};
    }
    default: return {kOther, kReturnCategoryOther};
  }
}
