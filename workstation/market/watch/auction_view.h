// The market watch's auction view: one row per auction scrip with the
// auction columns (ids 22 to 30), chosen by "Auction" in the markets combo.
// The auction market is asked for first; this version has none, so the ask
// fails and the window goes back to MW # 1 and "- Markets -".
#pragma once

// The "Auction" item of the markets combo (8103).
void ChooseAuctionMarket();
// The auction rows and columns, when auction scrips are held (else the
// markets combo returns to "- Markets -").
void ShowAuctionTouchline();
// Before a markets view after the auction view: the saved columns back.
void LeaveAuctionColumns();
// The answers the auction side gives the window (set when the window is made).
void WireAuctionAnswers();
