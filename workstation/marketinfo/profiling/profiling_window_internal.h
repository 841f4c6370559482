// The scrip profiling window's pieces shared by its source files: the
// window procedure's file, the filters' and the lists' behaviours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/message.h"
#include "platform/window/controls/common.h"
#include "platform/window/types.h"
#include "workstation/marketinfo/profiling/profiling_state.h"

namespace profiling {

platform::Hwnd Window();
void Status(std::string_view text);
void SetExisting(std::string_view text);
// The available rows shown anew (selection and arrows cleared).
void ShowAvailable(std::vector<int32_t> rows);
void RefreshProfiled();
void EnableProfilingButtons(bool enable);
void ClearScripSearch();
int32_t ReferencePrice(int32_t scripCode);

// Filters and sets.
void InitialiseFilters(platform::Hwnd w);
bool HandleFilterCommand(platform::Hwnd w, int id, int code);
void DefaultFilters(platform::Hwnd w);
void ResetMoneyness(platform::Hwnd w);
void OpenMoneynessForWorkspaceShow(platform::Hwnd w);

// Lists and controls.
void ResetSortArrows(int list);
void SortList(int list, int column);
void InstallBehaviours(platform::Hwnd w);
void BeginDrag(int row);
bool DrawOwnerItem(const platform::DrawItemStruct& item);
void AddProfileButtonTooltip(platform::Hwnd button, int profile);
void UpdateDynamicButton();
void UpdateSelectAllCaption();
// A profiled row moved from `from` to before `to` (drag), both in range.
void MoveProfiledRow(int from, int to);
// The row a drag ending at client y lands on, clamped to the rows.
int DropRow(int top, int rowHeight, int y, int count);

}  // namespace profiling
