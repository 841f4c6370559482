// What the trader does with the market watch's rows and what the window
// saves: Page Up / Page Down refresh the page from the host (watch_queries.h),
// Insert and Delete add and remove scrips of the profile, a column click
// sorts (sort.h), a double click or Enter opens the row's details, a click
// passes the row's scrip to the order windows, the hidden "&Derv" (8083) and
// "&-" (9031) open the derivative chain and the offer entry, and the system
// menu's "S&ave..." (143) writes the saved touchline file and "Save &Profile.."
// (2966) the active profile.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "common/named_hook.h"
#include "platform/kernel/message.h"

inline constexpr uint32_t kTouchlineSaveCommand = 143;
inline constexpr uint32_t kTouchlineSaveProfileCommand = 2966;
inline constexpr int kTouchlineDervButton = 8083;
inline constexpr int kTouchlineOfferButton = 9031;

// The windows the row actions open or feed, and what the saved file reads.
struct RowActionHooks {
  // Insert: the add-scrip dialog TLSCRIPID, given the " Scrip ID" column's position.
  NamedHook<void(int scripIdColumn)> openAddScripDialog{"RowActionHooks::openAddScripDialog"};
  // Delete: the scrip of list row `row` out of the active profile.
  NamedHook<void(int row, int32_t index)> removeScripFromProfile{"RowActionHooks::removeScripFromProfile"};
  // Double click / Enter: the scrip details window shows scrip `index` and asks for its picture.
  NamedHook<void(int32_t index)> openScripDetails{"RowActionHooks::openScripDetails"};
  // Click: the scrip goes to the order entry, fast order entry, option calculator and scrip help.
  NamedHook<void(int32_t index)> passScripToOrderWindows{"RowActionHooks::passScripToOrderWindows"};
  // 8083: the derivative chain of scrip `index` (wParam 1 for segment 'X').
  NamedHook<void(int32_t index, bool currency)> openDerivativeChain{"RowActionHooks::openDerivativeChain"};
  // The auction view's double click and click, and 9031.
  NamedHook<void(int32_t auctionIndex)> openAuctionDetails{"RowActionHooks::openAuctionDetails"};
  NamedHook<void(int32_t auctionIndex, bool showOfferEntry)> fillOfferEntry{"RowActionHooks::fillOfferEntry"};
  // "Save &Profile..": the profiling window and the column profile page follow the saved profile.
  NamedHook<void()> profileSaved{"RowActionHooks::profileSaved"};
  // The saved file's first line: the trading date (day, month, four-digit
  // year), the exchange clock (hour, minute) and the MORVAL index in hundredths.
  NamedHook<std::array<int, 3>()> tradingDate{"RowActionHooks::tradingDate"};
  NamedHook<std::pair<int, int>()> exchangeClock{"RowActionHooks::exchangeClock"};
  NamedHook<int32_t()> morvalIndex{"RowActionHooks::morvalIndex"};
};
RowActionHooks& RowActions();

// The window's share of the row actions and the host replies: nullopt when
// `message` is not one of them (the window's own handling goes on).
std::optional<intptr_t> HandleTouchlineRowMessage(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                                  platform::LParam lParam);

// Page Up (false) or Page Down (true) on the list.
void RefreshTouchlinePage(bool down);
// The page start of Page Up / Page Down for focused row `focused`, `visible`
// rows and `total` rows to page over.
int TouchlinePageStart(bool down, int focused, int visible, int total);

// The saved touchline file's text for the rows of the list on show.
std::string TouchlineSaveText();
// "S&ave...": true when the file was written and closed whole.
bool SaveTouchlineFile();
void SaveTouchlineProfile();
