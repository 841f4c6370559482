// COLUMNPROFILE ("Column Profiling"): the touchline's column profile page.
// It edits a working list; Load and Sa&ve as work on files, and only
// "&Save Def" puts the list in force (default.clp, the touchline's saved
// widths given up).
#pragma once

#include <string>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/admin/profiles/column_profile.h"

inline constexpr int kColumnWindowList = 1809, kColumnAvailableList = 1807, kColumnSelectedList = 1806;
inline constexpr int kColumnAddButton = 133, kColumnRemoveButton = 134, kColumnAddAllButton = 135;
inline constexpr int kColumnLoadButton = 136, kColumnSaveDefButton = 137, kColumnSaveAsButton = 1805;
inline constexpr int kColumnReplyLine = 1808;

struct ColumnProfileHooks {
  // WINDOW.MAS and COLUMN.MAS read again: the window names (all but the
  // last) and the touchline's column captions in column number order.
  NamedHook<std::vector<std::string>()> windowNames{"ColumnProfileHooks::windowNames"};
  NamedHook<std::vector<std::string>()> touchlineCaptions{"ColumnProfileHooks::touchlineCaptions"};
  // The active list (GetTouchlineColumns) and putting a list in force
  // (StoreTouchlineColumns; the touchline then writes no widths this run).
  NamedHook<std::vector<uint16_t>()> activeColumns{"ColumnProfileHooks::activeColumns"};
  NamedHook<void(const TouchlineColumnList&)> storeColumns{"ColumnProfileHooks::storeColumns"};
};
ColumnProfileHooks& ColumnProfileSeams();

extern const platform::DialogTemplate COLUMNPROFILE;

platform::Hwnd OpenColumnProfilePage(platform::Hwnd owner);
platform::Hwnd ColumnProfilePage();
// GetTouchlineColumns and FillColumnProfileList for window 0, while the page is open.
void RefreshColumnProfilePage();
