/*
 * Runs the report path without a window: a query is built, server pages are packed by hand and
 * added to a store, and the store is saved as a report file and a CSV that are read back and
 * compared. Context supplies one fixed auction, Page and Money build the input, and TempFolder
 * gives a file test its own directory. Stores are local to a test, and a kind's store has to be
 * allocated before its pages count. The last test covers the choice of kinds, the progress width
 * and the parsing of the auction numbers reply.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "protocol/byte_reader.h"
#include "workstation/dormant/auctionreports/auction_report_files.h"
#include "workstation/dormant/auctionreports/auction_report_store.h"
#include "workstation/dormant/auctionreports/auction_reports_window.h"

using namespace protocol;

namespace {

// The tests vary only the notice, because its first letter switches the behaviour: X and Y notices
// are expected to act as bad-delivery auctions, N notices as ordinary ones.
AuctionReportContext Context(std::string notice = "X12/2026") {
  AuctionReportContext c;
  c.auctionNumber = 7;
  c.settlementNumber = 412;
  c.noticeNumber = notice;
  c.memberId = 100;
  c.traderId = 200;
  c.tradingDay = 14;
  c.tradingMonth = 12;
  return c;
}

// Builds a page as the server would send it: query code, row count, then the entries from the
// kind's head offset on. The kind must be a known one, since its description is used unchecked.
template <class Entry>
std::vector<uint8_t> Page(int kind, const std::vector<Entry>& entries, int32_t count = -1) {
  const AuctionReportKindInfo* k = AuctionReportKind(kind);
  std::vector<uint8_t> page(k->pageBytes, 0);
  // A negative count argument means "as many as there are entries", so a page that really carries
  // a negative count has to be patched afterwards.
  const int32_t code = k->queryCode, n = count < 0 ? int32_t(entries.size()) : count;
  std::memcpy(page.data(), &code, 4);
  std::memcpy(page.data() + 4, &n, 4);
  // Entries past perPage are left out while the count still names them, which is how a page can
  // claim nine rows and hold eight.
  for (size_t i = 0; i < entries.size() && i < k->perPage; ++i)
    std::memcpy(page.data() + k->pageHead + i * sizeof(Entry), &entries[i], sizeof(Entry));
  return page;
}

// Amounts are in hundredths: an auctionRate of 12345 is printed as 123.45, and 1234 rupees with 5
// paise as 1234.05. The type needs at least two characters, as two are copied.
MoneyStatementEntry Money(const char* type, int32_t code) {
  MoneyStatementEntry e{};
  std::memcpy(e.type, type, 2);
  std::memcpy(e.scripName, "RELIANCE", 8);
  e.bdcNumber = 11, e.scripCode = code, e.quantity = 100, e.auctionRate = 12345, e.auctionCommission = 250;
  e.debitRupees = 1234, e.debitPaise = 5, e.standardRate = 12000, e.closeOutRate = 13000;
  e.creditRupees = 0, e.creditPaise = 0, e.bankCode = 9;
  std::memcpy(e.bankName, "VRX BANK", 8);
  return e;
}

// Kind 1 lives in stores[0], kind k in stores[k - 1]. The row is copied out of the raw bytes
// rather than read through a cast pointer.
MoneyStatementRecord MoneyRow(const AuctionReportStores& s, int32_t i) {
  MoneyStatementRecord r;
  std::memcpy(&r, s.stores[0].Row(i), sizeof r);
  return r;
}

// Binary mode keeps line ends as they are on disk, so sizes and text can be compared exactly.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    // The running test's name is part of the path, so two file tests of one run do not share a
    // folder.
    path = std::filesystem::temp_directory_path() / ("aucrep_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before the destructor may have left files behind; they would upset the
    // checks on existence and size.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

}  // namespace

TEST(AuctionReportQuery, FiveKindsGiveTheirGoldenBytes) {
  // Little-endian layout: 0x2716 is 10006, the sub-trader id 3 sits at offset 6 in the upper half
  // of its word, the auction number 7 at offset 8, and the notice fills 11 bytes from offset 10.
  const uint8_t golden[21] = {0x16, 0x27, 0, 0, 0, 0, 3, 0, 7, 0, 'X', '1', '2', '/', '2', '0', '2', '6', 0, 0, 0};
  const AuctionReportRequest money = AuctionReportQuery(1, Context(), 3);
  EXPECT_EQ(0, std::memcmp(&money, golden, 21));
  const int32_t codes[] = {10006, 10007, 10005, 10009, 10010};
  for (int kind = 1; kind <= 5; ++kind) {
    const AuctionReportRequest r = AuctionReportQuery(kind, Context(), 3);
    uint8_t bytes[21];
    std::memcpy(bytes, &r, 21);
    int32_t code;
    std::memcpy(&code, bytes, 4);
    EXPECT_EQ(codes[kind - 1], code);
    // Only the leading code depends on the kind, so the 17 bytes after it are compared with the
    // same golden tail.
    EXPECT_EQ(0, std::memcmp(bytes + 4, golden + 4, 17)) << kind;
  }
  // A notice of 11 characters or more keeps 10 and its NUL.
  const AuctionReportRequest longOne = AuctionReportQuery(1, Context("ABCDEFGHIJKLMN"), 0);
  EXPECT_EQ(std::string(longOne.noticeNumber, 10), "ABCDEFGHIJ");
  EXPECT_EQ(longOne.noticeNumber[10], '\0');
}

TEST(AuctionReportPages, BadDeliveryMoneyRowsOfSixTypesAreNotAvailable) {
  struct Case {
    const char* notice;
    const char* type;
    bool notAvailable;
  };
  // The first six cases pair each blanked type with an X or Y notice. AB shows that other types
  // keep their values, and N12 with DI that the type alone is not enough.
  const Case cases[] = {{"X12", "DI", true}, {"X12", "CB", true}, {"Y01", "CM", true}, {"X12", "SD", true},
                        {"X12", "OT", true}, {"X12", "RR", true}, {"X12", "AB", false}, {"N12", "DI", false}};
  for (const Case& c : cases) {
    AuctionReportStores s;
    ASSERT_TRUE(AllocAuctionReportStore(s, 1).ok);
    const auto page = Page(1, std::vector<MoneyStatementEntry>{Money(c.type, 500112)});
    EXPECT_EQ(1, AddAuctionReportPage(s, 1, page.data(), page.size(), Context(c.notice)));
    const MoneyStatementRecord r = MoneyRow(s, 0);
    EXPECT_EQ(std::string(FixedText(r.scripName)), c.notAvailable ? "Not Available" : "RELIANCE") << c.type;
    EXPECT_EQ(r.standardRate, c.notAvailable ? 0 : 12000);
    EXPECT_EQ(r.closeOutRate, c.notAvailable ? 0 : 13000);
    EXPECT_EQ(std::string(FixedText(r.type)), c.type);  // the name's width never runs into the type
    EXPECT_EQ(r.auctionRate, 12345);
  }
}

// The products stay in hundredths: 2550 * 40 = 102000 for the offer and 20 * 1500 = 30000 for the
// close-out. The close-out quantity is the sum 30 + 20 = 50.
TEST(AuctionReportPages, ComputedFieldsOfOffersAndCloseOuts) {
  AuctionReportStores s;
  ASSERT_TRUE(AllocAuctionReportStore(s, 3).ok);
  OfferStatusEntry o{};
  o.scripCode = 1, o.offerRate = 2550, o.selectedQuantity = 40;
  auto page = Page(3, std::vector<OfferStatusEntry>{o});
  ASSERT_EQ(1, AddAuctionReportPage(s, 3, page.data(), page.size(), Context()));
  OfferStatusRecord r;
  std::memcpy(&r, s.stores[2].Row(0), sizeof r);
  EXPECT_DOUBLE_EQ(r.selectedValue, 102000.0);

  // One rowCount serves the stores of all kinds, so it goes back to 0 before the close-out row is
  // expected at index 0.
  s.rowCount = 0;
  ASSERT_TRUE(AllocAuctionReportStore(s, 4).ok);
  CloseOutEntry c{};
  c.quantityAuctioned = 30, c.quantityClosedOut = 20, c.closeOutRate = 1500;
  page = Page(4, std::vector<CloseOutEntry>{c});
  ASSERT_EQ(1, AddAuctionReportPage(s, 4, page.data(), page.size(), Context()));
  CloseOutRecord k;
  std::memcpy(&k, s.stores[3].Row(0), sizeof k);
  EXPECT_EQ(k.totalAuctionQuantity, 50);
  EXPECT_EQ(k.closeOutValue, 30000);
}

TEST(AuctionReportPages, CountsAreBoundedAndStorelessPagesDropped) {
  AuctionReportStores s;
  std::vector<MoneyStatementEntry> nine(9, Money("AB", 1));
  auto page = Page(1, nine, 9);
  EXPECT_EQ(0, AddAuctionReportPage(s, 1, page.data(), page.size(), Context()));  // no store held
  ASSERT_TRUE(AllocAuctionReportStore(s, 1).ok);
  EXPECT_EQ(8, AddAuctionReportPage(s, 1, page.data(), page.size(), Context()));   // the page holds 8
  // The length covers the 14-byte head, two entries of 104 bytes and 50 bytes of a third; the
  // partial entry must not become a row.
  EXPECT_EQ(2, AddAuctionReportPage(s, 1, page.data(), 14 + 2 * 104 + 50, Context()));  // what arrived
  const int32_t negative = -5;
  std::memcpy(page.data() + 4, &negative, 4);
  EXPECT_EQ(0, AddAuctionReportPage(s, 1, page.data(), page.size(), Context()));
  // Holding the money store does not help a delivery page: the store of the page's own kind is
  // needed. The unknown kind 9 is dropped as well.
  EXPECT_EQ(0, AddAuctionReportPage(s, 2, page.data(), page.size(), Context()));  // no delivery store
  EXPECT_EQ(0, AddAuctionReportPage(s, 9, page.data(), page.size(), Context()));
  // 8 + 2 rows; the refused pages must leave the count alone.
  EXPECT_EQ(s.rowCount, 10);
}

TEST(AuctionReportPages, TheTwoThousandFirstRowGrowsTheStoreAndAFailedGrowthStoresNothingMore) {
  AuctionReportStores s;
  ASSERT_TRUE(AllocAuctionReportStore(s, 1).ok);
  EXPECT_EQ(s.capacity, 1999);
  std::vector<MoneyStatementEntry> eight;
  for (int i = 0; i < 8; ++i) eight.push_back(Money("AB", i));
  // 251 pages of 8 rows make 2008, enough to pass the first block. Each page carries its own
  // number as scrip code, so a row shows which page it came from.
  for (int p = 0; p < 251; ++p) {
    for (auto& e : eight) e.scripCode = p;
    const auto page = Page(1, eight);
    AddAuctionReportPage(s, 1, page.data(), page.size(), Context());
  }
  EXPECT_EQ(s.rowCount, 2008);
  EXPECT_EQ(s.capacity, 3999);
  EXPECT_EQ(MoneyRow(s, 2000).scripCode, 250);
  // Rows 1999 and 2000 lie on either side of the growth: 249 * 8 + 7 = 1999 is the last row of
  // page 249, and 2000 the first of page 250. Both must survive the move to a larger block.
  EXPECT_EQ(MoneyRow(s, 1999).scripCode, 249);

  AuctionReportStores small;
  // With a single block allowed, the growth needed at row 2000 is refused.
  small.blockLimit = 1;
  ASSERT_TRUE(AllocAuctionReportStore(small, 1).ok);
  std::string failure;
  for (int p = 0; p < 251; ++p) {
    const auto page = Page(1, eight);
    AddAuctionReportPage(small, 1, page.data(), page.size(), Context(), &failure);
  }
  // The capacity of 1999 is the last usable index, not a number of rows, so 2000 rows fit before
  // growth is needed.
  EXPECT_EQ(small.rowCount, 2000);
  EXPECT_EQ(failure, "Money Statement Buffer ReAllocation failed");
}

TEST(AuctionReportFiles, NamesKeepOnlySafeCharacters) {
  const AuctionReportKindInfo& money = *AuctionReportKind(1);
  // The name is built from the kind's letters, the kind's digit, day 14 and month 12 being visible
  // as MONY1412, and the start of the notice as extension.
  EXPECT_EQ(AuctionReportFileName(money, Context("X12/2026")), "MONY1412.X12");
  EXPECT_EQ(AuctionReportCsvName(money, Context("X12/2026")), "0100200_MONY_7_X12.CSV");
  // The slash is dropped from the extension, giving AB. In the CSV names everything from the slash
  // on is gone, and leading dots and backslashes vanish too, so a notice cannot name another
  // folder.
  EXPECT_EQ(AuctionReportFileName(money, Context("A/B12")), "MONY1412.AB");
  EXPECT_EQ(AuctionReportCsvName(*AuctionReportKind(3), Context("..\\A-1_b/x")), "0100200_OFFS_7_A-1_b.CSV");
  EXPECT_EQ(FileSafeNotice("a/b\\c .d"), "abcd");
}

TEST(AuctionReportFiles, AnEmptyReportLeavesAnEmptyFileAndNoText) {
  TempFolder t;
  const char* texts[] = {"No Money statement for this auction", "No Delivery statement for this auction session",
                         "No Offer status for this auction session", "No Close Out statement for this auction session",
                         "No Rejected Entitlements for this auction session"};
  for (int kind = 1; kind <= 5; ++kind) {
    AuctionReportStores s;
    ASSERT_TRUE(AllocAuctionReportStore(s, kind).ok);
    // Only the parent folder exists here; saving has to create "Auction" itself.
    const AuctionSaveOutcome o = SaveAuctionReport(s, kind, Context(), t.path / "Auction");
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.statusBox, texts[kind - 1]);
    EXPECT_TRUE(std::filesystem::exists(o.file.report));
    // Without rows not even the 62-byte header is written, and no CSV path is reported.
    EXPECT_EQ(std::filesystem::file_size(o.file.report), 0u);
    EXPECT_TRUE(o.file.csv.empty());
  }
}

TEST(AuctionReportFiles, AMoneyStatementIsWrittenWithItsHeaderRecordsAndCsv) {
  TempFolder t;
  AuctionReportStores s;
  ASSERT_TRUE(AllocAuctionReportStore(s, 1).ok);
  auto e = Money("DI", 500112);
  auto f = Money("AB", 500113);
  // The rupees carry the sign and the paise stay positive, so -1 and 50 print as -1.50, like the
  // auction rate of -150.
  f.creditRupees = -1, f.creditPaise = 50, f.auctionRate = -150;
  const auto page = Page(1, std::vector<MoneyStatementEntry>{e, f});
  AddAuctionReportPage(s, 1, page.data(), page.size(), Context());
  const AuctionSaveOutcome o = SaveAuctionReport(s, 1, Context(), t.path / "Auction");
  ASSERT_TRUE(o.ok) << o.box;
  EXPECT_EQ(o.statusBox, "Money Stmt Saved in " + o.file.report.string());
  EXPECT_EQ(o.statusField, "Money statement downloaded");
  const std::string bytes = Slurp(o.file.report);
  // A 62-byte header and two stored rows of 102 bytes each.
  ASSERT_EQ(bytes.size(), 62u + 2 * 102u);
  AuctionReportHeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  EXPECT_EQ(h.settlementNumber, 412);
  EXPECT_EQ(std::string(h.noticeNumber), "X12/2026");
  EXPECT_EQ(h.auctionNumber, 7);
  EXPECT_EQ(h.memberId, 100);
  // The rows go to the file as the store holds them, so a change to the record layout changes the
  // file format too.
  EXPECT_EQ(0, std::memcmp(bytes.data() + 62, s.stores[0].Row(0), 204));
  EXPECT_EQ(Slurp(o.file.csv),
            "Type, Scrip Name, BDC No., Scrip Code, Quantity, Auction Rate (Rs.), Auction Commission (Rs.), "
            "Debit (Rs.), Standard Rate (Rs.), Close Out Rate (Rs.), Credit (Rs.), Bank Code, Bank Name\n"
            "DI, Not Available, 11, 500112, 100, 123.45, 2.50, 1234.05, 0.00, 0.00, 0.00, 9, VRX BANK\n"
            "AB, RELIANCE, 11, 500113, 100, -1.50, 2.50, 1234.05, 120.00, 130.00, -1.50, 9, VRX BANK\n");
}

TEST(AuctionReportFiles, CsvFailureGoesOnForMoneyAndStopsDeliveryAndOffers) {
  TempFolder t;
  const std::filesystem::path folder = t.path / "Auction";
  std::filesystem::create_directories(folder);
  for (int kind : {1, 2, 3}) {
    AuctionReportStores s;
    ASSERT_TRUE(AllocAuctionReportStore(s, kind).ok);
    // A row is claimed without adding a page; its content does not matter, only that the report is
    // not empty.
    s.rowCount = 1;
    // A folder where the CSV file should go: it cannot be opened.
    std::filesystem::create_directories(folder / AuctionReportCsvName(*AuctionReportKind(kind), Context()));
    const AuctionSaveOutcome o = SaveAuctionReport(s, kind, Context(), folder);
    // A money statement counts as saved although its CSV failed, but still brings up the box.
    // Delivery and offers fail as a whole.
    EXPECT_EQ(o.ok, kind == 1) << kind;
    EXPECT_NE(o.box.find("CSV File Logging Failed.\nPlease Close CSV File If Open And Try Again!"), std::string::npos);
    if (kind == 1) {
      EXPECT_EQ(std::filesystem::file_size(o.file.report), 62u + 102u);
    }
  }
  // A report file that cannot be opened.
  AuctionReportStores s;
  ASSERT_TRUE(AllocAuctionReportStore(s, 4).ok);
  // A folder in the report file's place makes that open fail in the same way.
  std::filesystem::create_directories(folder / AuctionReportFileName(*AuctionReportKind(4), Context()));
  const AuctionSaveOutcome o = SaveAuctionReport(s, 4, Context(), folder);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.box, "Could not open Close Out statement file");
}

TEST(AuctionReportFiles, DeliveryAndOfferCsvLines) {
  DeliveryStatementRecord d{};
  d.scripCode = 500112, d.oppositeMemberId = 612, d.subId = 3, d.quantity = 50, d.deliveryOrderId = 77;
  d.bdcNumber = 5, d.standardRate = 100001, d.flag = 0, d.bankCode = 4;
  std::memcpy(d.oppositeMemberName, "OPP", 3);
  std::memcpy(d.scripName, "ACC", 3);
  std::memcpy(d.clientId, "C1", 2);
  std::memcpy(d.deliveryType, "P", 1);
  std::memcpy(d.bankName, "B", 1);
  // The rate 100001 prints as 1000.01, and the flag 0 as a blank between its separators.
  EXPECT_EQ(AuctionReportCsvLine(2, reinterpret_cast<const uint8_t*>(&d)),
            "500112, 612, OPP, ACC, 3, 50, 77, 5, 1000.01, C1,  , P, 4, B\n");
  OfferStatusRecord o{};
  o.scripCode = 1, o.offerRate = 105, o.offerQuantity = 2, o.highestOfferRate = 110, o.selectedQuantity = 2;
  o.standardRate = 100, o.closeOutRate = 120;
  std::memcpy(o.clientId, "CL", 2);
  std::memcpy(o.scripName, "S", 1);
  std::memcpy(o.deliveryType, "N", 1);
  EXPECT_EQ(AuctionReportCsvLine(3, reinterpret_cast<const uint8_t*>(&o)),
            "1, 1.05, 2, 1.10, 2, 1.00, 1.20, CL ,S, N\n");
}

TEST(AuctionReportRun, KindsProgressAndAuctionNumbers) {
  EXPECT_EQ(AuctionReportKindsToRun(Context("X12")), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(AuctionReportKindsToRun(Context("N12")), (std::vector<int>{1, 2, 3}));
  // The last argument is the number of reports done, the second whether the auction is a
  // bad-delivery one with five kinds. A share is cut to whole units first: 100 / 3 = 33, so three
  // finished reports give 99, not 100.
  EXPECT_EQ(AuctionReportProgressWidth(100, false, 0), 0);
  EXPECT_EQ(AuctionReportProgressWidth(100, false, 1), 33);
  EXPECT_EQ(AuctionReportProgressWidth(100, true, 2), 40);
  EXPECT_EQ(AuctionReportProgressWidth(100, false, 3), 99);

  BackupAuctionNumbersReply reply{};
  reply.code = 10013;
  reply.count = 30;  // more than the reply holds
  for (int i = 0; i < 25; ++i) reply.entries[i].first = uint16_t(i + 1);
  std::memcpy(reply.entries[0].number, "X12", 3);
  std::memcpy(reply.entries[0].date, "2026-12-14", 10);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&reply);
  auto rows = AuctionNumbersOf(bytes, sizeof reply);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].noticeNumber, "X12");
  EXPECT_EQ(rows[0].date, "2026-12-14");
  // The reply cut to its 100-byte head and three entries of 28 bytes gives three rows, whatever
  // the count says.
  EXPECT_EQ(AuctionNumbersOf(bytes, 100 + 3 * 28).size(), 3u);
  reply.status = 5;
  EXPECT_TRUE(AuctionNumbersOf(bytes, sizeof reply).empty());
}
