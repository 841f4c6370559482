// The keys of "Configuration Settings" and the checks of its Save: the site
// file's connection keys (section RSC of NARV.INI), the order they are
// checked in with their messages, and the order they are written in.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class SettingPort { kNone, kTcp, kUdp };

// One row of the Save check: an address (one message) or a port (three
// messages: TCP not entered, fewer than 4 characters, zero; UDP not
// entered, zero, fewer than 4 characters).
struct SettingCheckRow {
  std::string_view key;
  SettingPort port;
  std::array<std::string_view, 3> messages;
};
// The 36 rows, in check order.
std::span<const SettingCheckRow> ConfigurationCheckRows();
// Every site key the window reads, and the order SaveSiteSettings writes
// them in ("TermId" stands for the user file's key at its place).
std::span<const std::string_view> SiteSettingKeys();
std::span<const std::string_view> SiteSettingWriteOrder();

// A refused Save: the field to focus (its key, or "TermId", "LOCID",
// "MARKET REPORT FRQUENCY"), the box's text and caption, and whether it beeps.
struct ConfigurationFault {
  std::string key;
  std::string text;
  std::string caption = "ERROR";
  bool beep = true;
};

// A port field's fault: TCP (not entered, fewer than 4 characters, zero) or
// UDP (not entered, zero, fewer than 4); then, as no reader takes them, a
// value above 65,535 or a character that is not a digit is refused with the
// field's "Invalid ..." message. The message index, or none.
std::optional<size_t> PortFault(std::string_view text, SettingPort kind);

struct ConfigurationUser {
  bool ordinaryTrader = false;  // user category 0, trader id not 0 or 200
};

// The Save check in its fixed order over the fields' texts (`field(key)`;
// an empty address reads "0.0.0.0"). On success the download addresses that
// read "0.0.0.0" are staged empty through `stage`; the location id, once
// its own check passes, goes to `locationIdPassed` at once (before the
// market report frequency is checked).
std::optional<ConfigurationFault> CheckConfigurationSettings(
    const std::function<std::string(std::string_view)>& field, const ConfigurationUser& user,
    const std::function<void(std::string_view, std::string)>& stage,
    const std::function<void(const std::string&)>& locationIdPassed);

// "MARKET REPORT FRQUENCY" as read: kept when it is 1 to 99 in digits, else "6".
std::string RepairedMarketReportFrequency(std::string_view stored);
// The update frequency list's entry (0 "Slow", 1 "Medium", 2 "Fast") and its
// stored value and period: "0" 300 ms, "1" 180 ms, "2" 100 ms.
struct UpdateFrequency {
  const char* stored;
  uint32_t periodMs;
};
UpdateFrequency UpdateFrequencyOfEntry(int entry);

inline constexpr const char* kConfigurationRestartText =
    "Configuration Settings has been Changed.\nTo bring the changes in to effect,\nPlease Restart the NARV "
    "again.\n\nNOTE: Do not restart NARV for any changes in 'Other Settings'.";
