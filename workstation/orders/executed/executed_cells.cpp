/*
 * Turns an order and its scrip record into the text of one list cell, the colour of its row, and
 * one '|'-separated line for saving. Cells and save lines share the helpers that read fixed-width
 * fields and work out the average rate, but the cell trims the name and shortens odd-lot ids,
 * while the save line keeps the scrip id's padding and the whole order id. Without a scrip record
 * the name cell is blank and no save line is made.
 */
#include "workstation/orders/executed/executed_cells.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "workstation/market/client_types.h"
#include "workstation/orders/fields/info_lines.h"

namespace {

constexpr char kSeparator = '|';
constexpr int64_t kOddLotIdBase = 10'000'000;

// The width bounds the scan, so a field filled to its last character needs no terminating zero.
std::string Field(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

std::string Trimmed(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool Currency(const ScripMasterRecord* scrip) { return scrip && scrip->Segment == 'X'; }

// ExecutedQty must not be zero; both callers test for it first.
double AverageRate(const OrderRecord& o) { return o.ExecutedValue / double(o.ExecutedQty); }

std::string Printed(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

bool HoldsSeparatorOrLineEnd(std::string_view text) { return text.find_first_of("|\r\n") != std::string_view::npos; }

}  // namespace

std::string ExecutedCellText(const OrderRecord& o, const ScripMasterRecord* scrip, int column) {
  switch (column) {
    case 0: return o.Side ? std::string(1, o.Side) : std::string();
    case 1: return scrip ? Trimmed(Field(scrip->DisplayName, sizeof scrip->DisplayName)) : std::string();
    case 2: return o.ExecutedQty == 0 ? std::string() : Printed("%" PRId32, o.ExecutedQty);
    case 3:
      if (o.ExecutedQty == 0) return {};
      // Currency rates keep four decimals: 74.12345 is scaled to 741234.5, rounded to a whole
      // number and divided back. A null scrip takes the two-decimal path below.
      if (Currency(scrip)) return Printed("%.4lf", double(RoundToNearest4Wide(AverageRate(o) * 10000.0)) / 10000.0);
      return Printed("%.2lf", double(RoundToNearest(AverageRate(o) * 100.0)) / 100.0);
    case 4: return Field(o.ClientId, sizeof o.ClientId);
    case 5: return Printed("%02d:%02d:%02d", o.OrderStamp[0], o.OrderStamp[1], o.OrderStamp[2]);
    case 6: {
      int64_t id = o.ExchangeOrderId;
      // An odd-lot id of 10000123 shows as "123O", the type letter being appended below.
      if (o.OrderType == 'O' && id >= kOddLotIdBase) id -= kOddLotIdBase;
      std::string text = Printed("%" PRId64, id);
      if (o.OrderType) text += o.OrderType;
      return text;
    }
    case 7: return std::string(GetClientTypeName(int16_t(o.ClientType)));
    default: return {};
  }
}

std::optional<platform::ColorRef> ExecutedRowTextColour(const OrderRecord& o) {
  // Type 'P' is tested before the plain sides, which would otherwise claim these rows.
  if (o.Side == 'S' && o.OrderType == 'P') return platform::RGB(0, 128, 128);
  if (o.Side == 'B' && o.OrderType == 'P') return platform::RGB(255, 0, 255);
  if (o.Side == 'B') return platform::RGB(131, 15, 140);
  if (o.Side == 'S') return platform::RGB(39, 116, 44);
  if (o.OrderType == 'B') return platform::RGB(38, 187, 128);
  return std::nullopt;
}

ExecutedSaveLine ExecutedOrderSaveLine(const OrderRecord& o, const ScripMasterRecord* scrip, bool currency) {
  ExecutedSaveLine line;
  // A scrip of the other segment kind leaves the line's kind at its default, distinct from a
  // refusal.
  if (!scrip || Currency(scrip) != currency) return line;
  // The scrip id as stored, blank padded: 11 characters, 39 for currency contracts.
  const std::string scripId = Field(scrip->ScripId, currency ? 39 : 11);
  const std::string clientId = Field(o.ClientId, sizeof o.ClientId);
  const std::string_view typeName = GetClientTypeName(int16_t(o.ClientType));
  // A separator or line end inside a field would shift the columns or split the line, so the whole
  // order is refused with its text still empty.
  if (HoldsSeparatorOrLineEnd(scripId) || HoldsSeparatorOrLineEnd(clientId) || HoldsSeparatorOrLineEnd(typeName)) {
    line.kind = ExecutedSaveLine::kRefused;
    return line;
  }
  std::string& t = line.text;
  if (o.Side == 'B' || o.Side == 'S') (t += o.Side) += kSeparator;
  (t += scripId) += kSeparator;
  t += Printed("%" PRId32 "|%" PRId32 "|", scrip->ScripCode, o.ExecutedQty);
  const double average = o.ExecutedQty == 0 ? 0.0 : AverageRate(o);
  // Both branches write hundredths: a currency average of 74.1234 gives "7412.34", an equity
  // average of 99.50 gives "9950".
  if (currency) t += Printed("%0.2lf|", double(RoundToNearest4Wide(average * 10000.0)) / 100.0);
  else t += Printed("%" PRId64 "|", RoundToNearest(average * 100.0));
  (t += clientId) += kSeparator;
  t += Printed("%" PRId64 "|", o.ExchangeOrderId);
  // A zero type leaves its column empty, but the separator still follows.
  if (o.OrderType) t += o.OrderType == 'A' ? 'N' : o.OrderType;
  t += kSeparator;
  (t += typeName) += kSeparator;
  t += '\n';
  line.kind = ExecutedSaveLine::kWritten;
  return line;
}
