// The demat break-up's tables: the netting rules as one table, the linking
// of scrips to their detail runs (and its failures), pages whose counts pass
// their capacity, the 1307 request of nine entries (ten refused), revert
// after an accepted submission and the detail window's field check.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "workstation/auctions/clearing/demat_tables.h"

namespace {

// Makes one detail entry; tests that don't care about the ISIN share the default one.
DematBreakupDetailRecord Detail(int32_t code, const protocol::DematQuantities& q, const char* isin = "INE000000A01") {
  DematBreakupDetailRecord r;
  r.scripCode = code;
  std::strncpy(r.isin, isin, sizeof r.isin - 1);
  r.quantities = q;
  return r;
}

// Builds a single scrip with its details and links them. The appends must come before
// LinkDematDetails, which compares the counts and sets the first detail and owner of each run.
// EXPECT is used because ASSERT needs a function returning void.
DematTables OneScrip(int32_t delivery, int32_t receive, int32_t badla, std::vector<protocol::DematQuantities> details) {
  DematTables t;
  EXPECT_EQ(AllocDematTables(t), kDematTablesOk);
  DematBreakupScripRecord s;
  s.scripCode = 500102;
  s.netDelivery = delivery, s.netReceive = receive, s.netShareBadla = badla;
  s.detailCount = int16_t(details.size());
  EXPECT_TRUE(AppendDematScrip(t, s));
  for (const auto& q : details) EXPECT_EQ(AppendDematDetail(t, Detail(500102, q)), kDematTablesOk);
  EXPECT_EQ(LinkDematDetails(t), "");
  return t;
}

// Each row gives a net position, the nine quantities and the text expected. A net delivery is
// compared with deliveries less receipts: 200 + 200 - 100 = 300 passes, and without the 100
// received it is 400 and fails. A net receipt of 100 is met by 50 + 50. With both sides set, a
// share badla of 30 fails against 10 + 10.
TEST(DematNetting, TheRulesByNetPosition) {
  struct Case {
    int32_t delivery, receive, badla;
    std::vector<protocol::DematQuantities> details;
    // The last argument of DematNettingFailure chooses between two wordings of the same failure,
    // which differ in places such as "Share Badla" and "ShBadla", so both are compared in full.
    std::string main, detail;
  } cases[] = {
      {300, 0, 0, {{0, 200, 200, 0, 0, 0, 0, 0, 100}}, "", ""},
      {300, 0, 0, {{0, 200, 200, 0, 0, 0, 0, 0, 0}}, "Mismatch in net Delivery Position", "Mismatch in net Delivery Position"},
      {0, 0, 0, {{10, 0, 0, 0, 0, 0, 0, 10, 0}}, "", ""},
      {0, 0, 0, {{10, 0, 0, 0, 0, 0, 0, 0, 0}},
       "Mismatch in net Delivery and receive Position", "Mismatch in net Delivery and Receive Position"},
      {0, 100, 0, {{0, 0, 0, 0, 0, 0, 50, 50, 0}}, "", ""},
      {0, 100, 0, {{0, 0, 0, 0, 0, 0, 50, 0, 0}}, "Mismatch in net Receive Position", "Mismatch in net Receive Position"},
      {200, 50, 0, {{1, 2, 3, 0, 0, 0, 4, 5, 6}}, "", ""},  // only the share badla is checked
      {200, 50, 30, {{0, 0, 0, 10, 10, 0, 0, 0, 0}}, "Mismatch in net Share Badla Position", "Mismatch in net ShBadla Position"},
  };
  for (const Case& c : cases) {
    const DematTables t = OneScrip(c.delivery, c.receive, c.badla, c.details);
    EXPECT_EQ(DematNettingFailure(t, 0, false), c.main) << c.delivery << " " << c.receive;
    EXPECT_EQ(DematNettingFailure(t, 0, true), c.detail) << c.delivery << " " << c.receive;
  }
}

TEST(DematLinking, CountsThatDoNotAddUpAndRunsOfTheWrongScripFail) {
  DematTables t;
  ASSERT_EQ(AllocDematTables(t), kDematTablesOk);
  DematBreakupScripRecord a, b;
  a.scripCode = 500102, a.detailCount = 1;
  b.scripCode = 500103, b.detailCount = 2;
  AppendDematScrip(t, a);
  AppendDematScrip(t, b);
  AppendDematDetail(t, Detail(500102, {}));
  AppendDematDetail(t, Detail(500103, {}));
  AppendDematDetail(t, Detail(500103, {}));
  ASSERT_EQ(LinkDematDetails(t), "");
  // Scrip 0 has one detail, so the run of scrip 1 starts at index 1 and covers 1 and 2.
  EXPECT_EQ(t.scrips[1].firstDetail, 1);
  EXPECT_EQ(t.details[2].owner, 1);

  // The total is still 3, but the entry at index 1 falls in the run of 500103 and now carries
  // 500102, so the codes no longer line up.
  t.details[1].scripCode = 500102;
  EXPECT_EQ(LinkDematDetails(t), "Misalignment in Netpos and DetailBuf");
  t.details[1].scripCode = 500103;
  // Now 1 + 3 = 4 details are announced and 3 are there.
  t.scrips[1].detailCount = 3;
  EXPECT_EQ(LinkDematDetails(t), "Mismatch in NetPos and Detail structures");
  // With the next line the sum is -1 + 4 = 3, which equals the number of details. A negative count
  // must therefore be refused for itself and not just through the sum.
  t.scrips[0].detailCount = -1;
  t.scrips[1].detailCount = 4;
  EXPECT_EQ(LinkDematDetails(t), "Mismatch in NetPos and Detail structures");
}

// The count comes from the message, so it is checked before any entry is read: 39 is the most a
// scrip page holds and 14 the most a detail page holds. A count of 40, 15 or -1 gives no result
// instead of a shortened one.
TEST(DematPages, ACountBeyondThePageIsNotRead) {
  std::vector<uint8_t> page(protocol::kDematScripPageLength, 0);
  int32_t n = 39;
  std::memcpy(page.data() + 4, &n, 4);
  EXPECT_EQ(ReadDematScripPage(page.data(), page.size())->size(), 39u);
  n = 40;
  std::memcpy(page.data() + 4, &n, 4);
  EXPECT_FALSE(ReadDematScripPage(page.data(), page.size()));
  n = -1;
  std::memcpy(page.data() + 4, &n, 4);
  EXPECT_FALSE(ReadDematScripPage(page.data(), page.size()));
  std::vector<uint8_t> details(protocol::kDematDetailPageLength, 0);
  n = 15;
  std::memcpy(details.data() + 4, &n, 4);
  EXPECT_FALSE(ReadDematDetailPage(details.data(), details.size()));
  n = 14;
  std::memcpy(details.data() + 4, &n, 4);
  // A permitted count is not enough; a page one byte short is refused as well.
  EXPECT_FALSE(ReadDematDetailPage(details.data(), details.size() - 1));
  EXPECT_EQ(ReadDematDetailPage(details.data(), details.size())->size(), 14u);
}

TEST(DematChangeRequest, NineEntriesGoAndTenAreRefused) {
  std::vector<protocol::DematQuantities> nine(9, protocol::DematQuantities{1, 2, 3, 4, 5, 6, 7, 8, 9});
  DematTables t = OneScrip(0, 0, 0, nine);
  std::string why;
  const auto q = MakeDematChangeRequest(t, 0, 3, why);
  ASSERT_TRUE(q);
  std::vector<uint8_t> bytes(sizeof *q);
  std::memcpy(bytes.data(), &*q, sizeof *q);
  ASSERT_EQ(bytes.size(), 496u);
  // Little-endian fields: 0x051B is 1307 and 0x0007A186 is 500102. The 3 at byte 22 is the number
  // passed to MakeDematChangeRequest, and the 9 at byte 24 is the count of entries.
  const std::vector<uint8_t> head = {0x1B, 0x05, 0, 0, 0x86, 0xA1, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0,    0,    0, 0, 0,    0,    3,    0, 9, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 28), head);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[28])), "INE000000A01");
  int32_t last = 0;
  // Entries start at byte 28 and take 52 bytes each: 16 for the ISIN and nine quantities of 4. The
  // ninth entry starts at 28 + 8 * 52 = 444, and its last quantity lies 16 + 8 * 4 = 48 bytes
  // further on.
  std::memcpy(&last, &bytes[28 + 8 * 52 + 48], 4);
  EXPECT_EQ(last, 9);  // the ninth entry's receive CDS

  std::vector<protocol::DematQuantities> ten(10);
  DematTables big = OneScrip(0, 0, 0, ten);
  EXPECT_FALSE(MakeDematChangeRequest(big, 0, 3, why));
  // A refusal gives no request and puts its reason in why.
  EXPECT_EQ(why, kDematTooManyIsins);
}

TEST(DematRevert, AfterAnAcceptedSubmissionRevertRestoresTheSubmittedValues) {
  DematTables t = OneScrip(300, 0, 0, {{0, 200, 200, 0, 0, 0, 0, 0, 100}});
  t.details[0].quantities.deliveryDepra = 100;
  t.details[0].quantities.deliveryCds = 300;
  SetScripDematDetailState(t, 0, kDematChanged);
  EXPECT_EQ(ScripDematState(t, 0), kDematChanged);
  // Accepted: the new values become the revert values.
  SetScripDematDetailState(t, 0, kDematAccepted);
  // Without this copy the revert below could not give back the accepted 100, since it restores
  // whatever was last copied.
  CopyScripDematDetailsToRevert(t, 0);
  t.details[0].quantities.deliveryDepra = 0;
  SetScripDematDetailState(t, 0, kDematChanged);
  RevertScripDematDetails(t, 0);
  EXPECT_EQ(t.details[0].quantities.deliveryDepra, 100);
  // Revert brings back the state along with the quantities, so the scrip counts as accepted again
  // and not as changed.
  EXPECT_EQ(ScripDematState(t, 0), kDematAccepted);
}

// A quantity must be made of digits and be a multiple of the lot: 250 leaves 50 over a lot of 100,
// while -100 is refused for its sign although it divides evenly. Leading blanks are skipped, an
// empty box means 0, and a number too large for 32 bits is invalid.
TEST(DematQuantityField, DigitsMultiplesOfTheLotAndAnEmptyBox) {
  struct Case {
    const char* text;
    int32_t lot;
    std::string failure;
    int32_t value;
  } cases[] = {
      {"300", 100, "", 300},
      {"250", 100, "Qty Not Mutiple of Mk Lot in DEPRADelv", 0},
      {"-100", 100, "Invalid Qty in DEPRADelv", 0},
      {"", 100, "", 0},
      {"  50", 0, "", 50},  // a trading unit of 0 imposes no multiple
      {"99999999999", 1, "Invalid Qty in DEPRADelv", 0},
  };
  for (const Case& c : cases) {
    // Starting from -7 shows that a good field really writes its value, including the 0 of the
    // empty box. After a failure the value is not looked at.
    int32_t value = -7;
    EXPECT_EQ(DematQuantityFailure(c.text, "DEPRADelv", c.lot, value), c.failure) << c.text;
    if (c.failure.empty()) {
      EXPECT_EQ(value, c.value);
    }
  }
  // The names stand in the same order as the quantities, so index 1 is the depository delivery and
  // index 8 the last receipt; a shift would put the wrong field in the failure text.
  EXPECT_EQ(kDematQuantityNames[1], "DEPRADelv");
  EXPECT_EQ(kDematQuantityNames[8], "CDSReceiveQty");
}

TEST(DematTables, GrowInTheirStepsAndAFailedGrowthStoresNothing) {
  DematTables t;
  // The limit equals one growth step, so the first allocation succeeds and the append after a full
  // step is the first to need room beyond it. That append answers false and the count stays at one
  // step.
  t.roomLimit = kDematScripStep;
  ASSERT_EQ(AllocDematTables(t), kDematTablesOk);
  for (size_t i = 0; i < kDematScripStep; ++i) ASSERT_TRUE(AppendDematScrip(t, DematBreakupScripRecord{}));
  EXPECT_FALSE(AppendDematScrip(t, DematBreakupScripRecord{}));
  EXPECT_EQ(t.scrips.size(), kDematScripStep);
}

}  // namespace
