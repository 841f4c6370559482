// What the Common Order Entry window (COMMONORDERENTRY) asks of order entry:
// reading its fields into the order being built, and the checks before the
// order is created. Only that window calls them.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"

// Controls of COMMONORDERENTRY read here.
inline constexpr int kCommonRateEdit = 1786;
inline constexpr int kCommonTotalQtyEdit = 1885;
inline constexpr int kCommonRevealedQtyEdit = 1827;
inline constexpr int kCommonClientIdEdit = 1781;
inline constexpr int kCommonContractsEdit = 1782;
inline constexpr int kCommonClientTypeCombo = 1780;
inline constexpr int kCommonRetentionCombo = 1779;
inline constexpr int kCommonBuyBox = 1775;
inline constexpr int kCommonSellBox = 1776;
inline constexpr int kCommonScripCombo = 1773;
inline constexpr int kCommonStatusLine = 77;

// Fills OrderEntryFields().common from the window.
void ReadCommonOrderFields(platform::Hwnd window);
// 1 valid, 0 refused (the text is in the status line).
int ValidateCommonOrder(platform::Hwnd window, int32_t index, int scripChoiceControl);
