// The pending list as the trader works it: the colours of its rows, its
// keyboard (the modify panel and the footer follow the focused row as on a
// click), the market picture of a row's scrip on Enter or a double click,
// the "TLSel" scrip filter taken from the market watch when the window is
// shown, and the layout of the window on resizing with the modify panel
// collapsed or expanded.
#pragma once

#include <cstdint>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/controls/listview.h"
#include "platform/window/gdi.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/orders/book/order_record.h"

inline constexpr int kPendingTlSelCheck = 2684;
inline constexpr int kPendingFiveLakhCheck = 9375;
inline constexpr int kPendingCollapseButton = 9368;
inline constexpr int kPendingExpandButton = 9374;
inline constexpr int kPendingModifyGroup = 9378;
inline constexpr int kPendingFooterScripLabel = 9380;
inline constexpr int kPendingFooterBuyLabel = 9381;
inline constexpr int kPendingFooterSellLabel = 9382;
// Row 1 of the colour profile: "Pending Order".
inline constexpr int kPendingColourRow = 1;
inline constexpr platform::ColorRef kPendingSpreadOrderColour = platform::RGB(38, 187, 128);

// The "Pending Order" colours, in the colour profile's element order.
struct PendingRowColours {
  platform::ColorRef background = platform::RGB(255, 255, 255);
  platform::ColorRef buy = 0;
  platform::ColorRef sell = 0;
  platform::ColorRef stopLossBuy = 0;
  platform::ColorRef stopLossSell = 0;
  platform::ColorRef modifiedBuy = 0;
  platform::ColorRef modifiedSell = 0;
};

// What the list reaches outside the order books.
struct PendingListLinks {
  // The colour profile the colours are read from at every paint (so 1980 only repaints).
  const ProfileMasterState* profiles = nullptr;
  // Fills and shows the market picture of a scrip and asks the host for it.
  NamedHook<void(int32_t scripIndex)> openMarketPicture{"PendingListLinks::openMarketPicture"};
  // The market watch, when visible in its normal view: the scrip of its focused, selected row; -1 none.
  NamedHook<int32_t()> watchFocusedScrip{"PendingListLinks::watchFocusedScrip"};
  // The market watch, when visible in its second view: its row count; -1 otherwise.
  NamedHook<int()> watchSecondViewRows{"PendingListLinks::watchSecondViewRows"};
};
PendingListLinks& PendingLinks();

PendingRowColours PendingColoursNow();
// The text colour of an order's row.
platform::ColorRef PendingRowTextColour(const OrderRecord& order, const PendingRowColours& colours);
// The list's custom draw: every cell takes the pending background and its row's text colour.
platform::LResult DrawPendingOrderRow(platform::NmLvCustomDraw& draw);

// Placed in front of the list's own procedure.
platform::LResult PendingListKeyProc(platform::Hwnd list, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);
void InstallPendingListKeyProc(platform::Hwnd list);

// Enter on the list or a double click: the market picture of the selected row's scrip.
void OpenPendingMarketPicture();
// Before the hidden window is shown: the "TLSel" scrip filter.
void ApplyTlSelFilter();
// After the window is shown or hidden: the row focus and the footer.
void FocusPendingRowAfterToggle();

void PendingResize(platform::Hwnd dialog, int width, int height);
// The panel's own layouts (the resize rule): the list and the panel's controls only.
void CollapseModifyPanel(platform::Hwnd dialog);
void ExpandModifyPanel(platform::Hwnd dialog, int listWidth);
// The "&M" buttons: the footer laid out under the list, the window 350 (expanded) or 252 (collapsed) high.
void PendingExpandCommand(platform::Hwnd dialog);
void PendingCollapseCommand(platform::Hwnd dialog);
bool PendingPanelCollapsed();
void ResetPendingLayout();
