/*
 * Turns the page's typed price and deviation texts into checked numbers, formats stored prices,
 * and steps the scrip list's search one character at a time. The two checks hold no state; the
 * search keeps its text and last position between calls until it is expired.
 */
#include "workstation/admin/profiles/alerts_profile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

bool DigitsAndPoints(std::string_view text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
  return true;
}

}  // namespace

std::optional<double> AlertPriceValue(std::string_view text) {
  text = text.substr(0, kAlertPriceChars);
  if (!DigitsAndPoints(text)) return std::nullopt;
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  if (value < 0.01 || value > 21400000.0) return std::nullopt;
  return value;
}

std::optional<uint32_t> AlertDeviationValue(std::string_view text) {
  text = text.substr(0, kAlertDeviationChars);
  if (!DigitsAndPoints(text)) return std::nullopt;
  const long value = std::strtol(std::string(text).c_str(), nullptr, 10);
  if (value < 1 || value > 998) return std::nullopt;
  return uint32_t(value);
}

std::string AlertPriceText(double price) {
  char text[40];
  std::snprintf(text, sizeof text, "%-.2f", price);
  return text;
}

AlertsScripSearch::Step AlertsScripSearch::Type(char typed, std::span<const std::string_view> scripIds) {
  Step step;
  if (text.size() >= kAlertsSearchChars) return step;
  step.startTimer = text.empty();
  text += char(std::toupper(static_cast<unsigned char>(typed)));
  // Starting at the last match itself, not after it, lets a longer text stay on the same scrip; a
  // miss leaves the position alone.
  for (size_t i = from; i < scripIds.size(); ++i) {
    if (scripIds[i].substr(0, text.size()) == text) {
      from = i;
      step.match = int(i);
      break;
    }
  }
  return step;
}
