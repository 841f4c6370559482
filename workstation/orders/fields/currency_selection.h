// The currency field set's choice of a contract by underlying ("USDINR"),
// kind, expiry and strike over the currency contract and underlying tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"

// Fills 9452 for kind 'F', 'C' or 'P' and selects the default underlying
// ("USDINR", else the first); nothing when it is filled for that kind already.
void FillCurrencyUnderlyingList(platform::Hwnd window, char kind);
// Fills 9459 (date order) and 9460 (options) from the underlying's contracts.
void FillCurrencyExpiryStrike(platform::Hwnd window, char kind, std::string_view underlyingName);
// Sets the underlying, expiry and strike lists to the scrip's.
void SelectCurrencyContract(platform::Hwnd window, int32_t index);
int32_t FirstCurrencyContract(std::string_view underlyingName, char kind);
int32_t CurrencyContractByExpiry(std::string_view underlyingName, char kind, std::string_view expiry);
int32_t CurrencyContractByStrike(std::string_view underlyingName, char kind, double strikeHundredths);
int32_t CurrencyRowAtPosition(int32_t position);
int32_t CurrencyPositionOfRow(int32_t row);
// The strike text of a strike in hundredths ("%.2lf").
std::string CurrencyStrikeText(int32_t strikeHundredths);
// The kind letter of a currency kind row and back.
char CurrencyKindLetter(int row);

// Notifications of the currency combos, for the window procedure: a new
// kind (9451), underlying (9452), expiry (9459) or strike (9460) choice
// selects the matching contract and shows it.
void OnCurrencyKindChanged(platform::Hwnd window);
void OnCurrencyUnderlyingChanged(platform::Hwnd window);
void OnCurrencyExpiryOrStrikeChanged(platform::Hwnd window);

platform::LResult CurrencyUnderlyingTypeAhead(platform::Hwnd combo, uint32_t message, platform::WParam wParam,
                                              platform::LParam lParam);
