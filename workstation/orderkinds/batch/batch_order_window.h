// The "Batch Submission - Orders" window (template BATLOAD): the batch list
// of up to 1000 orders, fast entry, load and save, the edit form and the bulk
// price change, submission and timed submission. Entry i of the list is
// record i of the batch order table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

extern const platform::DialogTemplate BatchOrderTemplate;

// Window controls other than those of batch_window_state.h.
inline constexpr int kBatchLoadFile = 432, kBatchSelectAll = 421, kBatchSubmit = 422, kBatchRemove = 425;
inline constexpr int kBatchRemoveAll = 431, kBatchChange = 429, kBatchSave = 708, kBatchStop = 9067;
inline constexpr int kBatchEnter = 424;
inline constexpr int kBatchBulkBox = 9522, kBatchBulkId = 9520, kBatchBulkPrice = 9521, kBatchChangePrice = 9519;
inline constexpr int kBatchAutoSubmit = 9062, kBatchHours = 9063, kBatchMinutes = 9064, kBatchSeconds = 9065;
inline constexpr int kBatchSetTime = 9066;
inline constexpr int kBatchHelpIcon = 9311;
inline constexpr int kBatchBasketOrder = 2610, kBatchReverse = 2611, kBatchExecuted = 2609;
inline constexpr int kBatchToolbarButton = 1419;
inline constexpr const char* kBatchPositionName = "BATLOAD";

// Allocates the table and creates the window hidden, owned by the main window; 0 when either fails.
platform::Hwnd CreateBatchOrderWindow(platform::Hwnd mainWindow);
intptr_t BatchOrderDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// The list.
int BatchListCount();
int BatchSelectedCount();
bool BatchEntrySelected(int entry);
void SelectBatchEntry(int entry, bool selected);  // -1: every entry
int FirstSelectedBatchEntry();
void AddBatchListEntry(int position);
void RemoveBatchListEntry(int entry);
void RedrawBatchList();
// "Batch Submission - Orders (Total Count : %d)".
void RefreshBatchTitle();
std::string BatchTitleText(int count);
// "%d Order(s) Selected" when the list has entries.
void ShowBatchSelectedCount();
// The Select All toggle back to "Select A&ll".
void ResetBatchSelectAll();
void SetBatchSelectAllCaption(bool all);
void EnableBatchControl(int id, bool enable);

// Enables or disables the action buttons ("&Submit" only while logged on;
// the time fields only while "A&uto Submit All" is checked).
void EnableBatchLoadControls(int enable);
// The edit form, the bulk price fields emptied; the client types on their first row.
void ClearBatchEntryFields();
// The client type rule of the edit form: OWN fills and locks the client id.
void ApplyBatchClientType();
// Hides and destroys the window (the administrator log-on, shut-down).
void DestroyBatchOrderWindow();

// Sorting the first `count` records by list column 1 to 5.
bool CompareBatchOrders(const struct BatchOrderRecord& a, const struct BatchOrderRecord& b, int column, bool flag);
void SortBatchOrders(int column);
