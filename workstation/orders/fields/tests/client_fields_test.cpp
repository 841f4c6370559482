/*
 * Client handling is checked through a live order entry window: text goes into the client id
 * combo, a look-up runs, and the expected results are read back from the controls and from
 * OrderEntryFields(). The fixture fills the short and linked client lists before each test, with
 * one row for each way a look-up can succeed or fail. Later tests move the window between segments
 * and clear it, to show which client values the retain boxes carry over. Order matters there,
 * because each step starts from what the one before left in the window and in the shared state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/scrip_details.h"
#include "workstation/orders/fields/tests/order_entry_fixture.h"

namespace {

using orderfieldstest::OrderEntryWindowTest;

// Link matters only for a state 7 row, where it is an index into linkedClients; -1 means it points
// at nothing.
ShortClientRecord Client(const char* shortId, const char* id, const char* name, const char* type, uint16_t state,
                         int32_t link = -1) {
  ShortClientRecord r{};
  CopyToField(r.ShortId, shortId);
  CopyToField(r.ClientId, id);
  CopyToField(r.Name, name);
  CopyToField(r.Type, type);
  r.State = state;
  r.Link = link;
  return r;
}

class ClientFieldsTest : public OrderEntryWindowTest {
 protected:
  // The base set-up runs first, so the lists assigned here are the ones in force when a test
  // begins.
  void SetUp() override {
    OrderEntryWindowTest::SetUp();
    // States 6 and 3 can be used and 2 cannot. LNK has no client of its own and leads through link
    // 0 to the first linked row, while 99 lies past that one-row list and must not be followed.
    clients.shortClients = {
        Client("RAM", "RAM0001", "RAMESH SHAH", "IND", 6),
        Client("SITA", "SITA0002", "SITA RAO", "HUF", 3),
        Client("OLD", "OLD0003", "OLD CLIENT", "IND", 2),
        Client("LNK", "", "", "", 7, 0),
        Client("BAD", "", "", "", 7, 99),  // a link past the linked list
    };
    clients.linkedClients = {Client("LINKED", "LNK0009", "LINKED ONE", "CORP", 6)};
  }
  void Type(const char* text) { platform::SetDlgItemText(window, kOrderEntryClientIdCombo, text); }
  // ApplyOwnClientType is called directly after the selection, so the tests do not depend on a
  // notification from the combo.
  void ChooseType(int row) {
    Combo(kOrderEntryClientTypeCombo).SetCurSel(row);
    ApplyOwnClientType(window);
  }
};

// One typed text may match a short id or a complete id, with blanks around it ignored.
TEST_F(ClientFieldsTest, LookupFindsShortIdsCompleteIdsAndLinkedRows) {
  struct Case {
    const char* typed;
    bool found;
    const char* clientId;  // 193 in mode 0, the order's client id in mode 1
    const char* nameLine;
    const char* orderClientId;
  } cases[] = {
      {"RAM", true, "RAM0001", "RAMESH SHAH IND", "RAM0001"},
      {"  SITA0002 ", true, "SITA0002", "SITA RAO HUF", "SITA0002"},
      {"LINKED", true, "LNK0009", "LINKED ONE CORP", "LNK0009"},  // only through the state-7 row
      {"OLD", false, "", "", "OLD"},                              // loaded but not active
      {"NOBODY", false, "", "", "NOBODY"},
      {"", false, "", "", ""},
      // Twelve characters find nothing, and the order keeps what was typed
      // whole, for the order checks to refuse.
      {"RAM000100000", false, "", "", "RAM000100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed);
    // The old text proves that a failed look-up empties the line instead of leaving the previous
    // client standing there.
    platform::SetDlgItemText(window, kOrderEntryClientIdLine, "stale");
    EXPECT_EQ(LookupOrderEntryClient(window, 0), c.found);
    EXPECT_EQ(Text(kOrderEntryClientIdLine), c.clientId);
    EXPECT_EQ(Text(kOrderEntryStatusLine), c.nameLine);
    // Mode 1 runs after the lines of mode 0 have been read. When nothing is found it still hands
    // the typed text to the order, so "NOBODY" arrives as "NOBODY".
    EXPECT_EQ(LookupOrderEntryClient(window, 1), c.found);
    EXPECT_EQ(OrderEntryFields().orderClientId, c.orderClientId);
  }
}

// The short client check of the desk: complete ids only, linked rows through
// their link, and never an own-account client.
TEST_F(ClientFieldsTest, IsClientInShortListTakesCompleteIdsAndNeverOwn) {
  // The last row pairs a usable id with type OWN, so only the type can be the reason for the 0.
  struct Case {
    const char* type;
    const char* id;
    int listed;
  } cases[] = {
      {"CLIENT", "RAM0001", 1}, {"CLIENT", "SITA0002", 1}, {"CLIENT", "LNK0009", 1},
      {"CLIENT", "RAM", 0},  // a short id is not a client id
      {"CLIENT", "OLD0003", 0},  // loaded but not active
      {"CLIENT", "NOBODY", 0},   {"OWN", "RAM0001", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.id);
    EXPECT_EQ(IsClientInShortList(c.type, c.id), c.listed);
  }
}

TEST_F(ClientFieldsTest, OwnClientTypeFillsOwnAndNeverTheClientLine) {
  Type("RAM");
  // The typed RAM is replaced by OWN and the combo is locked, so no other id can be typed while
  // the own type is chosen.
  ChooseType(kOwnClientTypeRow);
  EXPECT_EQ(Text(kOrderEntryClientIdCombo), "OWN");
  EXPECT_FALSE(Enabled(kOrderEntryClientIdCombo));
  LookupOrderEntryClient(window, 0);
  EXPECT_EQ(Text(kOrderEntryClientIdLine), "");
  EXPECT_EQ(Text(kOrderEntryStatusLine), "");
  // Both lines stay empty for OWN, yet the order itself must still carry it as its client id.
  LookupOrderEntryClient(window, 1);
  EXPECT_EQ(OrderEntryFields().orderClientId, "OWN");
  // Back to CLIENT in the same segment: the leftover "OWN" goes.
  ChooseType(0);
  EXPECT_TRUE(Enabled(kOrderEntryClientIdCombo));
  EXPECT_EQ(Text(kOrderEntryClientIdCombo), "");
}

TEST_F(ClientFieldsTest, FillOrderEntryClientShowsTheShortIdOfAKnownClient) {
  // The complete id goes in and the short id comes out in the combo; the complete one moves to the
  // line beside it.
  FillOrderEntryClient(window, "SITA0002");
  EXPECT_EQ(Text(kOrderEntryClientIdCombo), "SITA");
  EXPECT_EQ(Text(kOrderEntryClientIdLine), "SITA0002");
  EXPECT_EQ(Text(kOrderEntryStatusLine), "SITA RAO HUF");
  // With no usable row the id is shown as it was given, and the line of the previous client is
  // emptied.
  FillOrderEntryClient(window, "OLD0003");  // state 2 is not a client
  EXPECT_EQ(Text(kOrderEntryClientIdCombo), "OLD0003");
  EXPECT_EQ(Text(kOrderEntryClientIdLine), "");
}

TEST_F(ClientFieldsTest, EachSegmentKeepsItsClientWhileItsRetainBoxesAreTicked) {
  const int32_t equity = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'E'; });
  // Spread contracts are left out, so the test runs on an ordinary future.
  const int32_t future = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'F' && r.SpreadFlag != 1; });
  SetOrderEntryScrip(window, equity, 'T');
  Type("RAM");
  LookupOrderEntryClient(window, 0);
  Combo(kOrderEntryRetentionCombo).SetCurSel(1);
  Combo(kOrderEntryClientTypeCombo).SetCurSel(3);
  // Both equity boxes are ticked before the segment changes, since the switch is the moment when
  // the client and its type are kept or dropped.
  Check(kOrderEntryKeepEquityClientBox, true);
  Check(kOrderEntryKeepEquityClientTypeBox, true);

  SetOrderEntryScrip(window, future, 'T');  // the derivative segment's own, empty, fields
  EXPECT_EQ(Text(kOrderEntryClientIdCombo), "");
  EXPECT_EQ(Text(kOrderEntryClientIdLine), "");
  EXPECT_EQ(Combo(kOrderEntryRetentionCombo).CurSel(), 0);
  Type("SITA");
  Combo(kOrderEntryRetentionCombo).SetCurSel(2);  // its retention is kept without a box

  // Coming back restores the equity values, not those just entered for the future: RAM, retention
  // row 1 and type row 3.
  SetOrderEntryScrip(window, equity, 'T');
  EXPECT_EQ(Text(kOrderEntryClientIdCombo), "RAM");
  EXPECT_EQ(Text(kOrderEntryClientIdLine), "RAM0001");
  EXPECT_EQ(Combo(kOrderEntryRetentionCombo).CurSel(), 1);
  EXPECT_EQ(Combo(kOrderEntryClientTypeCombo).CurSel(), 3);

  SetOrderEntryScrip(window, future, 'T');
  EXPECT_EQ(Text(kOrderEntryClientIdCombo), "");  // its retain box was not ticked
  EXPECT_EQ(Combo(kOrderEntryRetentionCombo).CurSel(), 2);
}

TEST_F(ClientFieldsTest, ClearOrderEntryFieldsKeepsWhatTheRetainBoxesKeep) {
  const int32_t equity = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'E'; });
  SetOrderEntryScrip(window, equity, 'T');
  // The hook supplies the default that the reset writes into the market protection field.
  OrderEntryFields().hooks.marketProtectionText = [] { return std::string("2.50"); };
  Type("RAM");
  LookupOrderEntryClient(window, 0);
  platform::SetDlgItemText(window, kOrderEntryTotalQtyEdit, "10");
  Check(kOrderEntryBuyRadio, true);
  Check(kOrderEntryKeepEquityClientBox, true);
  Combo(kOrderEntryClientTypeCombo).SetCurSel(1);
  // Only the client's box is ticked, so RAM stays while the type falls back from row 1 to row 0.
  ClearOrderEntryFields(window);
  EXPECT_EQ(Text(kOrderEntryTotalQtyEdit), "");
  EXPECT_EQ(Text(kOrderEntryClientIdCombo), "RAM");
  EXPECT_EQ(Text(kOrderEntryMinFillQtyEdit), "0");
  EXPECT_EQ(Text(kOrderEntryMarketProtectionEdit), "2.50");
  EXPECT_FALSE(platform::IsDlgButtonChecked(window, kOrderEntryBuyRadio));
  EXPECT_EQ(Combo(kOrderEntryClientTypeCombo).CurSel(), 0);
  // The same reset with the box unticked shows that the box alone kept the client.
  Check(kOrderEntryKeepEquityClientBox, false);
  ClearOrderEntryFields(window);
  EXPECT_EQ(Text(kOrderEntryClientIdCombo), "");
  EXPECT_EQ(Text(kOrderEntryClientIdLine), "");
  // The hook sits in state shared beyond this test, so it is taken out again.
  OrderEntryFields().hooks.marketProtectionText = nullptr;
}

}  // namespace
