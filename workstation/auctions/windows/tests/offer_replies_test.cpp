// The host's answers to the offer requests as "Pending Auction Offers" takes
// them (add 1629, cancel 1630, modify 1631): each moves its offer slot on,
// fills or empties the list and the reply lines and enables the buttons; an
// answer naming a slot beyond the prepared ones or in another state changes
// nothing. The typing aids of the offer entry's scrip lists and the column
// arrows of the pending offers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/auction_messages.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/auctions/offers_table.h"
#include "workstation/auctions/windows/auction_list_aids.h"
#include "workstation/auctions/windows/auction_windows_state.h"
#include "workstation/auctions/windows/offer_entry_window.h"
#include "workstation/auctions/windows/pending_offers_window.h"

using namespace platform;

namespace {

constexpr uint16_t kFree = 0, kPending = 1, kAddSent = 2, kCancelSent = 3, kModifySent = 4, kBatchAddSent = 59;
constexpr uint32_t kAddReply = 1629, kCancelReply = 1630, kModifyReply = 1631;

class OfferRepliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAuctionTables();
    AuctionTablesState& a = AuctionTables();
    for (int i = 0; i < 3; ++i) {
      AuctionScripRecord r;
      r.scripId = "AUC10" + std::to_string(i) + "     ";
      r.scripCode = 500100 + i;
      r.tradingUnit = 1;
      r.tickSize = 5;
      r.closingRate = 10000;
      r.ceilingRate = 20000;
      r.auctionQuantity = 1000;
      a.scrips.push_back(r);
    }
    a.Index();
    a.touchlines.resize(a.scrips.size());
    Offers() = OffersTable{};
    ASSERT_TRUE(AllocOffersTable(Offers()));
    InitOfferSlots(Offers(), 0);
    offerEntry_ = CreateOfferWindows(0);
    ASSERT_TRUE(offerEntry_);
    pending_ = AuctionShared().pendingOffers;
    ASSERT_TRUE(pending_);
    AuctionShared().tradesDownloaded = true;
  }
  void TearDown() override {
    for (Hwnd w : {pending_, offerEntry_})
      if (w && IsWindow(w)) DestroyWindow(w);
    Offers() = OffersTable{};
    ResetAuctionTables();
  }
  ListView List() const { return ListView(GetDlgItem(pending_, kPendingList)); }
  std::string Text(Hwnd w, int id) const { return GetDlgItemText(w, id); }

  Hwnd offerEntry_ = 0, pending_ = 0;
};

TEST_F(OfferRepliesTest, EachAnswerMovesItsSlotAndItsRow) {
  struct Case {
    const char* name;
    uint32_t message;
    WParam handedAs;
    uint16_t replySlot;
    int16_t status;
    uint16_t before, after;
    int32_t quantity;  // of the slot after (a freed slot keeps its figures)
    const char* reply;  // the line the answer writes (offer entry for adds, pending offers otherwise)
    int rows;
  } cases[] = {
      {"add accepted", kAddReply, ipc::AM_REPLY_READY, 0, 0, kAddSent, kPending, 100, "Offer Accepted", 1},
      {"batch add accepted", kAddReply, ipc::AM_REPLY_READY, 0, -1, kBatchAddSent, kPending, 100, "Offer Accepted", 1},
      {"add refused", kAddReply, ipc::AM_REPLY_READY, 0, 16, kAddSent, kFree, 100, "Offer Rate Out Of Range", 0},
      {"add failed", kAddReply, ipc::AM_REQUEST_FAILED, 0, 0, kAddSent, kFree, 100, "Operation Failed", 0},
      {"add beyond the prepared slots", kAddReply, ipc::AM_REPLY_READY, 600, 0, kAddSent, kAddSent, 100, "", 0},
      {"add of a slot not sent", kAddReply, ipc::AM_REPLY_READY, 0, 0, kPending, kPending, 100, "", 1},
      {"modify accepted", kModifyReply, ipc::AM_REPLY_READY, 0, 0, kModifySent, kPending, 200, "Offer Modified", 1},
      {"modify -265", kModifyReply, ipc::AM_REPLY_READY, 0, -265, kModifySent, kModifySent, 100, "Offer Modified", 0},
      {"modify refused", kModifyReply, ipc::AM_REPLY_READY, 0, 17, kModifySent, kPending, 100, "Offer not found", 1},
      {"modify failed", kModifyReply, ipc::AM_REQUEST_FAILED, 0, 0, kModifySent, kPending, 100, "Operation Failed", 1},
      {"cancel accepted", kCancelReply, ipc::AM_REPLY_READY, 0, 0, kCancelSent, kFree, 100, "Deleted", 0},
      {"cancel refused", kCancelReply, ipc::AM_REPLY_READY, 0, 17, kCancelSent, kPending, 100, "Offer not found", 1},
      {"cancel failed", kCancelReply, ipc::AM_REQUEST_FAILED, 0, 0, kCancelSent, kPending, 100, "Operation Failed", 1},
      {"cancel beyond the prepared slots", kCancelReply, ipc::AM_REPLY_READY, 600, 0, kCancelSent, kCancelSent, 100, "",
       1},
  };
  const char* texts[] = {"Offer Accepted", "Offer Accepted", "Offer Rate Out Of Range", "", "", "",
                         "Offer Modified", "Offer Modified", "Offer not found", "", "Offer Cancelled",
                         "Offer not found", "", ""};
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.name);
    // The offer stands (listed) and its request is in flight.
    InitOfferSlots(Offers(), 0);
    OfferSlot& o = Offers().slots[0];
    o.scripCode = 500100;
    o.auctionScrip = 0;
    o.quantity = 100;
    o.rate = 10000;
    o.clientId = "CL01";
    o.offerId = c.before == kAddSent || c.before == kBatchAddSent ? 0 : 5001;
    o.status = kPending;
    if (IsWindowVisible(pending_)) SendMessage(pending_, ipc::AM_SHOW_HIDE, 0, 0);
    SetDlgItemText(pending_, kPendingScripFilter, "");
    SendMessage(pending_, ipc::AM_SHOW_HIDE, 0, 0);  // shown afresh: the pending offers listed
    if (c.before == kAddSent || c.before == kBatchAddSent) List().DeleteAllItems();
    Offers().saved = o;
    AuctionShared().modifyQuantity = 200;
    AuctionShared().modifyRate = 10500;
    AuctionShared().modifyClient = "CL01";
    AuctionShared().lastRequestSlot = 0;
    o.status = c.before;
    SetOfferEntryReply("");
    SetDlgItemText(pending_, kPendingReply, "");
    EnableOfferButtons(false);

    protocol::AuctionOfferReply r{};
    r.code = int32_t(c.message == kAddReply ? 10001 : c.message == kCancelReply ? 10003 : 10002);
    r.slot = c.replySlot;
    r.status = c.status;
    r.offerId = 6001;
    r.time[0] = 10, r.time[1] = 15;
    std::strncpy(r.text, texts[n], sizeof r.text - 1);
    SendMessage(pending_, c.message, c.handedAs, c.handedAs == ipc::AM_REPLY_READY ? LParam(&r) : 0);

    EXPECT_EQ(o.status, c.after);
    EXPECT_EQ(o.quantity, c.quantity);
    EXPECT_EQ(Text(c.message == kAddReply ? offerEntry_ : pending_, c.message == kAddReply ? kOfferReply : kPendingReply),
              c.reply);
    EXPECT_EQ(List().ItemCount(), c.rows);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(offerEntry_, kOfferAdd)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(pending_, kPendingChange)));
    if (c.after == kPending && c.before == kAddSent) {
      EXPECT_EQ(o.offerId, 6001);
      EXPECT_EQ(o.time[0], 10);
    }
  }
}

TEST_F(OfferRepliesTest, TypedCharactersChooseTheScripAndTheHeaderShowsTheSort) {
  SendMessage(offerEntry_, 1628, 0, 0);  // prepared: both lists filled
  const ComboBox ids(GetDlgItem(offerEntry_, kOfferScripIdList)), codes(GetDlgItem(offerEntry_, kOfferScripCodeList));
  ASSERT_EQ(ids.Count(), 3);
  // Characters reach the window, never the list: "AUC102" is found by its id.
  for (char c : std::string("auc102")) SendMessage(ids.Handle(), WM_CHAR, WParam(c), 0);
  EXPECT_EQ(ids.CurSel(), 2);
  EXPECT_EQ(codes.CurSel(), 2);
  EXPECT_EQ(Text(offerEntry_, kOfferScripName), "");  // the sample scrips have no name
  // The timer empties the prefix: "1" alone goes to the code list with "5L:" on.
  SendMessage(offerEntry_, WM_TIMER, 1250, 0);
  CheckDlgButton(offerEntry_, kOfferFiveLakh, BST_CHECKED);
  for (char c : std::string("101")) SendMessage(codes.Handle(), WM_CHAR, WParam(c), 0);
  EXPECT_EQ(codes.CurSel(), 1);  // 500,101
  EXPECT_EQ(ids.CurSel(), 1);

  // The pending offers: a click on a header sorts and shows its arrow alone.
  for (int i = 0; i < 2; ++i) {
    OfferSlot& o = Offers().slots[size_t(i)];
    o = OfferSlot{};
    o.scripCode = 500100 + i;
    o.auctionScrip = i;
    o.rate = 10000 + 100 * i;
    o.quantity = 10;
    o.status = kPending;
  }
  SendMessage(pending_, ipc::AM_SHOW_HIDE, 0, 0);
  ASSERT_EQ(List().ItemCount(), 2);
  auto click = [&](int column) {
    NmListView n{};
    n.hdr.hwndFrom = List().Handle();
    n.hdr.idFrom = kPendingList;
    n.hdr.code = LVN_COLUMNCLICK;
    n.iSubItem = column;
    SendMessage(pending_, WM_NOTIFY, kPendingList, LParam(&n));
  };
  struct Click {
    int column;
    int arrow;
    int firstRate;  // of the first row after the click
  } clicks[] = {{1, kDownColumnArrow, 10100}, {1, kUpColumnArrow, 10000}, {4, kUpColumnArrow, 10000}};
  for (const Click& k : clicks) {
    click(k.column);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(List().HeaderImage(c), c == k.column ? k.arrow : kNoColumnArrow) << c;
    EXPECT_EQ(Offers().slots[size_t(List().ItemData(0))].rate, k.firstRate) << k.column;
  }
}

}  // namespace
