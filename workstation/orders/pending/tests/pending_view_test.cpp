// The pending list as drawn and worked: row colours from the colour profile,
// the keys that fill the modify panel, Enter, "TLSel", the panel's layout on
// resizing, and the sort worker over a large book.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/thread_queue.h"
#include "platform/qt/display.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/pending/pending_commands.h"
#include "workstation/orders/pending/pending_rows.h"
#include "workstation/orders/pending/pending_sort_thread.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/pending/pending_window.h"

using namespace platform;

namespace {

// These tests drive a real pending window with messages, keys and resizing, then read back its
// text, rows and colours. SetUp resets the shared order, scrip and pending state and points the
// window's links at the fixture; a test then calls Open, which leaves the window hidden until it
// is shown. Orders normally enter through Listed, which makes a record and adds its row, while the
// sorting test fills the row containers itself. TearDown destroys the window before it resets the
// state the window reads.
class PendingViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScripMaster();
    AddScrip(500010, "ABC");
    AddScrip(500020, "XYZ");
    ResetOrderTable();
    ResetOrderRequests();
    ResetPending();
    // The tests write straight into the records that OrderAt returns, so a failed allocation has
    // to stop them here.
    ASSERT_EQ(AllocOrderTable(), 1);
    // Every box is answered with OK at once, so no test waits for a button to be pressed.
    Pending().showBox = [](Hwnd, std::string_view, std::string_view, uint32_t) { return IDOK; };
    // Each of the seven entries gets a value of its own, from 0x107 for entry 0 to 0x707 for entry
    // 6, so a colour taken from the wrong entry is noticed.
    for (int i = 0; i < 7; ++i) profiles_.colourTable[kPendingColourRow][i] = 0x100 * uint32_t(i + 1) + 7;
    PendingLinks().profiles = &profiles_;
    PendingLinks().openMarketPicture = [this](int32_t scrip) { pictures_.push_back(scrip); };
    PendingLinks().watchFocusedScrip = [this] { return watchScrip_; };
    PendingLinks().watchSecondViewRows = [] { return -1; };
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    // The links hold lambdas and a pointer into this fixture, so they must not outlive it. They
    // are replaced only after the window that uses them is gone.
    PendingLinks() = PendingListLinks{};
    ResetOrderTable();
    ResetPending();
  }
  static void AddScrip(int32_t code, const char* id) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    r.MarketLot = 1;
    std::memcpy(r.DisplayName, id, std::strlen(id));
    r.Segment = 'E';
    // The map entry is pushed first, so size() is the index the record is about to get: 0 for ABC
    // and 1 for XYZ. With the two pushes swapped, each entry would point one past its record.
    ScripMaster().scripCodeMap.push_back({code, int32_t(ScripMaster().scripMaster.size())});
    ScripMaster().scripMaster.push_back(r);
  }
  void Open() {
    window_ = CreatePendingOrdersWindow(0);
    ASSERT_NE(window_, 0u);
  }
  int32_t Order(int scrip, char side, int32_t qty, int64_t id) {
    const int32_t index = next_++;
    OrderRecord& o = *OrderAt(index);
    o.State = kOrderPending;
    o.OrderType = 'L';
    o.Side = side;
    o.TotalQty = o.PendingQty = o.RevealedQty = qty;
    // The rate follows from the last three digits of the id: 801 gives 10801, which the panel
    // shows as 108.01.
    o.Rate = 10000 + int32_t(id % 1000);
    o.ScripIndex = scrip;
    o.Retention = 2;
    std::strcpy(o.ClientId, "C1");
    SetOrderKey(index, ScripMaster().scripMaster[size_t(scrip)].ScripCode, id);
    return index;
  }
  int32_t Listed(int scrip, char side, int32_t qty, int64_t id) {
    const int32_t index = Order(scrip, side, qty, id);
    AddPendingOrderItem(index);
    return index;
  }
  ListView List() { return ListView(GetDlgItem(window_, kPendingList)); }
  std::string Text(int id) { return GetDlgItemText(window_, id); }
  bool Shown(int id) { return IsWindowVisible(GetDlgItem(window_, id)); }
  // Runs this thread's messages until `done` or a deadline of seconds.
  template <typename Done>
  bool PumpUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Message m;
    while (!done()) {
      // The wait below uses the same deadline, so a thread that receives no message still wakes,
      // finds the time past and returns false instead of hanging.
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      else ThreadQueue::Current().Wait(deadline);  // the worker's post or the next timer wakes it
    }
    return true;
  }

  // Declared first, so it is built before the fixture's other members and destroyed after them.
  ScopedWindowSystem windows_;
  ProfileMasterState profiles_{};
  Hwnd window_ = 0;
  int32_t next_ = 0;
  int32_t watchScrip_ = -1;
  std::vector<int32_t> pictures_;
};

TEST_F(PendingViewTest, RowColoursFollowTheColourProfile) {
  const PendingRowColours c = PendingColoursNow();
  ASSERT_EQ(c.background, 0x107u);
  // A mark of 1 gives the modified colour even to a 'B' order, but a mark of 5 does not count as
  // modified. For 'P' the trigger decides: 1 gives the stop-loss colour and 2 gives black. A side
  // that is neither 'B' nor 'S' is black as well.
  struct Case {
    char type, side;
    uint32_t trigger, mark;
    ColorRef expected;
  } cases[] = {
      {'L', 'B', 0, 0, c.buy},            {'L', 'S', 0, 0, c.sell},
      {'L', 'B', 0, 1, c.modifiedBuy},    {'L', 'S', 2, 1, c.modifiedSell},
      {'P', 'B', 1, 0, c.stopLossBuy},    {'P', 'S', 1, 0, c.stopLossSell},
      {'P', 'B', 2, 0, RGB(0, 0, 0)},     {'B', 'B', 0, 0, kPendingSpreadOrderColour},
      {'B', 'S', 2, 1, c.modifiedSell},   {'L', 'B', 2, 5, c.buy},
      {'L', 'X', 2, 0, RGB(0, 0, 0)},
  };
  for (const Case& k : cases) {
    OrderRecord o{};
    o.OrderType = k.type;
    o.Side = k.side;
    o.HostTag = k.trigger;
    o.ModifiedMark = k.mark;
    EXPECT_EQ(PendingRowTextColour(o, c), k.expected) << k.type << k.side << k.trigger << k.mark;
  }
  // Through the list's custom draw, and again after the profile page changed the colours (1980).
  Open();
  ShowWindow(window_, SW_SHOW);
  const int32_t sell = Listed(0, 'S', 10, 901);
  // The mark is set after the row was added, so the colour has to come from the order as it is
  // when the row is drawn.
  OrderAt(sell)->ModifiedMark = 1;
  auto rows = QueryListViewCells(List().Handle(), 0, 0);
  ASSERT_EQ(rows.size(), 1u);
  // With no cells the loop below would pass without checking anything.
  ASSERT_FALSE(rows[0].cells.empty());
  for (const ListCell& cell : rows[0].cells) {
    EXPECT_EQ(cell.backColor, c.background);
    EXPECT_EQ(cell.textColor, c.modifiedSell);
  }
  // Entry 6 is the modified sell colour, the one this row is drawn in.
  profiles_.colourTable[kPendingColourRow][6] = 0x00ABCDEF;
  SendMessage(window_, kPendingColoursChanged, 0, 0);
  rows = QueryListViewCells(List().Handle(), 0, 0);
  EXPECT_EQ(rows[0].cells[0].textColor, 0x00ABCDEFu);
}

TEST_F(PendingViewTest, KeysFillThePanelAndEnterOpensTheMarketPicture) {
  Open();
  ShowWindow(window_, SW_SHOW);
  const int32_t b = Listed(1, 'B', 40, 802);
  const int32_t a = Listed(0, 'B', 25, 801);
  ASSERT_EQ(List().ItemCount(), 2);
  // Rows are looked up by order, because the list need not keep them in the order they were added.
  const int rowA = FindPendingRow(a);
  List().Select(rowA, true);
  List().SetFocusedItem(rowA);
  // Only the release of the key is sent, so the focus does not move and the handler works on the
  // row set just above.
  SendMessage(List().Handle(), WM_KEYUP, VK_DOWN, 0);
  EXPECT_EQ(Text(kPendingTotalQtyBox), "25");
  EXPECT_EQ(Text(kPendingRateBox), "108.01");
  EXPECT_EQ(Text(kPendingFooterScrip), "ABC");
  EXPECT_EQ(Text(kPendingFooterBuy), "25");
  EXPECT_EQ(Pending().currentOrder, a);
  // A row not selected: the panel empties, the client box opens.
  List().Select(-1, false);
  // The focused row alone is enough for the footer, which shows XYZ, while the panel's boxes also
  // need the row to be selected.
  List().SetFocusedItem(FindPendingRow(b));
  SendMessage(List().Handle(), WM_KEYUP, VK_UP, 0);
  EXPECT_EQ(Text(kPendingTotalQtyBox), "");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kPendingClientBox)));
  EXPECT_EQ(Text(kPendingFooterScrip), "XYZ");
  // F4 with every row selected empties the panel.
  List().Select(-1, true);
  SendMessage(List().Handle(), WM_KEYUP, VK_F4, 0);
  EXPECT_EQ(Text(kPendingTotalQtyBox), "");
  EXPECT_EQ(Text(kPendingSelectAll), "D&eselect");
  // Enter on the list: the selected row's scrip, not the default "&Change".
  List().Select(-1, false);
  List().Select(FindPendingRow(b), true);
  ShowWindow(window_, SW_SHOW);
  SetFocus(List().Handle());
  Message enter;
  enter.hwnd = List().Handle();
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_RETURN;
  EXPECT_TRUE(IsDialogMessage(window_, &enter));
  // The link receives the scrip's index in the master, 1 for XYZ, and not its code 500020.
  EXPECT_EQ(pictures_, std::vector<int32_t>{1});
  // A change sent by Enter would have taken the order out of the pending State.
  EXPECT_EQ(uint16_t(OrderAt(b)->State), kOrderPending);
  // The IDOK command must reach the same market picture as the key did, hence the second entry.
  SendMessage(window_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(pictures_, (std::vector<int32_t>{1, 1}));
}

TEST_F(PendingViewTest, TlSelTakesTheWatchScripWhenShown) {
  Open();
  Listed(0, 'B', 10, 701);
  Listed(1, 'S', 20, 702);
  Listed(1, 'B', 30, 703);
  CheckDlgButton(window_, kPendingTlSelCheck, BST_CHECKED);
  watchScrip_ = 1;
  // AM_SHOW_HIDE toggles, so the window has to start hidden for the first message to show it. The
  // second one hides it and the third shows it again.
  ASSERT_FALSE(IsWindowVisible(window_));
  SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(Text(kPendingScripFilter), "XYZ");
  ASSERT_EQ(List().ItemCount(), 2);
  EXPECT_EQ(Text(kPendingFooterScrip), "XYZ");
  // The footer counts only the filtered scrip: 30 bought and 20 sold of XYZ, without the 10 of
  // ABC.
  EXPECT_EQ(Text(kPendingFooterBuy), "30");
  EXPECT_EQ(Text(kPendingFooterSell), "20");
  // Unticked: the typed filter stays as applied.
  SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
  CheckDlgButton(window_, kPendingTlSelCheck, BST_UNCHECKED);
  // The watch now stands on ABC, so a filter that still followed it would change and the check for
  // XYZ would fail.
  watchScrip_ = 0;
  SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
  EXPECT_EQ(Text(kPendingScripFilter), "XYZ");
  EXPECT_EQ(List().ItemCount(), 2);
}

TEST_F(PendingViewTest, ResizeCollapsesALowWindowAndKeepsItCollapsed) {
  Open();
  ShowWindow(window_, SW_SHOW);
  // The panel stays collapsed or expanded from one resize to the next, so the layout is reset
  // before the first measured one.
  ResetPendingLayout();
  MoveWindow(window_, 0, 0, 800, 280, true);
  EXPECT_TRUE(Shown(kPendingExpandButton));
  EXPECT_FALSE(Shown(kPendingCollapseButton));
  EXPECT_FALSE(Shown(kPendingChange));
  // Plenty of height does not bring the panel back: once a low window has collapsed it, the expand
  // button is what opens it again.
  MoveWindow(window_, 0, 0, 800, 800, true);
  EXPECT_TRUE(Shown(kPendingExpandButton));
  Rect client, list;
  GetClientRect(window_, &client);
  GetWindowRect(List().Handle(), &list);
  // Collapsed, the list takes the full client width and all but 85 of its height; a client area
  // 700 high would leave it 615.
  EXPECT_EQ(list.bottom - list.top, client.bottom - 85);
  EXPECT_EQ(list.right - list.left, client.right);
  // "&M" expands: the panel shows, the window is 350 high; the next resize keeps it expanded.
  SendMessage(window_, WM_COMMAND, MAKEWPARAM(kPendingExpandButton, BN_CLICKED), 0);
  EXPECT_TRUE(Shown(kPendingChange));
  EXPECT_TRUE(Shown(kPendingCollapseButton));
  EXPECT_FALSE(Shown(kPendingExpandButton));
  Rect window;
  GetWindowRect(window_, &window);
  EXPECT_EQ(window.bottom - window.top, 350);
  SendMessage(window_, WM_COMMAND, MAKEWPARAM(kPendingCollapseButton, BN_CLICKED), 0);
  EXPECT_FALSE(Shown(kPendingChange));
  EXPECT_TRUE(Shown(kPendingExpandButton));
  GetWindowRect(window_, &window);
  // Both buttons set the height of the window itself: the window 800 high became 350 on expanding
  // and becomes 252 on collapsing.
  EXPECT_EQ(window.bottom - window.top, 252);
}

// Hidden, the window keeps its rows and leaves the control alone; shown, the
// control takes every row at once and keeps the trader's selection and focus.
TEST_F(PendingViewTest, AHiddenListCatchesUpWhenShownKeepingTheSelection) {
  Open();
  ShowWindow(window_, SW_SHOW);
  const int32_t first = Listed(0, 'B', 10, 601);
  const int32_t second = Listed(1, 'S', 20, 602);
  List().Select(FindPendingRow(first), true);
  List().SetFocusedItem(FindPendingRow(first));
  ShowWindow(window_, SW_HIDE);
  const int32_t third = Listed(0, 'B', 30, 603);
  RemovePendingOrderItem(second);
  // Both counts are 2 but for different orders: the rows hold `first` and `third`, the control
  // still `first` and `second`. The count therefore cannot show that the control caught up, and
  // the item data of `third` is checked for that.
  EXPECT_EQ(PendingRowCount(), 2);
  EXPECT_EQ(List().ItemCount(), 2);  // still the rows of before
  ShowWindow(window_, SW_SHOW);
  ASSERT_EQ(List().ItemCount(), 2);
  EXPECT_EQ(List().ItemData(FindPendingRow(third)), LParam(third));
  // The selection has to follow the order and not the row number, since rows were added and
  // removed meanwhile.
  EXPECT_EQ(List().SelectedItems(), std::vector<int>{FindPendingRow(first)});
  EXPECT_EQ(List().FocusedItem(), FindPendingRow(first));
  // The two remaining buy orders add up, 10 + 30; the sell order was removed.
  EXPECT_EQ(Text(kPendingFooterBuy), "40");
}

TEST_F(PendingViewTest, TheWorkerSortsTwentyThousandRowsAndEndsWithTheWindow) {
  constexpr int kRows = 20000;
  while (OrderTableSize() < kRows) ASSERT_EQ(GrowOrderTable(), 1);
  // Listed before the window exists, as a log-on download lists them.
  for (int i = 0; i < kRows; ++i) {
    // 7919 shares no factor with 20000, so each id from 1 to 20000 occurs exactly once, well
    // scattered: i = 0, 1, 2, 3 give 1, 7920, 15839, 3758. The largest product is about 158
    // million and fits an int.
    const int32_t index = Order(i % 2, 'B', 10, int64_t((i * 7919) % kRows) + 1);
    // Filled by hand, these three must agree: the rows in order, the scrip of each listed order,
    // and the set of listed orders of each scrip.
    Pending().rows.push_back(index);
    Pending().listed.emplace(index, int32_t(OrderAt(index)->ScripIndex));
    Pending().listedOfScrip[int32_t(OrderAt(index)->ScripIndex)].insert(index);
  }
  Pending().rowsMoved = true;
  Open();
  // The worker starts with the window and has to be running before a request is posted to it.
  ASSERT_TRUE(PendingSortThreadRunning());
  Pending().sortColumn = kPendingOrderId;
  OrderTable().lists.postPendingSort(AM_PENDSORT_REFRESH);
  // Compares neighbouring rows by exchange order id. A list of fewer than two rows also counts as
  // sorted, which is why the row count is checked after the wait.
  const auto sorted = [] {
    for (int r = 1; r < PendingRowCount(); ++r)
      if (OrderAt(GetPendingRowOrder(r - 1))->ExchangeOrderId > OrderAt(GetPendingRowOrder(r))->ExchangeOrderId)
        return false;
    return true;
  };
  ASSERT_TRUE(PumpUntil(sorted));
  EXPECT_EQ(PendingRowCount(), kRows);
  // Hidden, the control waits for the window to be shown, then takes the sorted rows at once.
  EXPECT_EQ(List().ItemCount(), 0);
  ShowWindow(window_, SW_SHOW);
  EXPECT_EQ(List().ItemCount(), kRows);
  EXPECT_EQ(int64_t(OrderAt(int32_t(List().ItemData(0)))->ExchangeOrderId), 1);
  // The lookup from order to row must have followed the sort, not just the rows themselves.
  EXPECT_EQ(FindPendingRow(GetPendingRowOrder(kRows - 1)), kRows - 1);
  // A refresh with the count unchanged only repaints; the rows stay.
  OrderTable().lists.postPendingSort(AM_PENDSORT_REFRESH);
  EXPECT_TRUE(PendingSortThreadRunning());
  DestroyWindow(window_);
  // Cleared so that TearDown does not destroy the window a second time.
  window_ = 0;
  // Checked straight after DestroyWindow with no messages run in between, so the worker must have
  // ended by the time that call returns.
  EXPECT_FALSE(PendingSortThreadRunning());
  EXPECT_EQ(PendingSortThreadId(), 0u);
  // What the worker posted last goes nowhere; the queue is left empty.
  Message m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

}  // namespace
