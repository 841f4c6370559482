// The deliveries view: the query's checks and bytes, pages that grow the
// store past its first 100 records, the end message, the refusal, the sort
// and the '|' save file in the list's order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/clearing_house_view.h"
#include "workstation/admin/deliveries/deliveries_window.h"
#include "workstation/admin/deliveries/delivery_store.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// An empty `text` marks a case that must pass. The cases cover blanks around digits, a letter, a
// minus sign, and 40000, which is above the 16-bit limit of 32767.
TEST(DeliveryQuery, ChecksBothFieldsAndBuildsTheSixteenBytes) {
  struct Case {
    const char *settlement, *scrip, *text;
    int16_t settlementNumber;
    int32_t scripCode;
  } cases[] = {
      {"", "", "", 0, 0},
      {" 123 ", "500010", "", 123, 500010},
      {"12a", "500010", "Invalid Settlement No", 0, 0},
      {"12", "5000-1", "Invalid Scrip No", 0, 0},
      {"40000", "", "Invalid Settlement No", 0, 0},
  };
  for (const Case& c : cases) {
    const DeliveryQueryCheck check = CheckDeliveryQuery(c.settlement, c.scrip);
    EXPECT_EQ(std::string(check.text), c.text) << c.settlement << "/" << c.scrip;
    EXPECT_EQ(check.ok, std::string(c.text).empty());
    if (!check.ok) continue;
    EXPECT_EQ(check.settlementNumber, c.settlementNumber);
    EXPECT_EQ(check.scripCode, c.scripCode);
  }
  const protocol::ClearingHouseViewRequest r = MakeDeliveryQuery(7, 500010, 123);
  // Little-endian fields: 50001 is 0xC351, so 51 C3; trader 7 sits at byte 6; scrip 500010 is
  // 0x7A12A, so 2A A1 07 00 at byte 8; settlement 123 is at byte 12.
  const uint8_t expected[16] = {0x51, 0xC3, 0, 0, 0, 0, 7, 0, 0x2A, 0xA1, 0x07, 0, 123, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&r, expected, sizeof expected), 0);
}

// Builds a page whose contents follow from the record's running number n = first + i: scrip 500000
// + n % 7, settlement 300 - n % 5, quantity 10 * n. The stated count is written as given, even
// when it is false, so that bad pages can be made too.
std::vector<uint8_t> Page(int32_t count, int first, size_t length = protocol::kClearingHouseViewPageLength) {
  std::vector<uint8_t> page(length, 0);
  const int32_t code = 50001;
  std::memcpy(page.data(), &code, 4);
  std::memcpy(page.data() + 4, &count, 4);
  for (int i = 0; i < count && i < 14; ++i) {
    protocol::ClearingHouseViewEntry e{};
    e.scripCode = 500000 + (first + i) % 7;
    e.quantity = 10 * (first + i);
    e.extraNumber2 = first + i;
    e.settlementNumber = int16_t(300 - (first + i) % 5);
    std::snprintf(e.time, sizeof e.time, "10:%02d:00", (first + i) % 60);
    std::snprintf(e.clientId, sizeof e.clientId, "CL%04d", first + i);
    // Entries that would run past a shortened page are left out: in 100 bytes the first ends at 68
    // and fits, the second would end at 124.
    if (size_t(12 + (i + 1) * 56) <= length) std::memcpy(page.data() + 12 + size_t(i) * sizeof e, &e, sizeof e);
  }
  return page;
}

// A full page is 12 + 14 * 56 = 796 bytes. Refused are 15 entries, a negative count, 3 entries
// that need 180 bytes but have 100, and 8 bytes, which is less than the page header.
TEST(DeliveryPages, ReadsTheCountWithinTheLength) {
  std::string error;
  EXPECT_EQ(ReadDeliveryPage(Page(14, 0).data(), 796, error)->size(), 14u);
  EXPECT_FALSE(ReadDeliveryPage(Page(15, 0).data(), 796, error));
  EXPECT_FALSE(ReadDeliveryPage(Page(-1, 0).data(), 796, error));
  EXPECT_FALSE(ReadDeliveryPage(Page(3, 0, 100).data(), 100, error));
  EXPECT_FALSE(ReadDeliveryPage(Page(0, 0).data(), 8, error));
}

// Runs the real dialog against recording hooks: sent bytes, message box texts and the toolbar's
// enabled state end up in members that the tests read.
class DeliveriesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the hooks are set, because it replaces the services along with the rest of the
    // state.
    ResetDeliveries();
    // The process id keeps test processes that run at the same time from sharing a file.
    file_ = fs::temp_directory_path() / ("kdp_deliveries_" + std::to_string(::getpid()) + ".txt");
    DeliveriesServices& v = Deliveries().services;
    v.sendRequest = [this](const void* request, int length, Hwnd) {
      sent_.assign(static_cast<const uint8_t*>(request), static_cast<const uint8_t*>(request) + length);
      return slotFree_ ? 0 : -1;
    };
    v.toolbarButton = [this](bool, bool enable) { toolbarEnabled_ = enable; };
    v.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_ += std::string(text) + "\n";
      return IDOK;
    };
    v.chooseSaveFile = [this](Hwnd) { return file_.string(); };
    window_ = CreateDeliveriesViewWindow(0);
    ASSERT_NE(window_, Hwnd{0});
  }
  void TearDown() override {
    // Destroyed before the reset, since WM_DESTROY still works on the state. The reset then drops
    // the hooks, which hold a pointer to this fixture.
    DestroyWindow(window_);
    ResetDeliveries();
    fs::remove(file_);
  }
  std::string Status() { return GetDlgItemText(window_, kDeliveriesStatus); }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(window_, id)); }
  int Rows() { return int(SendMessage(GetDlgItem(window_, kDeliveriesList), LB_GETCOUNT, 0, 0)); }
  // Goes through WM_COMMAND, as a click would, so the dialog procedure and Command are covered as
  // well.
  void View() { SendMessage(window_, WM_COMMAND, kDeliveriesViewButton, 0); }
  // Builds an end message with the count at byte 4, where TakeEnd reads it.
  void End(int32_t count) {
    uint8_t end[12] = {};
    const int32_t code = 50002;
    std::memcpy(end, &code, 4);
    std::memcpy(end + 4, &count, 4);
    SendMessage(window_, kDeliveriesEnd, 0, LParam(end));
  }
  std::vector<std::string> SavedLines() {
    std::ifstream in(file_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  Hwnd window_ = 0;
  fs::path file_;
  std::vector<uint8_t> sent_;
  bool slotFree_ = true;
  bool toolbarEnabled_ = true;
  std::string boxes_;
};

// Fifteen pages of 14 give 210 records, so the room has to grow from 100 to 200 and then to 300.
TEST_F(DeliveriesWindowTest, FifteenPagesGrowTheStoreAndTheSaveFollowsTheSort) {
  View();
  ASSERT_EQ(sent_.size(), 16u);  // both edits empty: scrip 0, settlement 0
  EXPECT_EQ(Status(), "Downloading Data. Please Wait....");
  EXPECT_FALSE(Enabled(kDeliveriesViewButton));
  EXPECT_FALSE(toolbarEnabled_);
  for (int p = 0; p < 15; ++p) {
    const std::vector<uint8_t> page = Page(14, p * 14);
    // SendMessage returns only after the page has been handled, so the local buffer lives long
    // enough.
    SendMessage(window_, kDeliveriesPage, 0, LParam(page.data()));
  }
  ASSERT_EQ(Deliveries().store.records.size(), 210u);
  EXPECT_GE(Deliveries().store.room, 210u);
  EXPECT_EQ(Rows(), 210);
  EXPECT_EQ(Status(), "Downloading Data.....");
  End(210);
  EXPECT_EQ(Status(), "Download Successful.");
  EXPECT_EQ(GetDlgItemText(window_, kDeliveriesCountEdit), "210");
  EXPECT_TRUE(Enabled(kDeliveriesSaveButton));
  EXPECT_TRUE(Enabled(kDeliveriesSortButton));
  EXPECT_TRUE(toolbarEnabled_);

  // Arrival order first.
  SendMessage(window_, WM_COMMAND, kDeliveriesSaveButton, 0);
  std::vector<std::string> lines = SavedLines();
  ASSERT_EQ(lines.size(), 210u);
  EXPECT_EQ(lines[0], "300|500000|0|0|CL0000|10:00:00|");
  // Record 1 by the formula in Page: settlement 300 - 1, scrip 500000 + 1, quantity 10, extra
  // number 1.
  EXPECT_EQ(lines[1], "299|500001|10|1|CL0001|10:01:00|");
  EXPECT_EQ(Status(), "210 Record(s) stored in file " + file_.string());

  SendMessage(window_, WM_COMMAND, kDeliveriesSortButton, 0);
  SendMessage(window_, WM_COMMAND, kDeliveriesSaveButton, 0);
  lines = SavedLines();
  ASSERT_EQ(lines.size(), 210u);
  // Starts below any pair in the data; each line must then be no smaller than the one before, by
  // settlement and then scrip.
  std::pair<int, int> last{0, 0};
  for (const std::string& line : lines) {
    const int settlement = std::stoi(line.substr(0, line.find('|')));
    const int scrip = std::stoi(line.substr(line.find('|') + 1));
    EXPECT_LE(last, std::make_pair(settlement, scrip)) << line;
    last = {settlement, scrip};
  }
  // The lowest settlement is 300 - 4 = 296, so the sort has to bring it to the top.
  EXPECT_EQ(lines.front().substr(0, 4), "296|");
  EXPECT_TRUE(Enabled(kDeliveriesViewButton));
}

TEST_F(DeliveriesWindowTest, ChecksRefusalsAndAnEmptyAnswer) {
  SetDlgItemText(window_, kDeliverySettlementEdit, "12a");
  View();
  EXPECT_EQ(Status(), "Invalid Settlement No");
  // The check fails before the send hook is reached, so no bytes are recorded.
  EXPECT_TRUE(sent_.empty());

  // An empty field passes as 0, which lets this query get as far as the full slots.
  SetDlgItemText(window_, kDeliverySettlementEdit, "");
  slotFree_ = false;
  View();
  EXPECT_EQ(boxes_, "Cannot send Query. All Slots Full!!\n");
  EXPECT_TRUE(Enabled(kDeliveriesViewButton));

  slotFree_ = true;
  View();
  // A reply reaches the window in a whole reply slot, its text after the status.
  uint8_t refused[protocol::kClearingHouseViewPageLength] = {};
  const int16_t status = 1;
  // The status goes at byte 4 and the text at byte 12, the places TakeReply reads; a non-zero
  // status means refusal.
  std::memcpy(refused + 4, &status, 2);
  std::strcpy(reinterpret_cast<char*>(refused + 12), "No Records Found");
  SendMessage(window_, kDeliveriesReply, 1130, LParam(refused));
  EXPECT_EQ(Status(), "No Records Found");
  EXPECT_TRUE(Enabled(kDeliveriesViewButton));

  View();
  // With 1174 the reply pointer may be null, because the failure is recognised from wParam alone.
  SendMessage(window_, kDeliveriesReply, 1174, 0);
  EXPECT_EQ(Status(), "Query for Viewing Delivery Details Failed !!");

  View();
  End(0);
  EXPECT_EQ(Status(), "No Data Downloaded ");
  EXPECT_EQ(GetDlgItemText(window_, kDeliveriesCountEdit), "0");
  EXPECT_FALSE(Enabled(kDeliveriesSaveButton));
  EXPECT_TRUE(Enabled(kDeliveriesViewButton));
}

TEST_F(DeliveriesWindowTest, AStoreThatCannotGrowKeepsWhatItHolds) {
  View();
  // Set after the query has reserved its first 100, so the next block is refused, as 200 exceeds
  // the limit.
  Deliveries().store.growthLimit = 100;
  // Seven pages bring 98 records; the eighth stores two more, fails on its third and loses the
  // remaining 12.
  for (int p = 0; p < 8; ++p) {
    const std::vector<uint8_t> page = Page(14, p * 14);
    SendMessage(window_, kDeliveriesPage, 0, LParam(page.data()));
  }
  EXPECT_EQ(Deliveries().store.records.size(), 100u);
  EXPECT_EQ(Rows(), 100);
  EXPECT_NE(boxes_.find("SDMemtrades Data : Memory Expansion Failure"), std::string::npos);
}

}  // namespace
