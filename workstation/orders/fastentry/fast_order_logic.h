// The fast order entry's rules that need no window: its settings, the
// default revealed quantity, the best-rates line, the caption, the arrow-key
// steps of the quantity and rate fields, the checks of a rate text and of
// the quantities, and the protected rate of a market order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "workstation/orders/book/traded_position.h"

// The "FOE Settings" of the trader's own profile file, as the form uses them.
struct FastOrderSettings {
  std::string orderEntryType = "Normal";   // "Normal" or "Fast"
  int32_t quantityMultiplier = 1;          // default lots
  int32_t touchLineFormat = 0;             // 0, 1, 2
  int32_t fiveLakhCheck = 0;
  std::string revealedPercent = "100.00";  // 10 to 100
  std::string retention = "EOS";           // "EOS", "IOC", "EOD"
  std::string clientType = "CLIENT";
  std::string clientId;                    // at most 11 characters
  std::string marketProtection = "1.0";    // at most 99, two decimals
  std::string keyStrokes = "Enter + Ctrl"; // or "Enter"
  std::string defaultFocus = "Scrip Id";   // "Scrip Code", "Order Qty", "Rate"

  int KeyMode() const { return keyStrokes == "Enter" ? 0 : 1; }  // 0 Enter, 1 Enter + Ctrl
  int FocusIndex() const;                                        // 0 id, 1 code, 2 quantity, 3 rate
  int RetentionItem() const;                                     // 0 "EOS", 1 "IOC", 2 "EOD"
  double RevealedPercentValue() const;
};

// "%s\PROFILE\KDPPRO%04d%03d.ini" under `folder`.
std::string FastOrderSettingsFile(const std::string& folder, int memberId, int traderId);
// Reads the section; a missing or invalid value takes its default.
FastOrderSettings LoadFastOrderSettings(const std::string& file);

// The percentage of the total rounded up to whole lots, at least one lot.
int32_t DefaultRevealedQty(int32_t lot, int32_t total, double revealedPercent);

// What the best-rates line and the rate defaults read of one scrip.
struct FastOrderQuote {
  char segment = 'E';
  bool spread = false;
  int64_t buyQty = 0;
  int32_t buyRate = 0;
  int64_t sellQty = 0;
  int32_t sellRate = 0;
  int64_t firstBuyQty = 0;   // depth level 0
  int64_t firstSellQty = 0;
  int32_t close = 0;
  int32_t lastTraded = 0;
  int32_t referenceClose = 0;
  char feedFlagB = 0;
};
// Line 9205 in the "Touch Line Format" (0, 1, 2); at most 75 characters.
std::string FastOrderBestRatesLine(int format, const FastOrderQuote& q);

// Line 9204: "NetPos: %ld @ " and the average rate of the net position, or
// "               Net Position" for a spread or a flat position.
std::string FastOrderNetPositionLine(const TradedPosition& p, char segment, int32_t lotMultiplier, bool spread);

// The rate as the form shows it: "%.2f" of hundredths, "%.4f" of ten-thousandths for 'X'.
std::string FastOrderPriceText(int32_t value, char segment);

// The caption: segment word, limits in rupees, client, scrip text and label.
// The caption's scrip text: an equity's group; a currency contract's expiry
// (ex-rights date field) with the reference rate of its underlying (ten-
// thousandths, 0 none); another contract's expiry (record date, year first)
// in reverse parts with its underlying's reference price (paise, 0 none).
std::string FastOrderScripText(char segment, std::string_view group, std::string_view exRightsDate,
                               std::string_view recordDate, int32_t referenceRate, int32_t referencePrice);
// The revealed quantity field as it loses the focus: the status text (empty
// when accepted), whether it beeps, and the field's new text (none: the text
// stays, the faulty one included).
struct RevealedCheck {
  std::string message;
  bool beep = false;
  std::optional<std::string> newText;
};
RevealedCheck CheckRevealedField(std::string_view totalText, std::string_view revealedText, int32_t lot,
                                 double revealedPercent);
std::string FastOrderCaption(char segment, double buyLimit, double sellLimit, std::string_view clientId,
                             std::string_view clientType, std::string_view scripText, int instrumentType);

// Up and Down on the quantity field: the new quantity (the text was checked).
int32_t StepFastOrderQuantity(int32_t quantity, int32_t lot, bool up);

// The first fault of a quantity text (empty when it is a good multiple of the lot).
enum class QuantityFault { kNone, kEmpty, kCharacters, kTooSmallOrLarge, kNotMultiple };
QuantityFault CheckQuantityText(std::string_view text, int32_t lot);
int32_t QuantityValue(std::string_view text);

// The first fault of a rate text, the tick check included; empty when fine.
// `asterisk` tells that the fault takes the asterisk sound instead of three beeps.
struct RateCheck {
  std::string message;
  bool asterisk = false;
  int32_t units = 0;  // the rate in hundredths (ten-thousandths for 'X') when fine
};
RateCheck CheckFastOrderRate(std::string_view text, char segment, int32_t tick);

// Up and Down on a rate already checked: the new rate text ("" unchanged when no step applies).
std::string StepFastOrderRate(int32_t units, char segment, bool spread, int32_t tick, bool up);
// The rate an empty field takes on Up or Down: the other side's best price, or none.
std::optional<int32_t> OppositeBestRate(const FastOrderQuote& q, bool buy);

// A market order's protection text: the fault message, or the percentage and word.
struct ProtectionCheck {
  std::string message;
  float percent = 0;
  int16_t word = 1;
};
ProtectionCheck CheckMarketProtection(std::string_view text);

// The reference rate of a market order (none: "Open Best 5 window & Resubmit").
std::optional<int32_t> MarketReferenceRate(const FastOrderQuote& q, bool buy, bool postClosing,
                                           bool priceRangeLoaded);
// The protected rate in units: r +- percent of r (single precision).
int32_t ProtectedRate(int32_t reference, char segment, float percent, bool buy);

// The record's retention for a retention item: "EOS" 1, "IOC" 0, "EOD" 2.
uint16_t FastOrderRetention(int item);
