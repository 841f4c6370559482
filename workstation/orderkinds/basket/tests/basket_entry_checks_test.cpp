// The basket entry window's field checks and value display.
#include <gtest/gtest.h>

#include <cstring>

#include "workstation/orderkinds/basket/basket_entry_checks.h"
#include "workstation/orderkinds/basket/basket_table.h"

namespace {

// Each row runs one field reader and pins the refusal text, the beep count and the parsed number
// together. The atAdd flag matters in two places: for "1.2.3" it picks the wording, and for a
// value of 49999.99 it gives 1 beep instead of 2.
TEST(BasketEntryChecks, QuantityValueAndProtectionTexts) {
  struct Case {
    const char* field;
    const char* text;
    bool atAdd;
    const char* refusal;
    int beeps;
    double value;
  } const cases[] = {
      {"qty", "", false, "Invalid Basket Quantity specified", 0, 0},
      {"qty", " ", false, "Please specify Basket Quantity", 0, 0},
      {"qty", "1a", false, "Basket Quantity : Illegal characters", 3, 0},
      {"qty", "1.2.3", false, "Invalid Basket Quantity", 3, 0},
      {"qty", "1.2.3", true, "Invalid Basket Qty", 3, 0},
      {"qty", "0.00", true, "zero qty not allowed", 3, 0},
      {"qty", "3", true, "", 0, 3},
      {"value", "", true, "Please specify Basket Value", 0, 0},
      {"value", "49999.99", true, "Basket Value can't be less than 50000", 1, 49999.99},
      {"value", "49999.99", false, "Basket Value can't be less than 50000", 2, 49999.99},
      {"value", "70000", true, "", 0, 70000},
      {"prot", "1.255", true, "BasketProtection more than 2 decimal places not allowed", 3, 0},
      {"prot", "1.25", true, "", 0, 1.25},
      {"prot", "12345", true, "", 0, 12345},
      {"prot", "123456", true, "", 0, 12345},  // the field holds five characters
      {"prot", " ", true, "Please give BasketProtection", 0, 0},
      {"prot", "2,5", true, "BasketProtection : Illegal characters", 3, 0},
  };
  for (const Case& c : cases) {
    const std::string field = c.field;
    // A field name other than "qty" and "value" falls through to the protection reader. That
    // reader takes no atAdd, so the flag in the "prot" rows has no effect.
    const BasketNumber n = field == "qty"     ? ReadBasketQuantity(c.text, c.atAdd)
                           : field == "value" ? ReadBasketValue(c.text, c.atAdd)
                                              : ReadBasketProtection(c.text);
    EXPECT_EQ(n.refusal, c.refusal) << c.field << " " << c.text;
    EXPECT_EQ(n.beeps, c.beeps) << c.field << " " << c.text;
    // The number is checked for refused rows as well. 49999.99 comes back along with its refusal,
    // while 1.255 is refused with 0.
    EXPECT_DOUBLE_EQ(n.value, c.value) << c.field << " " << c.text;
  }
}

// Index values arrive in hundredths, so 2'000'000 stands for 20000.00.
TEST(BasketEntryChecks, ValueDisplayAndTheUnitsAValueBuys) {
  BasketMasterRecord plain{};
  plain.IndexMultiplier = 1;
  plain.ScripCount = 2;
  EXPECT_EQ(TwoDecimals(BasketUnitValue(plain, 2'000'000, 1.0).value), "20000.00");
  EXPECT_TRUE(BasketUnitValue(plain, 2'000'000, 1.0).weightageText.empty());
  // 70000 at MORVAL 30000.00: 2.33 shown, 2.3333... kept.
  const double units = BasketQuantityForValue(plain, 3'000'000, 70000);
  EXPECT_EQ(TwoDecimals(units), "2.33");
  // The product shows that the fraction survives: the displayed 2.33 would buy only 69900, far
  // outside the tolerance.
  EXPECT_NEAR(units * 30000, 70000, 1e-6);
  EXPECT_EQ(BasketQuantityForValue(plain, 0, 70000), 0);  // no index value: no division

  BasketMasterRecord weighted = plain;
  weighted.UserWeighted = 1;
  // Weights are held in ten-thousandths of a percent, so 333'300 / 10'000 is 33.33.
  weighted.Entries[1].value = 333'300;  // 33.33 %
  weighted.Entries[3].value = 333'300;
  const BasketValueDisplay d = BasketUnitValue(weighted, 2'000'000, 1.0);
  EXPECT_DOUBLE_EQ(d.totalWeightage, 66.66);
  EXPECT_EQ(d.weightageText, "66.66% of 20000.00 =");
  // The two weights add up to 66.66 %, and 66.66 % of 20000.00 is 13332.00.
  EXPECT_EQ(TwoDecimals(d.value), "13332.00");
  weighted.Entries[1].value = weighted.Entries[3].value = 0;
  EXPECT_EQ(BasketQuantityForValue(weighted, 2'000'000, 70000), 0);  // weight sum 0
}

// The search returns the lowest matching index below the given count. "NI" finds NIFTY at 1 before
// NICE at 2, "NIC" with a count of 2 never reaches NICE and gives -1, and an empty prefix matches
// the first basket.
TEST(BasketEntryChecks, TypeAheadFindsTheFirstBasketOfThePrefixAmongTheListedOnes) {
  ResetBasketTable();
  AllocBasketTable();
  // The order of appending fixes the indexes the cases expect: BANKING 0, NIFTY 1, NICE 2.
  for (const char* name : {"BANKING", "NIFTY", "NICE"}) std::strcpy(AppendBasket()->Name, name);
  struct Case {
    const char* prefix;
    int32_t count;
    int32_t found;
  } const cases[] = {{"NI", 3, 1}, {"NIC", 3, 2}, {"B", 3, 0}, {"X", 3, -1}, {"NIC", 2, -1}, {"", 3, 0}};
  for (const Case& c : cases) EXPECT_EQ(FindBasketByPrefix(c.prefix, c.count), c.found) << c.prefix;
  ResetBasketTable();
}

}  // namespace
