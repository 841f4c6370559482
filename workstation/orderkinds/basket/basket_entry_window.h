// "Basket Entry" (template BASKETENTRY): the trader picks a basket, buy or
// sell, the units or the rupee value, the protection and the client, and
// Add builds and sends the basket's scrip orders. It is the receiver of
// every basket host message (2005 to 2008, 2011, 2012, 2157) and of the
// pending book's answers to its orders (AM_BASKET_ORDER_REPLY).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/window.h"
#include "platform/window/dialog_template.h"

inline constexpr int kBasketIdList = 2539;
inline constexpr int kBasketMultiplier = 2532;
inline constexpr int kBasketWeightageText = 1845;
inline constexpr int kBasketValue = 2533;
inline constexpr int kBasketBuy = 2534;
inline constexpr int kBasketSell = 2535;
inline constexpr int kBasketQty = 2536;
inline constexpr int kBasketProtection = 2537;
inline constexpr int kBasketRetainProtection = 2582;
inline constexpr int kBasketClientId = 2548;
inline constexpr int kBasketRetainClient = 2543;
inline constexpr int kBasketClientType = 2531;
inline constexpr int kBasketRetainClientType = 2540;
inline constexpr int kBasketAdd = 2541;
inline constexpr int kBasketStatus = 2565;
inline constexpr int kBasketDelete = 2544;
inline constexpr int kBasketRefresh = 2547;

struct BasketEntryHooks {
  // The trader holds all rights or the basket right.
  NamedHook<bool()> basketAllowed{"BasketEntryHooks::basketAllowed"};
  // The default market protection text of the order-entry settings.
  NamedHook<std::string()> defaultProtection{"BasketEntryHooks::defaultProtection"};
  // ReadClientId and the short client list (mode 27): the complete client id, or false after its text.
  NamedHook<bool(platform::Hwnd window, std::string_view clientType, std::string& clientId)> readClient{
      "BasketEntryHooks::readClient"};
  // The main toolbar's basket entry button checked (shown) or released.
  NamedHook<void(bool shown)> toolbarButton{"BasketEntryHooks::toolbarButton"};
  // The workstation's location id.
  NamedHook<int64_t()> locationId{"BasketEntryHooks::locationId"};
};

inline constexpr uintptr_t kBasketTypeAheadTimer = 9060;

struct BasketEntryState {
  BasketEntryHooks hooks;
  platform::Hwnd window = 0;
  std::string typeAhead;  // at most 8 characters, emptied by timer 9060
  platform::WndProc basketListProc = nullptr;
  bool systemBasketsLoaded = false;
  double exactQuantity = 0;  // from a typed value; used while the Qty text shows it to two decimals
  float protection = 0;
  std::string clientTypeText = "CLIENT";
};
BasketEntryState& BasketEntryWindow();
void ResetBasketEntryWindow();

extern const platform::DialogTemplate BASKETENTRY;
platform::Hwnd CreateBasketEntryWindow(platform::Hwnd mainWindow);
intptr_t BasketEntryProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// The Basket ID list's type-ahead: characters collect (timer 9060 empties them)
// and the first basket whose name begins with them is selected.
platform::LResult BasketIdTypeAheadProc(platform::Hwnd list, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);
// The basket at a table index added to / removed from the Basket ID list; true when added.
bool AddBasketToEntryList(int32_t index);
void RemoveBasketFromEntryList(int32_t index);
// The list's first basket selected and shown (its selection change).
void SelectFirstEntryBasket();
// The entry's checks before a basket is built; 1 taken (BasketBuild().entry filled), 0 refused.
int ValidateBasketEntry(platform::Hwnd dialog);
