#include "testing/exchange/narvplus/order_journal.h"

#include <charconv>
#include <cinttypes>
#include <concepts>
#include <cstdio>
#include <string_view>

namespace testexchange {
namespace {

bool NoHostPrice(int64_t price) { return price == INT64_MIN || price == INT64_MIN + 1 || price == INT64_MAX; }

std::string Word(std::string text) {
  for (char& c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = '_';
  }
  while (!text.empty() && text.back() == '_') text.pop_back();
  return text.empty() ? "-" : text;
}

std::string Price(int64_t hostPrice, int64_t priceScale) {
  if (NoHostPrice(hostPrice) || priceScale <= 0) return "none";
  // In the workstation's rate units: hundredths, ten-thousandths for currency.
  const bool currency = priceScale == 10000;
  const int64_t shown = hostPrice / priceScale;
  const int64_t divisor = currency ? 10000 : 100;
  const int64_t whole = shown / divisor;
  const int64_t part = shown < 0 ? -(shown % divisor) : shown % divisor;
  char text[48];
  std::snprintf(text, sizeof text, "%s%" PRId64 ".%0*" PRId64, shown < 0 && whole == 0 ? "-" : "", whole,
                currency ? 4 : 2, part);
  return text;
}

// A line built by appending, as a stream would, without a stream's set-up
// for every order.
struct LineText {
  std::string text;
  LineText& operator<<(std::string_view s) {
    text += s;
    return *this;
  }
  LineText& operator<<(char c) {
    text += c;
    return *this;
  }
  template <std::integral T>
    requires(!std::same_as<T, char>)
  LineText& operator<<(T n) {
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    return *this;
  }
};

}  // namespace

std::string OrderJournalLine(const char* segment, const HostMessageValues& in, const HostMessageValues* answer,
                             int64_t priceScale) {
  LineText line;
  line.text.reserve(256);
  const auto& f = in.fields;
  const uint16_t id = in.templateId;
  const bool cancel = id == 10109 || id == 10123;
  const bool modify = id == 10106 || id == 10114;
  line << (cancel ? "cancel" : modify ? "modify" : "add") << ' ' << segment;
  line << " scrip=" << f.Number("SecurityID");
  if (!cancel) {
    const int64_t side = f.Number("Side");
    line << " side=" << (side == 1 ? "B" : side == 2 ? "S" : std::to_string(side));
    line << " type=" << f.Number("OrdType");
    line << " price=" << Price(f.Number("Price"), priceScale);
    line << " qty=" << f.Number("OrderQty");
    line << " shown=" << f.Number("DisplayQty");
    if (modify) line << " entered=" << f.Number("OrigOrderQty");
  }
  line << " client=" << Word(f.Text("PartyIDClientID"));
  if (!cancel) {
    line << " account=" << Word(f.Text("Account"));
    line << " tif=" << f.Number("TimeInForce");
    line << " protection=" << f.Number("MaxPricePercentage");
  }
  if (modify || cancel) line << " order=" << f.Number("OrderID");
  line << " word=" << f.Number("MessageTag");
  line << " ->";
  if (!answer) {
    line << " none";
  } else if (answer->templateId == 10010) {
    line << " 10010 error=" << answer->fields.Number("SessionRejectReason");
  } else {
    line << ' ' << answer->templateId;
    if (answer->fields.Has("TransactionStatus")) line << " status=" << answer->fields.Number("TransactionStatus");
    // An execution response: what the order traded on entry. The order id
    // stays the line's last word, which the roads read to its end.
    if (answer->templateId == 10103 && answer->fields.Has("CumQty")) line << " filled=" << answer->fields.Number("CumQty");
    if (answer->fields.Has("OrderID")) line << " order=" << answer->fields.Number("OrderID");
  }
  return std::move(line.text);
}

}  // namespace testexchange
