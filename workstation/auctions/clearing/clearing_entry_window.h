// "Clearing House Entry" (CHENTRY): SD/EP trades entered at the clearing
// house, one at a time on "Single Entry" or as a batch of up to 10,000 on
// "Batch Entry" (fast-entry line, ".SDT" file, Change, Remove, Save), each
// trade one 5001 request, the batch's one after another. Made on first use by
// command 2222, destroyed when closed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/auctions/clearing/clearing_batch.h"

inline constexpr uint32_t kChEntryReplyMessage = 1993;   // the 5001 reply: wParam 1130 delivered, 1174 failed
inline constexpr uint32_t kChBatchStepMessage = 1994;    // one batch trade done: 1 accepted, 0 refused, 1174 failed
inline constexpr uint32_t kChBatchButtonsMessage = 1205; // the load-error window closed: the batch buttons back

// Single Entry.
inline constexpr int kChMember = 2284, kChSettlement = 2285, kChScrip = 2287, kChQuantity = 2288, kChClient = 2289;
inline constexpr int kChSingleSubmit = 1006, kChCancel = 76, kChSingleReply = 909, kChSingleFrame = 2655;
// Batch Entry.
inline constexpr int kChHeader = 2299, kChList = 2297, kChFastEntry = 2296, kChFastOk = 424;
inline constexpr int kChBatchMember = 2302, kChBatchSettlement = 2300, kChBatchScrip = 2301, kChBatchQuantity = 2295,
                     kChBatchClient = 2290;
inline constexpr int kChSelectAll = 2304, kChRemove = 2305, kChRemoveAll = 2306, kChLoadFile = 2307,
                     kChBatchSubmit = 2308, kChSave = 2309, kChChange = 2310, kChBatchReply = 77;
inline constexpr int kChClose = 75, kChTabs = 2298, kChPopup = 2311;

extern const platform::DialogTemplate CHENTRY;

enum class ChOrigin { None, Single, Batch };

struct ChEntryState {
  platform::Hwnd window = 0, popup = 0, loadErrors = 0;
  std::vector<ClearingHouseBatchRecord> table;  // 10,000 slots while the window lives
  ChOrigin origin = ChOrigin::None;
  ChTrade pending;
  int inFlightSlot = -1, inFlightItem = -1;  // the batch trade in flight and its list position
  int selectedAtStart = 0, accepted = 0;
  // The positions selected when the batch started, in list order, the next
  // one to take and the items taken off before it (each step is O(1)).
  std::vector<int> plan;
  size_t planNext = 0;
  int removed = 0;
  bool allSelected = false;
  bool fileDialogOpen = false;
  int averageWidth = 7;
};
ChEntryState& ChEntry();

// Shows the window on top, making it first when it does not exist.
void ShowClearingHouseEntryWindow();
// The frame's creator: the window made hidden with the main window as owner; 0 when it could not be.
platform::Hwnd CreateClearingHouseEntryWindow(platform::Hwnd mainWindow);
intptr_t ChEntryDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// The pending request as 5001; 1 when queued, else 0 after its box.
int SendClearingHouseTradeEntry();
void SubmitChBatchRecord(int slot);
void EnableChBatchButtons(int enable);
// Takes the accepted trade's item off the list and frees its slot; 0 when the item is not there.
int RemoveSubmittedChBatchRecord(int slot);

// The batch tab's file, fast entry and submission (clearing_entry_batch.cpp).
int ParseChFastEntryLine(int slot);
int LoadChBatchFile();
void SaveChBatchFile(platform::Hwnd entryWindow);
void StartChBatchSubmission();
void TakeChBatchStep(platform::WParam outcome);
// The load-error window ("Load File Errors", LOADFILEDLG) of a load: the
// shared box in this window's form, made through the frame; its closing
// gives the entry window message 1205.
platform::Hwnd CreateChLoadErrorsWindow(platform::Hwnd owner);

// Helpers the two sources share.
namespace chentry {
platform::Hwnd Item(int id);
platform::Hwnd List();
int ItemCount();
void BatchReply(std::string_view text);
void Beep();
// The selected positions in list order.
std::vector<int> SelectedItems();
// The same for the batch submission: none, after the box with
// `handleFailed` when their room cannot be had or with `pointerFailed` when
// the list does not give them.
std::optional<std::vector<int>> SelectedItemsForBatch(std::string_view handleFailed, std::string_view pointerFailed);
// The slot of a list item; -1 when it cannot be read.
int SlotOfItem(int item);
void FillBatchFields();
void ResetSelectAll();
// Single Submit and Cancel, the system-menu Close and Cl&ose.
void EnableSingleAndClose(bool enable, bool closeToo);
}  // namespace chentry
