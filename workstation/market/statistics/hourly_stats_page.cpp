/*
 * Turns the body of a report page into typed rows, or into an outcome that says why there are
 * none. ParseHourlyStatsPage leads: it turns HTML away, strips the nulls, cuts the text into
 * pieces, checks the head against the wanted date and scrip, and gives each row piece to ReadRow,
 * which splits it at commas and converts the fields. Pieces and fields are views into the parser's
 * own copy of the body, so that copy must stay unchanged once it is cut. Finding the body in an
 * HTTP answer and wording an outcome are separate steps for the caller, and no state is kept
 * between calls.
 */
#include "workstation/market/statistics/hourly_stats_page.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The pieces of `text` between `separator`s, empty ones skipped.
std::vector<std::string_view> Pieces(std::string_view text, char separator) {
  // The views point into `text`, which has to outlive them. Without a further separator min()
  // gives text.size(), so the last piece ends there and start moves past the size, which ends the
  // loop.
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// The fields of a row, empty ones kept.
std::vector<std::string_view> Fields(std::string_view piece) {
  // At least one view comes back, an empty one for an empty piece; ReadRow's use of back() counts
  // on that.
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = piece.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(piece.substr(start));
      return fields;
    }
    fields.push_back(piece.substr(start, comma - start));
    start = comma + 1;
  }
}

// The leading decimal digits of `text`, as strtol reads them (0 for none).
long LeadingNumber(std::string_view text) {
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Stopping past 100000000 keeps value at 1000000009 or less, so it fits a 32-bit long however
    // many digits follow.
    if (value > 100000000L) break;
  }
  return value;
}

double Decimal(std::string_view field) {
  // strtod needs a closing null, which a view into the middle of the body lacks, hence the copy.
  const std::string text(field);
  return std::strtod(text.c_str(), nullptr);
}

uint8_t Byte(std::string_view text) { return static_cast<uint8_t>(std::min(LeadingNumber(text), 255L)); }

void ReadTime(std::string_view field, uint8_t& hour, uint8_t& minute) {
  const std::vector<std::string_view> parts = Pieces(field, ':');
  // An empty field leaves the zeros that ReadRow has just set.
  if (parts.empty()) return;
  hour = Byte(parts[0]);
  for (size_t i = 1; i < parts.size(); ++i) minute = Byte(parts[i]);
}

int32_t Hundredths(std::string_view field) {
  // The added half hundredth makes the truncating cast round: "101.50" becomes 10150.5 and is
  // stored as 10150. The clamp comes before the cast, because casting a double outside the range
  // of int32_t is undefined.
  const double value = (Decimal(field) + 0.005) * 100;
  return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

int32_t Whole(std::string_view field) {
  const double value = Decimal(field);
  return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// One row piece into `row`; false on a field that fails its check.
bool ReadRow(std::string_view piece, int32_t scripCode, HourlyStatRow& row) {
  row = HourlyStatRow{};
  row.scripCode = scripCode;
  std::vector<std::string_view> fields = Fields(piece);
  if (fields.back().size() < 2) fields.back() = {};
  for (size_t i = 0; i < fields.size() && i < 9; ++i) {
    const std::string_view f = fields[i];
    // The two times skip this check, since their colon would fail it.
    if (i >= 2 && !CheckStatsNumber(f)) return false;
    switch (i) {
      case 0: ReadTime(f, row.fromHour, row.fromMinute); break;
      case 1: ReadTime(f, row.toHour, row.toMinute); break;
      case 2: row.open = Hundredths(f); break;
      case 3: row.high = Hundredths(f); break;
      case 4: row.low = Hundredths(f); break;
      case 5: row.close = Hundredths(f); break;
      case 6: row.trades = Whole(f); break;
      case 7: row.quantity = Whole(f); break;
      case 8: row.value = Decimal(f); break;
      default: break;
    }
  }
  return true;
}

}  // namespace

void ReplaceAllText(std::string& text, std::string_view find, std::string_view replacement) {
  // Refusing a longer replacement means the result cannot outgrow the text, so the one reserve
  // below is enough.
  if (text.empty() || find.empty() || replacement.size() > find.size()) return;
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  for (;;) {
    const size_t hit = text.find(find, at);
    if (hit == std::string::npos) break;
    out.append(text, at, hit - at).append(replacement);
    at = hit + find.size();
  }
  out.append(text, at, std::string::npos);
  text = std::move(out);
}

bool CheckStatsNumber(std::string_view field) {
  for (char c : field) {
    if (c == '.') continue;
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsSameTradingDate(std::string_view a, std::string_view b) {
  auto part = [](std::string_view text, size_t from, size_t length) {
    // A part past the end reads as 0, which keeps substr in range for a short date.
    return from < text.size() ? LeadingNumber(text.substr(from, length)) : 0L;
  };
  return part(a, 0, 4) == part(b, 0, 4) && part(a, 5, 2) == part(b, 5, 2) && part(a, 8, 2) == part(b, 8, 2);
}

int32_t FindHttpBodyStart(std::string_view response) {
  if (const size_t at = response.find("\r\n\r\n"); at != std::string_view::npos) return static_cast<int32_t>(at + 4);
  if (const size_t at = response.find("\n\r\n\r"); at != std::string_view::npos) return static_cast<int32_t>(at + 4);
  return -1;
}

HourlyStatsOutcome ParseHourlyStatsPage(std::string body, int32_t scripCode, std::string_view tradingDate,
                                        HourlyStatsTable& table) {
  if (body.find("<html>") != std::string::npos) return HourlyStatsOutcome::kHtml;
  // The order matters, as one step leaves work for a later one: "12,,null#" becomes "12,#" here
  // and "12#" only at the ",#" step. Likewise "7,#@#" needs the "#@#" step first to become "7,#"
  // and then "7#".
  ReplaceAllText(body, ",null#", "#");
  ReplaceAllText(body, ",null,", ",");
  ReplaceAllText(body, "#@#", "#");
  ReplaceAllText(body, ",#", "#");
  ReplaceAllText(body, ",,", ",");
  const std::vector<std::string_view> pieces = Pieces(body, '#');
  if (pieces.empty() || pieces.size() > kHourlyStatsPieces) return HourlyStatsOutcome::kNotAvailable;
  for (std::string_view p : pieces)
    if (p.size() > kHourlyStatsTextLimit) return HourlyStatsOutcome::kNotAvailable;
  const std::vector<std::string_view> head = Pieces(pieces[0], '|');
  // A first piece made of bars alone has no parts, so head[0] would not exist.
  if (head.empty()) return HourlyStatsOutcome::kNotAvailable;
  if (head.size() < 2) return HourlyStatsOutcome::kNotTraded;
  const std::string_view code = head[0], date = head.back();
  if (code.size() > kHourlyStatsCodeLimit || date.size() > kHourlyStatsDateLimit)
    return HourlyStatsOutcome::kNotAvailable;
  if (!IsSameTradingDate(date, tradingDate)) return HourlyStatsOutcome::kOtherDay;
  if (LeadingNumber(code) != scripCode) return HourlyStatsOutcome::kOtherScrip;
  // The head, the rows, and a closing piece that is not a row.
  const size_t rows = pieces.size() >= 2 ? pieces.size() - 2 : 0;
  // Has to come before the loop, which writes scratch.rows by index into an array of
  // kHourlyStatsRows. A head, four rows and the closing piece are six pieces and give rows = 4.
  if (rows > kHourlyStatsRows) return HourlyStatsOutcome::kNotAvailable;
  HourlyStatsTable scratch;
  for (size_t i = 0; i < rows; ++i)
    if (!ReadRow(pieces[i + 1], scripCode, scratch.rows[i])) return HourlyStatsOutcome::kBadNumber;
  scratch.count = static_cast<int>(rows);
  table = scratch;
  return HourlyStatsOutcome::kRows;
}

std::string_view HourlyStatsMessage(HourlyStatsOutcome outcome) {
  switch (outcome) {
    case HourlyStatsOutcome::kNotAvailable: return kStatsNotAvailableText;
    case HourlyStatsOutcome::kHtml: return kStatsHtmlText;
    case HourlyStatsOutcome::kNotTraded: return kStatsNotTradedText;
    case HourlyStatsOutcome::kBadNumber: return kStatsTryLaterText;
    default: return {};
  }
}
