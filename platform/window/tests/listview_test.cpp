// The report list view as the market watch and the trades list use it: rows
// that carry an index, texts and colours asked for when painted, sorting by a
// header click, selection by clicks and keys.
#include "platform/window/controls/listview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Ties the template to SetUp: TOUCHLINE creates the list under this id and GetDlgItem finds it by
// the same one.
constexpr int kList = 8036;

struct Quote {
  std::string scrip;
  // Coloured against previous and compared in sorts. SetUp fills it with (i * 37) % 101, and as
  // 101 is prime the 100 prices are all different: rows 0 to 3 get 0, 37, 74 and 10.
  int ltp;
  int previous;
};

// The window's own table: the list holds only indices into it.
struct Watch {
  // A row's item data is an index into this vector, so reordering or shrinking it while rows exist
  // would make them show other quotes. Sorting moves the rows of the list and leaves this order
  // alone.
  std::vector<Quote> quotes;
  // Goes up once for each cell asked for, not once a row: a row of two columns costs two.
  int dispInfoCalls = 0;
  int customDrawCells = 0;
  std::vector<int> columnClicks;
  std::vector<int> clicks;
  std::vector<int> activations;
  std::vector<int> changedRows;
  std::vector<uint16_t> keys;
  int beginDrags = 0;
  int infoTips = 0;
  // Flipped before each header sort, so starting from false the first click sorts descending.
  bool descending = false;
};
// The callbacks are plain functions without a pointer to the fixture, so the notify procedure and
// the comparison reach the current test's table through this. It is null outside a test, and
// WatchProc then ignores what it gets.
Watch* g_watch = nullptr;

// The two values are item data, that is indices into quotes, not row positions. Any nonzero third
// argument reverses the sign: prices 37 and 74 give -1, or 1 when descending. Equal prices give 0
// in both directions, which leaves their order to the sort.
int CompareLtp(LParam a, LParam b, LParam descending) {
  int x = g_watch->quotes[a].ltp, y = g_watch->quotes[b].ltp;
  int c = x < y ? -1 : x > y ? 1 : 0;
  return descending ? -c : c;
}

// A dialog procedure: the return value tells whether the message was handled, and a result that
// the list must read goes through DWLP_MSGRESULT. The paths that draw, label or sort look quotes
// up by item data; the others just record the row, key or count for a test to check.
intptr_t WatchProc(Hwnd h, uint32_t m, WParam, LParam l) {
  if (!g_watch || m != WM_NOTIFY) return 0;
  // Each notification structure starts with this header, so the code can be read first and the
  // same pointer then cast to the structure that belongs to that code.
  auto* hdr = reinterpret_cast<NmHdr*>(l);
  switch (hdr->code) {
    case LVN_GETDISPINFO: {
      auto* di = reinterpret_cast<NmLvDispInfo*>(l);
      ++g_watch->dispInfoCalls;
      // Looked up by the row's data rather than its position, so the right quote is still found
      // after a sort has moved the row.
      const Quote& q = g_watch->quotes[di->item.lParam];
      std::string text = di->item.iSubItem == 0 ? q.scrip : std::to_string(q.ltp);
      // The buffer belongs to the caller. The mask says whether text is wanted at all, and
      // snprintf keeps within cchTextMax and terminates the text.
      if (di->item.mask & LVIF_TEXT) std::snprintf(di->item.pszText, di->item.cchTextMax, "%s", text.c_str());
      return 0;
    }
    case NM_CUSTOMDRAW: {
      auto* cd = reinterpret_cast<NmLvCustomDraw*>(l);
      LResult r = CDRF_DODEFAULT;
      // Drawing is reported stage by stage, and a finer stage follows only when the coarser one
      // asked for it. Without this answer at both stages the cell branch below would not be
      // reached and no colours would be set.
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT || cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        r = CDRF_NOTIFYSUBITEMDRAW;
      } else if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        ++g_watch->customDrawCells;
        const Quote& q = g_watch->quotes[cd->nmcd.lItemlParam];
        if (cd->iSubItem == 1) {
          // A price equal to the previous one counts as not risen and takes the second colour.
          // With previous at 50, a price of 74 gets RGB(0, 0, 255), while 37 and 50 get RGB(255,
          // 0, 0).
          cd->clrText = q.ltp > q.previous ? RGB(0, 0, 255) : RGB(255, 0, 0);
          // Shading goes by the row's position, not its data, so the stripes stay alternating
          // after a sort.
          cd->clrTextBk = (cd->nmcd.dwItemSpec % 2) ? RGB(247, 247, 247) : RGB(255, 255, 255);
        }
        // Tells the list that the colours in the structure were changed and are to be used for
        // this cell.
        r = CDRF_NEWFONT;
      }
      // The list reads its drawing answer from here. Returning r from a dialog procedure would
      // just mean "handled" and the flags would be lost.
      SetWindowLongPtr(h, DWLP_MSGRESULT, r);
      return 1;
    }
    case LVN_COLUMNCLICK: {
      auto* nm = reinterpret_cast<NmListView*>(l);
      g_watch->columnClicks.push_back(nm->iSubItem);
      // The direction flips on a click on either column, and the sort below compares prices
      // whichever column was clicked; the column decides just where the arrow goes.
      g_watch->descending = !g_watch->descending;
      ListView lv(hdr->hwndFrom);
      lv.SortItems(CompareLtp, g_watch->descending);
      // The arrow follows the flag just flipped: -1 for descending, 1 for ascending.
      lv.SetSortArrow(nm->iSubItem, g_watch->descending ? -1 : 1);
      return 1;
    }
    case NM_CLICK: g_watch->clicks.push_back(reinterpret_cast<NmItemActivate*>(l)->iItem); return 1;
    case LVN_ITEMACTIVATE: g_watch->activations.push_back(reinterpret_cast<NmItemActivate*>(l)->iItem); return 1;
    case LVN_ITEMCHANGED: g_watch->changedRows.push_back(reinterpret_cast<NmListView*>(l)->iItem); return 1;
    case LVN_KEYDOWN: g_watch->keys.push_back(reinterpret_cast<NmLvKeyDown*>(l)->wVKey); return 1;
    case LVN_BEGINDRAG: ++g_watch->beginDrags; return 1;
    case LVN_GETINFOTIP: {
      auto* tip = reinterpret_cast<NmLvGetInfoTip*>(l);
      ++g_watch->infoTips;
      // Shows both identities of the row, the quote found by its data and its position. A scrip
      // longer than the buffer is cut to cchTextMax - 1 characters plus the terminator.
      std::snprintf(tip->pszText, size_t(tip->cchTextMax), "%s, row %d", g_watch->quotes[tip->lParam].scrip.c_str(),
                    tip->iItem);
      return 0;
    }
    default: return 0;
  }
}

const DialogTemplate TOUCHLINE{"TOUCHLINE", "Touchline -- KDP", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE,
                               DlgRect{0, 0, 300, 200}, DialogFont{"System", 10},
                               {dlg::ListView(kList, {}, LVS_SHOWSELALWAYS)}};

class ListViewTest : public ::testing::Test {
 protected:
  // The order matters. The global is set and the quotes are filled before the dialog exists, since
  // its procedure indexes them as soon as a cell is asked for. Columns come before rows, and the
  // final pump lets the first paint happen, so tests start with a painted list and a nonzero
  // dispInfoCalls.
  void SetUp() override {
    g_watch = &watch_;
    for (int i = 0; i < 100; ++i)
      watch_.quotes.push_back({"SCRIP" + std::to_string(1000 + i), (i * 37) % 101, 50});
    dialog_ = CreateDialog(TOUCHLINE, 0, WatchProc);
    list_ = ListView(GetDlgItem(dialog_, kList));
    // A mask of 0 replaces the whole extended style with these flags, whereas a nonzero mask, as
    // in the info tip test, changes just the bits it names.
    list_.SetExtendedStyle(0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP);
    list_.InsertColumn(0, " Scrip ID", 100);
    list_.InsertColumn(1, "LTP", 60, LVCFMT_RIGHT);
    // Position and data start out equal, which is why the tests can use one number for both until
    // something sorts, inserts or deletes.
    for (int i = 0; i < 100; ++i) list_.InsertCallbackItem(i, i);
    PumpMessages();
  }
  // Members are destroyed in reverse order, so watch_ goes before system_. Clearing the pointer
  // first keeps notifications sent while the windows are torn down from reaching a destroyed
  // table.
  void TearDown() override { g_watch = nullptr; }
  ScopedWindowSystem system_;
  Watch watch_;
  Hwnd dialog_ = 0;
  ListView list_;
};

TEST_F(ListViewTest, CellTextsComeFromTheOwnerAndAreNotStored) {
  EXPECT_EQ(list_.ItemCount(), 100);
  EXPECT_EQ(list_.ItemText(3, 0), "SCRIP1003");
  // Nothing tells the list about this change, so reading the new text next shows that no copy was
  // kept.
  watch_.quotes[3].scrip = "CHANGED";
  EXPECT_EQ(list_.ItemText(3, 0), "CHANGED");
  EXPECT_EQ(list_.ItemText(3, 1), std::to_string(watch_.quotes[3].ltp));
  EXPECT_EQ(list_.ItemData(42), 42);
  EXPECT_EQ(list_.FindItemByData(42), 42);
}

TEST_F(ListViewTest, InfoTipsComeFromTheOwnerOnlyWithTheInfoTipStyle) {
  // SetUp leaves LVS_EX_INFOTIP out, so the tip is empty and the owner's counter stays at 0.
  EXPECT_EQ(ListViewInfoTip(list_.Handle(), 4), "");
  EXPECT_EQ(watch_.infoTips, 0);
  list_.SetExtendedStyle(LVS_EX_INFOTIP, LVS_EX_INFOTIP);
  EXPECT_EQ(ListViewInfoTip(list_.Handle(), 4), "SCRIP1004, row 4");
  EXPECT_EQ(ListViewInfoTip(list_.Handle(), 100), "");  // no such row: the owner is not asked
  EXPECT_EQ(watch_.infoTips, 1);
  // A tip as long as the buffer comes back cut and terminated.
  watch_.quotes[4].scrip.assign(3000, 'X');
  EXPECT_EQ(ListViewInfoTip(list_.Handle(), 4), std::string(INFOTIPSIZE - 1, 'X'));
}

TEST_F(ListViewTest, RepaintAsksOnlyForTheRowsThatChanged) {
  int perPage = list_.CountPerPage();
  // With at least six full rows, row 1 and row perPage - 2 have at least two rows between them, so
  // a repaint of the joined area would show up in the count.
  ASSERT_GT(perPage, 5);
  EXPECT_EQ(list_.TopIndex(), 0);
  // The first paint asks for the visible rows (and the partly visible one).
  int first = watch_.dispInfoCalls;
  // Two columns make two requests a row. The upper bound allows for one more row, cut off at the
  // bottom edge.
  EXPECT_GE(first, perPage * 2);
  EXPECT_LE(first, (perPage + 1) * 2);
  // Two changed rows far apart cost those two rows, not the ones between.
  watch_.dispInfoCalls = 0;
  list_.RedrawItems(1, 1);
  list_.RedrawItems(perPage - 2, perPage - 2);
  PumpMessages();
  // Two rows of two cells each make 4 requests; painting the span between them as well would give
  // more.
  EXPECT_EQ(watch_.dispInfoCalls, 2 * 2);
  // A row out of sight is not painted.
  watch_.dispInfoCalls = 0;
  list_.RedrawItems(90, 90);
  PumpMessages();
  EXPECT_EQ(watch_.dispInfoCalls, 0);
}

TEST_F(ListViewTest, CustomDrawColoursReachTheCells) {
  // Both ends are included, so 0 to 3 gives four rows. Their prices are 0, 37, 74 and 10, and row
  // 2 alone is above 50, so both colours are covered.
  std::vector<ListRow> rows = QueryListViewCells(list_.Handle(), 0, 3);
  ASSERT_EQ(rows.size(), 4u);
  for (const ListRow& row : rows) {
    const Quote& q = watch_.quotes[row.data];
    ColorRef want = q.ltp > q.previous ? RGB(0, 0, 255) : RGB(255, 0, 0);
    EXPECT_EQ(row.cells[1].textColor, want) << row.index;
    EXPECT_EQ(row.cells[1].backColor, (row.index % 2) ? RGB(247, 247, 247) : RGB(255, 255, 255));
    EXPECT_EQ(row.cells[0].text, q.scrip);
  }
  // The painted surface shows the same colours.
  bool found = false;
  // The query above could be right while painting was not, so this looks in the drawn operations
  // for row 1's price, "37", in the colour for a price that has not risen.
  for (const CanvasOp& op : WindowSurface(list_.Handle())) {
    if (op.kind == CanvasOp::Kind::kText && op.text == std::to_string(watch_.quotes[1].ltp) &&
        op.color == (watch_.quotes[1].ltp > 50 ? RGB(0, 0, 255) : RGB(255, 0, 0)))
      found = true;
  }
  EXPECT_TRUE(found);
}

// Goes through the whole loop: the click on the header notifies WatchProc, which flips the
// direction, sorts the list with CompareLtp and sets the arrow. The first click gives the highest
// price first and arrow -1, the second the lowest first and arrow 1.
TEST_F(ListViewTest, HeaderClickSortsThroughTheOwnersComparison) {
  ClickColumnHeader(list_.Handle(), 1);
  PumpMessages();
  ASSERT_EQ(watch_.columnClicks, std::vector<int>{1});
  EXPECT_EQ(list_.SortArrow(1), -1);
  for (int i = 1; i < 100; ++i)
    ASSERT_GE(watch_.quotes[list_.ItemData(i - 1)].ltp, watch_.quotes[list_.ItemData(i)].ltp);
  ClickColumnHeader(list_.Handle(), 1);
  PumpMessages();
  EXPECT_EQ(list_.SortArrow(1), 1);
  for (int i = 1; i < 100; ++i)
    ASSERT_LE(watch_.quotes[list_.ItemData(i - 1)].ltp, watch_.quotes[list_.ItemData(i)].ltp);
}

TEST_F(ListViewTest, SortKeepsSelectionWithItsRowAndEqualKeysInOrder) {
  list_.Select(10);
  list_.SetFocusedItem(10);
  // The data is the one thing that names the row across the sort. Row 10 has price 370 % 101 = 67
  // and goes to position 66, as of the 67 smaller values 64 alone does not occur.
  LParam selected = list_.ItemData(10);
  list_.SortItems(CompareLtp, 0);
  EXPECT_EQ(list_.SelectedItems(), std::vector<int>{list_.FindItemByData(selected)});
  EXPECT_EQ(list_.FocusedItem(), list_.FindItemByData(selected));
  // Stable: equal prices keep their earlier order.
  for (int i = 1; i < 100; ++i) {
    LParam a = list_.ItemData(i - 1), b = list_.ItemData(i);
    if (watch_.quotes[a].ltp == watch_.quotes[b].ltp) {
      ASSERT_LT(a, b);
    }
  }
}

// Keys of the sort by key, by the data of the rows: three layouts. Few keys
// over many rows (ties), keys that differ in many bytes (the merge sort), and
// two fields, the second descending.
std::vector<LvSortKey> g_keys;
// The key is looked up by item data, so g_keys must have an entry for each row before the sort
// starts.
LvSortKey KeyOfData(LParam data, LParam) { return g_keys[size_t(data)]; }

// Each layout is sorted in both directions and compared with std::stable_sort on the same keys.
// The list is emptied and refilled for each run, so that every sort starts from data in rising
// order and ties can be checked against it.
TEST_F(ListViewTest, SortByKeyIsStableAscendingAndDescendingForEveryLayout) {
  struct Case {
    const char* name;
    int rows;
    LvSortKey (*make)(uint32_t random);
  };
  const Case cases[] = {
      {"few keys, small list", 60, [](uint32_t r) { return LvSortKey{0, r % 7}; }},
      {"few keys, large list", 3000, [](uint32_t r) { return LvSortKey{0, r % 7 * 1000}; }},
      // Four bytes apart, in both halves (one word a row), and five (the rows' keys moved whole).
      {"four bytes apart", 3000,
       [](uint32_t r) { return LvSortKey{uint64_t(r % 3) << 56, uint64_t(r % 5) << 40 | uint64_t(r % 4) << 16 | r % 9}; }},
      {"five bytes", 3000,
       [](uint32_t r) {
         // Five fields of one byte each, from bit 32 down to bit 0, so keys can differ in five
         // separate bytes.
         return LvSortKey{0, uint64_t(r % 3) << 32 | uint64_t(r % 2) << 24 | uint64_t(r % 5) << 16 | uint64_t(r % 7) << 8 | r % 11};
       }},
      {"wide keys", 3000, [](uint32_t r) { return LvSortKey{uint64_t(r % 5) << 60 | r, uint64_t(r) * 2654435761u}; }},
      {"two fields", 3000,
       [](uint32_t r) {
         // The first field runs from -5 to 5 and must sort negatives first; the second, 0 to 2, is
         // written descending, so within one first value 2 comes before 0.
         return LvSortKeyWriter().Signed(int(r % 11) - 5, 8).Unsigned(r % 3, 30, true).Key();
       }},
  };
  uint32_t random = 12345;
  for (const Case& c : cases) {
    for (bool descending : {false, true}) {
      ASSERT_TRUE(list_.DeleteAllItems());
      // Row data starts again at 0 in each run, so keys left from the run before would be matched
      // to the new rows.
      g_keys.clear();
      for (int i = 0; i < c.rows; ++i) {
        random = random * 1103515245u + 12345u;
        // A fixed seed makes each run of the test the same. The low bits of such a generator
        // repeat after short periods, so they are shifted out before the remainders are taken.
        g_keys.push_back(c.make(random >> 8));
        list_.InsertCallbackItem(i, i);
      }
      list_.Select(7);
      list_.SetFocusedItem(7);
      std::vector<LParam> want(size_t(c.rows));
      for (int i = 0; i < c.rows; ++i) want[size_t(i)] = i;
      // Descending swaps the arguments instead of reversing an ascending result, because reversing
      // would turn ties round. Rows 2 and 5 with equal keys stay in the order 2, 5 in both
      // directions.
      std::stable_sort(want.begin(), want.end(), [descending](LParam a, LParam b) {
        return descending ? g_keys[size_t(b)] < g_keys[size_t(a)] : g_keys[size_t(a)] < g_keys[size_t(b)];
      });
      ASSERT_TRUE(list_.SortItemsByKey(KeyOfData, 0, descending));
      std::vector<LParam> got;
      for (int i = 0; i < list_.ItemCount(); ++i) got.push_back(list_.ItemData(i));
      EXPECT_EQ(got, want) << c.name << (descending ? ", descending" : "");
      // Row 7 had data 7 before the sort, so wherever that data is now, selection and focus must
      // be there too, and nowhere else.
      EXPECT_EQ(list_.SelectedItems(), std::vector<int>{list_.FindItemByData(7)}) << c.name;
      EXPECT_EQ(list_.FocusedItem(), list_.FindItemByData(7)) << c.name;
    }
  }
}

TEST(ListSortKeyWriter, FieldsKeepTheOrderOfTheirValuesTheFirstTheMostSignificant) {
  // The widths 40 + 64 + 24 fill the 128 bits of a key exactly. The second field has 24 bits left
  // in the first word and puts its other 40 in the second word, so it is split across the
  // boundary.
  auto key = [](int64_t first, uint64_t second, int64_t third) {
    return LvSortKeyWriter().Signed(first, 40).Unsigned(second, 64, true).Signed(third, 24).Key();
  };
  struct Pair {
    LvSortKey less, more;
  };
  const Pair pairs[] = {
      {key(-5, 0, 0), key(3, 0, 0)},
      {key(-(int64_t{1} << 39), 0, 0), key((int64_t{1} << 39) - 1, 0, 0)},  // the whole range of 40 bits
      {key(1, ~uint64_t{0}, 9), key(1, 0, -9)},                            // descending: the larger first
      {key(1, 5, -8'000'000), key(1, 5, 8'000'000)},                       // the 64-bit boundary crossed
      {key(-1, ~uint64_t{0}, 100), key(0, ~uint64_t{0}, -100)},
  };
  // Both directions are checked, so a comparison that answered true for any two different keys
  // would fail.
  for (const Pair& p : pairs) {
    EXPECT_TRUE(p.less < p.more);
    EXPECT_FALSE(p.more < p.less);
  }
  EXPECT_EQ(key(4, 2, -3), key(4, 2, -3));
  // Ordered by value, with both signs and very large and very small sizes. The raw bits of
  // negative doubles order the wrong way round, so plain bits would not do as a key.
  const double reals[] = {-1e300, -2.5, -1e-300, 0.0, 1e-300, 0.5, 3.0, 1e300};
  for (size_t i = 1; i < std::size(reals); ++i) {
    EXPECT_TRUE(LvSortKeyWriter().Real(reals[i - 1]).Key() < LvSortKeyWriter().Real(reals[i]).Key()) << reals[i];
    EXPECT_TRUE(LvSortKeyWriter().Real(reals[i], true).Key() < LvSortKeyWriter().Real(reals[i - 1], true).Key());
  }
  // The two zeros are equal as numbers but differ in their sign bit; different keys would break a
  // tie that should keep its earlier order.
  EXPECT_EQ(LvSortKeyWriter().Real(-0.0).Key(), LvSortKeyWriter().Real(0.0).Key());
  // Fields fill the key from the top bit down. A true flag writes 1 and a descending false one
  // also writes 1, so the top two bits are 11, which is 3 shifted left by 62.
  EXPECT_EQ(LvSortKeyWriter().Flag(true).Flag(false, true).Key(), (LvSortKey{uint64_t{3} << 62, 0}));
  // Fewer fields: the missing ones read as 0.
  EXPECT_TRUE(LvSortKeyWriter().Flag(false).Key() < LvSortKeyWriter().Flag(false).Unsigned(1, 8).Key());
  // An earlier field outweighs whatever follows it: bit 0 followed by eight ones is still below a
  // single leading 1.
  EXPECT_TRUE(LvSortKeyWriter().Flag(false).Unsigned(255, 8).Key() < LvSortKeyWriter().Flag(true).Key());
}

// The trades list's way: new rows at the top, old ones taken at either end;
// then a sort by places (the comparison reads the rows by their index).
int CompareFirstTextsDescending(LParam a, LParam b, LParam list) {
  // With LVM_SORTITEMSEX the first two arguments are row positions, so the texts have to be
  // fetched from the list, whose handle comes in as the third argument.
  ListView lv(static_cast<Hwnd>(list));
  return -lv.ItemText(static_cast<int>(a), 0).compare(lv.ItemText(static_cast<int>(b), 0));
}

// These rows store their own texts, unlike those of SetUp, and their data of 100 and up lies
// outside the quotes that WatchProc indexes. The test therefore reads the list directly and does
// not pump messages.
TEST_F(ListViewTest, RowsAtBothEndsKeepTheirTextsSelectionAndFocusThroughASortByPlaces) {
  ASSERT_TRUE(list_.DeleteAllItems());
  auto texts = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < list_.ItemCount(); ++i) out.push_back(list_.ItemText(i, 0) + "/" + list_.ItemText(i, 1));
    return out;
  };
  for (int i = 0; i < 6; ++i) {
    // Inserting at 0 turns the order round: T5 ends on top with data 105 and T0 at the bottom with
    // data 100.
    ASSERT_EQ(list_.InsertItem(0, "T" + std::to_string(i), 100 + i), 0);
    list_.SetItemText(0, 1, std::to_string(i * 10));
  }
  list_.InsertItem(list_.ItemCount(), "Z", 200);
  list_.SetItemText(list_.ItemCount() - 1, 1, "z");
  list_.Select(4);  // T1
  list_.SetFocusedItem(4);
  ASSERT_EQ(list_.InsertItem(0, "T6", 106), 0);  // selection and focus move down with their row
  EXPECT_EQ(list_.SelectedItems(), std::vector<int>{5});
  EXPECT_EQ(list_.FocusedItem(), 5);
  ASSERT_TRUE(list_.DeleteItem(list_.ItemCount() - 1));
  // T6 leaves from above the selected row, so T1 moves back from 5 to 4; deleting Z below it just
  // before changed nothing for it.
  ASSERT_TRUE(list_.DeleteItem(0));
  EXPECT_EQ(texts(), (std::vector<std::string>{"T5/50", "T4/40", "T3/30", "T2/20", "T1/10", "T0/0"}));
  EXPECT_EQ(list_.SelectedItems(), std::vector<int>{4});
  EXPECT_EQ(list_.FocusedItem(), 4);
  list_.SetItemText(1, 0, "T9");
  list_.SetItemText(4, 0, "T8");
  list_.SetItemText(3, 0, "T0");  // equal to the last row's: the earlier stays first
  // The list's handle travels as wParam and comes back as the comparison's third argument. Before
  // the sort the rows read T5, T9, T3, T0/20, T8, T0/0 from the top.
  ASSERT_TRUE(SendMessage(list_.Handle(), LVM_SORTITEMSEX, static_cast<WParam>(list_.Handle()),
                          reinterpret_cast<LParam>(&CompareFirstTextsDescending)));
  EXPECT_EQ(texts(), (std::vector<std::string>{"T9/40", "T8/10", "T5/50", "T3/30", "T0/20", "T0/0"}));
  std::vector<LParam> data;
  for (int i = 0; i < list_.ItemCount(); ++i) data.push_back(list_.ItemData(i));
  EXPECT_EQ(data, (std::vector<LParam>{104, 101, 105, 103, 102, 100}));
  // The row inserted as T1 is now called T8 and sorts second; selection and focus went with the
  // row, not with position 4.
  EXPECT_EQ(list_.SelectedItems(), std::vector<int>{1});
  EXPECT_EQ(list_.FocusedItem(), 1);
}

TEST_F(ListViewTest, ClicksAndKeysSelectRows) {
  ClickListRow(list_.Handle(), 2);
  PumpMessages();
  EXPECT_EQ(list_.SelectedItems(), std::vector<int>{2});
  EXPECT_EQ(list_.FocusedItem(), 2);
  EXPECT_EQ(watch_.clicks, std::vector<int>{2});
  // Shift extends from the row of the last plain click, 2, to row 5, both included.
  ClickListRow(list_.Handle(), 5, 1, kShift);
  PumpMessages();
  EXPECT_EQ(list_.SelectedItems(), (std::vector<int>{2, 3, 4, 5}));
  // Control toggles one row: 3 leaves the selection, yet the focus still goes to it.
  ClickListRow(list_.Handle(), 3, 0, kControl);
  PumpMessages();
  EXPECT_EQ(list_.SelectedItems(), (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(list_.FocusedItem(), 3);
  EXPECT_EQ(GetFocus(), list_.Handle());
  // Moves on from the focused row 3, not from a selected one, and without a modifier replaces the
  // selection, so row 4 alone remains.
  PressKey(VK_DOWN);
  PumpMessages();
  EXPECT_EQ(list_.SelectedItems(), std::vector<int>{4});
  EXPECT_EQ(watch_.keys.back(), VK_DOWN);
  // In a dialog Enter is the dialog's (IDOK); a double click activates the row.
  DoubleClickListRow(list_.Handle(), 7);
  PumpMessages();
  EXPECT_EQ(watch_.activations, std::vector<int>{7});
}

TEST_F(ListViewTest, KeysScrollTheListAndHitTestFollows) {
  int perPage = list_.CountPerPage();
  ClickListRow(list_.Handle(), 0);
  PumpMessages();
  PressKey(VK_END);
  PumpMessages();
  EXPECT_EQ(list_.FocusedItem(), 99);
  // The last row ends up as the last full one on the page: with 10 rows a page the top would be
  // 90.
  EXPECT_EQ(list_.TopIndex(), 100 - perPage);
  Rect r = list_.ItemRect(99);
  LvHitTestInfo hit = list_.HitTest(r.Center());
  EXPECT_EQ(hit.iItem, 99);
  // Asks for far more than there is to scroll, so the position has to stop at the first row.
  list_.Scroll(0, -r.Height() * 1000);
  EXPECT_EQ(list_.TopIndex(), 0);
  // A row out of sight still has a rectangle, placed where it would be, here below the client
  // area.
  EXPECT_TRUE(list_.ItemRect(99).top > ClientRect(list_.Handle()).bottom);
}

TEST_F(ListViewTest, ColumnOrderAndHeaderImagesAreKept) {
  EXPECT_TRUE(list_.SetColumnOrder({1, 0}));
  EXPECT_EQ(list_.ColumnOrder(), (std::vector<int>{1, 0}));
  // An order that names a column twice is refused.
  EXPECT_FALSE(list_.SetColumnOrder({1, 1}));
  std::vector<ListRow> rows = QueryListViewCells(list_.Handle(), 0, 0);
  // Cells come in display order, so cells[0] is now the price; the header calls below still take
  // the column's own number, and column 0 remains the scrip column.
  EXPECT_EQ(rows[0].cells[0].text, std::to_string(watch_.quotes[0].ltp));  // LTP is shown first now
  EXPECT_TRUE(list_.SetHeaderImage(0, 101));
  EXPECT_EQ(list_.HeaderImage(0), 101);
  EXPECT_EQ(list_.ColumnText(0), " Scrip ID");
  EXPECT_EQ(list_.ExtendedStyle() & LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
  EXPECT_TRUE(list_.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER));
  EXPECT_GT(list_.ColumnWidth(0), 40);
}

TEST_F(ListViewTest, DraggingARowStartsADrag) {
  Rect r = list_.ItemRect(1);
  // Pressing on row 1 and moving 40 down is meant to be far enough to count as a drag and not as a
  // click.
  DragFrom(list_.Handle(), r.Center(), {r.Center().x, r.Center().y + 40});
  PumpMessages();
  EXPECT_EQ(watch_.beginDrags, 1);
  EXPECT_TRUE(watch_.clicks.empty());  // a drag is no click
}

TEST_F(ListViewTest, DeletingRowsMovesFocusAndSelectionWithThem) {
  list_.Select(50);
  list_.SetFocusedItem(50);
  list_.DeleteItem(10);
  // Row 10 was above the focused row, so 50 becomes 49.
  EXPECT_EQ(list_.FocusedItem(), 49);
  EXPECT_EQ(list_.SelectedItems(), std::vector<int>{49});
  EXPECT_EQ(list_.ItemCount(), 99);
  list_.DeleteAllItems();
  EXPECT_EQ(list_.ItemCount(), 0);
  // With no rows left there is nothing to focus, which reads as -1.
  EXPECT_EQ(list_.FocusedItem(), -1);
}

// A virtual list: a count and nothing else.
struct Virtual {
  int asked = 0;
  // Stays -1 until a cache hint arrives, so a missing hint cannot pass for one that starts at row
  // 0.
  int hintFrom = -1, hintTo = -1;
};
Virtual* g_virtual = nullptr;

// A window procedure, not a dialog procedure like WatchProc: its return value is the result
// itself, and what it doesn't handle must go to DefWindowProc.
LResult VirtualOwner(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == WM_NOTIFY && g_virtual) {
    auto* hdr = reinterpret_cast<NmHdr*>(l);
    if (hdr->code == LVN_GETDISPINFO) {
      auto* di = reinterpret_cast<NmLvDispInfo*>(l);
      ++g_virtual->asked;
      // The text is made from the position alone, so any row can be answered without data behind
      // it.
      std::snprintf(di->item.pszText, di->item.cchTextMax, "row %d col %d", di->item.iItem, di->item.iSubItem);
    } else if (hdr->code == LVN_ODCACHEHINT) {
      auto* hint = reinterpret_cast<NmLvCacheHint*>(l);
      g_virtual->hintFrom = hint->iFrom;
      g_virtual->hintTo = hint->iTo;
    }
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(VirtualListView, HoldsNoRowsAndAsksForVisibleCellsOnly) {
  ScopedWindowSystem system;
  Virtual v;
  // Set before the windows exist, so that the first requests are counted, and cleared at the end,
  // because v is destroyed before system.
  g_virtual = &v;
  WndClass wc;
  wc.lpszClassName = "VirtualOwner";
  wc.lpfnWndProc = VirtualOwner;
  RegisterClass(wc);
  Hwnd owner = CreateWindowEx(0, "VirtualOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, 0, 0, 0, nullptr);
  Hwnd h = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 400, 400, owner,
                          static_cast<HMenu>(1), 0, nullptr);
  ListView lv(h);
  lv.InsertColumn(0, "A", 100);
  lv.InsertColumn(1, "B", 100);
  lv.SetItemCount(20000);
  PumpMessages();
  int perPage = lv.CountPerPage();
  EXPECT_LE(v.asked, (perPage + 1) * 2);
  EXPECT_EQ(v.hintFrom, 0);
  // The hint includes both ends: 0 to perPage is perPage + 1 rows, the last being the one that
  // shows in part.
  EXPECT_EQ(v.hintTo, perPage);
  EXPECT_EQ(lv.ItemText(19999, 1), "row 19999 col 1");
  ClickListRow(h, 5000);
  PumpMessages();
  EXPECT_EQ(lv.SelectedItems(), std::vector<int>{5000});
  // The click brought row 5000 into view as the last full row: with 20 rows a page the top would
  // be 4981.
  EXPECT_EQ(lv.TopIndex(), 5000 - perPage + 1);
  lv.SetItemCount(100);
  // Row 5000 no longer exists in a list of 100, so its selection must go with it.
  EXPECT_EQ(lv.SelectedCount(), 0);
  g_virtual = nullptr;
}

}  // namespace
}  // namespace platform
