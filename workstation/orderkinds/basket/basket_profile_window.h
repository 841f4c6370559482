// "PROFILE YOUR BASKETS" (template BASKETPROFILE): the trader copies scrips of
// a system or user basket into a profiled list, gives them weightages or keeps
// their market-value shares, names the new basket and saves it into the
// BasketTable; user baskets can be deleted. It also loads the user baskets
// when Basket Entry has loaded the system baskets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "platform/window/window.h"
#include "workstation/orderkinds/basket/basket_weights.h"

inline constexpr int kProfileBasketList = 2572;
inline constexpr int kProfileBasketStatus = 2546;
inline constexpr int kProfileBasketScrips = 2580;
inline constexpr int kProfiledScrips = 2581;
inline constexpr int kProfileHeader = 2573;
inline constexpr int kProfileDeleteBasket = 2576;
inline constexpr int kProfileAddScrips = 2574;
inline constexpr int kProfileSelectAll = 421;
inline constexpr int kProfileRemove = 1003;
inline constexpr int kProfileRemoveAll = 1004;
inline constexpr int kProfileSaveBasket = 2577;
inline constexpr int kProfileClose = 75;
inline constexpr int kProfileWeightage = 2647;
inline constexpr int kProfileEditWeightage = 2646;
inline constexpr int kProfileTotalWeightage = 1757;
inline constexpr int kProfileBasketName = 2579;
inline constexpr int kProfileReply = 909;

inline constexpr uintptr_t kProfileTypeAheadTimer = 9061;

struct BasketProfileHooks {
  // The main toolbar's basket profile button checked (shown) or unchecked and enabled.
  NamedHook<void(bool shown)> toolbarButton{"BasketProfileHooks::toolbarButton"};
};

struct BasketProfileState {
  BasketProfileHooks hooks;
  platform::Hwnd window = 0;
  int32_t selectedBasket = -1;  // table index
  int32_t selectedPosition = -1;
  bool weighted = false;
  int columnUnit = 15 * 6;  // W: 15 average characters of the dialog's font
  std::string typeAhead;    // at most 8 characters, emptied by timer 9061
  platform::WndProc basketListProc = nullptr;
  BasketWeights weights;
};
BasketProfileState& BasketProfileWindow();
void ResetBasketProfileWindow();

extern const platform::DialogTemplate BASKETPROFILE;
platform::Hwnd CreateBasketProfileWindow(platform::Hwnd mainWindow);
intptr_t BasketProfileProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// The basket list's type-ahead: typed characters collect (timer 9061 empties
// them) and the first basket whose name begins with them is selected.
platform::LResult BasketProfileTypeAheadProc(platform::Hwnd list, uint32_t message, platform::WParam wParam,
                                             platform::LParam lParam);
// The basket list filled again from the table (after the host's basket master download), the first shown.
void RefillProfileBasketList();
// The profiled scrips' entry indices in list order.
std::vector<int32_t> ProfiledEntries(platform::Hwnd dialog);
