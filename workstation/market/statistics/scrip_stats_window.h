// The scrip statistics window SCRIPSTATS ("Scrip Statistics"): the hourly
// statistics of one equity scrip from the report web server, one row an hour
// (time period, open, high, low, close, quantity, value, average rate,
// trades), and their save to a ".hrs" file from the system menu.
//
// A scrip details window sets the title (SetScripStatsTitle) and sends 2027
// with the scrip master index. The fetch runs on a worker thread and posts
// its result back; a second request while one is out only beeps.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/market/statistics/hourly_stats_fetch.h"

inline constexpr int kScripStatsHeaderList = 2614;
inline constexpr int kScripStatsList = 2615;
inline constexpr uint32_t kScripStatsSaveItem = 2616;
inline constexpr uint32_t kScripStatsFetchMessage = 2027;   // lParam: scrip master index
inline constexpr uint32_t kScripStatsResultMessage = 2029;  // the worker's result is ready
inline constexpr int kScripStatsSaveKind = 23;
inline constexpr std::string_view kScripStatsPosition = "SCRIPSTATS";

struct ScripStatsHooks {
  // The current scrip details window: owner of the fetch's boxes, brought to
  // the top when this window closes; 0 none.
  NamedHook<platform::Hwnd()> detailsWindow{"ScripStatsHooks::detailsWindow"};
  // The log-on's trading date "yyyy-mm-dd".
  NamedHook<std::string()> tradingDate{"ScripStatsHooks::tradingDate"};
  // Hour and minute of the latest exchange time broadcast.
  NamedHook<std::pair<int, int>()> exchangeTime{"ScripStatsHooks::exchangeTime"};
  DefaultingHook<int(platform::Hwnd, std::string_view text, std::string_view caption, uint32_t type)>
      showBox;  // empty: the platform's message box
  DefaultingHook<std::string(platform::Hwnd owner)> chooseSaveFile;  // empty: ChooseSaveFile kind 23
};

// What the worker hands back.
struct ScripStatsFetchSlot {
  std::mutex mutex;
  std::optional<HourlyStatsResult> result;
};

struct ScripStatsWindowState {
  ScripStatsHooks hooks;
  platform::Hwnd window = 0;
  std::unique_ptr<HourlyStatsTable> table;  // made at WM_INITDIALOG, null when that failed
  int32_t scrip = -1;  // the scrip master index of the last 2027
  int charWidth = 7;
  bool fetching = false;
  std::shared_ptr<ScripStatsFetchSlot> slot;
  std::thread worker;
};

ScripStatsWindowState& ScripStatsWindow();
void ResetScripStatsWindow();

extern const platform::DialogTemplate SCRIPSTATS;

platform::Hwnd CreateScripStatsWindow(platform::Hwnd mainWindow);
intptr_t ScripStatsDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// "Hourly Statistics -- <id as stored>[ <name> : <code>]".
void SetScripStatsTitle(int32_t scripIndex);
// The details windows' "&Statistics" for `scripIndex`: equity scrips only
// ("Statistics Only Allowed for Equity Scrip" otherwise); sets the title and
// asks the window for the scrip's statistics.
void StartScripStatistics(platform::Hwnd detailsWindow, int32_t scripIndex);

// The texts of a row as the window draws them (column 0 time period .. 8 trades).
std::string ScripStatsCell(const HourlyStatRow& row, int column);
// Makes the window's zeroed table; false after the failure box.
bool AllocHourlyStatsTable(platform::Hwnd window);
// The ".hrs" file of the listed rows.
std::string HourlyStatsSaveFile(const HourlyStatsTable& table, int rows, std::string_view tradingDate, int hour,
                               int minute);
