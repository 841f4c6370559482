/*
 * Collects typed characters into a buffer the caller passes in and selects a combo box item by its
 * stored table index, keeping no state of its own.
 */
#include "workstation/orderkinds/basket/basket_type_ahead.h"

#include <cctype>

#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"

using namespace platform;

bool AddTypeAheadCharacter(std::string& buffer, Hwnd list, uintptr_t timer, WParam character) {
  if (buffer.size() >= kBasketTypeAheadMost) return false;
  // Later characters do not restart the timer, so the whole text has to be typed within a second
  // of its first character.
  if (buffer.empty()) SetTimer(list, timer, 1000, nullptr);
  buffer.push_back(char(std::toupper(int(character & 0xFF))));
  return true;
}

void EndBasketTypeAhead(std::string& buffer, Hwnd list, uintptr_t timer) {
  KillTimer(list, timer);
  buffer.clear();
}

bool SelectBasketItem(Hwnd list, int32_t index) {
  const LResult items = SendMessage(list, CB_GETCOUNT, 0, 0);
  for (LResult item = 0; item < items; ++item) {
    if (int32_t(SendMessage(list, CB_GETITEMDATA, WParam(item), 0)) != index) continue;
    SendMessage(list, CB_SETCURSEL, WParam(item), 0);
    return true;
  }
  return false;
}
