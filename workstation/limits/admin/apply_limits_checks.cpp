/*
 * Turns the texts and ticks of the detail panel into the values of one limits change, or into the
 * first refusal met. CheckApplyLimits takes the fields in a fixed order and returns at the first
 * failure, so a refused outcome holds a partly filled edit that must not be sent. The small
 * parsers tell non-numeric, empty and too large apart, because these can have their own reply text
 * and beep count. ApplyRightsWord borrows the shared TraderLimitEditState for a moment and puts it
 * back.
 */
#include "workstation/limits/admin/apply_limits_checks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "workstation/limits/admin/trader_limits_files.h"

namespace {

// Larger than every bound checked, so a long run of digits never wraps.
constexpr int64_t kSaturated = 999'999'999'999'999LL;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool HasNonDigit(std::string_view s) { return std::any_of(s.begin(), s.end(), [](char c) { return !IsDigit(c); }); }

// Reads digits up to the first other character; an empty text gives 0. The cap applies at each
// step, so the largest value before it is 9,999,999,999,999,999, well inside int64_t.
int64_t DigitsValue(std::string_view s) {
  int64_t v = 0;
  for (char c : s) {
    if (!IsDigit(c)) break;
    v = std::min(kSaturated, v * 10 + (c - '0'));
  }
  return v;
}

// A whole number with an optional leading '-'; nullopt for anything else.
std::optional<int64_t> SignedValue(std::string_view s) {
  const bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  // A lone "-" is empty by now and is refused, as are "+5" and " 5"; "-0" gives 0.
  if (s.empty() || HasNonDigit(s)) return std::nullopt;
  const int64_t v = DigitsValue(s);
  return negative ? -v : v;
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A branch or trader group as typed: " Not Assigned", empty and " " leave
// the trader unassigned (an empty text).
std::string Assignment(const std::string& text) { return text == kNotAssigned ? std::string() : Trimmed(text); }

struct Refusal {
  const char* text;
  int beeps;
};

// A gross limit, a net value or a single order value: digits only ("-1" for
// no limit where `noLimit`), not empty, not above `bound`.
std::optional<Refusal> CheckLimit(const std::string& text, bool noLimit, int64_t bound, Refusal nonNumeric,
                                  Refusal empty, Refusal above, int32_t& out) {
  // Tested before the digit check, which would refuse the '-'. Where noLimit is false, "-1" is
  // reported as non-numeric.
  if (noLimit && text == "-1") {
    out = -1;
    return std::nullopt;
  }
  // An empty text has no non-digit and passes here, so the next line can give it its own refusal.
  if (HasNonDigit(text)) return nonNumeric;
  if (text.empty()) return empty;
  const int64_t v = DigitsValue(text);
  if (v > bound) return above;
  // The cast keeps the value only while bound is at most INT32_MAX; the largest bound passed is
  // 2,000,000,000.
  out = static_cast<int32_t>(v);
  return std::nullopt;
}

// A net quantity (-1 = no limit) or a single order quantity.
std::optional<Refusal> CheckQuantity(const std::string& text, int64_t lowest, Refusal refusal, int32_t& out) {
  const std::optional<int64_t> v = SignedValue(text);
  if (!v || *v < lowest || *v > INT32_MAX) return refusal;
  out = static_cast<int32_t>(*v);
  return std::nullopt;
}

}  // namespace

uint32_t ApplyRightsWord(const ApplyLimitsForm& form, const ApplyLimitsScope& scope) {
  namespace r = trader_rights;
  const uint32_t word = scope.traderWord.value_or(scope.lastWord);
  const bool keep24 = (word & r::kKeep24) != 0;
  // The bases differ in bit 24, kept from the word above, and in bit 27 (0x08000000), set only
  // with unrestricted rights: 0x1FFFFFFF less bit 27 is 0x17FFFFFF.
  uint32_t rights = form.unrestrictedRights ? (keep24 ? 0x1FFFFFFFu : 0x1EFFFFFFu) : (keep24 ? 0x17FFFFFFu : 0x16FFFFFFu);
  // A limits change never activates a suspended trader: its active bit stays
  // as the host has it.
  if (!scope.allTraders && scope.traderWord && (*scope.traderWord & r::kActive) == 0) rights &= ~r::kActive;
  if (!form.scripMasterDownload) rights &= ~r::kScripMasterDownload;
  if (!form.slb) rights &= ~r::kSlb;
  if (form.unrestrictedGroup) rights |= r::kUnrestrictedGroup;
  if (form.unrestrictedNetQty) rights |= r::kUnrestrictedNetQty;
  if (!form.unrestrictedRights) {
    TraderLimitEdit& edit = TraderLimitEditState();
    // ClearUncheckedRight works on the shared edit, so the word is lent to it for the loop and the
    // old one put back. Without that, a change refused by a later check would leave its rights
    // behind in the shared edit.
    const uint32_t kept = edit.rights;
    edit.rights = rights;
    for (int column = 0; column < 13; ++column) ClearUncheckedRight(column, form.rights[size_t(column)]);
    rights = edit.rights;
    edit.rights = kept;
  }
  return rights;
}

ApplyLimitsOutcome CheckApplyLimits(const ApplyLimitsForm& f, const ApplyLimitsScope& scope) {
  ApplyLimitsOutcome out;
  auto refuse = [&out](Refusal r) {
    out.reply = r.text;
    out.beeps = r.beeps;
    return out;
  };
  TraderLimitEdit& e = out.edit;

  if (HasNonDigit(f.trader)) return refuse({"Non-Numeric Trader Id", 3});
  // "000" is all digits but has the value 0, which Send uses as the target for all traders, so it
  // must not pass as one trader's id.
  if (f.trader.empty() || DigitsValue(f.trader) == 0) return refuse({"Invalid Trader Id", 3});
  if (DigitsValue(f.trader) > INT32_MAX) return refuse({"Invalid Trader Id", 3});
  e.traderId = static_cast<int32_t>(DigitsValue(f.trader));

  e.rights = ApplyRightsWord(f, scope);
  e.reserved = 0;

  // By the reply texts a unit here is one lakh: 200 lakh crores is 2 x 10^14, divided by
  // 2,000,000,000 gives 100,000. The tolerable loss below counts single units.
  constexpr int64_t kGrossBound = 2'000'000'000, kValueBound = 1'000'000'000;
  if (auto r = CheckLimit(f.grossBuy, false, kGrossBound, {"Non-Numeric Gross Buy Limit", 3},
                          {"Invalid Gross Buy Limit", 3}, {"Gross Buy Limit exceeds 200 Lakh Crores", 1}, e.grossBuy))
    return refuse(*r);
  if (auto r = CheckLimit(f.grossSell, false, kGrossBound, {"Non-Numeric Gross Sell Limit", 3},
                          {"Invalid Gross Sell Limit", 3}, {"Gross Sell Limit exceeds 200 Lakh Crores", 1}, e.grossSell))
    return refuse(*r);
  if (auto r = CheckLimit(f.netValue, true, kValueBound, {"Non-Numeric Net Value", 3}, {"Invalid Net Value", 3},
                          {"Net Value exceeds 100 Lakh Crores", 1}, e.netValue))
    return refuse(*r);

  std::string alias;
  if (scope.oneTrader) {
    e.branchGroupChanged = true;
    alias = f.name.substr(0, 11);
    if (!IsStorableAssignment(Trimmed(alias)))
      return refuse({"Name holds a separator (',' or '|') or a line end", 1});
    std::string branch = Assignment(f.branch);
    // Measured after trimming, so spaces around the name do not count.
    if (branch.size() >= 16) return refuse({"Branch Name length greater than 15 chars", 1});
    if (!IsStorableAssignment(branch)) return refuse({"Branch Name holds a separator (',' or '|') or a line end", 1});
    std::string group = Assignment(f.group);
    if (group.size() >= 16) return refuse({"Trader Group Name length greater than 15 chars", 1});
    if (!IsStorableAssignment(group))
      return refuse({"Trader Group Name holds a separator (',' or '|') or a line end", 1});
    // A branch without a group is accepted; only the reverse is refused.
    if (!group.empty() && branch.empty()) return refuse({"Trader Group exists without Branch", 1});
    e.branch = Upper(branch);
    e.group = Upper(group);
  } else {
    // For all traders or a batch the panel's name, branch and group are ignored, and the edit's
    // branch and group are not set.
    alias = scope.rowAlias.substr(0, 11);
  }
  // Clearing the whole field first leaves zeros after a short alias, and the copy stops one byte
  // early so a terminator remains.
  std::memset(e.alias, 0, sizeof e.alias);
  std::memcpy(e.alias, alias.data(), std::min(alias.size(), sizeof e.alias - 1));

  if (auto r = CheckQuantity(f.netBuyQty, -1, {"Invalid Net Buy Quantity", 1}, e.netBuyQty)) return refuse(*r);
  if (auto r = CheckQuantity(f.netSellQty, -1, {"Invalid Net Sell Quantity", 1}, e.netSellQty)) return refuse(*r);
  if (auto r = CheckQuantity(f.singleOrderQty, -1, {"Invalid Single Order Quantity", 1}, e.singleOrderQty))
    return refuse(*r);
  if (auto r = CheckLimit(f.singleOrderValue, true, kValueBound, {"Non-Numeric Single Order Value", 3},
                          {"Invalid Single Order Value", 3}, {"Single Order Value exceeds 100 Lakh Crores", 1},
                          e.singleOrderValue))
    return refuse(*r);

  const std::string& loss = f.tolerableLoss;
  if (std::any_of(loss.begin(), loss.end(), [](char c) { return !IsDigit(c) && c != '.'; }))
    return refuse({"Non-Numeric Tolerable Loss", 3});
  if (std::count(loss.begin(), loss.end(), '.') > 1) return refuse({"More than 1 decimal in Tolerable Loss", 3});
  // The checks above leave digits and at most one point, so ".5" gives 0.5; an empty text or a
  // lone "." counts as 0.
  const double value = loss.empty() || loss == "." ? 0.0 : std::strtod(loss.c_str(), nullptr);
  if (value > 2'000'000'000.0) return refuse({"Tolerable Loss exceeds 200 Crores", 1});
  if (value < 0) return refuse({"Invalid Tolerable Loss value", 1});
  e.tolerableLoss = value;
  out.ok = true;
  return out;
}
