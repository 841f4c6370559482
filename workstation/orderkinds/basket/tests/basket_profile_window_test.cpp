// "PROFILE YOUR BASKETS" over the real window layer: the first basket shown,
// all its scrips profiled, the saves of a new basket (ids from 1001), of a
// system basket's name and of an overwritten user basket, and the deletion
// refused for a system basket.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/files/tests/temp_folder.h"
#include "platform/kernel/clock.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/orderkinds/basket/basket_build.h"
#include "workstation/orderkinds/basket/basket_entry_window.h"
#include "workstation/orderkinds/basket/basket_profile_window.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/trades/book/tests/trades_fixture.h"

using namespace platform;

namespace {

// The window runs over a table with one system basket of two scrips, with prices and basket value
// supplied by hooks and files kept in a temporary folder. Tests press its buttons by message and
// read the outcome from the reply line, the lists and the basket table. Most of them call
// ProfileAll first, since a save with nothing profiled is refused.
class BasketProfileWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tradestest::LoadTestScripMaster();
    ResetBasketTable();
    ResetBasketBuild();
    ResetBasketProfileWindow();
    ResetBasketEntryWindow();
    ASSERT_EQ(AllocBasketTable(), 1);
    BasketMasterRecord* b = AppendBasket();
    // Equal ids mark a system basket; a basket saved by the user gets its own id and keeps 7 as
    // its base.
    b->BasketId = b->BaseBasketId = 7;
    std::strcpy(b->Name, "FLAG ONE");
    b->IndexMultiplier = 1;
    b->ScripCount = 2;
    b->Entries[0] = {tradestest::kEquity, 100};
    b->Entries[1] = {tradestest::kSpread, 100};
    // One price row per test scrip, in the scrip master's order. With 100 shares each, prices of
    // 100.00 and 300.00 make market values of 10000 and 30000, hence weightages of 25 and 75.
    rows_.assign(std::size(tradestest::kScrips), TouchlineRecord{});
    rows_[0].LastTradedPrice = 10000;
    rows_[1].LastTradedPrice = 30000;
    // The span is made anew at each call and points into rows_, so the vector has to outlive the
    // window's use of it.
    BasketBuild().hooks.touchlines = [this] { return std::span<const TouchlineRecord>(rows_); };
    BasketBuild().hooks.morvalValue = [] { return 2'000'000; };
    Baskets().hooks.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      asked_.emplace_back(text);
      return IDYES;
    };
    Baskets().hooks.profileStatus = [](std::string_view) {};
    BasketProfileWindow().hooks.toolbarButton = [this](bool shown) { buttonChecked_ = shown; };
    // The basket above counts as the loaded system baskets. Both flags are set before the window
    // is shown because the temporary folder holds no system basket file to read.
    BasketEntryWindow().systemBasketsLoaded = true;
    Baskets().reloadSystemBaskets = false;
    // Set before the first show and save, so that basket files are sought and written in the
    // temporary folder.
    Baskets().installFolder = folder_.path();
    window_ = CreateBasketProfileWindow(0);
    ASSERT_NE(window_, 0u);
    // Shown, the user baskets loaded (there are none) and both lists filled.
    SendMessage(window_, ipc::AM_SHOW_WINDOW, 2, 0);
  }
  void TearDown() override {
    DestroyWindow(window_);
    ResetBasketProfileWindow();
    ResetBasketEntryWindow();
    ResetBasketBuild();
    ResetBasketTable();
    ResetScripMaster();
  }
  // The id is passed as the whole wParam. A plain control id leaves the high word 0, which is
  // BN_CLICKED, and a caller can also pass a MAKEWPARAM pair to send another notification.
  void Press(int id) { SendMessage(window_, WM_COMMAND, WParam(id), 0); }
  std::string Reply() { return GetDlgItemText(window_, kProfileReply); }
  // Adding works on the selected scrips, so the selection has to come first.
  void ProfileAll() {
    Press(kProfileSelectAll);
    Press(kProfileAddScrips);
  }
  // The save reads the name from its edit box, and its outcome, success or refusal, is known from
  // the reply text.
  std::string SaveAs(const char* name) {
    SetDlgItemText(window_, kProfileBasketName, name);
    Press(kProfileSaveBasket);
    return Reply();
  }

  testfiles::TempFolder folder_;
  Hwnd window_ = 0;
  std::vector<TouchlineRecord> rows_;
  std::vector<std::string> asked_;
  bool buttonChecked_ = false;
};

TEST_F(BasketProfileWindowTest, ShowsTheFirstBasketAndProfilesItsScripsByMarketValue) {
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(buttonChecked_);
  EXPECT_EQ(GetDlgItemText(window_, kProfileBasketStatus), " FLAG ONE   of value Rs 20000.00 ");
  EXPECT_EQ(SendDlgItemMessage(window_, kProfileBasketScrips, LB_GETCOUNT, 0, 0), 2);
  ProfileAll();
  EXPECT_EQ(SendDlgItemMessage(window_, kProfiledScrips, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(GetDlgItemText(window_, kProfileTotalWeightage), "100.00");
  const BasketWeights& w = BasketProfileWindow().weights;
  EXPECT_DOUBLE_EQ(w.table[0].weightage, 25.0);
  EXPECT_DOUBLE_EQ(w.table[1].weightage, 75.0);
  EXPECT_EQ(w.table[0].approximateQty, 50);  // 25% of 20000.00 at 100.00
  // Nothing is left selected after the first add, so the second one is refused instead of listing
  // the scrips twice.
  Press(kProfileAddScrips);
  EXPECT_EQ(Reply(), "Select some scrips from basket");
  // Close hides the window and releases the toolbar button; the window itself lives on until
  // TearDown destroys it.
  Press(kProfileClose);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_FALSE(buttonChecked_);
}

TEST_F(BasketProfileWindowTest, SavesNewAndOverwrittenBasketsAndKeepsSystemNames) {
  EXPECT_EQ(SaveAs("MYBKT1"), "No Item in List box , Please select some items");
  ProfileAll();
  // The system basket is called "FLAG ONE", so a name need not match it in full to be refused.
  EXPECT_EQ(SaveAs("FLAG"), "This Name is not allowed");
  EXPECT_EQ(SaveAs("MYBKT1"), "a new basket created successfully");
  ASSERT_EQ(BasketCount(), 2);
  // User ids begin at 1001, apart from the system basket's 7, which the new basket records as its
  // base.
  EXPECT_EQ(uint32_t(BasketAt(1)->BasketId), 1001u);
  EXPECT_EQ(uint32_t(BasketAt(1)->BaseBasketId), 7u);
  EXPECT_EQ(int16_t(BasketAt(1)->ScripCount), 2);
  EXPECT_EQ(asked_.back(), "Do you Want to Create a new Basket ?");
  EXPECT_EQ(GetDlgItemText(window_, kProfileBasketName), "");
  EXPECT_EQ(SendDlgItemMessage(window_, kProfileBasketList, CB_GETCOUNT, 0, 0), 2);

  ProfileAll();
  EXPECT_EQ(SaveAs("MYBKT1"), "a new basket created successfully");
  EXPECT_EQ(asked_.back(), "This Basket Already Exists  \n Do you Want to Overwrite this basket ?");
  ASSERT_EQ(BasketCount(), 3);
  // Overwriting does not change the record in place. The old one at index 1 is marked deleted and
  // the new one is appended at index 2 with the next id, 1002. The table therefore grows to three
  // records while the list, which leaves out deleted ones, still shows two.
  EXPECT_TRUE(uint16_t(BasketAt(1)->Deleted));
  EXPECT_EQ(uint32_t(BasketAt(2)->BasketId), 1002u);
  EXPECT_EQ(SendDlgItemMessage(window_, kProfileBasketList, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(BasketProfileWindow().selectedBasket, 2);  // the overwrite is selected
}

TEST_F(BasketProfileWindowTest, EditedWeightageMakesAWeightedBasket) {
  ProfileAll();
  Press(kProfileEditWeightage);
  EXPECT_EQ(Reply(), "No Record Selected");
  // Index -1 applies LB_SETSEL to the whole list, here selecting both rows and further down
  // clearing them. An edit needs exactly one selected row.
  SendDlgItemMessage(window_, kProfiledScrips, LB_SETSEL, 1, -1);
  Press(kProfileEditWeightage);
  EXPECT_EQ(Reply(), "Multiple Record Selected");
  SendDlgItemMessage(window_, kProfiledScrips, LB_SETSEL, 0, -1);
  SendDlgItemMessage(window_, kProfiledScrips, LB_SETSEL, 1, 0);
  // The first scrip already has 25, so entering the same number is reported as no change.
  SetDlgItemText(window_, kProfileWeightage, "25");
  Press(kProfileEditWeightage);
  EXPECT_EQ(Reply(), "Weightage : Not changed");
  SetDlgItemText(window_, kProfileWeightage, "20");
  Press(kProfileEditWeightage);
  EXPECT_EQ(Reply(), "Weightage : Added Successfully");
  // The other scrip keeps its 75, so the total becomes 20 + 75 = 95 and is not brought back to
  // 100. The save below accepts such a total.
  EXPECT_EQ(GetDlgItemText(window_, kProfileTotalWeightage), "95.00");
  EXPECT_EQ(SaveAs("MYBKT1"), "a new basket created successfully");
  const BasketMasterRecord& made = *BasketAt(1);
  // A weighted basket stores its weightages in the odd entries, multiplied by 10000: 20 becomes
  // 200000 in entry 1 and 75 becomes 750000 in entry 3.
  EXPECT_EQ(uint16_t(made.UserWeighted), 1);
  EXPECT_EQ(int64_t(made.Entries[1].value), 200000);
  EXPECT_EQ(int64_t(made.Entries[3].value), 750000);
}

TEST_F(BasketProfileWindowTest, SystemBasketsCannotBeDeletedAndUserBasketsAre) {
  // The first basket is selected when the window is shown, so this press aims at the system
  // basket.
  Press(kProfileDeleteBasket);
  EXPECT_EQ(Reply(), "System defined baskets cannot be deleted!");
  EXPECT_FALSE(uint16_t(BasketAt(0)->Deleted));
  ProfileAll();
  SaveAs("MINE");
  SendDlgItemMessage(window_, kProfileBasketList, CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL alone does not notify the window, so the selection change is sent as well;
  // otherwise the deletion would still aim at basket 0.
  Press(MAKEWPARAM(kProfileBasketList, CBN_SELCHANGE));
  ASSERT_EQ(BasketProfileWindow().selectedBasket, 1);
  Press(kProfileDeleteBasket);
  // Deletion marks the record and takes it off the list, but the record keeps its place in the
  // table. The selection falls back to the first basket.
  EXPECT_TRUE(uint16_t(BasketAt(1)->Deleted));
  EXPECT_EQ(SendDlgItemMessage(window_, kProfileBasketList, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(BasketProfileWindow().selectedBasket, 0);
}

TEST_F(BasketProfileWindowTest, ARefilledListShowsTheTableAsItStandsNow) {
  BasketMasterRecord* downloaded = AppendBasket();
  downloaded->BasketId = downloaded->BaseBasketId = 8;
  std::strcpy(downloaded->Name, "SECOND");
  // Table and list disagree until the refill: the deleted basket is still listed and the appended
  // one is not.
  BasketAt(0)->Deleted = 1;
  RefillProfileBasketList();
  EXPECT_EQ(SendDlgItemMessage(window_, kProfileBasketList, CB_GETCOUNT, 0, 0), 1);
  // selectedBasket is a table index, not a list position: the remaining basket is at position 0 of
  // the list and at index 1 of the table.
  EXPECT_EQ(BasketProfileWindow().selectedBasket, 1);
}

TEST_F(BasketProfileWindowTest, TypedLettersSelectTheFirstBasketTheyBeginUntilASecondHasPassed) {
  // The clock moves only when the test advances it, so letters typed in one call count as typed
  // together however slowly the test runs.
  ScopedManualClock clock;
  ProfileAll();
  SaveAs("ABC");
  SaveAs("BXY");
  const Hwnd list = GetDlgItem(window_, kProfileBasketList);
  auto type = [&](const char* text) {
    // The characters go to the list control itself, where the typing is handled, and not to the
    // window.
    for (const char* c = text; *c; ++c) SendMessage(list, WM_CHAR, WParam(*c), 0);
    return BasketProfileWindow().selectedBasket;
  };
  // Lower-case letters find "ABC", so the comparison ignores case.
  EXPECT_EQ(type("ab"), 1);
  clock->Advance(std::chrono::milliseconds(1100));
  // Time passing is not enough: the timer's message has to be pumped before the typed letters are
  // forgotten. Without that, the "b" below would extend "ab" to "abb".
  PumpMessages();
  EXPECT_TRUE(BasketProfileWindow().typeAhead.empty());
  EXPECT_EQ(type("b"), 2);
  clock->Advance(std::chrono::milliseconds(1100));
  PumpMessages();
  BasketAt(1)->Deleted = 1;
  // With "ABC" removed from the list, "BXY" moves up to position 1 but stays at table index 2. The
  // final search for "BX" must give 2, so it has to translate positions into table indexes.
  SendDlgItemMessage(window_, kProfileBasketList, CB_DELETESTRING, 1, 0);
  EXPECT_EQ(type("f"), 0);
  // No time has passed since "f", so the letters join; when they match nothing, the selection
  // stays where it was.
  EXPECT_EQ(type("x"), 0);  // "FX" begins no basket
  clock->Advance(std::chrono::milliseconds(1100));
  PumpMessages();
  EXPECT_EQ(type("BX"), 2);
}

}  // namespace
