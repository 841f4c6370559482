// The type-ahead of the two basket lists (Basket Entry's and the profile's):
// typed characters collect upper-cased in a buffer of at most 8, the first
// starts a one-second timer on the list whose expiry empties it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/message.h"

inline constexpr size_t kBasketTypeAheadMost = 8;

// A typed character appended; false when the buffer was full (the character is dropped).
bool AddTypeAheadCharacter(std::string& buffer, platform::Hwnd list, uintptr_t timer, platform::WParam character);
// The timer's expiry: the buffer emptied and the timer stopped.
void EndBasketTypeAhead(std::string& buffer, platform::Hwnd list, uintptr_t timer);
// The combo box item whose data is the table index selected; false when none is.
bool SelectBasketItem(platform::Hwnd list, int32_t index);
