// The auction details window (AUCTIONDETAILS, "Auc Det "): one auction
// scrip's market picture from the auction touchline rows, asked of the host
// (2222) when no broadcast has covered it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"

inline constexpr int kDetailsScripId = 9021, kDetailsScripCode = 9022, kDetailsBestOffers = 9011,
                     kDetailsLowest = 9014, kDetailsPremium = 9013, kDetailsLtp = 9012, kDetailsFloor = 9017,
                     kDetailsCeiling = 9018, kDetailsTotalQty = 9015, kDetailsAuctionQty = 9016,
                     kDetailsRefresh = 9019, kDetailsResearch = 9020, kDetailsToOfferEntry = 9031;
inline constexpr uint32_t kAuctionPictureReplyMessage = 4024, kShownAuctionScripMessage = 4025;

platform::Hwnd CreateAuctionDetailsDialog(platform::Hwnd mainWindow);
// Shows auction scrip `index` (its caption, best offers and figures).
void ShowAuctionDetailsOf(int32_t index);
// The window and its lists filled with the auction scrips (the offer entry's message 1628).
void FillAuctionDetailsLists();
void ClearAuctionDetails();
// The Refresh of this window and of the offer entry: the picture of `index` asked for
// (unless a broadcast keeps it), shown, the window brought up.
void RefreshAuctionDetailsFor(int32_t index);
// The main window's repaint tick: the shown scrip again when a broadcast changed it.
void RefreshAuctionDetailsOnTick();
// "/kdpreports/Tavrenal.aspx?sc=%ld&memid=%ld&trdid=%ld".
std::string AuctionResearchPath(int32_t scripCode, int32_t member, int32_t trader);
