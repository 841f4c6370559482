/*
 * Stores the ticker lines in blocks and formats their text. AddTickerLine writes at the count and
 * then advances it; GrowTickerWhenFull belongs after it, so that the next line has a slot.
 */
#include "workstation/trades/book/trade_ticker.h"

#include <cstdio>
#include <cstring>

#include "platform/window/message_box.h"

namespace {
TradeTickerLine FreeLine() {
  TradeTickerLine line;
  std::memset(&line, 0, sizeof line);
  return line;
}
}  // namespace

int AllocTradeTicker() {
  TradesState& s = Trades();
  if (s.ticker.Capacity() > 0) return 1;
  if (!s.ticker.AddBlock(FreeLine(), s.tickerMemoryLimitLines)) {
    TradesBox(kTickerAllocationFailureText, "Error");
    return 0;
  }
  return 1;
}

int ExpandTradeTicker() {
  TradesState& s = Trades();
  if (!s.ticker.AddBlock(FreeLine(), s.tickerMemoryLimitLines)) {
    TradesBox(kTickerExpansionFailureText, "Error");
    return 0;
  }
  return 1;
}

const TradeTickerLine* TickerLineAt(int32_t index) { return Trades().ticker.At(index); }

std::string TickerLineText(const ScripMasterRecord& scrip, int32_t quantity, int32_t rate) {
  char text[96];
  const long code = scrip.ScripCode;
  const long qty = quantity;
  const bool currency = scrip.Segment == 'X';
  // Spread rates can be negative, and splitting -50 with / and % would give 0 and -50. The
  // floating format prints -0.50 instead.
  if (scrip.SpreadFlag == 1) {
    if (currency) std::snprintf(text, sizeof text, "%6ld %6ld @% 6.4f", code, qty, rate / 10000.0);
    else std::snprintf(text, sizeof text, "%6ld %6ld @% 6.2f", code, qty, rate / 100.0);
  } else if (currency) {
    std::snprintf(text, sizeof text, "%6ld %6ld @%6ld.%04d", code, qty, long(rate / 10000), int(rate % 10000));
  } else {
    // Rate 12345 prints as 123.45; the branch above prints 845025 as 84.5025.
    std::snprintf(text, sizeof text, "%6ld %6ld @%6ld.%02d", code, qty, long(rate / 100), int(rate % 100));
  }
  return text;
}

bool AddTickerLine(const std::string& text, char side) {
  TradesState& s = Trades();
  TradeTickerLine* line = s.ticker.At(s.tickerCount.load());
  if (!line) return false;
  SetTradeText(line->Text, text);
  line->Side = side;
  // The count moves after the line is complete, so lines below it are fully written.
  s.tickerCount.fetch_add(1);
  return true;
}

bool GrowTickerWhenFull() {
  TradesState& s = Trades();
  // At 1000 lines in a capacity of 1000 the next slot does not exist yet, so a block is added now.
  if (s.tickerCount.load() < s.ticker.Capacity()) return true;
  return ExpandTradeTicker() == 1;
}
