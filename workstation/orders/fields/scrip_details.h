// What the order entry window shows beside the order fields: the scrip's
// details, the best buy / best sell line, the trader's position in it, the
// reset of the order fields, an existing order copied into them, and the
// type-ahead of the scrip id and scrip code combos.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/message.h"
#include "platform/window/window.h"

void ShowOrderEntryScripDetails(platform::Hwnd window, int32_t index, int fillRate);
int ShowOrderEntryNetPosition(platform::Hwnd window, int32_t index);
int ShowOrderEntryBestRates(platform::Hwnd window, int32_t index);
// Writes the default rate of the checked side into 177 (nothing with no side).
void FillOrderEntryRate(platform::Hwnd window, int32_t index);
// The order entry's fields after an order went or was given up: quantities,
// rate, side and minimum fill cleared, the client and its type unless the
// segment's retain boxes keep them, the default market protection.
void ClearOrderEntryFields(platform::Hwnd window);
// The fields reset before a returned order is shown in them (the same reset).
inline void ResetOrderEntryFields(platform::Hwnd window) { ClearOrderEntryFields(window); }

// The values of an order that the returned orders window copies back.
struct OrderShownInEntry {
  int32_t scripIndex = -1;
  int32_t rate = 0;
  int32_t pendingQty = 0;
  int32_t revealedQty = 0;
  std::string clientId;  // at most 11 characters are shown
  uint16_t retention = 2;
  uint16_t clientType = 30;
  char side = 'B';
};
void ShowOrderInOrderEntry(platform::Hwnd window, const OrderShownInEntry& order);
// The same for the order at an index of the order table (nothing outside it).
void ShowOrderInOrderEntry(platform::Hwnd window, int32_t orderIndex);

// The subclass of the scrip id and scrip code combos; InstallScripComboTypeAhead
// puts it in front of a combo's own procedure.
platform::LResult ScripComboTypeAheadProc(platform::Hwnd combo, uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam);
void InstallScripComboTypeAhead(platform::Hwnd combo);
