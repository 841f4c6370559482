// The fully executed orders list: its columns and cell texts, the row
// colours, the newest-first order of rows the fills add, showing and hiding
// with the toolbar button, and the two saves as golden text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/child_process.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/executed/executed_cells.h"
#include "workstation/orders/executed/executed_window.h"

using namespace platform;

namespace {

// These are positions in the scrip master, so they hold only while SetUp adds the equity scrip
// first and the currency scrip second.
constexpr int32_t kEquity = 0;
constexpr int32_t kCurrency = 1;
constexpr int32_t kUnknown = -1;

// Gives each test two scrips, a newly allocated order table and a fresh book. Message boxes and
// toolbar calls are recorded as strings in the order they come, so a test can compare the whole
// sequence.
class ExecutedOrdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScripMaster();
    AddScrip(500010, 'E', "RELIANCEINDUSTRIES", "  RELIANCE  ");
    AddScrip(900001, 'X', "USDINR 27DEC2026 FUT", "USDINR FUT");
    ResetOrderTable();
    ResetExecutedBook();
    // The table must be allocated before Executed writes into its slots through OrderAt.
    ASSERT_EQ(AllocOrderTable(), 1);
    InstallExecutedListHooks();
    ExecutedOrdersState& s = ExecutedBook();
    // The caption and the text are kept as one string; the button and icon type is not recorded.
    s.showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
    // The path is read when the save asks for it, so a test may change savePath_ after SetUp.
    s.chooseSaveFile = [this](Hwnd) { return savePath_; };
    s.checkToolbarButton = [this](int command, bool check) {
      toolbar_.push_back(std::to_string(command) + (check ? " pressed" : " released"));
    };
    s.enableToolbarButton = [this](int command, bool enable) {
      toolbar_.push_back(std::to_string(command) + (enable ? " enabled" : " disabled"));
    };
    folder_ = std::filesystem::temp_directory_path() / ("executed_" + testsupport::UniqueNamespace());
    std::filesystem::create_directories(folder_);
    savePath_ = (folder_ / "DAY.ORD").string();
  }
  void TearDown() override {
    // The window goes before the book is reset, so WM_DESTROY still finds the state that holds its
    // handles.
    if (window_) DestroyWindow(window_);
    ResetExecutedBook();
    ResetOrderTable();
    ResetScripMaster();
    std::filesystem::remove_all(folder_);
  }
  static void AddScrip(int32_t code, char segment, const char* id, const char* name) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    r.Segment = segment;
    // The id is a blank-padded field: the blanks go in first and the id overwrites their start.
    // The currency save's golden line shows this padding.
    std::memset(r.ScripId, ' ', 39);
    std::memcpy(r.ScripId, id, std::strlen(id));
    std::memcpy(r.DisplayName, name, std::strlen(name));
    // The size before the push is the index the record is about to get, so the map entry has to be
    // added first.
    ScripMaster().scripCodeMap.push_back({code, int32_t(ScripMaster().scripMaster.size())});
    ScripMaster().scripMaster.push_back(r);
  }
  static const ScripMasterRecord* Scrip(int32_t index) {
    return index < 0 ? nullptr : &ScripMaster().scripMaster[size_t(index)];
  }
  // Fills the next free slot, counted up from 0, and lists it as executed. The stamp and the order
  // id must be set before AddExecutedOrderItem, because the rows are sorted by them. Returns the
  // order index.
  int32_t Executed(int32_t scrip, char side, char type, int32_t qty, double value, int64_t id, uint8_t hour,
                   uint8_t minute, uint8_t second, uint16_t clientType = 30, const char* client = "C1001") {
    const int32_t index = next_++;
    OrderRecord& o = *OrderAt(index);
    o.ScripIndex = scrip;
    o.Side = side;
    o.OrderType = type;
    o.ExecutedQty = qty;
    o.ExecutedValue = value;
    o.ClientType = clientType;
    std::strncpy(o.ClientId, client, 11);
    // The date is the same for each order, so within a test only the time and the id decide the
    // row order.
    SetOrderStamp(o, hour, minute, second, 15, 12, 126);
    SetOrderKey(index, scrip >= 0 ? Scrip(scrip)->ScripCode : 123, id);
    o.State = kOrderPending;
    AddExecutedOrderItem(index);
    return index;
  }
  void Open() {
    window_ = CreateExecutedOrdersWindow(0);
    ASSERT_NE(window_, 0u);
  }
  std::string Saved() {
    // Binary mode keeps the line feeds exactly as the save wrote them.
    std::ifstream in(savePath_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Hwnd window_ = 0;
  int32_t next_ = 0;
  std::filesystem::path folder_;
  std::string savePath_;
  std::vector<std::string> boxes_, toolbar_;
};

TEST_F(ExecutedOrdersTest, ListHasTheEightColumns) {
  Open();
  const ListView list(GetDlgItem(window_, kExecutedList));
  // The expected headers and widths are written out instead of being read from kExecutedColumns,
  // so a change to that table fails here.
  const char* headers[] = {"B/S", "Scrip", "Qty", "AvgRate", "Client ID", "Time", "Ord ID", "Client Type"};
  const int widths[] = {35, 100, 80, 80, 110, 70, 135, 70};
  ASSERT_EQ(list.ColumnCount(), 8);
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(list.ColumnText(c), headers[c]);
    EXPECT_EQ(list.ColumnWidth(c), widths[c]);
  }
  EXPECT_EQ(GetWindowText(window_), "Fully Executed Orders");
  EXPECT_FALSE(IsWindowVisible(window_));
}

TEST_F(ExecutedOrdersTest, CellTextsFollowTheOrderAndItsScrip) {
  struct CellCase {
    const char* name;
    int32_t scrip;
    char side, type;
    int32_t qty;
    double value;
    int64_t id;
    uint16_t clientType;
    std::vector<std::string> cells;
  };
  // 10123.45 over 100 is 101.2345, shown as 101.23; the currency value 82.12346 over 1 shows four
  // places, 82.1235. Id 10,000,123 less 10,000,000 leaves 123, followed by the type letter O. A
  // quantity of 0 leaves both quantity and average empty.
  const CellCase cases[] = {
      {"equity average to two places", kEquity, 'B', 'L', 100, 10123.45, 77001, 30,
       {"B", "RELIANCE", "100", "101.23", "C1001", "09:15:07", "77001L", "CLIENT"}},
      {"currency average to four places", kCurrency, 'S', 'L', 1, 82.12346, 77002, 90,
       {"S", "USDINR FUT", "1", "82.1235", "C1001", "09:15:07", "77002L", "INST"}},
      {"odd lot id shown less ten million", kEquity, 'S', 'O', 5, 500.0, 10'000'123, 20,
       {"S", "RELIANCE", "5", "100.00", "C1001", "09:15:07", "123O", "OWN"}},
      {"nothing executed, scrip unknown", kUnknown, 'B', 'A', 0, 0.0, 77003, 41,
       {"B", "", "", "", "C1001", "09:15:07", "77003A", "CLIENT"}},
  };
  for (const CellCase& c : cases) {
    // Names the case in a failure message, since all cases run through the same expectation.
    SCOPED_TRACE(c.name);
    OrderRecord o{};
    o.Side = c.side;
    o.OrderType = c.type;
    o.ExecutedQty = c.qty;
    o.ExecutedValue = c.value;
    o.ExchangeOrderId = c.id;
    o.ClientType = c.clientType;
    std::strcpy(o.ClientId, "C1001");
    SetOrderStamp(o, 9, 15, 7, 15, 12, 126);
    for (int column = 0; column < kExecutedColumnCount; ++column)
      EXPECT_EQ(ExecutedCellText(o, Scrip(c.scrip), column), c.cells[size_t(column)]) << "column " << column;
  }
}

TEST_F(ExecutedOrdersTest, RowColoursGoBySideAndOrderType) {
  struct ColourCase {
    char side, type;
    std::optional<ColorRef> colour;
  };
  // A blank side still has a colour with type B but none with type L, which is the case that
  // leaves the list's own colour.
  const ColourCase cases[] = {
      {'S', 'P', RGB(0, 128, 128)},  {'B', 'P', RGB(255, 0, 255)},   {'B', 'L', RGB(131, 15, 140)},
      {'S', 'L', RGB(39, 116, 44)},  {'B', 'B', RGB(131, 15, 140)},  {' ', 'B', RGB(38, 187, 128)},
      {' ', 'L', std::nullopt},
  };
  for (const ColourCase& c : cases) {
    OrderRecord o{};
    o.Side = c.side;
    o.OrderType = c.type;
    EXPECT_EQ(ExecutedRowTextColour(o), c.colour) << c.side << c.type;
  }
}

// Three orders are added before the window exists and one after, so both ShowRows and the insert
// and sort hooks are exercised. By time the order is 11:00, 10:05, then the two of 9:30.
TEST_F(ExecutedOrdersTest, RowsComeNewestFirstAndTheListDrawsTheirColours) {
  Executed(kEquity, 'B', 'L', 10, 1000.0, 501, 9, 30, 0);
  Executed(kEquity, 'S', 'P', 10, 1000.0, 502, 10, 5, 0);
  Executed(kEquity, 'B', 'L', 10, 1000.0, 503, 9, 30, 0);  // same time: the larger id first
  Open();  // rows added before the window existed are listed
  Executed(kCurrency, 'S', 'L', 1, 82.0, 504, 11, 0, 0);
  const ListView list(GetDlgItem(window_, kExecutedList));
  ASSERT_EQ(list.ItemCount(), 4);
  std::vector<std::string> ids;
  // Column 6 is the order id with its type letter appended.
  for (int row = 0; row < 4; ++row) ids.push_back(list.ItemText(row, 6));
  EXPECT_EQ(ids, (std::vector<std::string>{"504L", "502P", "503L", "501L"}));
  EXPECT_EQ(OrderTable().executedRowCount, 4);
  // A second listing of an executed order replaces its row.
  AddExecutedOrderItem(0);
  EXPECT_EQ(list.ItemCount(), 4);

  // The notification is built by hand, so it must carry the list's id and code or HandleNotify
  // ignores it. Row 1 is order 502, a sale of type P.
  NmLvCustomDraw draw{};
  draw.nmcd.hdr.hwndFrom = list.Handle();
  draw.nmcd.hdr.idFrom = kExecutedList;
  draw.nmcd.hdr.code = NM_CUSTOMDRAW;
  draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
  draw.nmcd.lItemlParam = list.ItemData(1);
  SendMessage(window_, WM_NOTIFY, kExecutedList, reinterpret_cast<LParam>(&draw));
  EXPECT_EQ(draw.clrText, RGB(0, 128, 128));
}

// WM_CLOSE hides the window instead of destroying it, and each change makes two toolbar calls: the
// pressed state, then enabling.
TEST_F(ExecutedOrdersTest, ShowAndHidePressAndReleaseTheToolbarButton) {
  Open();
  SendMessage(window_, ipc::AM_SHOW_HIDE, 1409, 0);
  EXPECT_TRUE(IsWindowVisible(window_));
  SendMessage(window_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_EQ(toolbar_, (std::vector<std::string>{"1409 pressed", "1409 enabled", "1409 released", "1409 enabled"}));
}

TEST_F(ExecutedOrdersTest, ListFillsTheResizedWindowLessItsMargins) {
  Open();
  const Hwnd list = GetDlgItem(window_, kExecutedList);
  SendMessage(window_, WM_SIZE, 0, MAKELPARAM(400, 200));
  Rect r;
  GetWindowRect(list, &r);
  EXPECT_EQ(r.right - r.left, 390);
  EXPECT_EQ(r.bottom - r.top, 180);
}

// The first save skips currency order 9003 and refuses 9004 for the separator in its client id,
// and 9002 comes before 9001 as the newer one. The rate is in hundredths: 700 over 7 is 100.00,
// written 10000, and 101.2345 is written 10123. Type A is written as N, and the scrip id is cut to
// RELIANCEIND.
TEST_F(ExecutedOrdersTest, SavesWriteTheirOwnKindOfOrdersAsThePrinterReadsThem) {
  Executed(kEquity, 'B', 'A', 100, 10123.45, 9001, 9, 0, 0);
  Executed(kEquity, 'S', 'L', 7, 700.0, 9002, 9, 1, 0, 90);
  Executed(kCurrency, 'S', 'L', 1, 82.12346, 9003, 9, 2, 0);
  Executed(kEquity, 'B', 'L', 3, 300.0, 9004, 9, 3, 0, 30, "BAD|ID");
  Open();
  SendMessage(window_, WM_SYSCOMMAND, kExecutedSaveItem, 0);
  EXPECT_EQ(Saved(),
            "S|RELIANCEIND|500010|7|10000|C1001|9002|L|INST|\n"
            "B|RELIANCEIND|500010|100|10123|C1001|9001|N|CLIENT|\n");
  // Asserted before the boxes are indexed, since reading past a shorter vector would be undefined.
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0], "MESSAGE: 1 order(s) left out: a client or scrip id holds '|' or a line end");
  EXPECT_EQ(boxes_[1], "MESSAGE: Fully Executed Orders saved in file : " + savePath_);

  SendMessage(window_, WM_SYSCOMMAND, kExecutedSaveCurrencyItem, 0);
  // The same path is used again, so this also shows that a save replaces the earlier text. Here
  // 82.12346 becomes 8212.35, in hundredths with two places.
  EXPECT_EQ(Saved(), "S|USDINR 27DEC2026 FUT                   |900001|1|8212.35|C1001|9003|L|CLIENT|\n");
}

// Covers the three ways a save stops early: an empty list, which never asks for a path; a
// cancelled chooser, which shows no box; and a folder that does not exist, which shows the open
// error.
TEST_F(ExecutedOrdersTest, SaveOfNothingOrToNowhereWritesNothing) {
  Open();
  SaveExecutedOrders(window_, 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Fully Executed Orders: No Fully Executed Orders present!!"});
  Executed(kEquity, 'B', 'L', 1, 100.0, 1, 9, 0, 0);
  savePath_.clear();  // the dialog cancelled
  SaveExecutedOrders(window_, 0);
  EXPECT_EQ(boxes_.size(), 1u);
  savePath_ = (folder_ / "missing" / "DAY.ORD").string();
  SaveExecutedOrders(window_, 0);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1], "ERROR: Can't Open Fully Executed Orders Save-file :  " + savePath_);
  // The failed save leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(savePath_));
}

}  // namespace
