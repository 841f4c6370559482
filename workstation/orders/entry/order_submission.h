// What the four submit buttons of the "Order Entry" window do: each runs its
// chain of checks; the first that fails writes its text into the status line
// (77) or asks in a box, and nothing is created or sent. When every check
// passes the order is written into the order table, its request queued, the
// status line says " Please Wait..." and the submit buttons stay disabled
// until the reply comes back.
//
// A request that cannot be queued undoes the order: the request path's text
// stays in the status line, the record is freed, the staged limit booking is
// given back, a square-off order counts as not sent, and the buttons come
// back, so the trader can try again.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"

// The common first step of the four buttons; 1 go on, 0 stop.
int ReadOrderEntryFields();
// "&Limit" (market false) and "&Market" (market true).
void SubmitLimitOrMarketOrder(bool market);
// "O&dd Lot".
void SubmitOddLotOrder();
// "&Block Deal".
void SubmitBlockDealOrder();

// Replaces the rate text by the protected rate of a market order (scrip's
// touchline, MarketProtectionPct); 1 go on, 0 stop after its status text.
int ComputeMarketProtectedRate(int32_t scripIndex, char side);
// The same for spread contracts, whose prices may be zero or negative: the
// opposite best rate as it stands, the rate written "% 6.2f".
int ComputeMarketProtectionRate(int32_t scripIndex, char side);

// The market protection text of control 204 as the "&Market" button reads
// it: 0 and the value in hundredths (1.15 gives 115), or the refusal text;
// a value of 100 or more keeps hundredths 0 (the order's checks refuse it).
struct MarketProtectionReading {
  std::string_view refusal;  // empty when the text was taken
  int16_t x100 = 0;
  float percent = 0;
  bool threeBeeps = false;
};
MarketProtectionReading ReadMarketProtectionText(std::string_view text);

// Texts of the chains.
inline constexpr std::string_view kPleaseWaitText = " Please Wait...";
inline constexpr std::string_view kClientIdTooLongText = "ClientId should not be more than 11 characters";
inline constexpr std::string_view kNoClientIdText = "No ClientId entered Or Invalid Client ID";
inline constexpr std::string_view kGiveProtectionText = "Please give MarketProtection";
inline constexpr std::string_view kProtectionIllegalText = "MarketProtection : Illegal characters";
inline constexpr std::string_view kProtectionDecimalsText = "MProt more than 2 decimal places!";
// The characters of control 204 the submission and the validation read.
inline constexpr size_t kMarketProtectionTextWidth = 5;
inline constexpr std::string_view kInstitutionalQuestion =
    "Only Institutional / NRI clients are permitted to trade in this scrip.\nDo you wish to continue ?";
inline constexpr std::string_view kNotLoggedCurrencyText = "You are not Logged in to Currency Derivative";
inline constexpr std::string_view kNotLoggedDerivativeText = "You are not Logged in to Equity Derivative";
inline constexpr std::string_view kNotLoggedEquityText = "You are not Logged in to Equity";
inline constexpr std::string_view kSquareOffQuestion =
    "Entered quantity is more than square off quantity. Do you want to place order?";
inline constexpr std::string_view kSquareOffCaption = "NARV - NET POSITION";
inline constexpr std::string_view kOddLotNotConnectedText = "You are not connected to Odd Lot Mkt.";
inline constexpr std::string_view kOddLotDerivativeText = "OddLot Not Allowed for Derivative Scrips";
inline constexpr std::string_view kBlockDealDerivativeText = "BlockDeal Not Allowed for Derivative Scrips";
inline constexpr std::string_view kBlockDealQuestion =
    "Please note that the Block Deals would be settled on\n'Trade to Trade' basis\nDo you wish to continue?";
inline constexpr std::string_view kOpenBestFiveText = "Open Best 5 window & Resubmit";
inline constexpr std::string_view kWarningCaption = "WARNING";
