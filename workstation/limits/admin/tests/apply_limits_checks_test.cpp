// "&Apply"'s checks of the detail panel, one table: the field changed from a
// panel that passes, and the reply line's text (with its beeps) or the value
// the change carries. Then the rights word and the 22001 request's bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "workstation/limits/admin/apply_limits_checks.h"
#include "workstation/limits/admin/trader_limits_set_request.h"

namespace {

// The base that the tables change one field at a time, so a refusal can come only from the changed
// field. It must keep passing by itself; the "accepted" case proves that. Branch and group stay at
// their defaults, and "-1" for the net buy quantity means no limit.
ApplyLimitsForm Passing() {
  ApplyLimitsForm f;
  f.trader = "101";
  f.name = "KDPTRADER";
  f.grossBuy = "500", f.grossSell = "400", f.netValue = "250";
  f.netBuyQty = "-1", f.netSellQty = "1000", f.singleOrderQty = "5000", f.singleOrderValue = "10";
  f.tolerableLoss = "2500.50";
  return f;
}

struct CheckCase {
  const char* name;
  // Edits a fresh copy of the passing form, so a case names only what it changes.
  std::function<void(ApplyLimitsForm&)> change;
  // True checks the panel for a single trader, branch and group included; false checks it for a
  // batch, where those two are ignored.
  bool oneTrader;
  const char* reply;  // "" = accepted
  int beeps;
};

TEST(ApplyLimitsChecks, RefusalsInTheirOrder) {
  // Upper bounds are inclusive: 2000000000 passes for gross buy and 2000000001 is refused. The
  // 20-digit entry is larger than a 64-bit integer can hold and must still get the "exceeds"
  // reply, not wrap to a small number. Gross sell takes no sign, so "-1" there is non-numeric,
  // while the quantities accept -1 and refuse -2.
  const std::vector<CheckCase> cases = {
      {"accepted", [](ApplyLimitsForm&) {}, true, "", 0},
      {"trader letters", [](ApplyLimitsForm& f) { f.trader = "10a"; }, true, "Non-Numeric Trader Id", 3},
      {"trader empty", [](ApplyLimitsForm& f) { f.trader = ""; }, true, "Invalid Trader Id", 3},
      {"trader zero", [](ApplyLimitsForm& f) { f.trader = "0"; }, true, "Invalid Trader Id", 3},
      {"gross buy letters", [](ApplyLimitsForm& f) { f.grossBuy = "5x"; }, true, "Non-Numeric Gross Buy Limit", 3},
      {"gross buy empty", [](ApplyLimitsForm& f) { f.grossBuy = ""; }, true, "Invalid Gross Buy Limit", 3},
      {"gross buy at bound", [](ApplyLimitsForm& f) { f.grossBuy = "2000000000"; }, true, "", 0},
      {"gross buy above", [](ApplyLimitsForm& f) { f.grossBuy = "2000000001"; }, true,
       "Gross Buy Limit exceeds 200 Lakh Crores", 1},
      {"gross buy 20 digits", [](ApplyLimitsForm& f) { f.grossBuy = "99999999999999999999"; }, true,
       "Gross Buy Limit exceeds 200 Lakh Crores", 1},
      {"gross sell letters", [](ApplyLimitsForm& f) { f.grossSell = "-1"; }, true, "Non-Numeric Gross Sell Limit", 3},
      {"gross sell empty", [](ApplyLimitsForm& f) { f.grossSell = ""; }, true, "Invalid Gross Sell Limit", 3},
      {"gross sell above", [](ApplyLimitsForm& f) { f.grossSell = "2000000001"; }, true,
       "Gross Sell Limit exceeds 200 Lakh Crores", 1},
      {"net value letters", [](ApplyLimitsForm& f) { f.netValue = "2,5"; }, true, "Non-Numeric Net Value", 3},
      {"net value empty", [](ApplyLimitsForm& f) { f.netValue = ""; }, true, "Invalid Net Value", 3},
      {"net value above", [](ApplyLimitsForm& f) { f.netValue = "1000000001"; }, true,
       "Net Value exceeds 100 Lakh Crores", 1},
      {"branch 16 characters", [](ApplyLimitsForm& f) { f.branch = "ABCDEFGHIJKLMNOP"; }, true,
       "Branch Name length greater than 15 chars", 1},
      {"group 16 characters", [](ApplyLimitsForm& f) { f.branch = "BR1", f.group = "ABCDEFGHIJKLMNOP"; }, true,
       "Trader Group Name length greater than 15 chars", 1},
      {"group without branch", [](ApplyLimitsForm& f) { f.branch = " Not Assigned", f.group = "G1"; }, true,
       "Trader Group exists without Branch", 1},
      {"branch with a separator", [](ApplyLimitsForm& f) { f.branch = "BR|1"; }, true,
       "Branch Name holds a separator (',' or '|') or a line end", 1},
      {"batch ignores the branch", [](ApplyLimitsForm& f) { f.branch = "ABCDEFGHIJKLMNOP"; }, false, "", 0},
      {"net buy -2", [](ApplyLimitsForm& f) { f.netBuyQty = "-2"; }, true, "Invalid Net Buy Quantity", 1},
      {"net buy empty", [](ApplyLimitsForm& f) { f.netBuyQty = ""; }, true, "Invalid Net Buy Quantity", 1},
      {"net sell letters", [](ApplyLimitsForm& f) { f.netSellQty = "1k"; }, true, "Invalid Net Sell Quantity", 1},
      {"single quantity -2", [](ApplyLimitsForm& f) { f.singleOrderQty = "-2"; }, true,
       "Invalid Single Order Quantity", 1},
      {"single value letters", [](ApplyLimitsForm& f) { f.singleOrderValue = "12a"; }, true,
       "Non-Numeric Single Order Value", 3},
      {"single value empty", [](ApplyLimitsForm& f) { f.singleOrderValue = ""; }, true, "Invalid Single Order Value", 3},
      {"single value above", [](ApplyLimitsForm& f) { f.singleOrderValue = "1000000001"; }, true,
       "Single Order Value exceeds 100 Lakh Crores", 1},
      {"loss letters", [](ApplyLimitsForm& f) { f.tolerableLoss = "12,5"; }, true, "Non-Numeric Tolerable Loss", 3},
      {"loss two points", [](ApplyLimitsForm& f) { f.tolerableLoss = "1.2.5"; }, true,
       "More than 1 decimal in Tolerable Loss", 3},
      {"loss above", [](ApplyLimitsForm& f) { f.tolerableLoss = "2000000000.5"; }, true,
       "Tolerable Loss exceeds 200 Crores", 1},
      {"the first refusal wins", [](ApplyLimitsForm& f) { f.grossBuy = "", f.tolerableLoss = "x"; }, true,
       "Invalid Gross Buy Limit", 3},
  };
  for (const CheckCase& c : cases) {
    // Built anew for each case, otherwise one case's bad field would refuse all the later ones.
    ApplyLimitsForm form = Passing();
    c.change(form);
    ApplyLimitsScope scope;
    scope.oneTrader = c.oneTrader;
    scope.rowAlias = "ROWALIAS";
    const ApplyLimitsOutcome out = CheckApplyLimits(form, scope);
    EXPECT_EQ(out.reply, c.reply) << c.name;
    EXPECT_EQ(out.beeps, c.beeps) << c.name;
    // The ok flag and the reply must agree: a form is accepted exactly when the reply is empty.
    EXPECT_EQ(out.ok, std::string(c.reply).empty()) << c.name;
  }
}

TEST(ApplyLimitsChecks, AcceptedValues) {
  ApplyLimitsForm f = Passing();
  f.netValue = "-1", f.singleOrderQty = "-1", f.singleOrderValue = "-1";  // no limit, as the panel shows it
  f.tolerableLoss = "12.5";
  // Surrounding blanks are trimmed and letters raised to upper case, so " br1 " is stored as
  // "BR1".
  f.branch = " br1 ", f.group = "grp";
  ApplyLimitsScope one;
  one.oneTrader = true;
  ApplyLimitsOutcome out = CheckApplyLimits(f, one);
  ASSERT_TRUE(out.ok) << out.reply;
  EXPECT_EQ(out.edit.traderId, 101);
  // For one trader the alias comes from the panel's name field; the batch below takes it from the
  // row instead.
  EXPECT_STREQ(out.edit.alias, "KDPTRADER");
  EXPECT_EQ(out.edit.netValue, -1);
  EXPECT_EQ(out.edit.singleOrderQty, -1);
  EXPECT_EQ(out.edit.netBuyQty, -1);
  EXPECT_DOUBLE_EQ(out.edit.tolerableLoss, 12.5);
  EXPECT_TRUE(out.edit.branchGroupChanged);
  EXPECT_EQ(out.edit.branch, "BR1");
  EXPECT_EQ(out.edit.group, "GRP");

  // An empty tolerable loss is accepted and read as 0, unlike the value fields, where empty is
  // refused.
  f.tolerableLoss = "";
  // The form still holds a branch and a group, yet a batch must leave branchGroupChanged false, so
  // that one panel's names are not written to several traders.
  ApplyLimitsScope batch;
  batch.rowAlias = "FROMROW";
  out = CheckApplyLimits(f, batch);
  ASSERT_TRUE(out.ok);
  EXPECT_STREQ(out.edit.alias, "FROMROW");
  EXPECT_FALSE(out.edit.branchGroupChanged);
  EXPECT_DOUBLE_EQ(out.edit.tolerableLoss, 0);
}

TEST(ApplyLimitsChecks, RightsWord) {
  ApplyLimitsForm f = Passing();
  ApplyLimitsScope s;
  // Bits 0 to 28 set. The word is built from the trader's present one, so bits the form does not
  // govern pass through.
  s.traderWord = 0x1FFFFFFFu;
  f.unrestrictedRights = true, f.scripMasterDownload = true, f.slb = true;
  EXPECT_EQ(ApplyRightsWord(f, s), 0x1FFFFFFFu);
  f.unrestrictedGroup = true, f.unrestrictedNetQty = true;
  // The two ticks add bits 29 and 30: 0x1FFFFFFF becomes 0x7FFFFFFF.
  EXPECT_EQ(ApplyRightsWord(f, s), 0x7FFFFFFFu);
  s.traderWord = 0x1EFFFFFFu;  // bit 24 clear stays clear
  f.unrestrictedGroup = false, f.unrestrictedNetQty = false, f.scripMasterDownload = false, f.slb = false;
  // The unticked script master download and SLB boxes clear bits 18 and 20 even with unrestricted
  // rights: 0x1EFFFFFF becomes 0x1EEBFFFF.
  EXPECT_EQ(ApplyRightsWord(f, s), 0x1EFFFFFFu & ~(1u << 18) & ~(1u << 20));
  // Restricted: every unticked right is cleared (columns 7 and 8 carry none).
  f.unrestrictedRights = false, f.scripMasterDownload = true, f.slb = true;
  s.traderWord = 0x1FFFFFFFu;
  f.rights.fill(true);
  // With all rights ticked, the only loss is bit 27, which marks unrestricted rights: 0x1FFFFFFF
  // becomes 0x17FFFFFF.
  EXPECT_EQ(ApplyRightsWord(f, s), 0x17FFFFFFu);
  f.rights.fill(false);
  // One bit for each column that carries a right, together 0x4A6CE1. Taken from 0x17FFFFFF this
  // leaves 0x17B5931E, so a column tied to the wrong bit shows up here.
  const uint32_t cleared = (1u << 0) | (1u << 6) | (1u << 7) | (1u << 22) | (1u << 10) | (1u << 11) | (1u << 14) |
                           (1u << 17) | (1u << 19) | (1u << 5) | (1u << 13);
  EXPECT_EQ(ApplyRightsWord(f, s), 0x17FFFFFFu & ~cleared);
  // A suspended trader stays suspended; a change for all traders keeps the bit set.
  f.rights.fill(true);
  s.traderWord = 0x1F7FFFFFu;
  // Bit 23 is clear in the trader's word and stays so; only bit 27 goes, giving 0x177FFFFF.
  // Changing limits must not activate a suspended trader.
  EXPECT_EQ(ApplyRightsWord(f, s), 0x177FFFFFu);
  s.allTraders = true;
  EXPECT_EQ(ApplyRightsWord(f, s), 0x17FFFFFFu);
}

TEST(TraderLimitsSetRequest, GoldenBytes) {
  TraderLimitEdit e;
  // Bit 23 is clear here, and the builder must write the word as given.
  e.rights = 0x1F7FFFFF;
  e.grossBuy = 1, e.grossSell = 0x01020304, e.netValue = -1, e.netBuyQty = 100;
  e.netSellQty = -1, e.singleOrderQty = 5000, e.singleOrderValue = 10;
  // The alias is trimmed before it is cut: "  KDPTRADER12345 " gives "KDPTRADER12", and the
  // twelfth byte stays zero. Cutting first would lose two more characters to the leading blanks.
  const auto m = BuildTraderLimitsSetRequest(101, "  KDPTRADER12345 ", e, 0x0102);
  // The 60 bytes are little-endian: gross sell 0x01020304 appears as 04 03 02 01, and 5000
  // (0x1388) as 88 13. A limit of -1 becomes four FF bytes. The target starts at offset 20 and
  // gross buy at 32, the offsets the window tests read.
  const std::vector<uint8_t> expected = {
      0xF1, 0x55, 0x00, 0x00,                                                  // 22001
      'K',  'D',  'P',  'T',  'R', 'A', 'D', 'E', 'R', '1', '2', 0x00,         // alias, 11 characters
      0x00, 0x00, 0x02, 0x01,                                                  // sub-trader word
      0x65, 0x00, 0x00, 0x00,                                                  // target 101
      0xFF, 0xFF, 0x7F, 0x1F,                                                  // rights
      0x00, 0x00, 0x00, 0x00,                                                  // second word
      0x01, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF,  // gross buy, sell, net value
      0x64, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,                          // net buy, net sell
      0x88, 0x13, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00};                         // single quantity, value
  EXPECT_EQ(std::vector<uint8_t>(m.begin(), m.end()), expected);
  const auto all = BuildTraderLimitsSetRequest(0, "", e, 0);
  EXPECT_EQ(all[4], 0);
  // Target 0, the form for all traders, must leave all four bytes zero; the OR checks them at
  // once.
  EXPECT_EQ(all[20] | all[21] | all[22] | all[23], 0);
}

}  // namespace
