/*
 * Fills the shared row action hooks so that the watch's rows reach the add-scrip dialog, the
 * profile removal and the auction windows.
 */
#include "workstation/shell/program/wire_watch_lists.h"

#include "workstation/auctions/auction_market.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/watch_profiles.h"

void WireWatchLists() {
  RowActionHooks& actions = RowActions();
  actions.openAddScripDialog = [](int scripIdColumn) { OpenAddScripDialog(scripIdColumn); };
  actions.removeScripFromProfile = [](int row, int32_t) { RemoveScripFromProfile(row); };
  // The auction view's rows go to the auction side's details and offer entry.
  actions.openAuctionDetails = [](int32_t auctionIndex) {
    // The details window is created first, then told which auction to show.
    CreateAuctionDetailsWindow();
    ShowAuctionDetails(auctionIndex);
  };
  actions.fillOfferEntry = [](int32_t auctionIndex, bool) { PassScripToOfferEntry(auctionIndex); };
}
