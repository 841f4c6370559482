// The market watch's side of its three profiles (MW # 1 .. MW # 3): loading
// the profile on show from its file ("&Default Profile..."), adding a scrip
// through the add-scrip dialog TLSCRIPID and removing one, and the
// type-ahead scrip search of the dialog's combo (8060) and of the window's
// scrip combo (8046). The rows on show are ProfileMasterState::scripLists[0],
// the profile's own list scripLists[1..3]; adding and removing change the
// lists in memory only (the profiling window writes the files).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

inline constexpr int kAddScripCombo = 8060;
inline constexpr int kAddScripSpareCombo = 8061;
inline constexpr int kWatchScripCombo = 8046;
inline constexpr uintptr_t kScripTypeAheadTimer = 8063;
inline constexpr uint32_t kWatchComboTypeAheadMs = 1000;
inline constexpr uint32_t kAddScripTypeAheadMs = 1500;
inline constexpr size_t kScripTypeAheadMax = 39;

extern const platform::DialogTemplate TLSCRIPID;

// The scrip profiling window's state that the market watch reads and writes,
// kept here once: the profile the window's list shows (`editState`: 1..3, 0
// after a change here, so that the window reloads), the profile-reloaded
// flag, which profile the window edits (`shows`, also read by the sort's
// mode 2), the removal of a scrip's dynamic row and the window itself.
struct ProfilingWindowState {
  platform::Hwnd window = 0;
  int editState = 0;
  bool profileReloaded = false;
  std::array<bool, 3> shows{};  // MW # 1 .. MW # 3
  NamedHook<void(int32_t index)> removeProfiledScrip{"ProfilingWindowState::removeProfiledScrip"};
};
ProfilingWindowState& ProfilingWindow();
void ResetWatchProfiles();

// "&Default Profile...": the profile on show read again from
// "MarketWatch<n>.spr" and the list rebuilt; a missing file empties it after
// "Error Reading File".
void LoadWatchProfileFile();
// The scrip before the selected row (at the end without one), in the list
// and in the profile on show.
void AddScripToProfile(int32_t index);
// List row `row` (-1: none) out of the list and the profile on show.
void RemoveScripFromProfile(int row);

// The add-scrip dialog, placed by the " Scrip ID" cell at column position
// `scripIdColumn` of the selected (or first) row.
void OpenAddScripDialog(int scripIdColumn);
intptr_t AddScripDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// One item of combo 8060: the scrip's display name.
void DrawScripComboItem(const platform::DrawItemStruct* item);

// The subclass procedures of the two combos.
platform::LResult ScripComboTypeAhead(platform::Hwnd combo, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);
platform::LResult WatchComboTypeAhead(platform::Hwnd combo, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);
// Installs WatchComboTypeAhead on the window's combo 8046, ScripComboTypeAhead on the dialog's 8060.
void InstallWatchComboTypeAhead(platform::Hwnd combo);
void InstallAddScripComboTypeAhead(platform::Hwnd combo);
// The prefix typed so far (shared by both combos).
const std::string& TypedScripPrefix();
// The first scrip master index whose scrip id begins with `prefix`, or -1.
int32_t FirstScripWithIdPrefix(const std::string& prefix);
