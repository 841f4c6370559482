// The entry checks of the on-line trade feed's start: the back office's
// address and port and the start time, each failure with its text and the
// field to focus, in the order the window checks them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kTradeFeedAddress = 3773;
inline constexpr int kTradeFeedPort = 3774;
inline constexpr int kTradeFeedReplyLine = 3775;
inline constexpr int kTradeFeedStartButton = 3776;
inline constexpr int kTradeFeedStopButton = 3777;
inline constexpr int kTradeFeedHour = 2750;
inline constexpr int kTradeFeedMinute = 2751;
inline constexpr int kTradeFeedSecond = 2752;
inline constexpr int kTradeFeedDerivatives = 2964;
inline constexpr int kTradeFeedCurrency = 9535;

// What the window's fields hold.
struct TradeFeedEntry {
  uint32_t address = 0;  // the address control's value, blank fields 0 (0: nothing entered)
  std::string port, hour, minute, second;
};

// A start the checks let through.
struct TradeFeedStart {
  uint32_t address = 0;
  uint16_t port = 0;
  int hour = 0, minute = 0, second = 0;
  int StartSeconds() const { return (hour * 60 + minute) * 60 + second; }
};

struct TradeFeedCheck {
  bool ok = false;
  std::string_view text;  // the failure's text for the reply line
  int field = 0;          // the control to focus
  TradeFeedStart start;
};

TradeFeedCheck CheckTradeFeedEntry(const TradeFeedEntry& entry);
