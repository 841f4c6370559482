// The checks of the entry fields before a stop-loss order is sent: a new
// order (ADD mode) into the current free record, a modification (single from
// the fields, or batch from the record itself) of a pending record. Each
// refusal writes its text into the status line (9081) and returns 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"

int ValidateNewStopLoss(platform::Hwnd window);
// `batch`: the texts come from the record, only MProt is read from the window.
int ValidateStopLossModification(platform::Hwnd window, int32_t index, bool batch);
int CheckStopLossRate(std::string_view text, platform::Hwnd window);
// `which`: 2 total, 3 revealed.
int CheckStopLossQuantity(std::string_view text, platform::Hwnd window, int32_t index, int which);
// `byId`: the scrip is named by `id`, else by `code`. 0 when the trader says No.
int ConfirmScripGroup(int byId, std::string_view id, int32_t code);
int16_t GetSelectedClientTypeCode(platform::Hwnd window, char side);
// The limit rate text of a market kind, from the record's trigger rate.
std::string DeriveMarketLimitText(int32_t index, char side);
// A rupee text in the record's units: hundredths, or ten-thousandths for a currency contract.
int32_t StopLossRateUnits(std::string_view text, bool currency);
