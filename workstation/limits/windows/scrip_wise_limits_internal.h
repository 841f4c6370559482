// What the files of the scrip-wise limits window share: the state, the
// controls' small helpers and the scrip master as the window reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ipc/scrip_master_record.h"
#include "platform/kernel/message.h"
#include "platform/window/controls/common.h"
#include "workstation/limits/windows/scrip_wise_limits_window.h"

namespace scrip_limits {

inline constexpr uint32_t kReplyFailed = 1174;
inline constexpr std::string_view kPleaseWait = " Please Wait...";

ScripWiseLimitsState& S();
ScripWiseLimitsServices& V();

void Status(std::string_view text);
void Beeps(int times);
void EnableId(int id, bool enable);
void ShowId(int id, bool show);
void Focus(int id);
std::string Text(int id);
void SetText(int id, std::string_view text);
bool LoggedInAdministrator();

// The scrip master.
const ScripMasterRecord* Scrip(int32_t masterIndex);
int32_t ScripCount();
int32_t FindScrip(int32_t code);
std::string ScripIdOf(int32_t masterIndex);

// The limits list: each item's data is a window-table row.
void AddListRow(int32_t row);
int ListItemOfRow(int32_t row);  // -1 none
void SelectListRow(int32_t row);
void EmptyList();
// Both scrip boxes show the scrip, with its name; -1 selects nothing.
void SelectScrip(int32_t masterIndex);
// The selected scrip of a box (its item data), -1 none.
int32_t BoxScrip(int id);
// The row's limits in the edits, the row selected in the list (when the
// window table has a row for the scrip's code).
void ShowRowOfScrip(int32_t masterIndex);

// The scrip-wise and group-wise changes (scrip_wise_limits_changes.cpp).
void AddScripLimit();
void UpdateScripLimit();
void DeleteScripLimit();
void OnScripSetReply(platform::WParam wParam, const uint8_t* reply);
void ApplyGroupLimits();
void OnGroupSetReply(platform::WParam wParam, const uint8_t* reply);
void ShowGroup(int32_t groupRow);

// The downloads (scrip_wise_limits_downloads.cpp).
void OnScripDownloadReply(platform::WParam wParam, const uint8_t* reply);
void OnScripDownloadPage(const uint8_t* page);
void OnScripDownloadEnd(const uint8_t* end);
void OnGroupDownloadReply(platform::WParam wParam, const uint8_t* reply);

// The copy section (scrip_wise_limits_copy.cpp).
void StartLimitsCopy();
void OnLimitsCopyReply(platform::WParam wParam, const uint8_t* reply);
void NextLimitsCopy();

// Drawing (scrip_wise_limits_drawing.cpp).
void DrawScripLimitsItem(const platform::DrawItemStruct& item);

}  // namespace scrip_limits
