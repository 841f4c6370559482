/*
 * Checks the detail panel's texts and then copies them into the chosen rows of the file table.
 * Small parsers turn each text into a bounded number, and a refusal helper records the message and
 * beep count of the first check that fails. Only after the last check does the loop touch the
 * rows, so its casts and indexes rely on the bounds proved before it. The panel's trader id is
 * checked but not written to a row.
 */
#include "workstation/limits/admin/loaded_rows_modify.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "workstation/limits/admin/trader_admin_helpers.h"

namespace {

// True for an empty text as well, so callers that need a value test for empty separately.
bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits read as a 64-bit value that saturates instead of wrapping.
long long Value(std::string_view s) {
  long long v = 0;
  // The cap is applied after each digit, so the largest intermediate is 999,999,999,999 and cannot
  // overflow. The cap lies far above each limit compared with it, so a text of thirty nines still
  // fails its bound.
  for (char c : s) v = std::min<long long>(v * 10 + (c - '0'), 99999999999LL);
  return v;
}

// A signed whole number ("-" and digits); nullopt for anything else.
std::optional<long long> Signed(std::string_view s) {
  // "-1" gives -1, while "", "-" and "+5" give nullopt.
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty() || !AllDigits(s)) return std::nullopt;
  return negative ? -Value(s) : Value(s);
}

// Branch or group text as stored: "" for empty, " " and " Not Assigned".
std::string ModifiedAssignment(const std::string& text) {
  // Compared before trimming, because the stored choice begins with a space; any other text is
  // trimmed and upper-cased.
  if (text == " Not Assigned") return "";
  std::string s = TrimSpaces(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Fills the caller's outcome and returns it, so each check can refuse in one statement; `written`
// stays false.
struct ModifyRefusal {
  ModifyOutcome& out;
  ModifyOutcome& operator()(const char* text, int beeps) {
    out.reply = text;
    out.beeps = beeps;
    return out;
  }
};

// Clears the whole field first so nothing of a longer old text remains, then copies at most size -
// 1 characters, which keeps a closing null. `size` must be at least 1: a 16-byte field takes 15
// characters.
void CopyText(char* into, size_t size, const std::string& text) {
  std::memset(into, 0, size);
  std::memcpy(into, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

int CountDecimalPoints(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '.')); }

ModifyOutcome ModifyLoadedRows(const LoadedRowsForm& f, std::span<const int> selected,
                               std::span<TraderLimitRecord> fileRows, const std::function<bool(int32_t)>& downloaded) {
  ModifyOutcome out;
  ModifyRefusal refuse{out};
  // Row numbers are checked up front, so the write loop can index without testing. An empty
  // selection passes this loop and is refused just after it.
  for (int row : selected)
    if (row < 0 || row >= static_cast<int>(fileRows.size())) return refuse("No Record Selected", 1);
  if (selected.empty()) return refuse("No Record Selected", 1);

  // Every check first, in the panel's order: the first refusal stops with no
  // row written. Over-long texts are not cut: their values fail the bounds.
  if (!AllDigits(f.grossBuy)) return refuse("Non-Numeric Buy Limit", 1);
  if (f.grossBuy.empty()) return refuse("Invalid Gross Buy Limit", 3);
  // The bound of 2,000,000,000 is below the 32-bit maximum of 2,147,483,647, so the later cast
  // keeps the value.
  if (Value(f.grossBuy) > 2000000000LL) return refuse("Gross Buy Limit exceeds 200 Lakh Crores", 0);
  if (!AllDigits(f.grossSell)) return refuse("Non-Numeric Sell Limit", 3);
  if (f.grossSell.empty()) return refuse("Invalid Gross Sell Limit", 3);
  if (Value(f.grossSell) > 2000000000LL) return refuse("Gross Sell Limit exceeds 200 Lakh Crores", 0);
  if (!AllDigits(f.trader)) return refuse("Non-Numeric Trader Id", 3);
  const long long trader = Value(f.trader);
  // The range is tested before the id is narrowed for `downloaded`; an unset callback refuses
  // every trader.
  if (f.trader.empty() || trader == 0 || trader > INT32_MAX || !downloaded || !downloaded(static_cast<int32_t>(trader)))
    return refuse("Invalid Trader Id", 3);
  if (!AllDigits(f.netValue)) return refuse("Non-Numeric Net Value", 3);
  // An empty net value passes both tests and is stored as -1.
  if (Value(f.netValue) > 1000000000LL) return refuse("Net Value exceeds 100 Lakh Crores", 0);
  // Quantities above 999,999,999 would not fit the row: refused as invalid.
  const auto netBuy = Signed(f.netBuyQty);
  // Unlike the net value, an empty quantity is refused; -1 is the lowest number accepted.
  if (!netBuy || *netBuy < -1 || *netBuy > 999999999LL) return refuse("Invalid Net Buy Qty specified", 3);
  const auto netSell = Signed(f.netSellQty);
  if (!netSell || *netSell < -1 || *netSell > 999999999LL) return refuse("Invalid Net Sell Qty specified", 3);
  // "-1" is the file's own "no limit" of the single order limits: kept.
  const auto singleQty = Signed(f.singleOrderQty);
  if (!singleQty || *singleQty < -1 || *singleQty > 999999999LL)
    return refuse("Invalid Single Order Quantity specified", 3);
  // Singled out before the digit test, which would refuse the minus sign.
  const bool noValueLimit = f.singleOrderValue == "-1";
  if (!noValueLimit) {
    if (!AllDigits(f.singleOrderValue)) return refuse("Non-Numeric Single Order Value Value specified", 3);
    if (f.singleOrderValue.empty()) return refuse("Invalid Single Order Value specified", 3);
    if (Value(f.singleOrderValue) > 1000000000LL) return refuse("Single Order value exceeds 100 Lakh Crores", 0);
  }
  const std::string& loss = f.tolerableLoss;
  if (!std::all_of(loss.begin(), loss.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
    return refuse("Non-Numeric Tolerable Loss specified", 3);
  if (CountDecimalPoints(loss) > 1) return refuse("More than 1 decimal in Tolerable Loss", 0);
  // An empty text or a lone "." counts as 0; ".5" gives 0.5.
  const double lossValue = loss.empty() || loss == "." ? 0 : std::strtod(loss.c_str(), nullptr);
  if (lossValue > 2000000000.0) return refuse("Tolerable Loss exceeds 200 Crores", 0);
  const bool single = selected.size() == 1;
  const std::string branch = ModifiedAssignment(f.branch), group = ModifiedAssignment(f.group);
  // Branch and group are checked only when they will be written, so with several rows selected
  // their texts cannot cause a refusal.
  if (single) {
    if (branch.size() > 15) return refuse("Branch Name Length greater than 15", 0);
    if (group.size() > 15) return refuse("Trader Group Name Length greater than 15", 0);
    if (!group.empty() && TrimSpaces(f.branch).empty()) return refuse("Trader Group exists without Branch", 0);
  }

  auto yn = [](bool ticked) { return ticked ? 'Y' : 'N'; };
  // Unrestricted rights turn on the eleven rights from odd lot to exercise, whatever their own
  // boxes say; scrip master download and SLB follow their boxes alone.
  const bool all = f.unrestrictedRights;
  for (int index : selected) {
    TraderLimitRecord& r = fileRows[static_cast<size_t>(index)];
    r.scripMasterDownload = yn(f.scripMasterDownload);
    r.slb = yn(f.slb);
    r.unrestrictedRights = yn(all);
    r.oddLot = yn(all || f.oddLot);
    r.basket = yn(all || f.basket);
    r.avmScrips = yn(all || f.avmScrips);
    r.blockDeal = yn(all || f.blockDeal);
    r.stopLoss = yn(all || f.stopLoss);
    r.sixA7A = yn(all || f.sixA7A);
    r.memberQuery = yn(all || f.memberQuery);
    r.clientRegistration = yn(all || f.clientRegistration);
    r.auction = yn(all || f.auction);
    r.clientRectify = yn(all || f.clientRectify);
    r.exercise = yn(all || f.exercise);
    r.grossBuy = static_cast<int32_t>(Value(f.grossBuy));
    r.grossSell = static_cast<int32_t>(Value(f.grossSell));
    r.unrestrictedNetQty = yn(f.unrestrictedNetQty);
    r.unrestrictedGroup = yn(f.unrestrictedGroup);
    r.netValue = f.netValue.empty() ? -1 : static_cast<int32_t>(Value(f.netValue));
    r.netBuyQty = static_cast<int32_t>(*netBuy);
    r.netSellQty = static_cast<int32_t>(*netSell);
    r.singleOrderQty = static_cast<int32_t>(*singleQty);
    r.singleOrderValue = noValueLimit ? -1 : static_cast<int32_t>(Value(f.singleOrderValue));
    r.tolerableLoss = lossValue;
    if (single) {
      CopyText(r.alias, sizeof r.alias, f.name.substr(0, 11));
      CopyText(r.branch, sizeof r.branch, branch);
      CopyText(r.traderGroup, sizeof r.traderGroup, group);
    }
  }
  out.written = true;
  return out;
}
