/*
 * Feeds single CSV and pipe lines to the record checkers and compares the result code, and often
 * the filled record, with what is expected. RunCases puts the shared window, session, logon and
 * host state back to a default, lets the row change it, and then checks the line into a new
 * record. Further tests cover the order warning limits, the replies and beeps for a bad market
 * protection, and the table of result codes itself. Code 0 means accepted without remark; the
 * others are split into warnings and errors by IsBatchWarning.
 */
#include "workstation/orderkinds/batch/batch_record_checks.h"

#include <functional>
#include <set>

#include "platform/window/beep.h"

#include "workstation/orderkinds/batch/tests/batch_fixture.h"

namespace {

class BatchRecordChecks : public BatchFixture {};

// The line differs from a good one in what the row is about, code is the expected result, and the
// two optional steps run before and after the check.
struct CheckCase {
  const char* line;
  int code;
  std::function<void()> before = {};
  std::function<void(const BatchOrderRecord&)> after = {};
};

// csv chooses the checker for the whole table, so CSV and pipe lines cannot be mixed in one call.
void RunCases(const std::vector<CheckCase>& cases, bool csv) {
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.line);
    SetBatchControlText(kBatchProtectionField, "1.00");
    // Switches both warning limits off; left on, they would turn later good lines into codes 75 to
    // 77.
    Session().orderEntryWarnings = {};
    // The flags stand for equity, future and currency in that order: {1, 1, 0} makes the currency
    // scrip fail with 95, {1, 0, 1} the future with 96 and {0, 1, 1} the equity with 97.
    Logon().segmentLogonFlags = {1, 1, 1};
    // Code 98 for an odd lot order depends on this flag alone: it comes with the host session
    // started or not.
    Session().OddLotMarketOff = 0;
    // While this is false the segment flags are not held against a line, so {0, 0, 0} still gives
    // 0, and the warning limits are not applied either.
    HostLink().sessionStarted = true;
    // Runs after the defaults so that the row's own settings win.
    if (c.before) c.before();
    // A zeroed record for each line, so after sees nothing left from the previous row.
    BatchOrderRecord r{};
    const int code = csv ? CheckCsvBatchRecord(c.line, r, 7) : CheckPipeBatchRecord(c.line, r, 7);
    EXPECT_EQ(code, c.code) << BatchResultText(code);
    // The position passed in, 7, must be in the record even when the line is refused.
    const int32_t index = r.RecordIndex;
    EXPECT_EQ(index, 7);
    if (c.after) c.after(r);
  }
}

TEST_F(BatchRecordChecks, CsvLinesGiveTheirResultCodes) {
  const auto type = [](char t) { return [t](const BatchOrderRecord& r) { EXPECT_EQ(r.OrderType, t); }; };
  // Returns a step that fills the field just before the check, after RunCases has set it to 1.00.
  const auto protection = [](const char* text) { return [text] { SetBatchControlText(kBatchProtectionField, text); }; };
  // CSV keeps empty fields in place: an empty revealed quantity takes the total, 100, while an
  // empty rate is refused with 59. A blank after the rate is accepted but one before it is not.
  // With a lot of 50, a total of 120 gives 24, and a total of 100 with 30 revealed gives 42.
  // Leaving off everything after the client yields warning 70 and order type L, while an order
  // type field holding one blank yields 0 and a remark.
  RunCases(
      {
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,L", 0,
           {},
           [](const BatchOrderRecord& r) {
             // Index 0 is ACME, the first scrip added. Retention 2 and client type 30 are the
             // stored forms of EOTODY and CLIENT.
             const int32_t rate = r.Rate, total = r.TotalQty, revealed = r.RevealedQty, index = r.ScripIndex;
             const uint16_t retention = r.Retention, clientType = r.ClientTypeCode;
             EXPECT_EQ(rate, 1250);
             EXPECT_EQ(total, 100);
             EXPECT_EQ(revealed, 100);
             EXPECT_EQ(index, 0);
             EXPECT_EQ(retention, 2);
             EXPECT_EQ(clientType, 30);
             EXPECT_EQ(BatchField(r.ClientId), "C1");
             EXPECT_EQ(BatchField(r.Remarks), " ");
             EXPECT_EQ(std::string(r.ScripId).substr(0, 5), "ACME ");
           }},
          {"s,100,100,500112,1250,c1,eosess,inst,l", 0, {},
           [](const BatchOrderRecord& r) {
             // Lower-case input is accepted throughout, and side and client are stored in upper
             // case.
             const uint16_t retention = r.Retention, clientType = r.ClientTypeCode;
             EXPECT_EQ(r.Side, 'S');
             EXPECT_EQ(retention, 1);
             EXPECT_EQ(clientType, 90);
             EXPECT_EQ(BatchField(r.ClientId), "C1");
           }},
          {"BB,100,100,500112,1250,C1,EOTODY,CLIENT,L", 1},
          {",100,100,500112,1250,C1,EOTODY,CLIENT,L", 1},
          {"", 1},
          {"B,0,100,500112,1250,C1,EOTODY,CLIENT,L", 2},
          {"B,1000000000,100,500112,1250,C1,EOTODY,CLIENT,L", 3},
          {"B,99999999999999999999999,1,500112,1250,C1,EOTODY,CLIENT,L", 3},
          {"B,10a,10,500112,1250,C1,EOTODY,CLIENT,L", 90},
          {"B,100,,500112,1250,C1,EOTODY,CLIENT,L", 0, {},
           [](const BatchOrderRecord& r) { const int32_t q = r.RevealedQty; EXPECT_EQ(q, 100); }},
          {"B,100,1x,500112,1250,C1,EOTODY,CLIENT,L", 91},
          {"B,100,0,500112,1250,C1,EOTODY,CLIENT,L", 40},
          {"B,100,101,500112,1250,C1,EOTODY,CLIENT,L", 41},
          {"B,100,100,999999,1250,C1,EOTODY,CLIENT,L", 6,
           {}, [](const BatchOrderRecord& r) { EXPECT_EQ(BatchField(r.ScripId), ""); }},
          {"B,120,100,500200,1250,C1,EOTODY,CLIENT,L", 24},
          {"B,100,30,500200,1250,C1,EOTODY,CLIENT,L", 42},
          {"B,100,100,500112,-5,C1,EOTODY,CLIENT,L", 4},
          {"B,100,100,880001,-5,C1,EOTODY,CLIENT,L", 0},
          {"B,100,100,880001,0,C1,EOTODY,CLIENT,L", 0},
          {"B,100,100,500112,12.50,C1,EOTODY,CLIENT,L", 59},
          {"B,100,100,500112,1250 ,C1,EOTODY,CLIENT,L", 0},
          {"B,100,100,500112, 1250,C1,EOTODY,CLIENT,L", 59},
          {"B,100,100,500112,,C1,EOTODY,CLIENT,L", 59},
          {"B,100,100,500112,123456789012,C1,EOTODY,CLIENT,L", 5},
          {"B,100,100,500112,2140000001,C1,EOTODY,CLIENT,L", 5},
          {"B,100,100,500112,1250,C1234567890X,EOTODY,CLIENT,L", 66},
          {"B,100,100,500112,1250,C 1,EOTODY,CLIENT,L", 60},
          {"B,100,100,500112,1250,,EOTODY,CLIENT,L", 60},
          {"B,100,100,500112,1250,C1", 70, {}, type('L')},
          {"B,100,100,500112,1250,C1,EOSESS", 73},
          {"B,100,100,500112,1250,C1,XYZ,CLIENT", 72},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT", 0, {}, type('L')},
          {"B,100,100,500112,1250,C1,,,L", 93},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,", 71, {}, type('L')},
          {"B,100,100,500112,1250,C1,XYZ,CLIENT,L", 22},
          {"B,100,100,500112,1250,C1,EOTODY,OWN,L", 63, {},
           [](const BatchOrderRecord& r) { EXPECT_EQ(BatchField(r.ClientId), "OWN"); }},
          {"B,100,100,500112,1250,C1,EOTODY,SPLCLI_SD,L", 0, {},
           [](const BatchOrderRecord& r) { const uint16_t c = r.ClientTypeCode; EXPECT_EQ(c, 40); }},
          {"B,100,100,500112,1250,C1,EOTODY,FOO,L", 93},
          {"B,100,100,500112,1250,C1,EOTODY,,L", 93},
          {"B,25,25,870001,100,C1,EOTODY,CLIENT,O", 67},
          {"B,100,100,500112,1250,C1,IOC,CLIENT,K", 26},
          {"B,100,50,500112,1250,C1,EOTODY,CLIENT,K", 43},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,K", 0, {}, type('K')},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,M", 64},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,X", 37},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT, ", 0, {},
           [](const BatchOrderRecord& r) { EXPECT_EQ(BatchField(r.Remarks), kOrderTypeAbsentText); }},
          {"B,50,50,500200,100,C1,EOTODY,CLIENT,O", 36},
          {"B,7,7,500112,100,C1,EOSESS,CLIENT,O", 26},
          {"B,7,7,500112,100,C1,EOTODY,CLIENT,O", 98, [] { Session().OddLotMarketOff = 1; }},
          {"B,7,7,500112,100,C1,EOTODY,CLIENT,O", 98,
           [] { Session().OddLotMarketOff = 1; HostLink().sessionStarted = false; }},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,G", 61, protection(".125")},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,G", 58, protection("100")},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,G", 58, protection("")},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,G", 58, protection("2,5")},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,G", 0, protection("2.5"),
           [](const BatchOrderRecord& r) {
             // The typed rate 1250 gives way to 0 for a market order. The protection goes into the
             // record and also into the window state, so both are checked.
             const float p = r.MarketProtectionPct;
             const int32_t rate = r.Rate;
             EXPECT_FLOAT_EQ(p, 2.5f);
             EXPECT_EQ(rate, 0);
             EXPECT_FLOAT_EQ(BatchOrderWindow().marketProtection, 2.5f);
           }},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,L,X", 20},
          {"B,100,100,500112,1250", 19},
          {"B,1,1,800001,12345,C1,EOTODY,CLIENT,L", 95, [] { Logon().segmentLogonFlags = {1, 1, 0}; }},
          {"B,25,25,870001,100,C1,EOTODY,CLIENT,L", 96, [] { Logon().segmentLogonFlags = {1, 0, 1}; }},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,L", 97, [] { Logon().segmentLogonFlags = {0, 1, 1}; }},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,L", 0,
           [] { Logon().segmentLogonFlags = {0, 0, 0}; HostLink().sessionStarted = false; }},
      },
      true);
}

TEST_F(BatchRecordChecks, CsvWarningLimitsReplaceTheWarning) {
  // Both amounts are set whichever switch is on, so a single code such as 75 proves that a limit
  // switched off is ignored. The order of 100 at 12.50 is worth 1250 and thus meets both limits
  // exactly.
  const auto limits = [](bool qty, bool value) {
    return [qty, value] {
      OrderEntryWarnings& w = Session().orderEntryWarnings;
      w.singleOrderQuantityOn = qty;
      w.singleOrderQuantity = 100;
      w.singleOrderValueOn = value;
      w.singleOrderValue = 1250;
    };
  };
  // The codes are 75 for quantity, 76 for value and 77 for both. The row with the unknown
  // retention stays just below both limits, so its own warning 22 is what remains.
  RunCases(
      {
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,L", 75, limits(true, false)},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,L", 76, limits(false, true)},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,L", 77, limits(true, true)},
          {"B,99,99,500112,1262,C1,XYZ,CLIENT,L", 22, limits(true, true)},  // 1249.38 rupees, 99 shares
          // A currency contract counts its multiplier: 1 x 1000 units, 1.2345 x 1000 rupees.
          {"B,1,1,800001,12345,C1,EOTODY,CLIENT,L", 77,
           [] {
             // Sets limits that fit the multiplied amounts: 1000 units meet 1000, and 1234.50
             // rupees pass 1234.
             OrderEntryWarnings& w = Session().orderEntryWarnings;
             w.singleOrderQuantityOn = w.singleOrderValueOn = true;
             w.singleOrderQuantity = 1000;
             w.singleOrderValue = 1234;
           }},
          {"B,100,100,500112,1250,C1,EOTODY,CLIENT,L", 0, [limits] {
             // The second pair of parentheses runs the returned step at once; the limits are then
             // on, and only the missing host session keeps the result at 0.
             limits(true, true)();
             HostLink().sessionStarted = false;
           }},
      },
      true);
}

TEST_F(BatchRecordChecks, PipeLinesGiveTheirResultCodes) {
  // Empty pipe fields are dropped, so the code 500112 becomes the revealed quantity, exceeds the
  // total of 100 and gives 41. The closing separator is optional. Quantities are read more loosely
  // than in CSV: 10a passes as 10 here but gives 90 there. A total of 120 with a lot of 50 gives
  // 24 when the order type is missing and 42 when it is L.
  RunCases(
      {
          {"B|100|100|500112|1250|C1|EOTODY|CLIENT|L|", 0},
          {"B|100|100|500112|1250|C1|EOTODY|CLIENT|L", 0},
          // The empty revealed quantity disappears: the scrip code is read in its place.
          {"B|100||500112|1250|C1|EOTODY|CLIENT|L|", 41},
          {"B|100|100|500112|1250||EOTODY|CLIENT|L|", 60},
          {"B|100|100|500112|1250|C1|EOTODY|CLIENT|", 0, {},
           [](const BatchOrderRecord& r) {
             // A missing order type is filled in as L with code 0; the remark is the only sign of
             // it.
             EXPECT_EQ(r.OrderType, 'L');
             EXPECT_EQ(BatchField(r.Remarks), kOrderTypeAbsentText);
           }},
          {"B|100|100|500112|1250|C1|EOTODY|", 31},
          {"B|100|100|500112|1250|C1|", 32},
          {"B|100|100|500112|1250|", 19},
          {"", 19},
          {"B|100|100|500112|1250|C1|EOTODY|CLIENT|L|X|", 20},
          {"B|10a|10|500112|1250|C1|EOTODY|CLIENT|L|", 0,
           {}, [](const BatchOrderRecord& r) { const int32_t q = r.TotalQty; EXPECT_EQ(q, 10); }},
          {"B|100|100|500112|1250|C1|XYZ|CLIENT|L|", 22},
          {"B|100|100|500112|1250|C1|EOTODY|OWN|L|", 63},
          {"B|100|100|500112|0|C1|EOTODY|CLIENT|", 4},
          {"B|120|120|500200|1250|C1|EOTODY|CLIENT|", 24},
          {"B|120|120|500200|1250|C1|EOTODY|CLIENT|L|", 42},
          {"B|100|100|500112|1250|C1|EOTODY|CLIENT|L|", 75,
           [] {
             // Only the quantity limit is on, so 100 against 10 gives 75. RunCases switches it off
             // again for the next row.
             Session().orderEntryWarnings.singleOrderQuantityOn = true;
             Session().orderEntryWarnings.singleOrderQuantity = 10;
           }},
      },
      false);
}

TEST_F(BatchRecordChecks, MarketProtectionRefusalsSayWhyWithThreeBeeps) {
  struct Case {
    const char* field;
    int code;
    const char* reply;
  };
  // Two codes share the four replies: 61 is for more than two decimals, as in .234, and 58 covers
  // blank, illegal and too large text.
  for (const Case& c : std::vector<Case>{
           {"", 58, "MarketProtection :Cannot be blank"},
           {"2a", 58, "MarketProtection : Illegal characters"},
           {".234", 61, "MarketProtection more than 2 decimal places not allowed"},
           {"99.5", 58, "MarketProtection : Cannot be greater than 99.00 %"},
       }) {
    SetBatchControlText(kBatchProtectionField, c.field);
    SetBatchReply("");
    // Without this the beeps would add up over the passes, and the second would count six instead
    // of three.
    platform::ResetBeepCount();
    BatchOrderRecord r{};
    // The order type is G because market orders are the ones that take the protection field.
    EXPECT_EQ(CheckCsvBatchRecord("B,100,100,500112,1250,C1,EOTODY,CLIENT,G", r, 0), c.code) << c.field;
    EXPECT_EQ(Reply(), c.reply);
    EXPECT_EQ(platform::BeepCount(), 3);
  }
}

TEST_F(BatchRecordChecks, EveryCodeHasOneTextAndTheLoaderKnowsTheWarnings) {
  // The distinction decides what a load does with a line: one with warning 70 is stored and
  // counted as a warning, one with error 1 is not stored.
  for (int code : {22, 31, 32, 63, 70, 71, 72, 73, 74, 75, 76, 77}) EXPECT_TRUE(IsBatchWarning(code)) << code;
  for (int code : {0, 1, 19, 20, 58, 68, 98, 99}) EXPECT_FALSE(IsBatchWarning(code)) << code;
  // The blank at the end belongs to the text.
  EXPECT_EQ(BatchResultText(26), "Invalid Retention. ");
  EXPECT_EQ(BatchResultText(0), "");
  std::set<int> seen;
  // insert reports false for a code already in the set, so a code entered twice fails and is
  // named.
  for (const BatchResult& r : kBatchResults) EXPECT_TRUE(seen.insert(r.code).second) << r.code;
}

}  // namespace
