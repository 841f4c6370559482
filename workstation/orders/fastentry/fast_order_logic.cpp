/*
 * Holds the rules of the fast order entry as functions over plain values: settings read with a
 * fallback for each entry, checks and steps for quantity and rate texts, the lines shown about
 * prices and positions, and the rate of a protected market order. Rates travel as whole units,
 * 10,000 to the rupee for segment 'X' and 100 for the others, and Divisor and ToUnits convert
 * between the two forms. The check functions return a result whose message is empty when no fault
 * has words to show. No state is kept between calls, and only LoadFastOrderSettings reads a file.
 */
#include "workstation/orders/fastentry/fast_order_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/files/profile.h"
#include "workstation/limits/rounding/price_rounding.h"
#include "workstation/orders/fields/derivative_selection.h"

namespace {

constexpr double kRateBound = 21'400'000.0;  // rupees

// The arguments go straight to snprintf, so each must have exactly the type its conversion names,
// such as long long for %lld.
std::string Format(const char* format, auto... values) {
  char buffer[160];
  // snprintf returns the length the full text would have had, so a longer text is cut to the 159
  // characters that fit; a failure gives an empty string.
  const int n = std::snprintf(buffer, sizeof buffer, format, values...);
  if (n < 0) return {};
  return std::string(buffer, static_cast<size_t>(std::min<int>(n, static_cast<int>(sizeof buffer) - 1)));
}

std::string Trimmed(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  // An all-blank text has to leave here, since there is no first character to cut from.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

double Divisor(char segment) { return segment == 'X' ? 10000.0 : 100.0; }

// Units of a decimal value: (|x| + half a unit) x units, sign kept.
int32_t ToUnits(double value, char segment) {
  const double d = Divisor(segment);
  // For 12.34 this is 12.345 x 100 = 1234.5, which the cast cuts to 1234. Without the half unit a
  // product that binary fractions leave just below 1234 would be cut to 1233.
  const double units = (std::fabs(value) + 0.5 / d) * d;
  const auto whole = static_cast<int64_t>(units);
  return static_cast<int32_t>(value < 0 ? -whole : whole);
}

std::string RatePiece(const char* ordinary, const char* currency, int32_t rate, char segment) {
  return segment == 'X' ? Format(currency, rate / 10000.0) : Format(ordinary, rate / 100.0);
}

}  // namespace

int FastOrderSettings::FocusIndex() const {
  if (defaultFocus == "Scrip Code") return 1;
  if (defaultFocus == "Order Qty") return 2;
  if (defaultFocus == "Rate") return 3;
  return 0;
}

// The numbers are the items FastOrderRetention takes; any other word means item 0, end of session.
int FastOrderSettings::RetentionItem() const {
  if (retention == "IOC") return 1;
  if (retention == "EOD") return 2;
  return 0;
}

// An empty or unreadable text gives 0, which LoadFastOrderSettings rejects as below 10.
double FastOrderSettings::RevealedPercentValue() const { return std::strtod(revealedPercent.c_str(), nullptr); }

std::string FastOrderSettingsFile(const std::string& folder, int memberId, int traderId) {
  char name[64];
  // The widths are minimums filled with zeros: member 12 and trader 3 give 0012003 before the
  // extension.
  std::snprintf(name, sizeof name, "KDPPRO%04d%03d.ini", memberId, traderId);
  return (std::filesystem::path(folder) / "PROFILE" / name).string();
}

// Each entry is checked and replaced by itself, so one bad value does not discard the others. The
// defaults of FastOrderSettings serve as fallbacks for most texts.
FastOrderSettings LoadFastOrderSettings(const std::string& file) {
  FastOrderSettings s;
  const char* section = "FOE Settings";
  // Reads up to 63 characters and then cuts the value to `most`, the length allowed for that
  // entry.
  auto text = [&](const char* key, const std::string& fallback, size_t most) {
    char buffer[64] = {};
    platform::GetPrivateProfileString(section, key, fallback.c_str(), buffer, sizeof buffer, file.c_str());
    std::string value(buffer);
    if (value.size() > most) value.resize(most);
    return value;
  };
  auto number = [&](const char* key, int32_t fallback) {
    return platform::GetPrivateProfileInt(section, key, fallback, file.c_str());
  };
  s.orderEntryType = text("Order Entry Type", s.orderEntryType, 12);
  s.quantityMultiplier = number("Qty Multiplier", 1);
  if (s.quantityMultiplier < 1) s.quantityMultiplier = 1;
  s.touchLineFormat = number("Touch Line Format", 0);
  if (s.touchLineFormat < 0 || s.touchLineFormat > 2) s.touchLineFormat = 0;
  // Only the value 1 turns the check on; every other number counts as off.
  s.fiveLakhCheck = number("Five Lakh Check", 0) == 1 ? 1 : 0;
  s.revealedPercent = Trimmed(text("Rev.Qty", s.revealedPercent, 12));
  {
    const double v = s.RevealedPercentValue();
    const size_t dot = s.revealedPercent.find('.');
    // At most two characters may follow the point: "33.33" is kept, while "33.333" has three and
    // falls back to 100.00. The accepted range takes in both 10 and 100.
    const bool decimalsOk = dot == std::string::npos || s.revealedPercent.size() - dot - 1 <= 2;
    if (s.revealedPercent.empty() || s.revealedPercent.find_first_not_of("0123456789.") != std::string::npos ||
        !decimalsOk || v < 10.0 || v > 100.0)
      s.revealedPercent = "100.00";
  }
  s.retention = text("Retention Type", s.retention, 12);
  s.clientType = text("Client Type", s.clientType, 12);
  if (s.clientType.empty()) s.clientType = "CLIENT";
  s.clientId = text("Client Id", "", 11);
  // Has to come after both entries are read, because the client type OWN overrides whatever client
  // id the file holds.
  if (s.clientType == "OWN") s.clientId = "OWN";
  s.marketProtection = Trimmed(text("Market Protection", s.marketProtection, 5));
  // Uses the same check as typed text. An empty entry raises no message there and so stays empty.
  if (!CheckMarketProtection(s.marketProtection).message.empty()) s.marketProtection = "1.0";
  s.keyStrokes = text("Key Strokes", s.keyStrokes, 20);
  s.defaultFocus = text("Default Focus", s.defaultFocus, 20);
  return s;
}

// Takes the given percentage of the total and rounds it up to whole lots. With total 1000, 15
// percent and lot 40 the share is 150, which is 3.75 lots, so the result is 160.
int32_t DefaultRevealedQty(int32_t lot, int32_t total, double revealedPercent) {
  const double v = static_cast<double>(total) * (revealedPercent / 100.0);
  if (lot <= 0) return total;  // no lot: the whole quantity is shown
  // At least one lot is shown: 10 percent of 200 is 20, which with lot 50 becomes 50.
  if (static_cast<double>(lot) > v) return lot;
  // An exact multiple is returned as it is; the lines below would add one lot too many.
  if (v == std::floor(v) && std::fmod(v, lot) == 0) return static_cast<int32_t>(v);
  const int64_t lots = static_cast<int64_t>(v / lot);
  const int64_t r = (lots + 1) * lot;
  // Rounding up past 1,000,000,000 rounds down instead; the 64-bit product keeps this comparison
  // from overflowing.
  return static_cast<int32_t>(r > 1'000'000'000 ? lots * lot : r);
}

// The rate is net value over net quantity. Buying 100 for 10,000 and selling 50 for 5,500 leaves
// 50 and 4,500, so the line reads "NetPos: 50 @ 90.00". When more was sold than bought, both are
// usually negative and the rate comes out positive.
std::string FastOrderNetPositionLine(const TradedPosition& p, char segment, int32_t lotMultiplier, bool spread) {
  static constexpr const char* kFlat = "               Net Position";
  // Widened before subtracting, so two large 32-bit quantities cannot overflow.
  const int64_t quantity = int64_t(p.buyQty) - p.sellQty;
  if (spread || quantity == 0) return kFlat;
  const double value = p.buyValue - p.sellValue;
  char text[96];
  int n = std::snprintf(text, sizeof text, "NetPos: %lld @ ", static_cast<long long>(quantity));
  // With a net value of zero the line ends after the @ sign, without a rate.
  if (value != 0) {
    const bool currency = segment == 'X';
    const int64_t scale = currency ? 10000 : 100;
    // The multiplier is held at 1 or more so that an unset one cannot divide by zero.
    const int64_t rate = currency ? RoundToNearest4Wide(value / (double(quantity) * std::max(lotMultiplier, 1)) * 10000)
                                  : RoundToNearest(value / double(quantity) * 100);
    // The sign is written apart so that a rate above -1 keeps it.
    const long long magnitude = std::llabs(static_cast<long long>(rate));
    std::snprintf(text + n, sizeof text - size_t(n), currency ? "%s%lld.%04lld" : "%s%lld.%02lld", rate < 0 ? "-" : "",
                  magnitude / scale, magnitude % scale);
  }
  return text;
}

// 123456 gives "12.3456" for segment 'X' and "1234.56" for the others.
std::string FastOrderPriceText(int32_t value, char segment) {
  return segment == 'X' ? Format("%.4f", value / 10000.0) : Format("%.2f", value / 100.0);
}

// Format 0 puts each quantity before its rate, format 1 mirrors the sell side so that the two
// rates meet in the middle, and any other format puts both rates first and both quantities after.
// The finished line has at most 75 characters.
std::string FastOrderBestRatesLine(int format, const FastOrderQuote& q) {
  const char seg = q.segment;
  const bool buyThere = q.buyQty > 0;
  const bool sellThere = q.sellQty > 0;
  std::string line;
  if (format == 0 || format == 1) {
    // Whole part, quantity-only part or nothing, by the rate's sign.
    auto part = [&](bool there, int32_t rate, auto full, auto bare) {
      if (!there) return std::string{};
      // A spread's rate may be zero or negative and is still printed in full. For other scrips a
      // negative rate shows the quantity alone and a zero rate drops the side.
      if (q.spread || rate > 0) return full();
      if (rate < 0) return bare();
      return std::string{};
    };
    const auto bq = static_cast<long long>(q.buyQty);
    const auto sq = static_cast<long long>(q.sellQty);
    if (format == 0) {
      line += part(buyThere, q.buyRate,
                   [&] { return Format("B: % 3lld @ ", bq) + RatePiece("%8.2f", "%8.4f", q.buyRate, seg); },
                   [&] { return Format("B: % 3lld@ ", bq); });
      line += part(sellThere, q.sellRate,
                   [&] { return Format(" // S: % 3lld @ ", sq) + RatePiece("%8.2f", "%8.4f", q.sellRate, seg); },
                   [&] { return Format(" // S: % 3lld@ ", sq); });
    } else {
      line += part(buyThere, q.buyRate,
                   [&] { return Format("B: % 3lld / ", bq) + RatePiece("%8.2f", "%8.4f", q.buyRate, seg); },
                   [&] { return Format("B: % 3lld / ", bq); });
      line += part(sellThere, q.sellRate,
                   [&] {
                     // Buying 100 at 10.50 against selling 200 at 10.55 gives "B:  100 /
                     // 10.50//   10.55 /  200 :S".
                     return "//" + RatePiece("%8.2f", "%8.4f", q.sellRate, seg) + Format(" / % 3lld :S", sq);
                   },
                   [&] { return Format("// / % 3lld :S", sq); });
    }
  } else {
    // For a spread the quantity decides whether a rate is shown, since its rate can be 0 or less;
    // elsewhere the rate itself must be at least one unit.
    const bool buyRateOn = q.spread ? buyThere : q.buyRate >= 1;
    const bool sellRateOn = q.spread ? sellThere : q.sellRate >= 1;
    const bool nothing = q.spread ? (!buyThere && !sellThere) : (!buyRateOn && !sellRateOn && !buyThere && !sellThere);
    // Once any part is present, the missing parts leave their separators in place, so the
    // remaining values keep their order.
    if (!nothing) {
      line += buyRateOn ? "B // S : " + RatePiece("% 8.2f", "% 8.4f", q.buyRate, seg) + " // " : "B // S :   // ";
      line += sellRateOn ? RatePiece("% 8.2f", "% 8.4f", q.sellRate, seg) + " : " : "  : ";
      line += buyThere ? Format("% 3lld // ", static_cast<long long>(q.buyQty)) : " // ";
      line += sellThere ? Format("% 3lld", static_cast<long long>(q.sellQty)) : " ";
    }
  }
  // An empty line gets no mark, and the mark counts toward the 75 characters because the cut comes
  // after it.
  if (!line.empty() && q.feedFlagB == 'Y') line += "# ";
  if (line.size() > 75) line.resize(75);
  return line;
}

std::string FastOrderScripText(char segment, std::string_view group, std::string_view exRightsDate,
                               std::string_view recordDate, int32_t referenceRate, int32_t referencePrice) {
  if (segment == 'E') return std::string(group);
  char buffer[64];
  if (segment == 'X') {
    std::string text(exRightsDate);
    // A reference of 0 means there is none, and the date stands alone.
    if (referenceRate != 0) {
      // The two parts are printed as whole numbers: 823450 gives 82 and 3450, shown as 82.3450.
      // The absolute value keeps a second minus sign out of the decimals.
      std::snprintf(buffer, sizeof buffer, " / %5ld.%04ld", static_cast<long>(referenceRate / 10000),
                    static_cast<long>(std::abs(referenceRate % 10000)));
      text += buffer;
    }
    return text;
  }
  std::string text(recordDate);
  ReverseDateText(text);
  if (referencePrice == 0) return text;
  std::snprintf(buffer, sizeof buffer, "%s / %5ld.%02ld", text.c_str(), static_cast<long>(referencePrice / 100),
                static_cast<long>(std::abs(referencePrice % 100)));
  return buffer;
}

// Checks the total first, since the revealed quantity only makes sense against a valid one. A
// blank field is filled by DefaultRevealedQty; otherwise the first fault found gives the message.
RevealedCheck CheckRevealedField(std::string_view totalText, std::string_view revealedText, int32_t lot,
                                 double revealedPercent) {
  RevealedCheck check;
  const QuantityFault total = CheckQuantityText(totalText.substr(0, 9), lot);
  // A bad total empties the revealed field without a message; only wrong characters or an
  // out-of-range value beep.
  if (total != QuantityFault::kNone) {
    check.beep = total == QuantityFault::kCharacters || total == QuantityFault::kTooSmallOrLarge;
    check.newText = "";
    return check;
  }
  const int32_t totalValue = QuantityValue(totalText);
  const std::string_view text = revealedText.substr(0, 9);
  if (IsBlank(text)) {
    check.newText = std::to_string(DefaultRevealedQty(lot, totalValue, revealedPercent));
    return check;
  }
  if (text.find_first_not_of("0123456789 ") != std::string_view::npos) {
    check.message = "Invalid Revealed Quantity";
    return check;
  }
  // The checks below run in order: at least 1, a multiple of the lot, and no more than the total.
  // A revealed quantity equal to the total passes.
  const int32_t revealed = QuantityValue(text);
  if (revealed < 1) {
    check.message = "Invalid Revealed Quantity";
    check.beep = true;
  } else if (lot > 0 && revealed % lot != 0) {
    check.message = "Revealed Qty Not Multiple of Mkt Lot";
  } else if (revealed > totalValue) {
    check.message = "Revealed Qty Should Be Less Than Total Qty";
  }
  return check;
}

std::string FastOrderCaption(char segment, double buyLimit, double sellLimit, std::string_view clientId,
                             std::string_view clientType, std::string_view scripText, int instrumentType) {
  const char* word = segment == 'E' ? "EQX" : segment == 'X' ? "CDX" : "EDX";
  auto lakhs = [](double limit) {
    // Rounds to whole rupees and holds a negative limit at 0. The split is into lakhs (100,000)
    // and two cut decimals: 12,345,678 gives 123 and 45678 / 1000 = 45, shown as 123.45.
    const int64_t l = limit >= 0 ? static_cast<int64_t>(std::floor(limit + 0.5)) : 0;
    return std::pair<long long, long>{static_cast<long long>(l / 100000), static_cast<long>((l % 100000) / 1000)};
  };
  const auto [bw, bf] = lakhs(buyLimit);
  const auto [sw, sf] = lakhs(sellLimit);
  const char* label = instrumentType == 1 ? " IPO" : instrumentType == 2 ? " Relist" : instrumentType == 3 ? " PCAS" : "";
  char buffer[256];
  // The string views need not end in a null, so they are printed with their lengths through %.*s.
  std::snprintf(buffer, sizeof buffer, "Fast Ord Entry %s - BL: [%10lld.%02ld L], SL: [%10lld.%02ld L]  %.*s / %.*s  %.*s %s",
                word, bw, bf, sw, sf, static_cast<int>(clientId.size()), clientId.data(),
                static_cast<int>(clientType.size()), clientType.data(), static_cast<int>(scripText.size()),
                scripText.data(), label);
  return buffer;
}

// Moves a quantity by one lot. Zero or less becomes one lot in either direction, and a step down
// from a single lot stays at that lot.
int32_t StepFastOrderQuantity(int32_t q, int32_t lot, bool up) {
  constexpr int32_t kTop = 1'000'000'000;
  if (lot < 1) lot = 1;
  // Widened so that adding a lot near the top cannot overflow.
  int64_t v = q;
  if (v <= 0) v = lot;
  else if (v >= kTop + 1) v = kTop;
  else v = up ? v + lot : v - lot;
  // A step that reaches the top is undone: 999,999,950 with lot 50 would become 1,000,000,000 and
  // so stays where it is.
  if (up && v >= kTop) v -= lot;
  if (!up && v < 1) v = lot;
  return static_cast<int32_t>(v);
}

int32_t QuantityValue(std::string_view text) {
  // Nine digits fit in an int32_t, with 999,999,999 the largest. The copy gives strtol the null
  // end that a string view may lack.
  const std::string copy(text.substr(0, 9));
  return static_cast<int32_t>(std::strtol(copy.c_str(), nullptr, 10));
}

QuantityFault CheckQuantityText(std::string_view text, int32_t lot) {
  if (IsBlank(text)) return QuantityFault::kEmpty;
  if (text.find_first_not_of("0123456789 ") != std::string_view::npos) return QuantityFault::kCharacters;
  const int32_t v = QuantityValue(text);
  // The length is tested as well because QuantityValue reads only the first nine characters and
  // would accept a longer number cut short.
  if (v < 1 || text.size() > 9) return QuantityFault::kTooSmallOrLarge;
  if (lot > 0 && v % lot != 0) return QuantityFault::kNotMultiple;
  return QuantityFault::kNone;
}

// Returns at the first fault in the text and leaves the units unset then. A tick fault still
// carries the units, together with the asterisk. An empty text passes and gives 0 units.
RateCheck CheckFastOrderRate(std::string_view text, char segment, int32_t tick) {
  RateCheck r;
  const bool currency = segment == 'X';
  const char* places = currency ? "Rate more than 4 decimal places!" : "Rate more than 2 decimal places!";
  if (text.find_first_not_of("0123456789.-") != std::string_view::npos) {
    r.message = "Illegal Characters in Rate";
    return r;
  }
  const size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    // `part` includes the point, so limits of 5 and 3 characters stand for four and two decimals:
    // "12.345" has ".345", four characters, and is refused outside segment 'X'.
    const std::string_view part = text.substr(dot);
    if (part.find('.', 1) != std::string_view::npos) r.message = places;
    else if (part.find('-') != std::string_view::npos) r.message = "Rate having illegal -ve sign!";
    else if (part == ".") r.message = "Invalid Order Rate";
    else if (part.size() > (currency ? 5u : 3u)) r.message = places;
    if (!r.message.empty()) return r;
  }
  // Without a point this is the whole text, because substr takes npos as everything. A single
  // minus is accepted only at its front.
  const std::string_view whole = text.substr(0, dot);
  const size_t minus = static_cast<size_t>(std::count(whole.begin(), whole.end(), '-'));
  if (minus >= 2) r.message = "Rate having illegal -ve sign!!!";
  else if (minus == 1 && text.size() == 1) r.message = "Invalid Order Rate";
  else if (minus == 1 && whole.front() != '-') r.message = "Rate having illegal -ve sign!";
  if (!r.message.empty()) return r;
  const std::string copy(text);
  r.units = ToUnits(std::strtod(copy.c_str(), nullptr), segment);
  // A tick of 0 turns this check off. With tick 5, 10.03 is 1003 units, remainder 3, and is
  // refused; 10.05 passes.
  if (tick != 0 && r.units % tick != 0) {
    r.asterisk = true;
    r.message = currency ? Format("Invalid Rate. Tick Size is %ld.%04ld", static_cast<long>(tick / 10000),
                                  static_cast<long>(tick % 10000))
                         : Format("Invalid Rate. Tick Size is %ld", static_cast<long>(tick));
  }
  return r;
}

std::string StepFastOrderRate(int32_t units, char segment, bool spread, int32_t tick, bool up) {
  const double d = Divisor(segment);
  const double value = units / d;
  // Without a tick, or with a rate already at or beyond the bound, the rate comes back formatted
  // but unmoved.
  if (tick == 0 || !(value > -kRateBound && value < kRateBound)) return FastOrderPriceText(units, segment);
  int64_t next = static_cast<int64_t>(units) + (up ? tick : -tick);
  if (up && next / d > kRateBound) next -= tick;
  // Only a spread may go to zero or below. For others 5 units with tick 5 would step down to 0, so
  // the step is undone and 0.05 stays.
  if (!up && ((spread && next / d < -kRateBound) || (!spread && next <= 0))) next += tick;
  return FastOrderPriceText(static_cast<int32_t>(next), segment);
}

// A buyer meets the best sell rate and a seller the best buy rate. A spread is judged by the first
// quantity, because a rate of 0 or less is valid there.
std::optional<int32_t> OppositeBestRate(const FastOrderQuote& q, bool buy) {
  const int32_t rate = buy ? q.sellRate : q.buyRate;
  const int64_t first = buy ? q.firstSellQty : q.firstBuyQty;
  if (q.spread ? first > 0 : rate >= 1) return rate;
  return std::nullopt;
}

ProtectionCheck CheckMarketProtection(std::string_view text) {
  ProtectionCheck p;
  // An empty text is accepted as no percentage, yet the word is set to 1 and not 0.
  if (text.empty()) {
    p.percent = 0;
    p.word = 1;
    return p;
  }
  if (text.find_first_not_of("0123456789.") != std::string_view::npos) {
    p.message = "MarketProtection : Illegal characters";
    return p;
  }
  const size_t dot = text.find('.');
  // The count includes the point: "1.25" leaves three characters and passes, "1.255" leaves four.
  if (dot != std::string_view::npos && text.size() - dot > 3) {
    p.message = "MProt more than 2 decimal places!";
    return p;
  }
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), nullptr);
  // The floor lets 99.99 pass and refuses 100.
  if (std::floor(value) > 99) {
    p.message = "MarketProtection : MProt can't greater than  99.00 %";
    return p;
  }
  p.percent = static_cast<float>(value);
  // The word is in hundredths of a percent: 1.25 gives 125. The added 0.005 keeps the cast from
  // losing one to binary fractions, and the largest accepted value, 9999, fits in 16 bits.
  p.word = static_cast<int16_t>((value + 0.005) * 100);
  return p;
}

// Looks for a rate in order of preference: the best rate of the opposite side, the last trade, the
// close and, only after closing with the price range loaded, the reference close. A spread falls
// back to its close whatever its sign, so it always gets a value.
std::optional<int32_t> MarketReferenceRate(const FastOrderQuote& q, bool buy, bool postClosing,
                                           bool priceRangeLoaded) {
  if (q.spread) {
    if (!buy && q.firstBuyQty > 0) return q.buyRate;
    if (buy && q.firstSellQty > 0) return q.sellRate;
    return q.close;
  }
  if (!buy && q.buyRate > 0) return q.buyRate;
  if (buy && q.sellRate > 0) return q.sellRate;
  if (q.lastTraded >= 1) return q.lastTraded;
  if (q.close >= 1) return q.close;
  if (postClosing && priceRangeLoaded && q.referenceClose >= 1) return q.referenceClose;
  return std::nullopt;
}

// Moves the reference against the order's own side by the percentage: 10000 units at 1 percent
// gives 10100 for a buy and 9900 for a sell outside segment 'X'. The arithmetic stays in float
// until ToUnits, and doubles could change the last unit. The result is not fitted to a tick.
int32_t ProtectedRate(int32_t reference, char segment, float percent, bool buy) {
  const float r = static_cast<float>(reference) / static_cast<float>(Divisor(segment));
  const float p = percent * r / 100.0f;
  const float value = buy ? r + p : r - p;
  return ToUnits(static_cast<double>(value), segment);
}

// Takes the item numbers RetentionItem gives; an item outside 1 and 2 counts as end of session.
uint16_t FastOrderRetention(int item) {
  switch (item) {
    case 1: return 0;  // IOC
    case 2: return 2;  // end of today
    default: return 1; // end of session
  }
}
