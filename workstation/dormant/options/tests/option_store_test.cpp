/*
 * Checks the option store without a window: positions are packed into page bytes, stored, and then
 * filtered, sorted, edited, uploaded and submitted. The fixture shares one store and one selection
 * between these steps; the selection refers to records by their own index, which survives sorting,
 * while positions in the store do not. Tests of select-all, saving and uploading first filter for
 * the exercise view, since the filter decides which records are shown. Prices and strikes carry
 * two implied decimals, so 250000 is a strike of 2500.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workstation/dormant/options/option_store.h"

namespace {

// These are the codes Contract() knows; the test for unknown contracts uses 123, which is not
// among them.
constexpr int32_t kCall = 880001, kPut = 880002, kFuture = 880003, kEuropean = 880004;

// Stands in for the contract master. The common fields are set first and the switch overrides what
// differs, such as the style 'N' of the future and 'E' of the European call. An unknown code
// yields no contract, which the store must report as absent.
std::optional<OptionContract> Contract(int32_t code) {
  OptionContract c;
  c.marketLot = 100;
  c.underlyingCode = 500010;
  c.underlyingName = "RELIANCE";
  c.optionStyle = 'A';
  c.expiry = "2026-12-31";
  switch (code) {
    case kCall: c.kind = 'C', c.seriesId = "RELCE2500", c.strikePrice = 250000; break;
    case kPut: c.kind = 'P', c.seriesId = "RELPE2500", c.strikePrice = 250000; break;
    case kFuture: c.kind = 'F', c.seriesId = "RELFUT", c.optionStyle = 'N'; break;
    case kEuropean: c.kind = 'C', c.seriesId = "RELCE2600", c.strikePrice = 260000, c.optionStyle = 'E'; break;
    default: return std::nullopt;
  }
  return c;
}

// The defaults suit most tests: a price of 2400.00, which is below every strike used here, and
// type 30, which the store shows as CLIENT. Open quantity is buy minus sell, and the balance takes
// the exercised quantity off that.
protocol::OptionPositionEntry Entry(const char* client, int32_t code, int32_t buy, int32_t sell, int32_t exercised,
                                    int32_t price = 240000, int32_t type = 30) {
  protocol::OptionPositionEntry e{};
  std::strncpy(e.clientId, client, sizeof e.clientId - 1);
  e.clientType = type;
  e.scripCode = code;
  e.settlementPrice = price;
  e.buyQuantity = buy;
  e.sellQuantity = sell;
  e.exercisedQuantity = exercised;
  return e;
}

// Packs the entries into one fixed-size page. Copying stops at five entries, while the count keeps
// the full number given, so callers should pass no more than five.
std::vector<uint8_t> Page(const std::vector<protocol::OptionPositionEntry>& entries) {
  protocol::OptionPositionPage p{};
  p.code = protocol::kOptionPositionCode;
  p.count = int32_t(entries.size());
  for (size_t i = 0; i < entries.size() && i < 5; ++i) p.entries[i] = entries[i];
  std::vector<uint8_t> bytes(sizeof p);
  std::memcpy(bytes.data(), &p, sizeof p);
  return bytes;
}

// A reference of 0 means that no reference price is known, so the settlement price stays. Session
// 3 lies before post-closing; tests of the later session pass 5.
OptionDownloadContext Context(int32_t reference = 0, int32_t session = 3) {
  OptionDownloadContext c;
  c.contract = Contract;
  c.referencePrice = [reference](int32_t) { return reference; };
  c.marketSession = session;
  c.tradingDate = "2026-12-17";
  return c;
}

class OptionStoreTest : public ::testing::Test {
 protected:
  // Four positions: an in-the-money call of C1 (balance 300), a put of C2
  // (200, 100 already exercised), a future of C1, a European call of C3.
  void Download(int32_t reference = 0) {
    std::vector<int32_t> absent;
    const auto page = Page({Entry("  C1 ", kCall, 500, 200, 0), Entry("C2", kPut, 300, 0, 100),
                            Entry("C1", kFuture, 100, 0, 0), Entry("C3", kEuropean, 200, 0, 0)});
    // The return value is the number of records stored. A failed ASSERT leaves only this helper,
    // not the test that called it.
    ASSERT_EQ(StoreOptionPositionRecords(store, page.data(), page.size(), Context(reference), absent), 4);
    EXPECT_TRUE(absent.empty());
  }
  OptionStore store;
  OptionSelection rows;
};

TEST_F(OptionStoreTest, DownloadTakesEachEntryWithItsEligibilityAndMoneyness) {
  Download();
  ASSERT_EQ(store.records.size(), 4u);
  const OptionPositionRecord& call = store.records[0];
  // The blanks around the client id in the page are trimmed, while the series id is padded to
  // eleven characters, here with two blanks.
  EXPECT_EQ(call.clientId, "C1");
  EXPECT_EQ(call.seriesId, "RELCE2500  ");
  // 500 bought less 200 sold; nothing is exercised yet, so the balance is the same 300.
  EXPECT_EQ(call.openQuantity, 300);
  EXPECT_EQ(call.balanceQuantity, 300);
  EXPECT_EQ(call.eligible, 'E');
  EXPECT_EQ(call.moneyStatus, 'O');  // no reference price: 2400.00 against a 2500 strike
  EXPECT_EQ(call.clientTypeName, "CLIENT");
  const OptionPositionRecord& put = store.records[1];
  // 300 open less 100 already exercised leaves 200, and those 100 are what the 'W' mark offers for
  // withdrawal.
  EXPECT_EQ(put.balanceQuantity, 200);
  EXPECT_EQ(put.withdrawMark, 'W');
  // A put gains when the price is below its strike: 2400.00 against 2500 is in the money.
  EXPECT_EQ(put.moneyStatus, 'I');
  EXPECT_EQ(store.records[2].moneyStatus, 'N');
  EXPECT_EQ(store.records[2].eligible, 'N');
  EXPECT_EQ(store.records[3].eligible, 'N');  // European, not its expiry date
  // Just the American call and put count; the future and the European call before its expiry do
  // not.
  EXPECT_EQ(store.eligibleCount, 2);
  EXPECT_EQ(store.FindOptionRecordByIndex(3), 3);
  // The lookup needs the padded series id, the client and the type name together. It returns a
  // store position, or -1 when one of them differs.
  EXPECT_EQ(store.FindOptionRecord("RELPE2500  ", "C2", "CLIENT"), 1);
  EXPECT_EQ(store.FindOptionRecord("RELPE2500  ", "C2", "OWN"), -1);
}

TEST_F(OptionStoreTest, ReferencePriceReplacesTheSettlementPriceOnlyBeforePostClosing) {
  Download(250000);
  // The reference of 2500.00 has replaced the page's 2400.00, and being equal to the strike it
  // gives 'A'.
  EXPECT_EQ(store.records[0].settlementPrice, 250000);
  EXPECT_EQ(store.records[0].moneyStatus, 'A');
  // Without this the old call would still be record 0, and the checks below would read it instead
  // of the new one.
  store.Clear();
  std::vector<int32_t> absent;
  const auto page = Page({Entry("C1", kCall, 500, 200, 0)});
  // With the reference of 2600.00 the call would be in the money. The 'O' below shows that session
  // 5 kept the settlement price of 2400.00.
  StoreOptionPositionRecords(store, page.data(), page.size(), Context(260000, 5), absent);
  EXPECT_EQ(store.records[0].settlementPrice, 240000);
  EXPECT_EQ(store.records[0].moneyStatus, 'O');
}

TEST_F(OptionStoreTest, PagesThatDoNotFitAndUnknownContractsAreRefused) {
  std::vector<int32_t> absent;
  auto page = Page({Entry("C1", kCall, 1, 0, 0), Entry("C9", 123, 1, 0, 0)});
  // An unknown contract does not spoil the page: the known entry is stored and counted, and the
  // other's code goes to the absent list.
  EXPECT_EQ(StoreOptionPositionRecords(store, page.data(), page.size(), Context(), absent), 1);
  EXPECT_EQ(absent, std::vector<int32_t>{123});
  int32_t six = 6;
  // The count sits at byte 4 of the page. Six is more than a page holds, so the page is refused
  // with -1.
  std::memcpy(page.data() + 4, &six, 4);
  EXPECT_EQ(StoreOptionPositionRecords(store, page.data(), page.size(), Context(), absent), -1);
  int32_t two = 2;
  std::memcpy(page.data() + 4, &two, 4);
  // The count of two is within the limit, but only 52 bytes are handed over, too few for two
  // entries. The length is checked as well as the count.
  EXPECT_EQ(StoreOptionPositionRecords(store, page.data(), 12 + 40, Context(), absent), -1);
}

// The arguments are open quantity, style, expiry and trading date. A zero or negative quantity
// rules a position out whatever the dates say, as the case of -5 on its expiry day shows.
TEST(OptionEligibility, AmericanAnyDayEuropeanOnItsExpiryNeverWithoutAnOpenQuantity) {
  EXPECT_EQ(OptionEligibility(1, 'A', "2026-12-31", "2026-12-17"), 'E');
  EXPECT_EQ(OptionEligibility(0, 'A', "2026-12-31", "2026-12-17"), 'N');
  EXPECT_EQ(OptionEligibility(5, 'E', "2026-12-17", "2026-12-17"), 'E');
  EXPECT_EQ(OptionEligibility(5, 'E', "2026-12-31", "2026-12-17"), 'N');
  EXPECT_EQ(OptionEligibility(-5, 'E', "2026-12-17", "2026-12-17"), 'N');
  // Dates are compared by value and not as text, so a day without its leading zero still matches.
  EXPECT_TRUE(IsSameDate("2026-12-07", "2026-12-7"));
}

TEST(OptionMoneyStatus, CallsAndPutsAgainstTheReference) {
  // With the reference at 100, a call is in the money at strike 90 and a put at strike 110;
  // equality is 'A' for both. A kind that is neither call nor put gets 'N' whatever the prices
  // are.
  struct Case { char kind; int32_t strike, reference; char status; } cases[] = {
      {'C', 100, 100, 'A'}, {'C', 110, 100, 'O'}, {'C', 90, 100, 'I'},
      {'P', 100, 100, 'A'}, {'P', 110, 100, 'I'}, {'P', 90, 100, 'O'}, {'F', 90, 100, 'N'}};
  for (const Case& c : cases) EXPECT_EQ(OptionMoneyStatus(c.kind, c.strike, c.reference), c.status) << c.kind << c.strike;
}

TEST_F(OptionStoreTest, FilterTakesTheViewAndEveryConditionSet) {
  Download();
  OptionFilter all;
  EXPECT_EQ(FilterOptionPositions(store, all, OptionView::Position), 4);
  // The exercise view takes the two eligible records, and the withdraw view takes only the put,
  // which has an exercised quantity.
  EXPECT_EQ(FilterOptionPositions(store, all, OptionView::Exercise), 2);
  EXPECT_EQ(FilterOptionPositions(store, all, OptionView::Withdraw), 1);
  OptionFilter f;
  f.client = "C1";
  // C1 holds the call and the future; the instrument condition that follows leaves just the
  // future.
  EXPECT_EQ(FilterOptionPositions(store, f, OptionView::Position), 2);
  f.instrument = 3;
  EXPECT_EQ(FilterOptionPositions(store, f, OptionView::Position), 1);
  f.moneyness = 1;  // a future has no money status
  EXPECT_EQ(FilterOptionPositions(store, f, OptionView::Position), 0);
  OptionFilter strike;
  strike.underlying = "RELIANCE";
  // The strike is given as display text, so "2600" has to match the stored 260000.
  strike.strike = "2600";
  EXPECT_EQ(FilterOptionPositions(store, strike, OptionView::Position), 1);
  // The shown row counts within the filtered result, so store record 3 is row 0 when it is the
  // single match.
  EXPECT_EQ(store.records[3].shownRow, 0);
  // The call and the put share 2500, which is listed once, and the future adds no strike. The
  // entry ALL names no underlying and gives an empty list.
  EXPECT_EQ(OptionStrikesOf(store, "RELIANCE"), (std::vector<std::string>{"2500", "2600"}));
  EXPECT_TRUE(OptionStrikesOf(store, "ALL").empty());
}

TEST_F(OptionStoreTest, SortKeepsOwnIndexesAndTheFilteredRowsFollow) {
  Download();
  OptionFilter f;
  FilterOptionPositions(store, f, OptionView::Exercise);
  // Sorting moves the records, so the row map has to be brought up to date with it. It still holds
  // the two eligible records, although the European call has a balance of 200 as well.
  SortOptionStore(store, 6, OptionView::Exercise, true);  // balance, descending
  EXPECT_EQ(store.records[0].balanceQuantity, 300);
  ASSERT_EQ(store.rowMap.size(), 2u);
  EXPECT_EQ(store.records[size_t(store.rowMap[0])].balanceQuantity, 300);
  EXPECT_EQ(store.records[size_t(store.rowMap[1])].balanceQuantity, 200);
  SortOptionStore(store, 1, OptionView::Exercise, false);
  // The own index stays with its record through the sort, so looking it up must return the
  // record's new position.
  for (size_t i = 0; i < store.records.size(); ++i)
    EXPECT_EQ(store.FindOptionRecordByIndex(store.records[i].ownIndex), int32_t(i));
  EXPECT_EQ(store.records[0].clientId, "C1");
}

TEST_F(OptionStoreTest, EditorChecksInTheirOrder) {
  Download();
  const OptionPositionRecord& call = store.records[0];  // balance 300, lot 100
  // Each text is chosen to reach one check: 400 is a whole number of lots but above the balance of
  // 300, and 150 is within the balance but not a multiple of 100. A withdrawal is measured against
  // the exercised quantity, which is 0 for this call.
  struct Case { const char* text; OptionView view; const char* error; } cases[] = {
      {"", OptionView::Exercise, "Exercise Quantity can not be Blank"},
      {"1234567890", OptionView::Exercise, "Exercise Quantiy Greater Than 999999999"},
      {"400", OptionView::Exercise, "Exercise Quantity Greater Than Balance Quantity "},
      {"150", OptionView::Exercise, "Exercise Quantity Not Multiple of Market Lot"},
      {"100", OptionView::Withdraw, "WithDraw Quantity Greater Than Exercised Quantity"},
      {"", OptionView::Withdraw, "WithDraw Quantity can not be Blank"}};
  for (const Case& c : cases) {
    const OptionQuantityCheck check = CheckOptionQuantity(c.text, c.view, call, true);
    EXPECT_FALSE(check.ok) << c.text;
    EXPECT_EQ(check.error, c.error);
  }
  EXPECT_TRUE(CheckOptionQuantity("300", OptionView::Exercise, call, true).ok);
  // The last argument switches the market lot check; without it 150 is accepted.
  EXPECT_TRUE(CheckOptionQuantity("150", OptionView::Exercise, call, false).ok);
  EXPECT_TRUE(CheckOptionQuantity("100", OptionView::Withdraw, store.records[1], true).ok);
  EXPECT_TRUE(CheckOptionQuantity("000000300", OptionView::Exercise, call, true).ok);  // nine digits pass the length
}

TEST_F(OptionStoreTest, QuantitiesMoveRecordsInAndOutOfTheSelection) {
  Download();
  // The first quantity above zero adds the record, another one redraws its row, and zero removes
  // the row and sets the mark back to 'N'.
  EXPECT_EQ(ApplyOptionQuantity(store, rows, 0, OptionView::Exercise, 200), OptionQuantityEffect::Added);
  EXPECT_EQ(ApplyOptionQuantity(store, rows, 0, OptionView::Exercise, 100), OptionQuantityEffect::Redrawn);
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_EQ(ApplyOptionQuantity(store, rows, 0, OptionView::Exercise, 0), OptionQuantityEffect::Removed);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(store.records[0].exerciseMark, 'N');
  FilterOptionPositions(store, OptionFilter{}, OptionView::Exercise);
  // Select-all gives each shown record its whole balance, 300 for the call and 200 for the put,
  // and lists both as selected.
  EXPECT_EQ(SelectAllWithBalance(store, rows, OptionView::Exercise), 2);
  EXPECT_EQ(store.records[0].exerciseQuantity, 300);
  // Deletion goes by the selected flag, so the row cleared here is the one that remains.
  rows[0].selected = false;
  EXPECT_EQ(DeleteSelectedRows(store, rows, OptionView::Exercise), 1);
  EXPECT_EQ(rows.size(), 1u);
}

// Three selected, the second refused: "3 and 1", the refused row stays deselected.
TEST_F(OptionStoreTest, SubmissionRunCountsAcceptedAndRefusedRecords) {
  std::vector<int32_t> absent;
  const auto page = Page({Entry("C1", kCall, 300, 0, 0), Entry("C2", kCall, 300, 0, 0), Entry("C3", kCall, 300, 0, 0)});
  StoreOptionPositionRecords(store, page.data(), page.size(), Context(), absent);
  for (int32_t own : {2, 1, 0}) ApplyOptionQuantity(store, rows, own, OptionView::Exercise, 100);
  OptionSubmission run;
  run.running = true;
  int row = 0;
  const struct { int16_t status; const char* text; } replies[] = {{0, "Exercised"}, {5, "Not allowed"}, {0, "Exercised"}};
  OptionReplyOutcome out;
  for (const auto& reply : replies) {
    ASSERT_GE(row, 0);
    // The record in flight is kept by own index, since row numbers shift as accepted records leave
    // the selection.
    run.currentOwnIndex = rows[size_t(row)].ownIndex;
    const protocol::OptionExerciseRequest q = BuildOptionExerciseRequest(
        *store.ByOwnIndex(run.currentOwnIndex), store.FindOptionRecordByIndex(run.currentOwnIndex), OptionView::Exercise);
    EXPECT_EQ(q.quantity, 100);
    // The caller counts each request before its reply is applied, because the closing text is
    // built from this number when the run ends.
    ++run.attempts;
    out = ApplyOptionExerciseReply(store, rows, run, OptionView::Exercise, false, reply.status, reply.text);
    // An accepted record leaves the rows and a refused one stays, so the next row must come from
    // the outcome and not from a loop counter.
    row = out.nextRow;
  }
  EXPECT_TRUE(out.runEnded);
  EXPECT_EQ(out.status, "3 Record(s) submitted successfully,1 Record(s) have incurred Error");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].selected);
  EXPECT_EQ(store.ByOwnIndex(rows[0].ownIndex)->replyText, "Not allowed");
  // The accepted 100 comes off the balance of 300 and becomes open to withdrawal, hence the 'W'
  // mark below.
  EXPECT_EQ(store.ByOwnIndex(0)->balanceQuantity, 200);
  EXPECT_EQ(store.ByOwnIndex(0)->withdrawMark, 'W');
  FilterOptionPositions(store, OptionFilter{}, OptionView::Withdraw);
  // Column 6 follows the view: it is the balance when exercising, but here it shows the 100
  // exercised.
  EXPECT_EQ(OptionCellText(*store.ByOwnIndex(0), 6, OptionView::Withdraw, false), "100");
}

TEST_F(OptionStoreTest, WithdrawRequestCarriesMinusTheQuantity) {
  Download();
  ApplyOptionQuantity(store, rows, 1, OptionView::Withdraw, 100);
  const protocol::OptionExerciseRequest q = BuildOptionExerciseRequest(store.records[1], 1, OptionView::Withdraw);
  EXPECT_EQ(q.code, 5002);
  EXPECT_EQ(q.storePosition, 1);
  EXPECT_STREQ(q.clientId, "C2");
  EXPECT_EQ(q.clientType, 30);
  EXPECT_EQ(q.scripCode, kPut);
  // Exercise and withdrawal share one request layout, and the sign of the quantity tells them
  // apart.
  EXPECT_EQ(q.quantity, -100);
}

TEST_F(OptionStoreTest, SavedExerciseListUploadsAgain) {
  Download();
  FilterOptionPositions(store, OptionFilter{}, OptionView::Exercise);
  const std::string csv = OptionListCsv(store, OptionView::Exercise);
  // Only the two eligible records of the filtered view are written, with padded fields and a
  // quantity of 0 for the user to fill in.
  EXPECT_EQ(csv,
            "Series Id,Client   ID,Cl Type,Sett.Price,Open Qty,BalanceQty,ExerciseQty\n"
            "RELCE2500  ,C1         ,CLIENT  ,    240000,       300,       300,0\n"
            "RELPE2500  ,C2         ,CLIENT  ,    240000,       300,       200,0\n");
  std::string edited = csv;
  // The first match is the call's line, as the column line does not end in a zero quantity. Once
  // it reads 200, the same search further down finds the put's line.
  edited.replace(edited.find(",0\n"), 3, ",200\n");
  OptionUploadResult r = UploadOptionExerciseText(store, rows, OptionView::Exercise, edited);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.lines, 3);
  EXPECT_EQ(r.errors, (std::vector<std::pair<int, int>>{{2, 11}}));  // the second still asks for 0
  EXPECT_EQ(store.records[0].exerciseQuantity, 200);
  EXPECT_EQ(rows.size(), 1u);
  edited.replace(edited.find(",0\n"), 3, ",100\n");
  r = UploadOptionExerciseText(store, rows, OptionView::Exercise, edited);
  EXPECT_TRUE(r.errors.empty());
  UploadOptionExerciseText(store, rows, OptionView::Exercise, edited);
  EXPECT_EQ(rows.size(), 2u);  // twice: each record once in the selection
}

TEST_F(OptionStoreTest, UploadLinesAndTheirErrors) {
  Download();
  FilterOptionPositions(store, OptionFilter{}, OptionView::Exercise);
  // The cases cover one rule each against the downloaded call with balance 300. Ids longer than
  // eleven characters fail by length before a lookup, an unknown client and an unknown type have
  // separate codes, and the future is refused as not eligible. A line with too few fields is
  // passed over without an error.
  struct Case { const char* line; int error; } cases[] = {
      {"RELCE2500,C1,CLIENT,1,2,3,100", 0},
      {"RELCE2500,C1,CLIENT,1,2,3,0", 11},
      {"RELCE2500,C1,CLIENT,1,2,3,1234567890", 4},
      {"RELCE2500,C1,CLIENT,1,2,3,400", 8},
      {"RELCE2500,C1,CLIENT,1,2,3,150", 9},
      {"RELCE2500,C1,OWNER,1,2,3,100", 6},
      {"RELCE2500,C9,CLIENT,1,2,3,100", 5},
      {"RELFUT,C1,CLIENT,1,2,3,100", 12},
      {"RELCE2500ABCD,C1,CLIENT,1,2,3,100", 3},
      {"RELCE2500,C1234567890AB,CLIENT,1,2,3,100", 2},
      {"RELCE2500,C1,CLIENT", 0},
      {"RELCE2500,,C1,CLIENT,1,2,100", 0},  // two separators count as one: the fields shift
  };
  for (const Case& c : cases) {
    OptionUploadEntry entry;
    std::vector<int32_t> changed;
    EXPECT_EQ(ParseOptionUploadLine(store, rows, OptionView::Exercise, c.line, 1, entry, changed), c.error) << c.line;
  }
  OptionUploadEntry entry;
  std::vector<int32_t> changed;
  // Line number 0 is the column line, so its text is not judged as a record.
  EXPECT_EQ(ParseOptionUploadLine(store, rows, OptionView::Exercise, ",Client   ID,Cl Type", 0, entry, changed), 0);
  EXPECT_EQ(ParseOptionUploadLine(store, rows, OptionView::Exercise, std::string(701, 'A'), 1, entry, changed),
            kOptionUploadTooLong);
}

TEST_F(OptionStoreTest, UploadOfAThousandRecordsIsReadAndOneMoreIsRefused) {
  Download();
  FilterOptionPositions(store, OptionFilter{}, OptionView::Exercise);
  std::string text = "Series Id,Client   ID,Cl Type,Sett.Price,Open Qty,BalanceQty,ExerciseQty\n";
  // The thousand lines name the same record, so the limit is on lines read and not on distinct
  // records. The column line does not count towards it.
  for (int i = 0; i < 1000; ++i) text += "RELCE2500,C1,CLIENT,1,2,3,100\n";
  EXPECT_EQ(UploadOptionExerciseText(store, rows, OptionView::Exercise, text).result, 1);
  EXPECT_EQ(store.records[0].exerciseQuantity, 100);
  // Set back to 0 so that the check after the refused upload can show that none of its lines was
  // applied.
  store.records[0].exerciseQuantity = 0;
  text += "RELCE2500,C1,CLIENT,1,2,3,200\n";
  EXPECT_EQ(UploadOptionExerciseText(store, rows, OptionView::Exercise, text).result, 13);
  EXPECT_EQ(store.records[0].exerciseQuantity, 0);
  OptionStore empty;
  // The text still has one record too many, yet the result is 12: an empty store is noticed before
  // the size of the upload.
  EXPECT_EQ(UploadOptionExerciseText(empty, rows, OptionView::Exercise, text).result, 12);
}

}  // namespace
