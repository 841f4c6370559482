// The checks of an order before it is created: ValidateOrderEntry runs the
// order entry window's fields through 22 steps in a fixed order (segment
// log-ins, the scrip pair, quantities, market protection, the rate, the price
// reasonability question, side, retention, then the limit checks). The first
// failure writes its text into the window's status line (77), beeps as the
// step says and moves the focus to the faulty field; nothing is created or
// sent.
//
// CheckPriceReasonability, CheckRateText and CheckBatchRateText are shared
// with the other order paths (batch orders, the pending window's modify).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The order entry settings CheckPriceReasonability reads ("OE Settings" of
// the per-trader file), with the defaults the settings window writes.
struct PriceReasonabilitySettings {
  int32_t onFlag = 33;  // DPRonFlag: 44 off, any other value on
  std::string bands[5] = {"5.0", "4.0", "3.0", "2.0", "1.0"};  // DPR_1 .. DPR_5
};

struct OrderValidationState {
  // Set: these settings stand instead of the per-trader file's (tests).
  std::optional<PriceReasonabilitySettings> fixedSettings;
  // The file's settings as read last, read again when its name, size or
  // time of change differ (a batch asks for them at every row).
  std::string readPath;
  int64_t readTime = 0;  // nanoseconds
  uint64_t readSize = 0;
  std::optional<PriceReasonabilitySettings> readSettings;
};

OrderValidationState& OrderValidation();
void ResetOrderValidation();

// "%s\PROFILE\KDPPRO%04d%03d.ini" of the member and trader logged in, section
// "OE Settings": DPRonFlag (an empty or "0" value reads as on) and DPR_1 ..
// DPR_5 (at most 12 characters each; a text that is not a decimal number
// takes the band's default). Read again only when the file changed.
PriceReasonabilitySettings ReadPriceReasonabilitySettings();

// 1 when the order may be created and sent, 0 when it must stop (its reason
// already shown). Reads the order entry window's fields as the submission
// read them (OrderEntryWindow().texts) and its controls.
int ValidateOrderEntry(int32_t scripIndex, int origin);

// 1 when `rate` (rupees) is inside the range around the scrip's reference
// price, when the check is off or when it cannot be made (no reference
// price: a box says so); 0 outside.
int CheckPriceReasonability(double rate, int32_t scripIndex);

// Trims `text` in place (trailing, then leading white space); 0 valid, 1 too
// many points or decimals (four allowed for segment 'X', else two), 2 a
// misplaced or repeated minus sign, 3 a lone point, a text ending in a point
// or a lone minus sign. CheckBatchRateText does not count the points after
// the first one: a second point is caught by the decimal count alone.
int CheckRateText(std::string& text, char segment);
int CheckBatchRateText(std::string& text, char segment);

// Texts of the steps.
inline constexpr std::string_view kInvalidOrderRateText = "Invalid Order Rate";
inline constexpr std::string_view kOutOfRangeQuestion =
    "Order Rate is out of Price Reasonability Range. \nDo you wish to continue?";
inline constexpr std::string_view kNoBasePriceText =
    "Price Reasonability Range cannot be calculated,base price not available.";
