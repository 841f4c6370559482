/*
 * Turns the raw texts of the feed window's fields into a start the feed can use, or into the first
 * failure with the control to focus. CheckTradeFeedEntry takes the fields in a fixed order and
 * returns at the first that fails. Blank separates an empty field from a wrong one, and Digits
 * reads the numbers.
 */
#include "workstation/admin/tradefeed/trade_feed_checks.h"

#include <optional>

namespace {

// An empty text counts as blank too, since nothing is found in it.
bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The decimal value of a text of digits only (blanks around it allowed), or none.
std::optional<long> Digits(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  long value = 0;
  for (size_t i = first; i <= last; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stops long before a long could overflow, however many digits come. Leading zeros do not
    // count, so "000080" is 80.
    if (value > 99999) return std::nullopt;
  }
  return value;
}

TradeFeedCheck Fail(std::string_view text, int field) {
  TradeFeedCheck check;
  check.text = text;
  check.field = field;
  return check;
}

}  // namespace

TradeFeedCheck CheckTradeFeedEntry(const TradeFeedEntry& entry) {
  if (entry.address == 0) return Fail("Enter IP Address", kTradeFeedAddress);
  if (Blank(entry.port)) return Fail("Enter Port Number", kTradeFeedPort);
  const std::optional<long> port = Digits(entry.port);
  // A port of five digits above 65,535, or 0, names no port either.
  if (!port || *port < 1 || *port > 65535) return Fail("Invalid Port Number", kTradeFeedPort);

  if (Blank(entry.hour)) return Fail("Please Enter Hour", kTradeFeedHour);
  const std::optional<long> hour = Digits(entry.hour);
  if (!hour || *hour > 24) return Fail("Invalid Hour", kTradeFeedHour);
  if (Blank(entry.minute)) return Fail("Please Enter Minutes", kTradeFeedMinute);
  const std::optional<long> minute = Digits(entry.minute);
  if (!minute || *minute > 59) return Fail("Invalid Minutes", kTradeFeedMinute);
  if (Blank(entry.second)) return Fail("Please Enter Seconds", kTradeFeedSecond);
  const std::optional<long> second = Digits(entry.second);
  if (!second || *second > 59) return Fail("Invalid Seconds", kTradeFeedSecond);
  // 24 is let through only as 24:00:00, which is 86,400 seconds. The latest readable trade time is
  // 86,399, so such a start feeds no trade.
  if (*hour == 24 && *minute != 0) return Fail("Invalid Minutes", kTradeFeedMinute);
  if (*hour == 24 && *second != 0) return Fail("Invalid Seconds", kTradeFeedSecond);

  TradeFeedCheck check;
  check.ok = true;
  check.start = {entry.address, uint16_t(*port), int(*hour), int(*minute), int(*second)};
  return check;
}
