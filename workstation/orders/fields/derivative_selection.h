// The derivative field set's choice of a contract by instrument type,
// underlying, expiry and strike, with the default contract of an underlying
// (its future, or the option nearest the money).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/controls/common.h"

// The underlying code of the default index ("VMX") for 'I', of the first
// stock underlying otherwise; -1 when none.
int32_t DefaultUnderlyingCode(char kind);
// Mode 'A' looks the underlying up by its scrip code, 'B' by its code.
// Kind 'F', 'C', 'P'; -1 unknown, 0 for another kind.
int32_t DefaultContractIndex(int32_t code, char kind, char mode);
// The first strike at most one gap below the price (call) or above it (put)
// among the chain rows marked 'M'; -1 when none or no price.
int32_t AtTheMoneySeriesCode(int32_t strikeGap, int32_t searchRow, char kind);
void FillExpiryCombo(platform::Hwnd window, int32_t index);
// Mode 'A': `indexOrRow` is a scrip master index; 'B': an option expiry row.
void FillStrikeCombo(platform::Hwnd window, int32_t indexOrRow, int32_t searchRow, char mode);
// The strike list for a chain range of n + 1 rows; 0 after its box when the
// range is not a usable size.
int AllocStrikeList(int32_t n);
void FreeStrikeList();
void ShowDerivativeSelection(platform::Hwnd window, int32_t index);
void SelectFutureExpiry(platform::Hwnd window, int32_t position);
void SelectOptionExpiry(platform::Hwnd window, int32_t position);
// The option expiry date table's row at a position of the expiry combo
// (within the series range), or -1.
int32_t OptionExpiryRowAt(int32_t position);
void SelectOrderEntryContract(platform::Hwnd window, int32_t scripCode);
int32_t AtTheMoneyStrikeCode(int32_t strikeGap, int32_t searchRow);
// Reverses the three "-" parts of a date text in place; a text beginning
// with a blank becomes empty.
void ReverseDateText(std::string& text);

// Notifications of the derivative combos for the window procedure: a new
// instrument type (9148), underlying (8017), expiry (8018) or strike (8019).
void OnInstrumentTypeChanged(platform::Hwnd window);
void OnUnderlyingChanged(platform::Hwnd window);
void OnExpiryChanged(platform::Hwnd window);
void OnStrikeChanged(platform::Hwnd window);

platform::LResult UnderlyingComboTypeAhead(platform::Hwnd combo, uint32_t message, platform::WParam wParam,
                                           platform::LParam lParam);
// Installs the two underlying type-ahead procedures on 8017 and 9452.
void InstallUnderlyingTypeAhead(platform::Hwnd window);
// The owner-draw painters of 8017 and 9452: " name" padded to 39.
std::string UnderlyingItemText(int32_t searchRow);
std::string CurrencyUnderlyingItemText(int32_t underlyingRow);
void DrawUnderlyingItem(const platform::DrawItemStruct& item);
void DrawCurrencyUnderlyingItem(const platform::DrawItemStruct& item);
