// The rectification panel's rules: the filters' selection (with a spread
// order's linked trades), the inputs the selected trades leave open, the
// steps of "&Rectify" before anything is sent, and the "Sa&ve Trades" lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workstation/admin/trades/rectification_panel_rules.h"

namespace {

// Defaults describe one plain trade, so a test names just the fields that matter to it. Type 30 is
// a CLIENT trade, and kind 'L' supplies the letter after the order id in text.
struct T {
  int32_t trader = 101;
  int32_t scrip = 500100;
  uint32_t trade = 1;
  int64_t order = 1100000000001;
  const char* client = "CL01";
  uint16_t type = 30;
  char side = 'B';
  uint32_t flags = 0;
  char kind = 'L';
};

AdminTradeRecord Record(const T& t) {
  AdminTradeRecord r{};
  r.traderId = t.trader;
  r.scripCode = t.scrip;
  r.tradeNumber = t.trade;
  r.exchangeOrderId = t.order;
  // Copies at most one character less than the field holds, which leaves the last byte as the
  // terminating zero for a longer id.
  std::strncpy(r.clientId, t.client, sizeof r.clientId - 1);
  r.clientTypeCode = t.type;
  r.side = t.side;
  r.tradeFlags = t.flags;
  r.kind = t.kind;
  r.rate = 12345;
  r.quantity = 10;
  r.dealCode = 7;
  return r;
}

// Index i holds trade number i + 1. Indexes 2 to 5 share one order: 2 carries the spread flag 32,
// 3 and 4 the leg flags 8 and 16, and 5 no flag. The blanks and lower case in " cl02 " are there
// for the client filter to ignore.
std::vector<AdminTradeRecord> Store() {
  return {Record({}),
          Record({.trader = 102, .scrip = 500101, .trade = 2, .order = 1100000000002, .client = " cl02 "}),
          Record({.scrip = 500102, .trade = 3, .order = 1100000000003, .flags = 32}),   // a spread order's trade
          Record({.scrip = 500103, .trade = 4, .order = 1100000000003, .flags = 8}),    // its legs
          Record({.scrip = 500104, .trade = 5, .order = 1100000000003, .flags = 16}),
          Record({.scrip = 500105, .trade = 6, .order = 1100000000003})};              // same order, no leg
}

TEST(RectificationPanelRules, TheFiltersSelectMatchingRowsAndASpreadOrdersLinkedTrades) {
  const std::vector<AdminTradeRecord> store = Store();
  // Position p shows store index 5 - p, so a result that mixed up positions and store indexes
  // would fail.
  const std::vector<size_t> rows = {5, 4, 3, 2, 1, 0};  // the list's order differs from the store's
  struct Case {
    const char* what;
    PanelFilters filters;
    // Expected positions in the list, ascending, not store indexes: trader 102 is store index 1
    // and therefore position 4.
    std::vector<int> rows;
  };
  // Scrip 500102 is store index 2, position 3; its legs at indexes 3 and 4 add positions 2 and 1.
  // Index 5, position 0, has the same order id but no leg flag and stays out. Starting from leg
  // 500103 brings neither the other leg nor the spread trade.
  const Case cases[] = {
      {"no filter: every row", {}, {0, 1, 2, 3, 4, 5}},
      {"a trader", {.traderId = "102"}, {4}},
      {"an order id with its suffix letter", {.orderId = "1100000000002L"}, {4}},
      {"a client without regard to case or blanks", {.clientId = "CL02 "}, {4}},
      {"two filters together", {.traderId = "101", .clientId = "cl01"}, {0, 1, 2, 3, 5}},
      {"a spread order's scrip brings its legs", {.scripCode = "500102"}, {1, 2, 3}},
      {"a leg's scrip alone", {.scripCode = "500103"}, {2}},
      {"legs come with the scrip filter only", {.traderId = "101", .orderId = "1100000000003"}, {0, 1, 2, 3}},
      {"a filter that is no number", {.traderId = "abc"}, {}},
      {"nothing matches", {.scripCode = "999999"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowsSelectedByFilters(store, rows, c.filters), c.rows) << c.what;
}

TEST(RectificationPanelRules, TheSelectedTradesDecideWhichInputsStayOpen) {
  // The codes behind the type names: 20 OWN, 30 CLIENT, 40 SPLCLI, 90 INST.
  const AdminTradeRecord own = Record({.type = 20}), client = Record({.type = 30}), inst = Record({.type = 90}),
                         special = Record({.type = 40});
  struct Case {
    const char* what;
    std::vector<const AdminTradeRecord*> selected;
    bool id, type, reset;
  };
  // The strictest trade decides, wherever it stands in the selection: the last case starts with an
  // INST trade and still closes both inputs. A reset is expected as soon as one input is closed.
  const Case cases[] = {
      {"nothing selected", {}, true, true, false},
      {"an INST trade may change both", {&inst}, true, true, false},
      {"a CLIENT trade its client id only", {&client, &inst}, true, false, true},
      {"an SPLCLI trade likewise", {&special}, true, false, true},
      {"an OWN trade nothing", {&inst, &own, &client}, false, false, true},
  };
  for (const Case& c : cases) {
    const PanelInputs in = RectificationInputsFor(c.selected);
    EXPECT_EQ(in.clientIdEnabled, c.id) << c.what;
    EXPECT_EQ(in.clientTypeEnabled, c.type) << c.what;
    EXPECT_EQ(in.reset, c.reset) << c.what;
  }
}

TEST(RectificationPanelRules, RectifyChecksItsInputsBeforeAnEntryIsMade) {
  const std::vector<AdminTradeRecord> store = {Record({.type = 90, .side = 'S'}),
                                               Record({.trade = 2, .client = "CL09", .type = 90})};
  // Each pair is {store index, list position}: trade 2 stands at position 0 and trade 1 at
  // position 3.
  const std::vector<SelectedTrade> both = {{1, 0}, {0, 3}};
  // Rows of the client type combo, not type codes; row 2 stands for code 20.
  constexpr int kInst = 1, kOwn = 2;
  struct Case {
    const char* what;
    std::string id;
    int type;
    bool idOpen, typeOpen;
    bool ok;
    std::string status, box, shown;
    bool focus;
  };
  // Each refusal has its own outlet: a status text, a message box for closed inputs, or just the
  // focus back on the client id when the short client check refuses. Length is judged after
  // leading blanks go, so "  ABCDEFGHIJK" counts 11 and passes. Blanks alone count as no id. OWN
  // with another id is refused, yet the shown id still changes to "OWN".
  const Case cases[] = {
      {"an OWN trade among them", "CL03", kNoClientTypeChosen, false, false, false, "", "Rectification disallowed for OWN", "", false},
      {"an id of twelve characters", "ABCDEFGHIJKL", kNoClientTypeChosen, true, true, false,
       "ClientId should not be more than 11 characters", "", "", false},
      {"leading blanks do not count", "  ABCDEFGHIJK", kNoClientTypeChosen, true, true, true, "", "", "ABCDEFGHIJK", false},
      {"a blank inside", "CL 03", kNoClientTypeChosen, true, true, false, "Invalid ClientId", "", "", false},
      {"the short client list refuses it", "NOPE", kNoClientTypeChosen, true, true, false, "", "", "", true},
      {"OWN with another id", "CL03", kOwn, true, true, false, "Invalid Client ID for Client Type OWN", "", "OWN", false},
      {"nothing asked", "  ", kNoClientTypeChosen, true, true, false,
       "Please enter New ClientID/ New Client Type for rectification", "", "", false},
      {"a short id becomes its complete id", "S3", kNoClientTypeChosen, true, true, true, "", "", "COMPLETE3", false},
      {"a type alone", "", kInst, true, true, true, "", "", "", false},
  };
  for (const Case& c : cases) {
    PanelRequest request;
    request.newClientId = c.id;
    request.clientTypeRow = c.type;
    request.clientIdEnabled = c.idOpen;
    request.clientTypeEnabled = c.typeOpen;
    // Stands in for the short client check: nonzero refuses, zero accepts and hands back the id to
    // use. "S3" resolves to a different text, which shows that the resolved id and not the typed
    // one is displayed.
    request.checkShortClient = [](std::string_view id, std::string& resolved) {
      if (id == "NOPE") return 1;
      resolved = id == "S3" ? "COMPLETE3" : std::string(id);
      return 0;
    };
    const PanelPreparation p = PrepareAdminRectification(store, both, request);
    EXPECT_EQ(p.ok, c.ok) << c.what;
    EXPECT_EQ(p.status, c.status) << c.what;
    EXPECT_EQ(p.box, c.box) << c.what;
    // An absent shown id and an empty one compare alike here, so a case with "" doesn't tell them
    // apart.
    EXPECT_EQ(p.clientIdShown.value_or(""), c.shown) << c.what;
    EXPECT_EQ(p.focusClientId, c.focus) << c.what;
    // All or nothing: two selected trades give two entries, and a refusal leaves none.
    EXPECT_EQ(p.entries.size(), c.ok ? 2u : 0u) << c.what;
  }
}

TEST(RectificationPanelRules, EachSelectedTradeBecomesOneEntryInListOrder) {
  const std::vector<AdminTradeRecord> store = {Record({.type = 90, .side = 'S'}),
                                               Record({.trade = 2, .client = "CL09", .type = 90})};
  PanelRequest request;
  request.newClientId = "CL03";
  request.checkShortClient = [](std::string_view id, std::string& resolved) {
    resolved = std::string(id);
    return 0;
  };
  // Entries follow the order of the pairs, so store index 1 comes first although it is second in
  // the store.
  PanelPreparation p = PrepareAdminRectification(store, {{1, 0}, {0, 3}}, request);
  ASSERT_EQ(p.entries.size(), 2u);
  const TradeLogEntry first = p.entries[0], second = p.entries[1];
  EXPECT_EQ(int32_t(first.tradeNumber), 2);
  EXPECT_EQ(int32_t(first.listPosition), 0);
  EXPECT_EQ(EntryText(first.clientId), "CL09");
  EXPECT_EQ(EntryText(first.newClientId), "CL03");
  EXPECT_EQ(uint16_t(first.newClientType), 90);  // the present type when none was chosen
  EXPECT_EQ(int32_t(second.tradeNumber), 1);
  // The position comes from the pair and isn't renumbered; the second entry keeps 3.
  EXPECT_EQ(int32_t(second.listPosition), 3);
  EXPECT_EQ(second.side, 'S');
  EXPECT_EQ(int64_t(second.orderNumber), 1100000000001);
  EXPECT_EQ(int32_t(second.rate), 12345);
  EXPECT_EQ(int32_t(second.quantity), 10);
  EXPECT_EQ(int32_t(second.traderId), 101);

  request.newClientId.clear();
  request.clientTypeRow = 2;  // OWN with no other id: "OWN" goes with it
  request.newClientId = "OWN";
  p = PrepareAdminRectification(store, {{0, 0}}, request);
  ASSERT_EQ(p.entries.size(), 1u);
  const TradeLogEntry own = p.entries[0];
  // The chosen row 2 became code 20, replacing the trade's own 90.
  EXPECT_EQ(uint16_t(own.newClientType), 20);
  EXPECT_EQ(EntryText(own.newClientId), "OWN");
}

TEST(RectificationPanelRules, TheCountLineAndTheSavedTradesLines) {
  EXPECT_EQ(PanelSubmittedText(3, 2, false), "Selected : 3 Submitted : 2");
  // The hint about viewing errors follows the count directly, without a blank.
  EXPECT_EQ(PanelSubmittedText(3, 1, true), "Selected : 3 Submitted : 1(Pls right click on record to view error)");
  EXPECT_EQ(RectificationTradeFileHeader(),
            "Trader Id,Buy/Sell,Quantity, Scrip Code,Rate,Order ID,Trade ID,Client Id,Client Type,Deal Code\n");
  // The rate is written as the stored whole number, 12345 and not 123.45, while type code 90 is
  // written as its name.
  EXPECT_EQ(RectificationTradeFileLine(Record({.trade = 880001, .type = 90, .side = 'S'})),
            "101,S,10,500100,12345,1100000000001L,880001,CL01,INST,7\n");
  // Copies the record out, because the vector returned by Store() is gone after this statement.
  const AdminTradeRecord focused = Store()[2];
  // Counts the rows sharing the focused trade's order id, itself included: store indexes 2 to 5
  // make 4. Unlike the scrip filter, this takes in index 5, which has no leg flag.
  EXPECT_EQ(AssociatedRowCount(Store(), {0, 1, 2, 3, 4, 5}, focused), 4);
  EXPECT_EQ(PanelOrderIdText(focused), "1100000000003L");
}

}  // namespace
