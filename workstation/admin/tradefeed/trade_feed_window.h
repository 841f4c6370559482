// "OnLine Trade Feed" (ONLINETRADEFEED): the member's admin trades, as the
// admin trade view holds them, sent to the broker's back-office program over
// TCP. The administrator types the back office's address and port and a
// start time and ticks whether derivative and currency trades go too; the
// feed connects (on a worker, at most 10 s; "S&top Feed" gives it up), sends
// every stored trade from the start time on in packets of up to six records,
// then each new trade as it comes. A socket that takes no more is tried
// again from timer 1 every 1500 ms, a packet it took part of finished first.
// The back office closing the connection, or a send failing, stops the feed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/net/socket.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/admin/tradefeed/trade_feed_checks.h"
#include "workstation/admin/tradefeed/trade_feed_connection.h"
#include "workstation/admin/tradefeed/trade_feed_packets.h"

inline constexpr uintptr_t kTradeFeedRetryTimer = 1;
inline constexpr uint32_t kTradeFeedRetryMs = 1500;
inline constexpr std::string_view kTradeFeedCaption = "OnLine Trade Feed";
inline constexpr std::string_view kTradeFeedStartedCaption = "OnLine Trade Feed Started";

extern const platform::DialogTemplate ONLINETRADEFEED;

struct TradeFeedServices {
  NamedHook<platform::Hwnd()> mainWindow{"TradeFeedServices::mainWindow"};
  // The admin trade view's window (the focus goes back to it when visible).
  NamedHook<platform::Hwnd()> adminTradesWindow{"TradeFeedServices::adminTradesWindow"};
  NamedHook<bool(AdminTradeRecord& trade, TradeFeedScrip& scrip)> scrip{"TradeFeedServices::scrip"};
  NamedHook<TradeFeedContext()> context{"TradeFeedServices::context"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "TradeFeedServices::showBox"};
  NamedHook<void()> beep{"TradeFeedServices::beep"};
  NamedHook<void(const std::string& line)> log{"TradeFeedServices::log"};
};

struct TradeFeedState {
  platform::Hwnd window = 0;
  platform::Socket socket = platform::INVALID_SOCKET;
  bool running = false;     // the first pass has gone (or waits for room)
  size_t fed = 0;           // trades sent
  size_t passedOver = 0;    // trades the filter or the scrip master kept back
  std::string unsent;       // the rest of a packet the socket took part of
  TradeFeedFilter filter;
  uint64_t connecting = 0;  // the running connect attempt, 0 for none
  TradeFeedConnection connection;
  TradeFeedServices services;
  size_t Next() const { return fed + passedOver; }
};
TradeFeedState& TradeFeed();
void ResetTradeFeed();  // ends a feed still running

// Made hidden with the admin trade view (once).
platform::Hwnd CreateTradeFeedWindow(platform::Hwnd owner);
// "Trade &Feed": a hidden, stopped feed's fields start afresh; shown in front.
void OpenTradeFeedWindow();
// "&Start Feed": the checks, then the connect. False when a check failed or no worker started.
bool StartOnlineTradeFeed();
// The connect to the checked address and port, on a worker (its outcome
// comes to the window); false when no worker could start.
bool ConnectTradeFeedSocket(const TradeFeedStart& start);
// Sends the store's trades from the feed's position (0: from the first one).
void SendTradeFeed(int from);
// The admin trade view's new trades: sent when the feed runs.
void FeedNewAdminTrades();
// "S&top Feed".
void StopTradeFeed();
// The window's messages (its dialog procedure's part); false for another.
bool TradeFeedMessage(platform::Hwnd window, uint32_t message, platform::WParam wParam, platform::LParam lParam);
