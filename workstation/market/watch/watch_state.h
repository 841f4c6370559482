// The market watch's state (main thread only): the window and its list, the
// active content and presentation, the list's column ids, the colours and the
// odd-row shade, and what the window reads of its neighbours through hooks
// the program wires (market session, 52-week file, ranked list, log-on scrip,
// toolbar, window positions).
//
// The flags of the neighbour pages that do not exist yet (the column profile
// page's changed-columns and order-suppression flags, the colour page's
// colour-changed notice, the profiling window's shown list) live here too,
// so those pages find them when they come.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/types.h"

struct ProfileMasterState;
struct ScripMasterRecord;
struct TouchlineRecord;
struct ScripDetailRecord;

inline constexpr int kTouchlineMaxColumns = 50;
inline constexpr int kTouchlineColumnCatalogue = 31;

// The list's content.
enum class TouchlineContent { kProfile, kMovers, kAuction };

struct CorpActionPurpose {
  char purpose[20];
  int32_t category;
};

struct WatchHooks {
  NamedHook<int32_t()> marketSession{"WatchHooks::marketSession"};       // the market session in force (3 continuous, 5 post-close)
  NamedHook<bool()> week52Loaded{"WatchHooks::week52Loaded"};           // the 52-week file was read at start-up
  NamedHook<std::vector<int32_t>()> rankedScrips{"WatchHooks::rankedScrips"};  // up to ten scrip master indices, best first
  NamedHook<int32_t()> logonScripCode{"WatchHooks::logonScripCode"};      // the scrip code of the log-on download's last reply
  NamedHook<void(platform::Hwnd, std::string_view)> restorePosition{"WatchHooks::restorePosition"};
  NamedHook<void(platform::Hwnd, std::string_view)> savePosition{"WatchHooks::savePosition"};
  NamedHook<void(bool checked)> checkToolbarButton{"WatchHooks::checkToolbarButton"};  // the market watch button of the main toolbar
  NamedHook<void()> hideScripDetails{"WatchHooks::hideScripDetails"};
  NamedHook<void(bool open)> markRepaintEntry{"WatchHooks::markRepaintEntry"};       // repaint-table entry 0, open while shown
};

struct WatchState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  platform::Hwnd owner = 0;
  ProfileMasterState* profiles = nullptr;  // rows (scripLists), saved column ids, colours

  // 1..3 the shown profile, 0 none (movers or auction).
  int activeProfile = 1;
  bool moversView = false;
  int moversKind = 0;  // 0 gainers, 1 losers, 2 turnover, 3 volume
  std::string moversGroup = "A";
  int marketsCombo = 0;  // 0 "- Markets -", 1 "Auction"
  bool classic = false;
  bool gridLines = true;
  bool firstShowDone = false;
  bool shown = false;
  int visibleRows = 0;
  int32_t selectedScrip = -1;
  int32_t marketReportPeriod = 60;  // seconds
  std::array<std::string, 3> profileNames{"MW # 1", "MW # 2", "MW # 3"};
  std::array<int, 3> profileRowCount{};
  platform::Size advanceListSize{};

  // The list's columns, in column order; -1 after the last.
  std::array<int32_t, kTouchlineMaxColumns + 1> columnIds{};
  int columnCount = 0;

  // Colours of the "TouchLine" row, refreshed from the profile on creation and on 1979.
  std::array<uint32_t, 7> colours{0xFFFFFF, 0x008000, 0x0000FF, 0x000000, 0x000000, 0xFF0000, 0x0000FF};
  uint8_t oddRed = 247, oddGreen = 247, oddBlue = 247;

  std::array<CorpActionPurpose, 9> purposes{};

  // Neighbour flags, until their pages are built here.
  bool columnProfileChanged = false;   // the column profile page changed the saved ids
  bool columnOrderSuppressed = false;  // the column profile page asked not to apply "Column.rsp"

  std::filesystem::path userIni;       // PROFILE/KDP.INI
  std::filesystem::path profileFolder; // PROFILE

  WatchHooks hooks;
};

WatchState& Watch();
void ResetWatch();

// The scrips the market watch may read: the smaller of the scrip master and
// the two market tables. A row's item data outside 0..count-1 is never read.
int32_t WatchScripCount();
// The records of scrip `index`, nullptr outside the tables.
ScripMasterRecord* WatchScrip(int32_t index);
TouchlineRecord* WatchTouchline(int32_t index);
ScripDetailRecord* WatchScripDetail(int32_t index);
int32_t WatchMarketSession();
bool WatchWeek52Loaded();
// The touchline shows the auction view: "Auction" in the markets combo, the
// first profile, no movers.
bool WatchShowsAuction();
// One of the touchline window's controls.
platform::Hwnd WatchItem(int id);

// The current value of index code k, row k-1 of the index table; empty for a
// row not in use or without a value yet, so an index premium reads " ".
std::optional<int32_t> WatchIndexValue(int32_t indexCode);

// The "TouchLine" colour i (0 background .. 6 downtrend flash).
enum TouchlineColour { kBackground, kUptrend, kDowntrend, kQuantityRate, kForeground, kUptrendFlash, kDowntrendFlash };
uint32_t TouchlineColourOf(TouchlineColour which);
// Takes the colours from the profile's row 0 and computes the odd-row shade.
void ApplyTouchlineColours();
// The odd-row shade of a background: the largest components less 8 (plus 8 when that is not above 0).
uint32_t OddRowShade(uint32_t background);
