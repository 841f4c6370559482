// The pending list's cell texts, sort order and filter, each as a table.
#include <gtest/gtest.h>

#include <cstring>

#include "workstation/orders/pending/pending_cells.h"
#include "workstation/orders/pending/pending_sort.h"

namespace {

// Builds the sell order the tables below vary. Total and pending quantity are always equal here,
// while the revealed quantity is separate, so a row can have 0 pending and 7 revealed. The fixed
// fields supply expected texts: retention 1 reads "EOSESS", client type 30 reads "CLIENT" and the
// stamp 9, 5, 7 reads "09:05:07".
OrderRecord Order(char type, int32_t pending, int32_t revealed, int32_t rate, int64_t id) {
  OrderRecord o{};
  o.OrderType = type;
  o.Side = 'S';
  o.PendingQty = o.TotalQty = pending;
  o.RevealedQty = revealed;
  o.Rate = rate;
  o.ExchangeOrderId = id;
  o.Retention = 1;
  o.ClientType = 30;
  o.OrderStamp[0] = 9;
  o.OrderStamp[1] = 5;
  o.OrderStamp[2] = 7;
  std::strcpy(o.ClientId, "AB12");
  o.State = 1;
  return o;
}

// One row: the text expected in a column for this order and scrip.
struct CellCase {
  OrderRecord order;
  PendingCellScrip scrip;
  int column;
  std::string text;
};

TEST(PendingCells, TextsComeFromTheRecordAndItsScrip) {
  // The trailing spaces matter: the scrip id cell must come out as "RELIND" without them.
  const PendingCellScrip equity{true, 500325, "RELIND   ", 'E', false};
  const PendingCellScrip currency{true, 900001, "USDINR", 'X', false};
  const PendingCellScrip qel{true, 1100, "QEL1", 'E', true};
  // A default scrip stands for one that was not found; its id and code cells hold a single space,
  // not an empty text.
  const PendingCellScrip none{};
  // An 'O' order's id loses 10,000,000 once it is above that: 10,000,123 shows as "123O", but
  // 9,999,999 stays whole, and an 'L' order keeps its full id. With nothing pending, an 'O' order
  // shows its revealed 7 in both quantity columns where an 'L' order shows blanks. Rates are whole
  // numbers: 12345 reads 123.45, while the currency scrip takes four decimals, so 832500 reads
  // 83.2500. Leading spaces are part of the expected text. 'G' and 'C' orders show no rate even
  // when one is stored.
  const CellCase cases[] = {
      {Order('O', 0, 7, 100, 10'000'123), equity, kPendingOrderId, "123O"},
      {Order('O', 0, 7, 100, 9'999'999), equity, kPendingOrderId, "9999999O"},
      {Order('L', 5, 5, 100, 10'000'123), equity, kPendingOrderId, "10000123L"},
      {Order('O', 0, 7, 100, 1), equity, kPendingTotalQty, "7"},
      {Order('O', 0, 7, 100, 1), equity, kPendingRevealedQty, "7"},
      {Order('L', 0, 7, 100, 1), equity, kPendingTotalQty, ""},
      {Order('L', 0, 7, 100, 1), equity, kPendingRevealedQty, ""},
      {Order('L', 50, 10, 100, 1), equity, kPendingRevealedQty, "10"},
      {Order('G', 5, 5, 12345, 1), equity, kPendingRate, ""},
      {Order('C', 5, 5, 12345, 1), equity, kPendingRate, ""},
      {Order('L', 5, 5, 12345, 1), equity, kPendingRate, "  123.45"},
      {Order('L', 5, 5, 0, 1), equity, kPendingRate, ""},
      {Order('L', 5, 5, 832500, 1), currency, kPendingRate, "   83.2500"},
      {Order('L', 5, 5, 12345, 1), qel, kPendingRate, " 123.45"},
      {Order('L', 5, 5, 1, 1), equity, kPendingScripId, "RELIND"},
      {Order('L', 5, 5, 1, 1), none, kPendingScripId, " "},
      {Order('L', 5, 5, 1, 1), none, kPendingScripCode, " "},
      {Order('L', 5, 5, 1, 1), equity, kPendingScripCode, "500325"},
      {Order('L', 5, 5, 1, 1), equity, kPendingTime, "09:05:07"},
      {Order('L', 5, 5, 1, 1), equity, kPendingSide, "S"},
      {Order('L', 5, 5, 1, 1), equity, kPendingClientId, "AB12"},
      {Order('L', 5, 5, 1, 1), equity, kPendingClientType, "CLIENT"},
      {Order('L', 5, 5, 1, 1), equity, kPendingRetainTill, "EOSESS"},
  };
  for (const CellCase& c : cases) {
    EXPECT_EQ(PendingCellText(c.order, c.scrip, c.column), c.text) << c.column << " " << c.order.OrderType;
  }
  // A retention code with no text gives an empty cell.
  OrderRecord odd = Order('L', 5, 5, 1, 1);
  odd.Retention = 9;
  EXPECT_EQ(PendingCellText(odd, equity, kPendingRetainTill), "");
}

// One row: two orders with their scrips, and the result of comparing them by a column.
struct SortCase {
  int column;
  OrderRecord a;
  PendingCellScrip sa;
  OrderRecord b;
  PendingCellScrip sb;
  int ascending;  // ComparePendingOrders(a, b) ascending; descending is its opposite
};

TEST(PendingSort, ColumnsCompareByTheirKeyThenTheirTie) {
  const PendingCellScrip x{true, 500001, "AAA", 'E', false};
  const PendingCellScrip y{true, 500002, "BBB", 'E', false};
  // The two differ in time and id in opposite directions: early has the lower time but the higher
  // id, 9 against 3. The time and order id rows therefore expect opposite signs, which shows that
  // each column uses its own key.
  OrderRecord early = Order('L', 5, 5, 100, 9);
  OrderRecord late = Order('L', 5, 5, 100, 3);
  late.OrderStamp[0] = 10;
  const SortCase cases[] = {
      {kPendingTotalQty, Order('L', 5, 5, 1, 1), x, Order('L', 6, 5, 1, 1), x, -1},
      {kPendingTotalQty, Order('L', 5, 5, 1, 1), y, Order('L', 5, 5, 1, 1), x, 1},  // tie by scrip code
      {kPendingRate, Order('L', 5, 5, 200, 1), x, Order('L', 5, 5, 100, 1), x, 1},
      {kPendingScripId, Order('L', 5, 5, 1, 1), y, Order('L', 5, 5, 1, 1), x, 1},
      {kPendingTime, early, x, late, x, -1},
      {kPendingOrderId, early, x, late, x, 1},
      {kPendingRetainTill, Order('L', 5, 5, 1, 1), x, Order('L', 5, 5, 1, 1), x, 0},
  };
  for (const SortCase& c : cases) {
    EXPECT_EQ(ComparePendingOrders(c.a, c.sa, c.b, c.sb, c.column, false), c.ascending) << c.column;
    // Descending negates the whole result, tie included: the equal quantities that scrip code
    // settles as 1 give -1 here, and 0 stays 0.
    EXPECT_EQ(ComparePendingOrders(c.a, c.sa, c.b, c.sb, c.column, true), -c.ascending) << c.column;
  }
  // Scrip code ties break by time, ascending in both directions.
  EXPECT_EQ(ComparePendingOrders(early, x, late, x, kPendingScripCode, true), -1);
  // The executed orders' comparison puts the later order first, the reverse of the time column
  // above.
  EXPECT_EQ(CompareExecutedOrders(late, early), -1);
}

// One row: a filter and whether the sell order of client AB12 passes it.
struct FilterCase {
  PendingFilter filter;
  bool passes;
};

TEST(PendingFilterMatching, ScripClientAndSide) {
  const PendingCellScrip scrip{true, 500325, "RELIND  ", 'E', false};
  const OrderRecord order = Order('L', 5, 5, 1, 1);  // sell, client AB12
  // Empty fields do not restrict. A scrip text may match the code or the name, and "%" stands for
  // the rest, so "5003%" accepts 500325. Without it the text must match in full: client "AB"
  // rejects AB12. The final flag is what lets "325" match 500325.
  const FilterCase cases[] = {
      {{"", "", "", false}, true},
      {{"5003%", "", "", false}, true},
      {{"500325", "", "", false}, true},
      {{"500326", "", "", false}, false},
      {{"325", "", "", true}, true},
      {{"325", "", "", false}, false},
      {{"RELIND", "", "", false}, true},
      {{"REL%", "", "", false}, true},
      {{"", "AB%", "", false}, true},
      {{"", "AB", "", false}, false},
      {{"", "", "S", false}, true},
      {{"", "", "B", false}, false},
      {{"", "", "X", false}, true},  // not a side: no filter
  };
  for (const FilterCase& c : cases) {
    // The message leaves out the side, so a failure in a row that filters by side alone prints
    // just "|".
    EXPECT_EQ(PendingFilterMatches(c.filter, order, scrip), c.passes) << c.filter.scrip << "|" << c.filter.client;
  }
  // The state is checked besides the filter: in state 5 the order is refused even by an empty
  // filter.
  OrderRecord deleted = order;
  deleted.State = 5;
  EXPECT_FALSE(PendingFilterMatches({}, deleted, scrip));
}

}  // namespace
