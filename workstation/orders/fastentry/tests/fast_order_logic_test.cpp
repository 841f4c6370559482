/*
 * Pins the form's calculation and text rules as tables of input and expected result. Most tests
 * run their rows in one loop through the function under test and stream the row's input, so that a
 * failing row identifies itself. Rates go in as whole numbers: two decimals for segments 'E' and
 * 'F', four for 'X', so 10125 reads 101.25 and 825000 reads 82.5000. The rows are independent of
 * one another, and the settings test alone touches the disk, in a folder it makes and removes.
 */
#include "workstation/orders/fastentry/fast_order_logic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// The percentage of the total is rounded up to a whole lot. 25% of 500 is 125, which with lots of
// 50 becomes 150; 10% of 100 is below one lot and still gives 50; half of 7 with a lot of 1 gives
// 4. The last row checks that a billion at 99.99% comes out exact.
TEST(FastOrderLogic, RevealedQuantityRoundsUpToWholeLots) {
  struct Case { int32_t lot, total; double percent; int32_t revealed; };
  const Case cases[] = {
      {50, 500, 100.0, 500}, {50, 500, 25.0, 150}, {50, 100, 10.0, 50}, {1, 7, 50.0, 4}, {100, 1'000'000'000, 99.99, 999'900'000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DefaultRevealedQty(c.lot, c.total, c.percent), c.revealed) << c.lot << " " << c.total << " " << c.percent;
}

TEST(FastOrderLogic, BestRatesLineFormats) {
  FastOrderQuote buyOnly;
  buyOnly.buyQty = 100;
  buyOnly.buyRate = 10125;
  FastOrderQuote both = buyOnly;
  both.sellQty = 5;
  both.sellRate = 10150;
  // A negative rate keeps its quantity but prints no rate, so the line ends at "100@ ".
  FastOrderQuote negative = buyOnly;
  negative.buyRate = -5;
  FastOrderQuote currency = both;
  // The segment alone switches the line to four decimals: 825025 prints as 82.5025.
  currency.segment = 'X';
  currency.buyRate = 825000;
  currency.sellRate = 825025;
  FastOrderQuote flagged = buyOnly;
  // A 'Y' in this flag appends "# " to the line and changes nothing else in it.
  flagged.feedFlagB = 'Y';
  struct Case { int format; FastOrderQuote q; const char* line; };
  const Case cases[] = {
      {0, buyOnly, "B:  100 @   101.25"},
      {0, both, "B:  100 @   101.25 // S:   5 @   101.50"},
      {0, negative, "B:  100@ "},
      {0, FastOrderQuote{}, ""},
      {1, both, "B:  100 /   101.25//  101.50 /   5 :S"},
      {2, both, "B // S :   101.25 //   101.50 :  100 //   5"},
      {2, buyOnly, "B // S :   101.25 //   :  100 //  "},
      {0, currency, "B:  100 @  82.5000 // S:   5 @  82.5025"},
      {0, flagged, "B:  100 @   101.25# "},
  };
  for (const Case& c : cases) EXPECT_EQ(FastOrderBestRatesLine(c.format, c.q), c.line) << c.format;
}

TEST(FastOrderLogic, CaptionShowsLimitsInLakhs) {
  EXPECT_EQ(FastOrderCaption('E', 12'345'678.90, -5.0, "C0001", "CLIENT", "A", 1),
            "Fast Ord Entry EQX - BL: [       123.45 L], SL: [         0.00 L]  C0001 / CLIENT  A  IPO");
  // The first 18 characters end just after the segment name, so these two lines leave the limits
  // and client out of the comparison.
  EXPECT_EQ(FastOrderCaption('X', 0, 0, "X", "OWN", "", 0).substr(0, 18), "Fast Ord Entry CDX");
  EXPECT_EQ(FastOrderCaption('F', 0, 0, "X", "OWN", "", 0).substr(0, 18), "Fast Ord Entry EDX");
}

TEST(FastOrderLogic, ArrowKeysStepByLotAndTick) {
  struct Q { int32_t q, lot; bool up; int32_t result; };
  // A step down stops at one lot and a step up stops at 999,999,900. A start far above that is
  // pulled back into range instead of stepped: 2,000,000,000 goes down to 1,000,000,000 and up to
  // 999,999,900.
  const Q quantities[] = {{0, 50, true, 50}, {50, 50, false, 50}, {100, 50, false, 50},
                          {999'999'900, 100, true, 999'999'900}, {150, 50, true, 200}, {2'000'000'000, 100, false, 1'000'000'000}, {2'000'000'000, 100, true, 999'999'900}};
  for (const Q& c : quantities) EXPECT_EQ(StepFastOrderQuantity(c.q, c.lot, c.up), c.result) << c.q;
  struct R { int32_t units; bool spread, up; const char* text; };
  // An ordinary rate stays at one tick when stepped down, while a spread rate may reach zero and
  // go below it: -5 less a tick of 5 is -10, shown as -0.10.
  const R rates[] = {{5, false, false, "0.05"}, {5, true, false, "0.00"}, {-5, true, false, "-0.10"}, {100, false, true, "1.05"}};
  for (const R& c : rates) EXPECT_EQ(StepFastOrderRate(c.units, 'E', c.spread, 5, c.up), c.text) << c.units;
  FastOrderQuote noSell;
  noSell.buyRate = 100;
  // A buyer is matched with the best sell, which is zero here and therefore counts as no rate; a
  // seller gets the best buy of 100.
  EXPECT_FALSE(OppositeBestRate(noSell, true).has_value());
  EXPECT_EQ(OppositeBestRate(noSell, false).value(), 100);
}

// The rows also fix which complaint wins. "1.2.3" has three characters after its first point and
// is reported for its decimals, while "1.-5" has two and gets as far as the sign check. "0.07" is
// 7 units, not a multiple of 5. For 'X' the tick of 25 is worded as 0.0025, for 'E' as the plain
// number.
TEST(FastOrderLogic, RateTextChecks) {
  struct Case { const char* text; char segment; int32_t tick; const char* message; };
  const Case cases[] = {
      {"12.345", 'E', 5, "Rate more than 2 decimal places!"},
      {"1.2.3", 'E', 5, "Rate more than 2 decimal places!"},
      {"5-", 'E', 5, "Rate having illegal -ve sign!"},
      {"-", 'E', 5, "Invalid Order Rate"},
      {"--5", 'E', 5, "Rate having illegal -ve sign!!!"},
      {"1.-5", 'E', 5, "Rate having illegal -ve sign!"},
      {".", 'E', 5, "Invalid Order Rate"},
      {"1a", 'E', 5, "Illegal Characters in Rate"},
      {"0.05", 'E', 5, ""},
      {"0.07", 'E', 5, "Invalid Rate. Tick Size is 5"},
      {"82.25251", 'X', 25, "Rate more than 4 decimal places!"},
      {"82.2510", 'X', 25, "Invalid Rate. Tick Size is 0.0025"},
      {"82.2525", 'X', 25, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckFastOrderRate(c.text, c.segment, c.tick).message, c.message) << c.text;
  // An accepted text also yields its whole-number rate, here 82.2525 times 10,000.
  EXPECT_EQ(CheckFastOrderRate("82.2525", 'X', 25).units, 822525);
}

TEST(FastOrderLogic, QuantityAndProtectionChecks) {
  struct Q { const char* text; int32_t lot; QuantityFault fault; };
  // Blanks count as empty, and 155 fails because it leaves 5 over three lots of 50.
  const Q quantities[] = {{"", 50, QuantityFault::kEmpty}, {"  ", 50, QuantityFault::kEmpty},
                          {"1x", 50, QuantityFault::kCharacters}, {"0", 50, QuantityFault::kTooSmallOrLarge},
                          {"155", 50, QuantityFault::kNotMultiple}, {"150", 50, QuantityFault::kNone}};
  for (const Q& c : quantities) EXPECT_EQ(CheckQuantityText(c.text, c.lot), c.fault) << c.text;
  struct P { const char* text; const char* message; int16_t word; };
  // The word holds hundredths of a percent, so "1.15" must give 115. In double arithmetic 1.15 *
  // 100 lands just under 115, and plain truncation would give 114. An empty text is accepted and
  // gives 1.
  const P protections[] = {{"1.15", "", 115}, {"", "", 1}, {"1,0", "MarketProtection : Illegal characters", 1},
                           {"1.234", "MProt more than 2 decimal places!", 1},
                           {"100", "MarketProtection : MProt can't greater than  99.00 %", 1}};
  for (const P& c : protections) {
    const ProtectionCheck p = CheckMarketProtection(c.text);
    EXPECT_EQ(p.message, c.message) << c.text;
    // The word is compared for accepted texts; in refused rows that column is not read.
    if (p.message.empty()) {
      EXPECT_EQ(p.word, c.word) << c.text;
    }
  }
}

TEST(FastOrderLogic, MarketOrderReferenceAndProtectedRate) {
  FastOrderQuote q;
  q.sellRate = 10000;
  q.buyRate = 9900;
  // A buy starts from the best sell and adds the protection: 10000 plus 1% is 10100. A sell
  // subtracts it, giving 9900.
  EXPECT_EQ(ProtectedRate(*MarketReferenceRate(q, true, false, false), 'E', 1.0f, true), 10100);
  EXPECT_EQ(ProtectedRate(10000, 'E', 1.0f, false), 9900);
  EXPECT_EQ(ProtectedRate(825000, 'X', 1.0f, true), 833250);
  EXPECT_FALSE(MarketReferenceRate(FastOrderQuote{}, true, false, false).has_value());
  FastOrderQuote closing;
  // With no best rate on either side, the reference close supplies the rate once both trailing
  // flags are set.
  closing.referenceClose = 500;
  EXPECT_EQ(MarketReferenceRate(closing, true, true, true).value(), 500);
  // The list position and the value sent differ for the first two entries, which swap 0 and 1;
  // position 2 passes unchanged.
  EXPECT_EQ(FastOrderRetention(0), 1);
  EXPECT_EQ(FastOrderRetention(1), 0);
  EXPECT_EQ(FastOrderRetention(2), 2);
}

TEST(FastOrderLogic, SettingsTakeDefaultsForMissingOrInvalidValues) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("foe_settings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "PROFILE");
  const std::string file = FastOrderSettingsFile(folder.string(), 1001, 101);
  EXPECT_NE(file.find("KDPPRO1001101.ini"), std::string::npos);
  {
    // The inner block closes the stream, so the file is fully written before it is loaded.
    std::ofstream out(folder / "PROFILE" / "KDPPRO1001101.ini");
    out << "[FOE Settings]\nQty Multiplier=0\nTouch Line Format=7\nRev.Qty=5\nClient Id=C000123456789\n"
           "Market Protection=120\nKey Strokes=Enter\nRetention Type=XYZ\nDefault Focus=Rate\n";
  }
  const FastOrderSettings s = LoadFastOrderSettings(file);
  // Bad values fall back one by one and do not spoil the rest of the file: multiplier 0 becomes 1,
  // format 7 becomes 0 and protection 120 becomes "1.0". The 13-character client id is cut to 11
  // instead of being replaced.
  EXPECT_EQ(s.quantityMultiplier, 1);
  EXPECT_EQ(s.touchLineFormat, 0);
  EXPECT_EQ(s.revealedPercent, "100.00");
  EXPECT_EQ(s.clientId, "C0001234567");
  EXPECT_EQ(s.marketProtection, "1.0");
  EXPECT_EQ(s.KeyMode(), 0);
  EXPECT_EQ(s.RetentionItem(), 0);
  EXPECT_EQ(s.FocusIndex(), 3);
  // This key is absent from the file, so the value is the default.
  EXPECT_EQ(s.orderEntryType, "Normal");
  std::filesystem::remove_all(folder);
}

}  // namespace

// The rate is the net value over the net quantity: (100 - 103) / (6 - 2) is -0.75. For 'X' it is
// divided by the lot as well, 83,250 / 2 / 1,000 giving 41.6250. A net quantity of zero and a
// spread both show the flat text.
TEST(FastOrderLogic, NetPositionLine) {
  constexpr const char* kFlat = "               Net Position";
  struct Case {
    TradedPosition position;
    char segment;
    int32_t lot;
    bool spread;
    const char* line;
  } cases[] = {
      {{1'000.0, 10, 0, 0}, 'E', 1, false, "NetPos: 10 @ 100.00"},
      {{0, 0, 1'234.5, 3}, 'E', 1, false, "NetPos: -3 @ 411.50"},
      {{500.0, 5, 500.0, 5}, 'E', 1, false, kFlat},
      {{1'000.0, 10, 0, 0}, 'E', 1, true, kFlat},
      {{100.0, 6, 103.0, 2}, 'E', 1, false, "NetPos: 4 @ -0.75"},  // sold dearer than bought: the sign stays
      {{83'250.0, 2, 0, 0}, 'X', 1'000, false, "NetPos: 2 @ 41.6250"},
      {{10.0, 3, 10.0, 1}, 'E', 1, false, "NetPos: 2 @ "},  // no value left, no rate
  };
  for (const Case& c : cases)
    EXPECT_EQ(FastOrderNetPositionLine(c.position, c.segment, c.lot, c.spread), c.line) << c.line;
}

// Segment 'E' shows its group, the other two their expiry. 'X' takes its date as given and adds
// the rate; 'F' turns its year-first date round and adds the price. A zero leaves the number and
// the slash out.
TEST(FastOrderScripText, ShowsGroupExpiryAndReference) {
  struct Case {
    char segment;
    int32_t rate, price;
    const char* expected;
  } cases[] = {
      {'E', 0, 0, "A "},
      {'X', 0, 0, "29-01-2027"},
      {'X', 823456, 0, "29-01-2027 /    82.3456"},
      {'F', 0, 0, "28-01-2027"},
      {'F', 0, 1234505, "28-01-2027 / 12345.05"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FastOrderScripText(c.segment, "A ", "29-01-2027", "2027-01-28", c.rate, c.price), c.expected)
        << c.segment << " " << c.rate << " " << c.price;
}

// With a lot of 25 and 25 percent, a bad total clears the revealed text whatever it holds, and 80
// does so without a beep because it is just off the lot. An empty revealed quantity is filled with
// 25% of 500, which is 125. A revealed quantity equal to the total passes, despite the wording of
// the message for 550.
TEST(CheckRevealedField, JudgesTheTotalFirstThenTheRevealedQuantity) {
  struct Case {
    const char* total;
    const char* revealed;
    const char* message;
    bool beep;
    const char* newText;  // nullptr: the text stays
  } cases[] = {
      {"x", "50", "", true, ""},
      {"0", "50", "", true, ""},
      {"80", "50", "", false, ""},
      {"500", "", "", false, "125"},
      {"500", "  ", "", false, "125"},
      {"500", "5a", "Invalid Revealed Quantity", false, nullptr},
      {"500", "0", "Invalid Revealed Quantity", true, nullptr},
      {"500", "60", "Revealed Qty Not Multiple of Mkt Lot", false, nullptr},
      {"500", "550", "Revealed Qty Should Be Less Than Total Qty", false, nullptr},
      {"500", "500", "", false, nullptr},
  };
  for (const Case& c : cases) {
    const RevealedCheck check = CheckRevealedField(c.total, c.revealed, 25, 25.0);
    EXPECT_EQ(check.message, c.message) << c.total << "/" << c.revealed;
    EXPECT_EQ(check.beep, c.beep) << c.total << "/" << c.revealed;
    // An absent new text and an empty one mean different things, keep the field or clear it, so
    // they are checked apart. The "?" makes an absent text fail against an expected "".
    if (c.newText == nullptr) EXPECT_FALSE(check.newText.has_value()) << c.total << "/" << c.revealed;
    else EXPECT_EQ(check.newText.value_or("?"), c.newText) << c.total << "/" << c.revealed;
  }
}
