// The auction windows' shared state: their handles, the offer entry's
// working fields, the change's working fields and the request in flight.
#pragma once

#include <cstdint>
#include <string>

#include "common/named_hook.h"
#include "platform/window/window.h"

// What the auction windows ask of windows other subsystems own.
struct AuctionWindowHooks {
  // The touchline given back to its first market-watch page with its selector enabled.
  NamedHook<void()> giveTouchlineBack{"AuctionWindowHooks::giveTouchlineBack"};
  // The touchline showing the auction market: emptied, back to its first page and hidden, waiting for the auction again.
  NamedHook<void()> resetTouchlineAuction{"AuctionWindowHooks::resetTouchlineAuction"};
  // The touchline shows the auction market it waited for.
  NamedHook<void()> showAuctionView{"AuctionWindowHooks::showAuctionView"};
  // The auction scrip of the touchline's focused and selected auction row, or -1.
  NamedHook<int32_t()> touchlineAuctionScrip{"AuctionWindowHooks::touchlineAuctionScrip"};
  // The auction trade view, made (as the main window's child, answers reaching it) when it is not yet.
  NamedHook<platform::Hwnd()> tradeView{"AuctionWindowHooks::tradeView"};
  // The report server's page at `pathAndQuery` offered to the user.
  NamedHook<void(const std::string& pathAndQuery)> openReportPage{"AuctionWindowHooks::openReportPage"};
};

// The main toolbar's auction buttons: offer entry, pending offers, batch entry.
inline constexpr int kOfferEntryButton = 1432, kPendingButton = 1433, kBatchButton = 1434;

enum AuctionTarget { kTargetNone = -1, kTargetOfferEntry = 0, kTargetBatchEntry = 1, kTargetPendingOffers = 2 };

struct AuctionWindowsShared {
  AuctionWindowHooks hooks;
  platform::Hwnd mainWindow = 0;
  platform::Hwnd offerEntry = 0;
  platform::Hwnd pendingOffers = 0;
  platform::Hwnd batchEntry = 0;
  platform::Hwnd downloadWindow = 0;  // AUCDWN while it exists
  AuctionTarget TargetAuctionWindow = kTargetNone;  // the window the caller of the start wants shown
  // The change's working fields.
  int32_t modifyQuantity = 0;
  int64_t modifyRate = 0;
  std::string modifyClient;
  int32_t modifySlot = -1;
  // The slot of the last add or modify sent (a failure notice finds its offer by it).
  int32_t lastRequestSlot = -1;
  bool tradesDownloaded = false;  // the pending offers' trades-downloaded mark (set by the trade view)
  bool firstShow = true;
  int32_t pendingReceived = 0;
  bool batchSubmitAbort = false;
};
AuctionWindowsShared& AuctionShared();

// The administrator (user type 0 with trader 0 or 200) and user type 5 get no offer buttons.
bool AuctionOffersAllowed();
// Marks the workspace-restore step done.
void AuctionRestoreStepDone();
