// The order entry settings without their window: the trader's fast order
// entry defaults, the market protection and the price reasonability bands
// (`FastOrderEntrySettings`, kept as an edit copy and a live copy), their
// keys with the repairs made on reading, the percentage checks and the
// fast check of the window's fields.
//
// The fast fields live in "FOE Settings" of the user file
// ("PROFILE\KDP.INI"); the market protection is written to "OE Settings" of
// the per-trader file, which also holds the bands (DPR_1 .. DPR_5) and the
// alert switch (DPRonFlag) the order checks read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The per-trader file's section of the market protection, the bands and the
// single order limits.
inline constexpr const char* kOeSettingsSection = "OE Settings";

inline constexpr int16_t kReasonabilityAlertOn = 33, kReasonabilityAlertOff = 44;
// The result code of the last check.
inline constexpr int kSettingsCheckPassed = 12, kSettingsCheckFailed = 13;

struct FastOrderEntrySettings {
  std::string clientType = "CLIENT";       // one of the client type table's names
  std::string clientId;                    // at most 11 characters
  std::string orderEntryType = "Normal";   // "Normal", "Fast"
  std::string keyStrokes = "Enter + Ctrl"; // "Enter + Ctrl", "Enter"
  std::string marketProtection = "1.0";    // at most 4 characters used
  std::string retentionType = "EOS";       // "EOS", "IOC", "EOD"
  std::string revealedQty = "100.00";
  std::string defaultFocus = "Scrip Id";   // "Scrip Id", "Scrip Code", "Order Qty", "Rate"
  std::string fiveLakhCheck = "0";
  std::string touchLineFormat = "0";
  // Below 5, 5 to 50, 51 to 500, 501 to 5000, above 5000.
  std::array<std::string, 5> reasonability{"5.0", "4.0", "3.0", "2.0", "1.0"};
  int16_t reasonabilityFlag = kReasonabilityAlertOn;
  int32_t quantityMultiplier = 1;
};

// The lists of the window, in their order.
const std::vector<std::string>& OrderEntryTypeList();
const std::vector<std::string>& TouchLineFormatList();
const std::vector<std::string>& RetentionTypeList();
const std::vector<std::string>& ClientTypeList();
const std::vector<std::string>& KeyStrokesList();
const std::vector<std::string>& DefaultFocusList();
// The entry of `list` that `stored` (trimmed) names, case aside; none: -1.
int FindListEntry(const std::vector<std::string>& list, std::string_view stored);

// The files the settings are read from and written to.
struct OrderEntrySettingsFiles {
  std::string userFile;        // "PROFILE\KDP.INI"
  std::string perTraderFile;   // "PROFILE\KDPPRO%04d%03d.ini" of the trader logged on
  bool memberOrTraderZero = false;
};

// LoadFastOrderEntrySettings without the window: every key of "FOE
// Settings", repaired as read (a repaired value is written back), and the
// bands with their switch.
FastOrderEntrySettings ReadFastOrderEntrySettings(const OrderEntrySettingsFiles& files);
// LoadPriceReasonabilityRanges: DPR_1 .. DPR_5 (a value failing its check
// takes its default, written back) and DPRonFlag (33 when missing, empty or "0").
void ReadPriceReasonabilityRanges(const std::string& perTraderFile, FastOrderEntrySettings& settings);
// SaveFastOrderEntrySettings: the edit copy written; `loggedOn` adds the
// market protection and the bands. False when a write failed.
bool WriteFastOrderEntrySettings(const OrderEntrySettingsFiles& files, const FastOrderEntrySettings& settings,
                                 bool loggedOn);
// The "Normal" apply's two keys. False when a write failed.
bool WriteNormalOrderEntrySettings(const OrderEntrySettingsFiles& files, const FastOrderEntrySettings& settings);
// One band (0..4) and then the switch, as "&Apply" stores them.
bool WriteReasonabilityBand(const std::string& perTraderFile, int band, const std::string& text);
bool WriteReasonabilityFlag(const std::string& perTraderFile, int16_t flag);

// The percentage texts: trimmed in place; true when valid. A refusal beeps.
bool ValidateRevealedQtyText(std::string& text);
bool ValidateReasonabilityPercentText(std::string& text);
// The market protection as the fast check and the "Normal" apply take it
// (the whole field): the refusal's text, none when it passes.
std::optional<std::string> MarketProtectionEntryFault(std::string_view text);

// The window's fast fields as typed.
struct FastEntryFields {
  std::string orderEntryType, quantityMultiplier, revealedQty, retentionType, marketProtection, clientType, clientId,
      keyStrokes, defaultFocus;
};
enum class FastEntryField { kQuantityMultiplier, kRevealedQty, kMarketProtection, kClientId };
struct FastEntryFault {
  std::string text;
  FastEntryField field;
};
// Steps 2 to 5 of the fast check: the first fault, or none with the values
// staged in `edit` (`loggedOn`: the market protection too).
std::optional<FastEntryFault> CheckFastEntryFields(const FastEntryFields& fields, bool loggedOn,
                                                   FastOrderEntrySettings& edit);
// The two texts of a client missing from the short client list.
std::string ShortClientRefusedText(std::string_view clientId);
std::string ShortClientWarningText(std::string_view clientId);
