// The rectification file's lines and the checks before a request leaves:
// ParseRectificationLine turns one line into a TradeLogEntry,
// CheckRectificationRecord refuses an entry that may not be sent, and
// RectificationErrorText names their error numbers (1 to 28).
//
// A rectification file: a header line, then one line per trade of 9 to 11
// comma-separated fields: trader id, side, quantity, scrip code, rate,
// order id, trade id, client id, client type, new client id, new client type.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "workstation/admin/trade_log.h"

// The longest line read, its line end included; a longer one is one record in error.
inline constexpr size_t kRectificationLineLimit = 199;
inline constexpr int kRectificationLineTooLong = 11;  // "Invalid No. of Fields"

// What the parser and the checks need to know of a scrip.
struct RectificationScrip {
  char segment = 'E';     // 'E' equity, 'X' currency, others derivatives
  bool spread = false;
  std::string scripId;
};

struct RectificationContext {
  int32_t traderId = 0;         // the logged-in trader
  uint16_t logonUserKind = 0;   // the log-on reply's word at 486
  NamedHook<std::optional<RectificationScrip>(int32_t scripCode)> findScrip{"RectificationContext::findScrip"};
  // The short client check of a new client id: 0 accepted (the complete id
  // in `resolved`), else refused.
  NamedHook<int(std::string_view clientId, std::string& resolved)> checkShortClient{"RectificationContext::checkShortClient"};
};

// The text of an error number; "" for 0 and numbers without a text.
std::string_view RectificationErrorText(int number);

// 0, or the error number of the first field that fails. `line` may end with
// its line break ("\n" or "\r\n"); fills `entry` as far as it got.
int ParseRectificationLine(std::string_view line, const RectificationContext& context, TradeLogEntry& entry);

// 0 when the entry may be sent, else its error number.
int CheckRectificationRecord(const TradeLogEntry& entry, const RectificationContext& context);
