/*
 * Passes host pages and notices as raw bytes to the stop-loss message handlers and checks the
 * effects. Entry and Page build download pages, while the fixture's Pending puts orders in the
 * table beforehand. The checks read three places: the record states, the rows of the two books,
 * and what the recording hooks received. Downloads come first, then triggers and the different
 * ways orders are returned, and at the end the title, the sort order and the save text.
 */
#include "workstation/orderkinds/stoploss/stop_loss_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workstation/orderkinds/stoploss/stop_loss_rows.h"
#include "workstation/orderkinds/stoploss/stop_loss_window.h"
#include "workstation/orderkinds/stoploss/tests/stop_loss_fixture.h"

namespace {

using StopLossMessagesTest = StopLossFixture;

// Builds a download entry for 10 units. With the default protection of 0 the order keeps its limit
// rate; the tests pass 250 or -100 to get a market-type order, whose limit rate the loader stores
// as 0.
protocol::StopLossDownloadEntry Entry(int32_t code, int64_t id, char side, int32_t limit, int32_t trigger,
                                      int32_t protection = 0) {
  protocol::StopLossDownloadEntry e{};
  e.scripCode = code;
  e.exchangeOrderId = id;
  e.side = side;
  e.limitRate = limit;
  e.triggerRate = trigger;
  e.totalQty = 10;
  e.revealedQty = 10;
  e.retention = 2;
  e.date[0] = 126;  // 2026-12-16 as the host sends it
  e.date[1] = 12;
  e.date[2] = 16;
  e.time[0] = 9;
  e.time[1] = 30;
  e.time[2] = 5;
  std::strcpy(e.clientId, "C42");
  e.marketProtection = protection;
  e.clientType = 30;
  e.locationId = 1234567890123456;
  return e;
}

// Lays out a page as the loader reads it: message code at byte 0, count at 4, entries of 70 bytes
// from 8. Eleven entries fill it, 8 + 11 x 70 = 778 bytes. A `count` of 0 or more is written in
// place of the real number of entries, so a test can make the page claim more than it holds.
std::vector<uint8_t> Page(int32_t code, const std::vector<protocol::StopLossDownloadEntry>& entries,
                          int32_t count = -1) {
  std::vector<uint8_t> page(protocol::kStopLossDownloadPageSize, 0);
  const int32_t n = count < 0 ? int32_t(entries.size()) : count;
  std::memcpy(page.data(), &code, 4);
  std::memcpy(page.data() + 4, &n, 4);
  for (size_t i = 0; i < entries.size() && i < 11; ++i)
    std::memcpy(page.data() + 8 + i * sizeof entries[i], &entries[i], sizeof entries[i]);
  return page;
}

TEST_F(StopLossMessagesTest, DownloadEntriesBecomePendingRecordsOfTheBook) {
  struct Case {
    const char* name;
    protocol::StopLossDownloadEntry entry;
    bool listed;
    int32_t limit;
    std::string limitCell;
  } cases[] = {
      {"limit order", Entry(500010, 101, 'B', 10150, 10100), true, 10150, "  101.50"},
      {"market protection 2.50 %", Entry(500010, 102, 'S', 9900, 9950, 250), true, 0, "M ( 2.50 % )"},
      {"no market protection", Entry(500010, 103, 'S', 9900, 9950, -100), true, 0, "M( )"},
      {"lower-case side", Entry(500010, 104, 'b', 10150, 10100), true, 10150, "  101.50"},
      {"unknown scrip", Entry(999999, 105, 'B', 10150, 10100), false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty table and book. SetUp leaves the recordings alone, so the two
    // vectors checked below are cleared by hand.
    SetUp();
    groupBookings.clear();
    screen.clear();
    const std::vector<uint8_t> page = Page(1097, {c.entry});
    EXPECT_EQ(LoadStopLossDownloadPage(page.data(), page.size()), c.listed ? 1 : 0);
    const int32_t i = FindStopLossRecord(c.entry.scripCode, c.entry.exchangeOrderId);
    // An entry for a scrip missing from the scrip master must leave neither a record nor a row.
    if (!c.listed) {
      EXPECT_EQ(i, -1);
      EXPECT_TRUE(StopLossBook().rows.empty());
      continue;
    }
    ASSERT_GE(i, 0);
    const StopLossRecord& r = *StopLossAt(i);
    EXPECT_EQ(int16_t(r.state), SlPending);
    // A lower-case side is stored in upper case.
    EXPECT_EQ(r.side, c.entry.side == 'b' ? 'B' : c.entry.side);
    EXPECT_EQ(int32_t(r.limitRate), c.limit);
    EXPECT_EQ(StopLossCellText(r, 5), c.limitCell);
    EXPECT_EQ(r.date[0], 16);  // the order table's day, month, year order
    EXPECT_EQ(r.date[2], 126);
    EXPECT_EQ(int64_t(r.locationId), 1234567890123456);
    EXPECT_EQ(StopLossBook().rows, std::vector<int32_t>{i});
    // The first thing sent to the message screen is the whole 778-byte page, under kind 68 rather
    // than the page's own code 1097.
    EXPECT_EQ(screen.front(), "68/778");
    ASSERT_EQ(groupBookings.size(), 1u);
  }
}

// What a downloaded order books against the group-wise limits (rupees) is
// what its return gives back, currency contracts too.
TEST_F(StopLossMessagesTest, DownloadBookingIsWhatTheReturnGivesBack) {
  // The expected rupees are written out as products. Equity rates are in hundredths, so 10150
  // gives 10 x 101.50 = 1015.00; the currency buy rate is in ten-thousandths and is multiplied by
  // the lot, so 825000 gives 10 x 1000 x 82.50 = 825000.00.
  struct Case {
    const char* name;
    protocol::StopLossDownloadEntry entry;
    double rupees;
  } cases[] = {
      {"equity buy", Entry(500010, 110, 'B', 10150, 10100), 10 * 101.50},
      {"currency buy (lot 1000)", Entry(800001, 111, 'B', 825000, 820000), 10 * 1000 * 82.50},
      {"currency sell", Entry(800001, 112, 'S', 815000, 820000), 10 * 81.50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    groupBookings.clear();
    const std::vector<uint8_t> page = Page(1097, {c.entry});
    ASSERT_EQ(LoadStopLossDownloadPage(page.data(), page.size()), 1);
    // The order is returned straight after loading, so the hook should have seen two bookings: the
    // amount, then the same amount negated, with the same side.
    ASSERT_TRUE(ReturnStopLossRecord(FindStopLossRecord(c.entry.scripCode, c.entry.exchangeOrderId)));
    const std::string side(1, c.entry.side);
    const std::string code = std::to_string(c.entry.scripCode);
    EXPECT_EQ(groupBookings, (std::vector<std::string>{code + " " + std::to_string(c.rupees) + " " + side,
                                                        code + " " + std::to_string(-c.rupees) + " " + side}));
  }
}

// The page Gaqd's golden test writes, read here.
TEST_F(StopLossMessagesTest, GatewayPageGoldenBytesLoad) {
  const std::string hex =
      "49040000" "01000000" "2aa10700" "3930000000000000" "00000000" "a6270000" "19000000" "05000000"
      "02000000" "00000000" "50" "42" "7e0c10" "091e05" "433432000000000000000000" "00000000" "0000"
      "0000000000000000";
  std::vector<uint8_t> page;
  // Two hex digits make one byte.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) page.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  // One header and one entry, 8 + 70 bytes. The loader must accept a page cut to its entries, not
  // only one of the full 778 bytes.
  ASSERT_EQ(page.size(), 78u);
  EXPECT_EQ(LoadStopLossDownloadPage(page.data(), page.size()), 1);
  const StopLossRecord* r = StopLossAt(FindStopLossRecord(500010, 12345));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(int32_t(r->limitRate), 10150);
  EXPECT_EQ(int32_t(r->totalQty), 25);
  EXPECT_EQ(int32_t(r->revealedQty), 5);
  EXPECT_EQ(int16_t(r->retention), 2);
  EXPECT_EQ(r->side, 'B');
  EXPECT_EQ(std::string(r->clientId), "C42");
  // The record's date has the day first and the year last, the reverse of the entry's order.
  EXPECT_EQ(r->date[0], 16);
  EXPECT_EQ(r->date[1], 12);
  EXPECT_EQ(r->date[2], 126);
  EXPECT_EQ(r->time[1], 30);
}

TEST_F(StopLossMessagesTest, DownloadCountIsBoundedByElevenAndTheBytes) {
  std::vector<protocol::StopLossDownloadEntry> entries;
  for (int i = 0; i < 11; ++i) entries.push_back(Entry(500010, 200 + i, 'B', 10000, 9900));
  // The page claims 40000 entries but has room for eleven, so eleven is what must be loaded.
  std::vector<uint8_t> page = Page(1097, entries, 40000);
  EXPECT_EQ(LoadStopLossDownloadPage(page.data(), page.size()), 11);
  // 8 + 3 x 70 + 5 = 223 bytes: the five bytes of a fourth entry must not be read as an order,
  // although the count still says 40000.
  page.resize(8 + 3 * 70 + 5);  // a torn page: three whole entries
  EXPECT_EQ(LoadStopLossDownloadPage(page.data(), page.size()), 3);
  // The three were known: updated, never twins.
  EXPECT_EQ(StopLossBook().rows.size(), 11u);
}

TEST_F(StopLossMessagesTest, SecondLogOnUpdatesTheRecordInsteadOfATwin) {
  std::vector<uint8_t> page = Page(1097, {Entry(500010, 300, 'B', 10000, 9900)});
  LoadStopLossDownloadPage(page.data(), page.size());
  // The same scrip code and order id with a new limit rate, as a second download would bring it.
  page = Page(1097, {Entry(500010, 300, 'B', 10200, 9900)});
  LoadStopLossDownloadPage(page.data(), page.size());
  const int32_t i = FindStopLossRecord(500010, 300);
  EXPECT_EQ(int32_t(StopLossAt(i)->limitRate), 10200);
  EXPECT_EQ(StopLossBook().rows.size(), 1u);
  // A twin would have gone into the next record, because TakeStopLossRecord gives the lowest free
  // index once the current one is taken.
  EXPECT_EQ(int16_t(StopLossAt(i + 1)->state), SlFree);
  // Booked, given back, booked again.
  EXPECT_EQ(groupBookings.size(), 3u);
}

TEST_F(StopLossMessagesTest, RefusedSpreadIsDroppedAndFreed) {
  spreadAnswer = 0;
  const std::vector<uint8_t> page = Page(1097, {Entry(870001, 400, 'B', 10000, 9900)});
  EXPECT_EQ(LoadStopLossDownloadPage(page.data(), page.size()), 0);
  EXPECT_EQ(FindStopLossRecord(870001, 400), -1);
  EXPECT_TRUE(StopLossBook().rows.empty());
  // The spread hook was asked once, for the quantity of 10, and was not called again to give back
  // what it had refused.
  EXPECT_EQ(spreadCalls, std::vector<int32_t>{10});
}

// One page takes three paths: order 500 is pending and moves to the returned book, 501 is already
// returned and is skipped, and 502 is unknown and gets a new record. Two are counted.
TEST_F(StopLossMessagesTest, ReturnedDownloadMovesPendingSkipsReturnedAndAddsNew) {
  const int32_t pending = Pending(500010, 500, 'B', 10000, 9900, 10);
  AddStopLossItem(pending);
  const int32_t returned = Pending(500010, 501, 'B', 10000, 9900, 10);
  // Only the state is set, so this record has no row in returnedRows; that is why the expected
  // rows below leave it out.
  StopLossAt(returned)->state = SlReturned;
  const std::vector<uint8_t> page = Page(
      1173, {Entry(500010, 500, 'B', 10000, 9900), Entry(500010, 501, 'B', 10000, 9900), Entry(500010, 502, 'S', 0, 9800)});
  EXPECT_EQ(LoadReturnedStopLossDownloadPage(page.data(), page.size()), 2);
  EXPECT_EQ(int16_t(StopLossAt(pending)->state), SlReturned);
  EXPECT_TRUE(StopLossBook().rows.empty());
  const int32_t fresh = FindStopLossRecord(500010, 502);
  ASSERT_GE(fresh, 0);
  EXPECT_EQ(int16_t(StopLossAt(fresh)->state), SlReturned);
  EXPECT_EQ(StopLossBook().returnedRows, (std::vector<int32_t>{pending, fresh}));
  // The current record must be a free one after the load, ready for the next new order.
  EXPECT_EQ(int16_t(StopLossAt(StopLossTable().current)->state), SlFree);
}

TEST_F(StopLossMessagesTest, TriggerOfAKnownOrderHandsItToThePendingBook) {
  const int32_t i = Pending(500010, 600, 'B', 10000, 9900, 10);
  AddStopLossItem(i);
  // The notice is 68 bytes, with the scrip code at byte 4 and the order id at byte 8.
  uint8_t notice[68] = {};
  const int32_t code = 500010;
  const int64_t id = 600;
  std::memcpy(notice + 4, &code, 4);
  std::memcpy(notice + 8, &id, 8);
  // The handler answers with the record's index, or -1 when it did not handle the notice.
  EXPECT_EQ(HandleStopLossTriggerNotice(notice, sizeof notice), i);
  EXPECT_EQ(int16_t(StopLossAt(i)->state), SlTriggered);
  EXPECT_TRUE(StopLossBook().rows.empty());
  // The pending-order hook receives the same index, so the record must still hold the order when
  // it is called.
  EXPECT_EQ(triggered, std::vector<int32_t>{i});
  EXPECT_EQ(screen, std::vector<std::string>{"1961/68"});
  // Unknown, or short: nothing changes.
  const int64_t other = 601;
  std::memcpy(notice + 8, &other, 8);
  EXPECT_EQ(HandleStopLossTriggerNotice(notice, sizeof notice), -1);
  EXPECT_EQ(HandleStopLossTriggerNotice(notice, 20), -1);
  EXPECT_EQ(triggered.size(), 1u);
}

// Four records show who is returned: the pending equity order and the one with a modification on
// its way are, while the currency order stays pending and the triggered one stays triggered.
TEST_F(StopLossMessagesTest, EndOfDayReturnsLiveNonCurrencyRecords) {
  const int32_t equity = Pending(500010, 700, 'B', 10000, 9900, 10);
  const int32_t currency = Pending(800001, 701, 'B', 825000, 824000, 2);
  const int32_t sent = Pending(500010, 702, 'S', 10000, 9900, 10);
  StopLossAt(sent)->state = SlModifySent;
  const int32_t triggeredRecord = Pending(500010, 703, 'S', 10000, 9900, 10);
  StopLossAt(triggeredRecord)->state = SlTriggered;
  // The triggered record is left out because it would no longer have a row in the book.
  for (int32_t i : {equity, currency, sent}) AddStopLossItem(i);
  EXPECT_EQ(ReturnStopLossOrdersAtEndOfDay(), 2);
  EXPECT_EQ(int16_t(StopLossAt(equity)->state), SlReturned);
  EXPECT_EQ(int16_t(StopLossAt(sent)->state), SlReturned);
  EXPECT_EQ(int16_t(StopLossAt(currency)->state), SlPending);
  EXPECT_EQ(int16_t(StopLossAt(triggeredRecord)->state), SlTriggered);
  EXPECT_EQ(StopLossBook().rows, std::vector<int32_t>{currency});
  EXPECT_EQ(StopLossBook().returnedRows, (std::vector<int32_t>{equity, sent}));
  // The limits are recalculated once for the whole run, not once per returned order.
  EXPECT_EQ(recalculations, 1);
  // Given back at a hundredth: 10 x 100.00.
  EXPECT_EQ(groupBookings.front(), "500010 -1000.000000 B");
}

// Only retention 1 (EOSESS) ends with the session; the order with retention 2 must outlive every
// case.
TEST_F(StopLossMessagesTest, SessionFourReturnsOnlyEndOfSessionOrders) {
  const int32_t session = Pending(500010, 800, 'B', 10000, 9900, 10);
  StopLossAt(session)->retention = 1;
  const int32_t today = Pending(500010, 801, 'B', 10000, 9900, 10);
  StopLossAt(today)->retention = 2;
  struct Case {
    int current, next, returned;
  } cases[] = {{2, 3, 0}, {5, 4, 0}, {0, 4, 0}, {3, 4, 1}};
  for (const Case& c : cases) {
    this->session = c.current;
    EXPECT_EQ(ReturnStopLossOrdersOnSession(c.next), c.returned) << c.current << " to " << c.next;
  }
  EXPECT_EQ(int16_t(StopLossAt(session)->state), SlReturned);
  EXPECT_EQ(int16_t(StopLossAt(today)->state), SlPending);
}

TEST_F(StopLossMessagesTest, SuspensionReturnsEveryUnreturnedRecordOfTheScripUpToTheLast) {
  const int32_t last = StopLossTable().highIndex;
  // Making the last record current has Pending take index 999, which shows that the scan includes
  // highIndex itself.
  StopLossTable().current = last;
  const int32_t atEnd = Pending(500010, 900, 'B', 10000, 9900, 10);
  ASSERT_EQ(atEnd, last);
  // Record 999 is now taken, so this one comes from the lowest free index.
  const int32_t triggeredRecord = Pending(500010, 901, 'B', 10000, 9900, 10);
  StopLossAt(triggeredRecord)->state = SlTriggered;
  uint8_t message[94] = {};
  const int32_t code = 500010;
  std::memcpy(message + 4, &code, 4);
  // Both records count: unlike the end of day, a suspension also returns a triggered one.
  EXPECT_EQ(ReturnStopLossOrdersOfSuspendedScrip(message, sizeof message, true), 2);
  EXPECT_EQ(int16_t(StopLossAt(atEnd)->state), SlReturned);
  EXPECT_EQ(int16_t(StopLossAt(triggeredRecord)->state), SlReturned);
  EXPECT_EQ(screen, std::vector<std::string>{"1131/94"});
  // This path returns orders without asking for the limits to be recalculated.
  EXPECT_EQ(recalculations, 0);
}

TEST_F(StopLossMessagesTest, ReturnedNoticeEntryKeepsItsReturnedState) {
  // 2082 keeps 'X' (a deletion on its way) in the returned book as returned.
  const int32_t deleting = Pending(500010, 950, 'B', 10000, 9900, 10);
  StopLossAt(deleting)->state = SlDeleteSent;
  EXPECT_EQ(ReturnStopLossOrdersAtEndOfDay(), 1);
  EXPECT_EQ(int16_t(StopLossAt(deleting)->state), SlReturned);
  // A 2122 entry of a returned-order notice: scrip at 6 + 34 i, order id at 10 + 34 i.
  const int32_t i = Pending(500010, 951, 'S', 0, 9900, 10);
  std::vector<uint8_t> notice(1028, 0);
  const int32_t code = 500010;
  const int64_t id = 951;
  // Entry 1 starts 34 bytes after entry 0, so the scrip code is at 40 and the order id at 44.
  // Entry 0 stays zero, so reading the wrong entry would not find the order.
  std::memcpy(notice.data() + 6 + 34, &code, 4);
  std::memcpy(notice.data() + 10 + 34, &id, 8);
  double released = 0;
  // Replaces the hook for this test and captures a local variable by reference, so it must not be
  // called after the test ends.
  StopLossBook().hooks.releaseReturnedBooking = [&](int32_t, double rupees, int32_t, int32_t) { released = rupees; };
  EXPECT_TRUE(ReturnStopLossEntry(kStopLossReturnedEntryMessage, 1, notice.data(), notice.size()));
  EXPECT_EQ(int16_t(StopLossAt(i)->state), SlReturned);
  // The limit rate is 0, so the trigger rate counts: 9900 / 100 = 99.00 rupees.
  EXPECT_DOUBLE_EQ(released, 99.0);  // the trigger rate of a market-type order
}

// A lakh is 100,000. The amounts are cut, not rounded: 12345678 shows as 123.45 and 99999 as 0.99.
// A negative remainder shows as 0.00, and the multiple-selection title carries no limits at all.
TEST(StopLossTitle, ShowsRemainingLimitsInLakhs) {
  EXPECT_EQ(StopLossTitleText('E', 12345678.0, -5.0, false),
            " Stop Loss Order Entry EQX -  Buy Limit: [       123.45 L], Sell Limit: [         0.00 L]");
  EXPECT_EQ(StopLossTitleText('X', 100000.0, 99999.0, false),
            " Stop Loss Order Entry CDX -  Buy Limit: [         1.00 L], Sell Limit: [         0.99 L]");
  EXPECT_EQ(StopLossTitleText('D', 0, 0, true), " Stop Loss Order Entry");
}

// The two records differ in each compared column, and not all in the same direction, so a
// comparator reading the wrong column is likely to give the wrong sign. Only the sign is checked.
TEST_F(StopLossMessagesTest, ComparatorsOrderByTheirColumn) {
  const int32_t a = Pending(500010, 20, 'B', 10000, 9900, 10);
  const int32_t b = Pending(800001, 10, 'S', 20000, 9800, 5);
  StopLossAt(a)->time[0] = 10;
  StopLossAt(b)->time[0] = 9;
  EXPECT_LT(CompareStopLossRows(a, b, 0, false), 0);   // 'B' before 'S'
  EXPECT_GT(CompareStopLossRows(a, b, 3, false), 0);   // 10 after 5
  EXPECT_LT(CompareStopLossRows(a, b, 3, true), 0);    // descending
  EXPECT_GT(CompareStopLossRows(a, b, 8, false), 0);   // 10:00 after 09:00
  EXPECT_GT(CompareStopLossRows(a, b, 9, false), 0);   // order id
  EXPECT_LT(CompareStopLossRows(a, b, 2, false), 0);   // ACME before CURUSD
  // The returned book compares only when one of the two is returned.
  EXPECT_EQ(CompareReturnedStopLossRows(a, b, 3, true), 0);
  StopLossAt(b)->state = SlReturned;
  // The flag works the other way round here: true puts 09:00 before 10:00, while in
  // CompareStopLossRows true means descending.
  EXPECT_GT(CompareReturnedStopLossRows(a, b, 8, true), 0);
  EXPECT_LT(CompareReturnedStopLossRows(a, b, 8, false), 0);
}

TEST_F(StopLossMessagesTest, SaveTextWritesRatesInTheirWholeUnits) {
  const int32_t equity = Pending(500010, 31, 'B', 10150, 10100, 10);
  const int32_t currency = Pending(800001, 32, 'S', 825025, 824000, 2);
  std::strcpy(StopLossAt(equity)->clientId, "C42");
  std::strcpy(StopLossAt(currency)->clientId, "C43");
  // Column 9 is the order id. Setting an ascending sort before the rows are added fixes the line
  // order as 31, then 32.
  StopLossBook().sortColumn = 9;
  StopLossBook().sortDescending = false;
  AddStopLossItem(equity);
  AddStopLossItem(currency);
  // The rates appear as the stored integers, 10150 and 825025, with no decimal point. The scrip id
  // keeps its padding, the time is zero because Pending sets none, and the order id is followed by
  // a P.
  EXPECT_EQ(StopLossSaveText(),
            "B/S, SCode, Scrip ID, Total Qty, Revealed Qty, Lm Rate, Trg Rate, Client ID, Time, Ord ID, Client Type\n"
            "B, 500010, ACME                                   , 10, 10, 10150, 10100, C42, 00:00:00, 31P, CLIENT\n"
            "S, 800001, CURUSD                                 , 2, 2, 825025, 824000, C43, 00:00:00, 32P, CLIENT\n");
}

}  // namespace
