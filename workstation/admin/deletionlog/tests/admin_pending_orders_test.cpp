/*
 * Drives the pending-order state without a window: the query sequence over several traders, the
 * filters and sort, the CSV and row message, and the intake of pages. The fixture's hooks record
 * requests and boxes and let a test choose the free slot and the received count. A test sets up
 * the shared state directly, calls the functions as the host's messages would, and checks both the
 * state and what the hooks recorded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workstation/admin/deletionlog/admin_pending_orders.h"

namespace {

// The order id is 1000000000000 plus the trader, so trader 45 gives 1000000000045 and each CSV
// line shows whose order it is. The single-digit time parts exercise the zero padding.
AdminPendingOrderRow Row(int32_t trader, int32_t scrip, int32_t qty, int32_t revealed, int32_t rate, int32_t trigger,
                         const char* client) {
  AdminPendingOrderRow r{};
  r.order.traderId = trader;
  r.order.scripCode = scrip;
  r.order.quantity = qty;
  r.order.revealedQuantity = revealed;
  r.order.rate = rate;
  r.order.triggerRate = trigger;
  r.order.side = 'S';
  r.order.type = 'L';
  r.order.orderId = 1000000000000LL + trader;
  r.order.hour = 9, r.order.minute = 5, r.order.second = 7;
  r.order.clientType = 90;
  r.order.locationId = 42;
  std::strcpy(r.order.clientId, client);
  r.listPosition = -1;
  return r;
}

// Knows two scrips whose ids sort opposite to their codes, so sorting by id and by code give
// different orders. An unknown code returns false and leaves `id` untouched.
bool ScripId(int32_t code, std::string& id) {
  if (code == 500010) id = "RELIANCE";
  else if (code == 500020) id = "ACC";
  else return false;
  return true;
}

// Starts each test from a reset state. The hooks not set here, the log and the choice of a save
// file, keep their defaults, and with no window the control functions return at once.
class AdminPendingOrdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAdminPendingOrders();
    AdminPendingOrderServices& v = AdminPendingOrders().services;
    v.sendRequest = [this](const void* r, int length, platform::Hwnd) {
      // The request is a local variable of the sender, so its bytes are copied during the call.
      requests.emplace_back(static_cast<const uint8_t*>(r), static_cast<const uint8_t*>(r) + length);
      return slotFree ? 0 : -1;
    };
    v.showBox = [this](platform::Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
    v.subTraderId = [] { return uint16_t(3); };
    v.setPersonalDownloadKind = [this](int32_t kind) { personalKind = kind; };
    v.receivedCount = [this] { return received; };
  }
  // Drops the hooks that capture this fixture before it is destroyed.
  void TearDown() override { ResetAdminPendingOrders(); }

  std::vector<std::vector<uint8_t>> requests;
  std::vector<std::string> boxes;
  bool slotFree = true;
  int32_t personalKind = 0, received = 0;
};

// Builds a download end of 12 bytes with the code at 0 and the count at +4;
// EndAdminPendingOrderDownload reads only the count.
std::vector<uint8_t> DownloadEnd(int32_t count) {
  std::vector<uint8_t> m(12, 0);
  const int32_t code = 1520;
  std::memcpy(m.data(), &code, 4);
  std::memcpy(m.data() + 4, &count, 4);
  return m;
}

// Runs one sequence from start to finish, so each step depends on the state the previous one left,
// above all on nextTrader.
TEST_F(AdminPendingOrdersTest, EachChosenTraderIsAskedInTurnAndEachDownloadEndDecidesTheNext) {
  AdminPendingOrdersState& s = AdminPendingOrders();
  s.chosenTraders = {45, 46, 47};
  ASSERT_TRUE(SendAdminPendingOrderQuery());
  // 1311, trader 45, every scrip (-1), 0, the sub-trader 3.
  EXPECT_EQ(requests.back(), (std::vector<uint8_t>{0x1f, 0x05, 0, 0, 45, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 3, 0}));
  EXPECT_EQ(personalKind, 51);
  EXPECT_TRUE(s.queryRunning);

  // No orders of trader 45: said so, and trader 46 follows (with the typed scrip).
  s.queryScrip = "500010";
  const std::vector<uint8_t> none = DownloadEnd(0);
  // The received count is still 0 and agrees with the announced 0, so this takes the path for no
  // orders and not the one for a mismatch.
  EndAdminPendingOrderDownload(none.data(), none.size());
  EXPECT_EQ(boxes, std::vector<std::string>{"Error: Zero Record(s) present for Trader Id: 45"});
  ASSERT_EQ(requests.size(), 2u);
  // Byte 4 is the low byte of the trader id.
  EXPECT_EQ(requests.back()[4], 46);
  EXPECT_EQ(requests.back()[8], 0x2a);  // 500010 = 0x0007a12a
  EXPECT_EQ(personalKind, 51);

  // Two orders came as announced: the filters start again and trader 47 follows.
  received = 2;
  s.clientFilter = "CL1";
  const std::vector<uint8_t> two = DownloadEnd(2);
  EndAdminPendingOrderDownload(two.data(), two.size());
  EXPECT_TRUE(s.filtersReset);
  EXPECT_EQ(s.clientFilter, "--ALL--");
  // The client filter falls back to "--ALL--", but the scrip filter takes the scrip typed for the
  // query.
  EXPECT_EQ(s.scripFilter, "500010");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests.back()[4], 47);

  // Miscounted: the box, no next trader, and the kind goes back to 0.
  received = 1;
  // The message announces 2 while the hook reports 1.
  EndAdminPendingOrderDownload(two.data(), two.size());
  EXPECT_EQ(boxes.back(), "!DOWNLOAD ERROR!: Mismatch in download,Try Again!");
  EXPECT_EQ(requests.size(), 3u);
  EXPECT_EQ(personalKind, 0);
  EXPECT_FALSE(SendAdminPendingOrderQuery()) << "every chosen trader was asked";

  // A pending cancel is taken instead of a query; a full queue says so.
  s.chosenTraders.push_back(48);
  s.cancelRequested = true;
  EXPECT_FALSE(SendAdminPendingOrderQuery());
  EXPECT_FALSE(s.cancelRequested);
  slotFree = false;
  // The cancel was used up by the call before, so this one reaches the send and is refused there.
  EXPECT_FALSE(SendAdminPendingOrderQuery());
  EXPECT_EQ(boxes.back(), "ERR: Cannot send Query. All Slots Full!!");
  // A torn end changes nothing but the kind.
  personalKind = 51;
  // Four bytes end before the count, so the message is refused by its length although the buffer
  // holds more.
  EndAdminPendingOrderDownload(two.data(), 4);
  EXPECT_EQ(personalKind, 0);
}

TEST_F(AdminPendingOrdersTest, TheFiltersListMatchingRowsAndTheSortKeysHoldTheirDirections) {
  AdminPendingOrdersState& s = AdminPendingOrders();
  // Rows 0 and 2 share a trader, and rows 1 and 2 share scrip and client, which gives both filters
  // and ties something to work on.
  s.rows = {Row(45, 500010, 100, 10, 75000, 0, "CL1"), Row(46, 500020, 50, 5, 1000, 900, "CL2"),
            Row(45, 500020, 70, 7, 2000, 0, "CL2")};
  FilterAdminPendingOrders("--ALL--", "CL2", "--ALL--");
  EXPECT_EQ(s.listed, (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(s.filterOn);
  EXPECT_EQ(s.rows[0].listPosition, -1);
  // The position counts within the filtered list: row 2 is the second match and gets position 1.
  EXPECT_EQ(s.rows[2].listPosition, 1);
  // The filters combine: the scrip matches rows 1 and 2, and trader 45 then leaves row 2.
  FilterAdminPendingOrders("500020", "--ALL--", "45");
  EXPECT_EQ(s.listed, (std::vector<int32_t>{2}));
  FilterAdminPendingOrders("--ALL--", "--ALL--", "--ALL--");
  EXPECT_EQ(s.listed, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_FALSE(s.filterOn);

  // References into the vector, so the rows must not grow or be replaced while the cases use them.
  const AdminPendingOrderRow &a = s.rows[0], &b = s.rows[1], &c = s.rows[2];
  // Each case gives two rows, the column, the flag and the expected sign. For {b, c, 3, 1, 1} the
  // revealed quantities 5 and 7 compare as -1, and flag 1 turns that to 1.
  struct Case {
    const AdminPendingOrderRow &x, &y;
    int column, flag, expected;
  } cases[] = {
      {a, b, 1, 0, -1}, {a, b, 1, 1, 1},   // trader
      {a, c, 1, 0, -1}, {a, c, 1, 1, -1},  // equal traders: scrip code ascending either way
      {a, b, 2, 0, 1},  {b, c, 3, 1, 1},   // quantity, revealed quantity
      {a, b, 4, 0, -1}, {a, b, 5, 0, 1},   // scrip code; scrip id "RELIANCE" after "ACC"
      {a, b, 6, 0, 1},  {a, b, 7, 1, 1},   // rate; trigger rate descending
      {a, b, 8, 0, 1},  {a, b, 8, 1, -1},  // client id: 0 descending, 1 ascending
      {b, c, 8, 0, 0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(CompareAdminPendingOrders(k.x, k.y, k.column, k.flag, ScripId), k.expected)
        << "column " << k.column << " flag " << k.flag;
  // Scrips the master does not know compare equal on the scrip id (then by code).
  AdminPendingOrderRow unknown = Row(1, 999, 1, 1, 1, 1, "X");
  // The id comparison is skipped, and 999 is below 500010, hence -1.
  EXPECT_EQ(CompareAdminPendingOrders(unknown, a, 5, 0, ScripId), -1);
}

TEST_F(AdminPendingOrdersTest, TheCsvListsTheRowsInListOrderAndTheMessageOfOneRow) {
  AdminPendingOrdersState& s = AdminPendingOrders();
  // The second client id begins with an equals sign, and the CSV is expected to put an apostrophe
  // before it.
  s.rows = {Row(45, 500010, 100, 10, 75000, 0, "CL1"), Row(46, 500020, 50, 5, 1000, 900, "=CMD")};
  // Listed in reverse of store order, so the CSV can match only if it follows the list.
  AddAdminPendingOrderRow(1);
  AddAdminPendingOrderRow(0);
  EXPECT_EQ(AdminPendingOrdersCsv(ScripId),
            "Trader Id,BuyOrSell,Qty,Revl.Qty,Scrip Code,Scrip Id,Rate,Trigger Rate,Client Id,Time,Order Id,"
            "Client Type,Location Id\n"
            "46,S,50,5,500020,ACC,1000,900,'=CMD,09:05:07,1000000000046L,INST,42\n"
            "45,S,100,10,500010,RELIANCE,75000,0,CL1,09:05:07,1000000000045L,INST,42\n");

  SetAdminPendingOrderMessage("Order cannot be deleted as it is already traded in full", 1);
  // The 39 characters end one letter short of "already".
  EXPECT_EQ(std::string(s.rows[1].message), "Order cannot be deleted as it is alread");
  // With the filter on, position 0 leads through the list to row 1. Without it, position 0 would
  // mean row 0, whose message is empty.
  s.filterOn = true;
  EXPECT_EQ(AdminOrderListMessage({0}).value_or("?"), "Order cannot be deleted as it is alread");
  EXPECT_FALSE(AdminOrderListMessage({0, 1}));
  EXPECT_EQ(boxes.back(), "! Error !: Message for only one \nitem can be shown");
}

TEST_F(AdminPendingOrdersTest, APageAddsItsRowsAndOneThatDoesNotFitIsRefused) {
  // A full page: 12 + 12 * 84 = 1020 bytes.
  std::vector<uint8_t> page(1020, 0);
  const int32_t code = 1311, two = 2, thirteen = 13;
  std::memcpy(page.data(), &code, 4);
  std::memcpy(page.data() + 4, &two, 4);
  const AdminPendingOrderRow r = Row(45, 500010, 100, 10, 75000, 0, "CL1");
  // Fills the second entry, at 96, and leaves the first as zeros, so finding trader 45 in row 1
  // proves the entry spacing.
  std::memcpy(page.data() + 12 + 84, &r.order, 84);
  EXPECT_EQ(TakeAdminPendingOrderPage(page.data(), page.size()), 2);
  ASSERT_EQ(AdminPendingOrders().rows.size(), 2u);
  EXPECT_EQ(AdminPendingOrders().rows[1].order.traderId, 45);
  EXPECT_EQ(AdminPendingOrders().rows[1].listPosition, -1);
  // 96 bytes hold one entry while the count says two, so not even the first is taken.
  EXPECT_EQ(TakeAdminPendingOrderPage(page.data(), 12 + 84), -1);
  std::memcpy(page.data() + 4, &thirteen, 4);
  // Thirteen is over the page limit of twelve.
  EXPECT_EQ(TakeAdminPendingOrderPage(page.data(), page.size()), -1);
  // Neither refused page left any rows behind.
  EXPECT_EQ(AdminPendingOrders().rows.size(), 2u);
}

}  // namespace
