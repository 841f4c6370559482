// The buy-back orders window BUYBACKORDS ("Buy Back"): the host's buy-back
// buy orders of one equity scrip, quantity and rate. A scrip details window
// sends the query (StartBuyBackQuery) and shows the window; the reply (2040),
// the download records (2041) and the end record (2042) arrive as window
// messages from the host link's dispatchers, and the rows are listed when
// the end record's total agrees with what arrived. "&Refresh" asks again.
//
// A query that is never answered, or whose end never comes, would leave both
// buttons disabled for good: each query arms a wait (KDP_WAIT_BUYBACK_MS,
// 60 s) that ends it as a failed query.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"
#include "workstation/market/buyback/buy_back_rows.h"

inline constexpr int kBuyBackHeaderList = 2633;
inline constexpr int kBuyBackOrderList = 2634;
inline constexpr int kBuyBackRefreshButton = 2635;
// The details windows' button that starts a query.
inline constexpr int kDetailsBuyBackButton = 2632;

inline constexpr uint32_t kBuyBackReplyMessage = 2040;
inline constexpr uint32_t kBuyBackRecordMessage = 2041;
inline constexpr uint32_t kBuyBackEndMessage = 2042;
inline constexpr uintptr_t kBuyBackWaitTimer = 2636;

inline constexpr std::string_view kBuyBackPosition = "BUYBACKORDS";
inline constexpr std::string_view kBuyBackSlotsFullText = "Can not send Buy Bach Query,All slots full.";

struct BuyBackHooks {
  // The current scrip details window (the status window of the query, the
  // owner of its boxes and the holder of the "&BuyBack" button); 0: none.
  NamedHook<platform::Hwnd()> detailsWindow{"BuyBackHooks::detailsWindow"};
  // The market watch's text colour of the colour profile in effect.
  NamedHook<platform::ColorRef()> textColour{"BuyBackHooks::textColour"};
  DefaultingHook<int(platform::Hwnd, std::string_view text, std::string_view caption, uint32_t type)>
      showBox;  // empty: the platform's message box
};

struct BuyBackWindowState {
  BuyBackHooks hooks;
  platform::Hwnd window = 0;
  BuyBackRows rows;
  int32_t scrip = -1;       // scrip master index of the scrip queried
  bool waiting = false;     // a query is out: its reply, records or end still to come
  int charWidth = 8;        // u, the dialog font's average character width
  platform::HBrush whiteBrush = 0;
};

BuyBackWindowState& BuyBackWindow();
void ResetBuyBackWindow();

extern const platform::DialogTemplate BUYBACKORDS;

// Creates the window hidden, owned by the main window; 0 when it could not be made.
platform::Hwnd CreateBuyBackWindow(platform::Hwnd mainWindow);
intptr_t BuyBackDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// Sends the 2204 query of the scrip (status window: the current details
// window); on success the rows start again and the wait is armed. On a full
// request mapping: "Can not send Buy Bach Query,All slots full." and false.
bool SendBuyBackQuery(int32_t scripIndex);
// The details windows' "&BuyBack" for `scripIndex`: equity scrips only
// ("BuyBack Only Allowed for Equity Scrip" otherwise); when the query went,
// both buttons are disabled, the scrip recorded, the caption set to
// "Buy Back for <id>[<code>]" and the window shown.
void StartBuyBackQuery(platform::Hwnd detailsWindow, int32_t scripIndex);
