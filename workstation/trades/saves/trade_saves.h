// The trades window's four saves of the trade book (system commands 1205
// normal, 1206 odd lot, 2961 derivative: binary files of the report
// printer's layout; 9408: the currency trades as comma-separated text).
// Each save reads the trades with index 0 to the trades list's row count - 1
// and says "saved" only after every write and the close succeeded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "workstation/trades/files/trade_file_records.h"

inline constexpr uint32_t kSaveNormalTrades = 1205;
inline constexpr uint32_t kSaveOddLotTrades = 1206;
inline constexpr uint32_t kSaveDerivativeTrades = 2961;
inline constexpr uint32_t kSaveCurrencyTrades = 9408;

struct TradeSavesContext {
  NamedHook<TradeFileSession()> session{"TradeSavesContext::session"};
  // The trades list's row count; none when the list cannot answer.
  NamedHook<std::optional<int32_t>()> listRowCount{"TradeSavesContext::listRowCount"};
  // ChooseSaveFile (owner the trades window, the dialog kind, the "User" folder); empty when cancelled.
  NamedHook<std::string(int dialogKind)> chooseSaveFile{"TradeSavesContext::chooseSaveFile"};
  NamedHook<int(std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "TradeSavesContext::showBox"};
  NamedHook<void(bool wait)> waitCursor{"TradeSavesContext::waitCursor"};
  NamedHook<void()> focusList{"TradeSavesContext::focusList"};
  NamedHook<void()> beep{"TradeSavesContext::beep"};
};
TradeSavesContext& TradeSaves();
void ResetTradeSaves();

// The menu command; false for a command that is no save.
bool SaveTradesFromMenu(uint32_t command);

// Kind 1 normal, 0 odd lot, 3 derivative. Writes the header and the records
// of the trades 0 .. n - 1 that belong to the kind; false when a write failed.
bool WriteTradeSaveFile(std::FILE* file, int32_t n, int kind);
// 1 written, else 0.
int SaveCurrencyTrades();
int ListHasCurrencyTrades();
