// The alerts page's checks and its scrip list's incremental search.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// 'Last Trade <' / 'Last Trade >': at most 11 characters, every one a digit
// or '.', a value from 0.01 to 21,400,000; the value, or none when invalid.
inline constexpr size_t kAlertPriceChars = 11;
std::optional<double> AlertPriceValue(std::string_view text);
// Bid / offer deviation: at most 5 characters, digits or '.', a whole
// number from 1 to 998.
inline constexpr size_t kAlertDeviationChars = 5;
std::optional<uint32_t> AlertDeviationValue(std::string_view text);
// A price as the page shows it ("%-.2f").
std::string AlertPriceText(double price);

// Each typed character (upper-cased) joins a search text of at most 39
// characters; the scrips are searched forward from the one last found for
// the first whose id begins with the text. The first character of a search
// starts the 2000 ms timer, whose end empties the text and starts again
// from the first scrip.
inline constexpr uintptr_t kAlertsSearchTimer = 1558;
inline constexpr uint32_t kAlertsSearchPeriodMs = 2000;
inline constexpr size_t kAlertsSearchChars = 39;
struct AlertsScripSearch {
  std::string text;
  size_t from = 0;  // the scrip last found
  struct Step {
    int match = -1;           // the scrip master index found, -1 none
    bool startTimer = false;  // the first character of a search
  };
  Step Type(char typed, std::span<const std::string_view> scripIds);
  void Expire() { text.clear(), from = 0; }
};
