// The option calculator OPTIONCALCULATOR ("Option Calculator"): an
// underlying, strike, expiry, rates and style, and either a volatility (the
// premiums and greeks of the call and the put) or the two premiums (their
// implied volatilities and greeks). Contracts load into it from the market
// watch and the derivative chain. Created hidden at start-up; message 1165,
// WM_CLOSE and Esc show and hide it, toolbar button 119 follows it.
#pragma once

#include <cstdint>
#include <string>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/derivatives/calculator/calculator_rules.h"

extern const platform::DialogTemplate OPTIONCALCULATOR;

struct OptionCalculatorHooks {
  // Toolbar button 119 pressed while the window shows.
  NamedHook<void(bool checked)> checkToolbar{"OptionCalculatorHooks::checkToolbar"};
  // The market watch's selected scrip while the watch is visible, else -1.
  NamedHook<int32_t()> marketWatchScrip{"OptionCalculatorHooks::marketWatchScrip"};
  // The trading date of the log-on, "YYYY-MM-DD" ("" before it).
  NamedHook<std::string()> tradingDate{"OptionCalculatorHooks::tradingDate"};
  // The stored interest rate (percent) and its write to KDP.INI; false when the write fails.
  NamedHook<double()> storedInterestRate{"OptionCalculatorHooks::storedInterestRate"};
  NamedHook<bool(const std::string& text, double value)> saveInterestRate{"OptionCalculatorHooks::saveInterestRate"};
  NamedHook<void(const char* file, int context)> showHelp{"OptionCalculatorHooks::showHelp"};
};

struct AssetTypeAhead {
  std::string prefix;
  uintptr_t timer = 0;
};

struct OptionCalculatorState {
  platform::Hwnd window = 0;
  int32_t lastDerivativeAsset = -1, lastCurrencyAsset = -1;
  bool CalculatorInputsByHand = true;  // 0 right after a contract was loaded
  bool CalculatorChecksOn = true;      // the input checks of Calculate run
  // What `FindOptionPairPrices` found, and the loaded premiums with their sources.
  double callLtp = 0, putLtp = 0;
  double loadedCall = 0, loadedPut = 0, loadedStrike = 0, loadedSpot = 0;
  int callSource = 0, putSource = 0;
  int32_t lastContract = -1;  // LastCalculatorContract
  AssetTypeAhead typeAhead{{}, 9898};
  OptionCalculatorHooks hooks;
};

OptionCalculatorState& OptionCalculator();

platform::Hwnd CreateOptionCalculatorWindow(platform::Hwnd mainWindow);
intptr_t OptionCalculatorDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);

int DaysToExpiry();
void ShowAssetSpotPrice();
void ResetCalculatorInputs();
void ShowCalculatorAssetCombo(int segment);
// Loads an option contract (scrip master index) and calculates in Premium
// mode; `keepPlace` 1 leaves the window where it is (the market watch's click).
void LoadContractIntoOptionCalculator(int32_t index, int keepPlace);
// The listed call and put of the chosen strike and expiry: their premiums
// into `callLtp`/`putLtp`; -1.0 when the derivative asset has no options.
double FindOptionPairPrices(int32_t assetKey, int segment);
// The loaded contract's premiums, strike and spot into the edits, in Premium mode.
void ShowLoadedContract();
// The market watch's selection moved to `index`: an option contract loads
// with the checks off.
void PassScripToOptionCalculator(int32_t index);

// The asset lists of both derivative windows: segment 0 the derivative
// scrip search rows, 1 the currency underlyings (item data the row).
std::string DerivativeAssetName(int segment, int32_t row);
int32_t DerivativeAssetId(int segment, int32_t row);
void FillDerivativeAssetBox(platform::Hwnd box, int segment);
// The reference rate of a currency asset (ten-thousandths), 0 when none.
int32_t ReferenceRateOf(int32_t assetId);

// Esc in both derivative windows: the focus goes to the next visible window behind.
void FocusWindowBehind(platform::Hwnd window);

// The type-ahead both derivative windows give their asset lists: a typed key
// extends a prefix of up to 39 characters (emptied two seconds after its
// first key) and selects the first name that begins with it.
enum class TypeAheadResult { kPass, kSelected, kHandled };
// A message of an asset box: kSelected when a key selected a new row,
// kHandled when the message ends here (the prefix's timer), else kPass.
TypeAheadResult TypeAheadMessage(AssetTypeAhead& t, platform::Hwnd box, uint32_t message, platform::WParam wParam);
