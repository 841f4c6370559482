// What the basket entry and basket profile windows' files share: their beeps,
// a message to one of their controls, and the profile window's status line.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/beep.h"
#include "platform/window/message_loop.h"
#include "workstation/orderkinds/basket/basket_table.h"

inline void BasketBeeps(int count) {
  for (int i = 0; i < count; ++i) platform::MessageBeep(0xFFFFFFFF);
}

inline platform::LResult SendBasketControl(platform::Hwnd dialog, int id, uint32_t message, platform::WParam wParam = 0,
                                           platform::LParam lParam = 0) {
  return platform::SendDlgItemMessage(dialog, id, message, wParam, lParam);
}

inline void ShowBasketProfileStatus(std::string_view text) { Baskets().hooks.profileStatus(text); }
