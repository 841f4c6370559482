#include "testing/exchange/narvplus/order_journal.h"

#include <charconv>
#include <concepts>
#include <string_view>

namespace testexchange {
namespace {

bool NoHostPrice(int64_t price) { return price == INT64_MIN || price == INT64_MIN + 1 || price == INT64_MAX; }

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

// The text as one word: blanks become '_', trailing ones are dropped, and
// nothing left reads "-".
void AppendWord(LineText& line, std::string_view text) {
  const size_t start = line.text.size();
  for (char c : text) line << (c == ' ' || c == '\t' || c == '\r' || c == '\n' ? '_' : c);
  while (line.text.size() > start && line.text.back() == '_') line.text.pop_back();
  if (line.text.size() == start) line << '-';
}

void AppendPrice(LineText& line, int64_t hostPrice, int64_t priceScale) {
  if (NoHostPrice(hostPrice) || priceScale <= 0) {
    line << "none";
    return;
  }
  // In the workstation's rate units: hundredths, ten-thousandths for currency.
  const bool currency = priceScale == 10000;
  const int64_t shown = hostPrice / priceScale;
  const int64_t divisor = currency ? 10000 : 100;
  const int64_t whole = shown / divisor;
  const int64_t part = shown < 0 ? -(shown % divisor) : shown % divisor;
  if (shown < 0 && whole == 0) line << '-';
  line << whole << '.';
  // The part with its leading zeros: two digits, four for currency.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, part).ptr;
  for (auto n = end - digits; n < (currency ? 4 : 2); ++n) line << '0';
  line << std::string_view(digits, static_cast<size_t>(end - digits));
}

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
    line << " side=";
    if (side == 1 || side == 2) {
      line << (side == 1 ? 'B' : 'S');
    } else {
      line << side;
    }
    line << " type=" << f.Number("OrdType");
    line << " price=";
    AppendPrice(line, f.Number("Price"), priceScale);
    line << " qty=" << f.Number("OrderQty");
    line << " shown=" << f.Number("DisplayQty");
    if (modify) line << " entered=" << f.Number("OrigOrderQty");
  }
  line << " client=";
  AppendWord(line, f.TextView("PartyIDClientID"));
  if (!cancel) {
    line << " account=";
    AppendWord(line, f.TextView("Account"));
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
