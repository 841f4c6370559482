// The auction reports of `AUCRPT`: the money statement (only buyer
// records; notice 'X' with entitlements; credits equal to debits plus
// commission), the offer status and delivery statements, the BDA details
// and the rejected entitlements whole against tests/golden/, the sort keys,
// the file word and the refusals that come before the output opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "dorvik/reports/auction_report.h"
#include "dorvik/tests/report_test_support.h"
#include "testing/generators/dormant_files.h"

namespace dorvik::auction_report_test {

namespace fs = std::filesystem;
using namespace dorvik::testing;
using namespace testexchange;

// Tests read the printed text from outputs, keyed by the name the report asked for, and opened
// lists each name for which a sink was requested. An empty opened therefore proves that a run was
// refused before its output was opened.
class AuctionReports : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dorvik_auction_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes a header, then the records in the order given. The letter begins the notice number, so
  // 'X' gives "X01/2026"; a test of notice 'X' must pass it here as well as use it in the file
  // name.
  fs::path Write(const std::string& name, const std::vector<std::vector<uint8_t>>& records, char letter = 'N',
                 size_t extra = 0) {
    AuctionHeaderFields h;
    h.noticeNo = std::string(1, letter) + "01/2026";
    std::vector<uint8_t> bytes = AuctionHeaderBytes(h);
    for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    bytes.resize(bytes.size() + extra, 'x');
    const fs::path path = folder_ / name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before the path is returned and the report reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The run date is fixed so that the golden files do not change from day to day. The output is
  // named "out.txt" here, but the report asks for its sink as "OUT.TXT", and that is the key the
  // tests must use.
  RunResult Run(const fs::path& path, AuctionKind kind, AuctionSort sort = AuctionSort::kScripName,
                const std::string& lines = "40") {
    AuctionOptions o;
    o.path = path;
    o.kind = kind;
    o.sort = sort;
    o.linesPerPage = lines;
    o.toFile = true;
    o.outName = "out.txt";
    o.outputFolder = folder_;
    o.runDate = "16/12/2026";
    return PrintAuctionReport(o, [this](const std::string& name) -> std::unique_ptr<ReportSink> {
      opened.push_back(name);
      // The entry is created on first use. A std::map does not move its elements when others are
      // added, so a string handed to one sink stays where it is if a later name is opened.
      return std::make_unique<MemorySink>(outputs[name]);
    }, ui);
  }
  fs::path folder_;
  std::vector<std::string> opened;
  std::map<std::string, std::string> outputs;
  ScriptedUi ui;
};

// Debit and credit are given in paise and split here: 150025 becomes 1500 rupees and 25 paise. The
// commission goes in whole, so 1000 stands for 10.00.
AuctionMoneyFields Money(const std::string& type, int32_t code, const std::string& name, int32_t debit, int32_t credit,
                         int32_t commission = 0, int32_t bdc = 0) {
  AuctionMoneyFields m;
  m.entryType = type, m.scripCode = code, m.scripName = name;
  m.debitRupees = debit / 100, m.debitPaise = int16_t(debit % 100);
  m.creditRupees = credit / 100, m.creditPaise = int16_t(credit % 100);
  m.auctionCommission = commission, m.bdcNo = bdc;
  return m;
}

// Three offers with rates falling from 12520 to 12500 and quantities rising from 50 to 150. The
// middle one has nothing selected and no credit, so the reports also meet an offer that was not
// taken up.
std::vector<std::vector<uint8_t>> Offers() {
  std::vector<std::vector<uint8_t>> offers;
  for (int n = 0; n < 3; ++n) {
    AuctionOfferFields o;
    o.offerRate = 12500 + 10 * (2 - n);
    o.offerQuantity = 50 * (n + 1);
    o.selectedQuantity = n == 1 ? 0 : 50;
    o.creditAmount = n == 1 ? 0 : 625000;
    offers.push_back(AuctionOfferRecordBytes(o));
  }
  return offers;
}

// The debits of 1500.25 and 200.50 make the net of 1700.75. BETA is written before ALPHA, so
// finding ALPHA first shows that the records were sorted by name.
TEST_F(AuctionReports, AMoneyStatementOfBuyerRecordsPaysItsDebits) {
  const fs::path money = Write("MONY1612.N01", {AuctionMoneyRecordBytes(Money("B", 500020, "BETA", 150025, 0)),
                                                AuctionMoneyRecordBytes(Money("B", 500010, "ALPHA", 20050, 0))});
  // A money statement also needs the offer status file beside it; without this line the run would
  // be refused.
  Write("offs1612.N01", Offers());  // found whatever its letter case
  ASSERT_EQ(Run(money, AuctionKind::kMoney).end, RunEnd::kComplete) << ::testing::PrintToString(ui.boxes);
  const std::string& out = outputs["OUT.TXT"];
  EXPECT_NE(out.find("|  NET TO PAY  =  Rs.       1700.75 |"), std::string::npos) << out;
  EXPECT_NE(out.find("STATUS  OF  OFFERS"), std::string::npos);
  EXPECT_LT(out.find("ALPHA"), out.find("BETA"));
  ExpectGolden("auction_money_buyer.txt", out);
}

TEST_F(AuctionReports, NoticeXPrintsBdcNumbersAndEntitlementsAndCreditsEqualToDebitsReceiveNothing) {
  // Buyer 100.00 debit, close-out 40.00 credit, seller 50.00 debit with 10.00
  // commission, offerer 20.00, dividend 100.00 credit: credits 160 = debits 150 + commission 10.
  const fs::path money = Write("MONY1612.X01",
                               {AuctionMoneyRecordBytes(Money("B", 500010, "ALPHA", 10000, 0, 0, 24501)),
                                AuctionMoneyRecordBytes(Money("C", 500020, "BETA", 0, 4000)),
                                AuctionMoneyRecordBytes(Money("D", 500030, "GAMMA", 5000, 0, 1000)),
                                AuctionMoneyRecordBytes(Money("O", 500040, "DELTA", 0, 2000)),
                                AuctionMoneyRecordBytes(Money("DI", 500050, "EPSILON", 0, 10000, 0, 24502))},
                               'X');
  Write("OFFS1612.X01", Offers(), 'X');
  ASSERT_EQ(Run(money, AuctionKind::kMoney).end, RunEnd::kComplete);
  const std::string& out = outputs["OUT.TXT"];
  // A net of exactly zero is printed on the receiving side, not as something to pay.
  EXPECT_NE(out.find("|  NET TO RECEIVE  =  Rs.          0.00 |"), std::string::npos) << out;
  EXPECT_NE(out.find("ENTITLEMENTS "), std::string::npos);
  EXPECT_NE(out.find("Entitlements :"), std::string::npos);
  // The number 24501 is split before its last two digits, giving 245 and 1, and the second part is
  // padded with a blank to two places.
  EXPECT_NE(out.find("|    245- 1|"), std::string::npos) << "the BDC number 245-1";
  ExpectGolden("auction_money_x.txt", out);
}

// Three offers at one line a page make three pages. A form feed stands between pages and not after
// the last, hence two.
TEST_F(AuctionReports, OfferStatusOfThreeOffersOfOneScripOneLineAPage) {
  ASSERT_EQ(Run(Write("OFFS1612.N01", Offers()), AuctionKind::kOfferStatus, AuctionSort::kScripName, "1").end,
            RunEnd::kComplete);
  const std::string& out = outputs["OUT.TXT"];
  EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 2);
  EXPECT_NE(out.find("GRAND TOTAL AS OFFERER :"), std::string::npos);
  ExpectGolden("auction_offer_status.txt", out);
}

// The order ids fall from 4 to 0, so the input is not in id order. The two ALPHA records share
// member 1002 and are told apart by their ids, the lower of which sorts first.
TEST_F(AuctionReports, DeliveryStatementByOppositeMemberWithTheClearingHouseAndTheOwnBankCode) {
  std::vector<std::vector<uint8_t>> records;
  for (auto [flag, opposite, bank, name, order] : std::vector<std::tuple<char, int32_t, int32_t, std::string, int32_t>>{
           {'O', 1001, 999, "OWN MEMBER", 4}, {'O', -2, 0, "CH", 3}, {'O', -3, 5, "CH", 2}, {'B', 1002, 999, "ALPHA", 1},
           {'O', 1002, 999, "ALPHA", 0}}) {
    AuctionDeliveryFields d;
    d.flag = flag, d.oppositeMemberId = opposite, d.bankCode = bank, d.oppositeMemberName = name;
    d.deliveryOrderId = order;
    records.push_back(AuctionDeliveryRecordBytes(d));
  }
  ASSERT_EQ(Run(Write("DELY1612.N01", records), AuctionKind::kDelivery, AuctionSort::kOppMemberId, "2").end,
            RunEnd::kComplete);
  // The total line is matched with its exact blanks, 29 before the 400 and 78 before the 200, so a
  // shifted column fails the test just as a wrong sum does.
  const std::string& out = outputs["OUT.TXT"];
  // The own bank code counts on both sides: 400 received, 200 delivered.
  EXPECT_NE(out.find(std::string("GRAND TOTAL :") + std::string(29, ' ') + "400" + std::string(72 + 6, ' ') + "200"),
            std::string::npos)
      << out;
  ExpectGolden("auction_delivery.txt", out);
}

// Run prints 40 lines a page unless told otherwise, so 41 records are the smallest number that
// needs a second page: one form feed and a "Page : 2".
TEST_F(AuctionReports, BdaDetailsOfFortyOneRecordsAtFortyAndEntitlementsByReason) {
  std::vector<std::vector<uint8_t>> closeOuts;
  for (int n = 0; n < 41; ++n) {
    AuctionCloseOutFields c;
    c.scripCode = 500000 + n;
    closeOuts.push_back(AuctionCloseOutRecordBytes(c));
  }
  ASSERT_EQ(Run(Write("CLBD1612.N01", closeOuts), AuctionKind::kCloseOut).end, RunEnd::kComplete);
  const std::string& bda = outputs["OUT.TXT"];
  EXPECT_EQ(std::count(bda.begin(), bda.end(), '\f'), 1);
  EXPECT_NE(bda.find("Page : 2"), std::string::npos);
  // The closing rule is 94 dashes with a line break on either side, 96 characters in all, and
  // nothing may follow it.
  EXPECT_EQ(bda.substr(bda.size() - 96), "\n" + std::string(94, '-') + "\n");
  // The second report uses the same output name, so the text of the first is dropped before it
  // runs.
  outputs.clear();
  std::vector<std::vector<uint8_t>> entitlements;
  // Reason 1 comes twice and reasons 3 and 4 are left out, so the golden file covers both a group
  // of several records and a gap between groups.
  for (int16_t reason : {1, 1, 2, 5}) {
    AuctionEntitlementFields e;
    e.reason = reason;
    entitlements.push_back(AuctionEntitlementRecordBytes(e));
  }
  ASSERT_EQ(Run(Write("ENTL1612.N01", entitlements), AuctionKind::kEntitlements).end, RunEnd::kComplete);
  ExpectGolden("auction_entitlements.txt", outputs["OUT.TXT"]);
}

// "CC" and "RR" are given letters at the two ends of the alphabet, which puts their sections first
// and last; a type of one letter such as "D" keeps its own.
TEST_F(AuctionReports, SortKeysAndSectionLetters) {
  EXPECT_EQ(MoneySectionLetter("CC"), 'A');
  EXPECT_EQ(MoneySectionLetter("RR"), 'Z');
  EXPECT_EQ(MoneySectionLetter("D"), 'D');
  AuctionMoney b, c, a;
  b.scripName = "ZETA", c.scripName = "ALPHA", a.scripName = "OMEGA";
  // By letter alone 'B' would come before 'C', yet ALPHA under 'C' sorts before ZETA under 'B', as
  // these two sections are merged and ordered by name. Section 'A' stays apart: OMEGA there still
  // precedes ALPHA under 'C'.
  EXPECT_LT(CompareMoneyRecords(c, 'C', b, 'B', AuctionSort::kScripName), 0);  // one buyer group by name
  EXPECT_LT(CompareMoneyRecords(a, 'A', c, 'C', AuctionSort::kScripName), 0);  // "CC" first
  // Sorted by member id the same pair is equal, because neither record has been given an id and
  // the section letter plays no part.
  EXPECT_EQ(CompareMoneyRecords(a, 'A', c, 'C', AuctionSort::kMemberId), 0);
  AuctionDelivery x, y;
  x.oppositeMemberName = y.oppositeMemberName = "SAME";
  x.deliveryOrderId = 2, y.deliveryOrderId = 1;
  // With the member the same on both sides, the delivery order id decides, the lower one first.
  EXPECT_GT(CompareDeliveryRecords(x, y, AuctionSort::kOppMemberId), 0);
}

// The cases go from an empty file through 61 bytes that are too few for a header, a header alone
// and a header with 101 bytes that make no record, to a delivery file printed as a money
// statement. Each must end as kReset with its own box.
TEST_F(AuctionReports, RefusalsComeBeforeTheOutputOpens) {
  struct Case {
    std::string name;
    size_t extraBytes;
    bool header;
    AuctionKind kind;
    std::string box;
  } cases[] = {
      {"MONY1612.N01", 0, false, AuctionKind::kMoney, "AUCTION REPORT PRINTING: No Records Present! Cannot Print File"},
      {"MONY1612.N01", 61, false, AuctionKind::kMoney, ": Could not Read Header from File"},
      {"MONY1612.N01", 0, true, AuctionKind::kMoney, "AUCTION REPORT PRINTING: No Records Found "},
      {"MONY1612.N01", 101, true, AuctionKind::kMoney, "AUCTION REPORT PRINTING: No Records Found "},
      {"DELY1612.N01", 10, true, AuctionKind::kMoney, "AUCTION REPORT PRINTING: Invalid FileName"},
  };
  for (const Case& c : cases) {
    // A fresh ui for each case makes sure that the last box belongs to this case and not to the
    // one before.
    ui = {};
    const fs::path path = folder_ / c.name;
    std::vector<uint8_t> bytes = c.header ? AuctionHeaderBytes({}) : std::vector<uint8_t>{};
    bytes.resize(bytes.size() + c.extraBytes, 'x');
    // Opening the stream empties an existing file, so cases that share a name do not inherit each
    // other's bytes.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(Run(path, c.kind).end, RunEnd::kReset) << c.box;
    // This has to stop the test, since back() on an empty list is undefined.
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back(), c.box);
  }
  // The word in a folder's name passes; a money file without its offer status file is refused.
  fs::create_directories(folder_ / "mony");
  ui = {};
  // The file's own name lacks the word "MONY", and the folder has it in small letters. The run
  // gets past the name check and is refused only later, for want of an offer status file.
  const fs::path inFolder = folder_ / "mony" / "M1612.N01";
  fs::copy_file(Write("MONY1612.N01", {AuctionMoneyRecordBytes(Money("B", 1, "A", 100, 0))}), inFolder);
  EXPECT_EQ(Run(inFolder, AuctionKind::kMoney).end, RunEnd::kReset);
  // This refusal is found among the replies, not among the boxes as in the cases above.
  EXPECT_EQ(ui.replies.back(), "No Offer status file available");
  ui = {};
  EXPECT_EQ(Run(folder_ / "MONY1612.N01", AuctionKind::kMoney).end, RunEnd::kReset);
  EXPECT_EQ(ui.replies.back(), "No Offer status file available");
  // Run never empties opened, so this one check covers every run of the test.
  EXPECT_TRUE(opened.empty());
}

}  // namespace dorvik::auction_report_test
