// The derivative chain OPTIONCHAIN ("Derivative Chain"): a segment and an
// underlying asset, its futures in one list and its options in another (by
// expiry or by strike, coloured by moneyness), and the market picture, order
// entry and option calculator of a row. Created hidden at start-up; message
// 1165, WM_CLOSE and Esc show and hide it, toolbar button 7225 follows it.
// Message 2126 opens it on a contract's asset, 2127 refreshes a contract's row.
#pragma once

#include <cstdint>
#include <string>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/derivatives/calculator/option_calculator_window.h"
#include "workstation/derivatives/chain/chain_tables.h"

inline constexpr int kChainSegment = 1826, kChainAsset = 1825, kChainExpiry = 1824, kChainStrike = 1815;
inline constexpr int kChainRefresh = 1007, kChainFutures = 8077, kChainUnderlying = 8078, kChainOptions = 1964;
inline constexpr int kChainFuture = 8076, kChainCall = 1966, kChainPut = 1967;
inline constexpr int kChainMarketPicture = 1968, kChainOrderEntry = 1969, kChainCalculator = 2027;
inline constexpr int kChainFutureOrder = 8071, kChainCallOrder = 8072, kChainPutOrder = 8073;
inline constexpr uint32_t kChainOpenMessage = 2126, kChainRowMessage = 2127;

extern const platform::DialogTemplate OPTIONCHAIN;

struct OptionChainHooks {
  NamedHook<void(bool checked)> checkToolbar{"OptionChainHooks::checkToolbar"};
  NamedHook<void(int32_t index)> requestMarketPicture{"OptionChainHooks::requestMarketPicture"};
  // Order entry for a contract, by the user's order-entry mode.
  NamedHook<void(int32_t index)> openOrderEntry{"OptionChainHooks::openOrderEntry"};
  // True for the users who get no "Order Entry" (user type 15, or 0 as trader 0 or 200).
  NamedHook<bool()> orderEntryBarred{"OptionChainHooks::orderEntryBarred"};
};

struct OptionChainState {
  platform::Hwnd window = 0;
  ChainTables tables;
  int32_t builtAsset = -1, builtSegment = -1;  // of the last rebuild
  int lastRow = -1, lastColumn = -1;           // the last clicked cell
  AssetTypeAhead typeAhead{{}, 9899};
  OptionChainHooks hooks;
};

OptionChainState& OptionChain();

platform::Hwnd CreateOptionChainWindow(platform::Hwnd mainWindow);
intptr_t OptionChainDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                            platform::LParam lParam);

// Both lists again from the touchline, and the underlying's value.
void RefreshOptionChain();
// The scrip master index whose figures the chain's list shows, for the
// broadcasts' mark: true when a change of that contract concerns the chain.
bool ChainShowsUnderlying(int32_t index);
// The chain's "Underlying Value" (`ChainUnderlyingKey`, a price or 0 to look it up).
void ShowChainUnderlyingPrice(int32_t key, int32_t price);
// The scrip the order entry takes from the chain: the selected row's
// contract of the checked kind, or -1.
int32_t ChainSelectedScrip();
