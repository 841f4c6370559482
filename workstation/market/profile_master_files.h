// The profile master files the main window loads at start-up from the
// "Profile" folder: the colour profile, the window and column masters, the
// touchline's column profile, the alerts profile and the three scrip lists of
// the market watch.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/market/scrip_master_state.h"

#pragma pack(push, 1)
struct WindowMasterEntry {
  uint16_t Id;
  char Name[12];
  char Flag1;
  char Flag2;
};
struct ColumnMasterEntry {
  uint16_t Id;
  uint16_t Kind;  // 1 for the touchline's columns
  char Caption[28];
  uint16_t Width;
};
// One scrip's price alerts as the alerts profile stores them; its fields
// belong to the alerts window, the loader only orders the records.
struct AlertsInfoRecord {
  char Bytes[114];
};
#pragma pack(pop)
static_assert(sizeof(AlertsInfoRecord) == 114);

inline constexpr int kWindowMasterRows = 6;
inline constexpr int kColumnMasterRows = 51;
inline constexpr int kTouchlineColumnSlots = 125;

struct ProfileMasterState {
  uint32_t colourTable[10][10] = {};
  std::array<WindowMasterEntry, kWindowMasterRows> windowMaster{};
  int16_t windowMasterCount = 0;
  std::array<ColumnMasterEntry, kColumnMasterRows> columnMaster{};
  int16_t columnMasterCount = 0;
  int32_t touchlineColumnCount = 0;  // column master entries of kind 1
  std::array<uint16_t, kTouchlineColumnSlots> touchlineColumns{};
  std::vector<AlertsInfoRecord> alertsInfo;  // one per scrip master record
  // The profile master: the list on show, then market watch 1, 2 and 3;
  // scrip master indexes, -1 for an empty entry.
  std::array<std::vector<int32_t>, 4> scripLists;
};

// The text at the start of an alerts record, in locale order.
int CompareAlertsInfo(const AlertsInfoRecord& left, const AlertsInfoRecord& right);

// The default profiles in the installation's Profile folder: the colour
// table (text, 100 values) and the touchline's columns (u16 values to the end mark).
inline constexpr std::string_view ColourProfileFile = "default.cpr";
inline constexpr std::string_view ColumnProfileFile = "default.clp";

// default.cpr into the colour table; the time-and-sale reset flag of the user
// INI applies the time-and-sale defaults once and rewrites the file.
void OpenColourProfile(ScripMasterState& state, ProfileMasterState& profiles);
bool SaveDefaultColourProfile(ScripMasterState& state, const ProfileMasterState& profiles);
// WINDOW.MAS and COLUMN.MAS; every line read is offered.
void LoadWindowMaster(ScripMasterState& state, ProfileMasterState& profiles);
void LoadColumnMaster(ScripMasterState& state, ProfileMasterState& profiles);
void ParseWindowMasterLine(WindowMasterEntry& entry, std::string_view line);
void ParseColumnMasterLine(ColumnMasterEntry& entry, std::string_view line);
void CountColumnsPerWindow(ProfileMasterState& profiles);
// The touchline's column ids from a column profile of the Profile folder.
void LoadColumnProfile(ScripMasterState& state, ProfileMasterState& profiles, std::string_view name);
// The alerts profile (a path under the installation folder); false when it cannot be opened.
bool LoadAlertsProfile(ScripMasterState& state, ProfileMasterState& profiles, std::string_view name);
// The three market watch lists; `path` names market watch 1's file.
void LoadScripProfile(ScripMasterState& state, ProfileMasterState& profiles, const std::filesystem::path& path);
// The scrip master index a line of a scrip profile names (cut to 39
// characters, padded with blanks), or -1.
int32_t FindProfileLineScrip(const ScripMasterState& state, std::string_view line);
// One line of a scrip profile: true when its scrip was found and listed.
bool AddScripProfileLine(ScripMasterState& state, std::vector<int32_t>& list, size_t& fill, std::string_view line);
// The lines of a scrip profile file as its reader takes them: carriage
// returns dropped, a line feed ends a line, at most 80 characters a line (a
// longer one goes on as the next line), the last line ends at the end of the
// file even without a line feed.
inline constexpr size_t kScripProfileLineMax = 80;
std::vector<std::string> ScripProfileLines(std::string_view bytes);
