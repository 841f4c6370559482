// The broker's side of 6A7A: the single-entry table (`Entry6A7ATable`, 501
// records, allocated at start-up) and the services the single-entry window
// ENTRY6A7A calls on it: clearing a record, its status text, the window's
// buttons, the file load's capacity box and the add request (21504) with its
// block-deal and group checks.
//
// The window itself is not part of this folder: every service takes its
// handle and touches only what `Entry6A7AWindowParts` names, so the window
// reaches these services and nothing else reaches them for it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/window/types.h"

struct Entry6A7ARecord {
  int32_t scripCode = 0;
  int32_t custodianCode = 0;  // travels in the entry's counterparty code
  char buySell = ' ';
  char deliveryMethod = ' ';
  int32_t quantity = 0;
  int64_t contractValue = 0;  // paise
  char contractDate[12] = {};
  int16_t settlementNumber = 0;  // 0: today's
  char clientCode[13] = {};
  char contractNumber[26] = {};
  char statusText[40] = {};
  uint16_t slotState = 0;  // 0 free; the other values are the window's
  uint16_t blockDeal = 0;  // 1 for a block deal
};

inline constexpr int kEntry6A7ARecords = 501;
inline constexpr int kEntry6A7ALastUsable = 500;

// Controls of the single-entry window the services touch.
inline constexpr int kEntry6A7ALoadBatchFile = 1005, kEntry6A7ASelectAll = 2639, kEntry6A7ARemove = 1003;
inline constexpr int kEntry6A7AChange = 1078, kEntry6A7AWeekly = 1095, kEntry6A7ASubmit = 2316;
inline constexpr int kEntry6A7AFGroup = 1094, kEntry6A7ATabs = 2636, kEntry6A7ASortCustodian = 1077;
inline constexpr int kEntry6A7ASortClient = 1033, kEntry6A7ASortScrip = 1075, kEntry6A7ANonUpdatable = 1076;
inline constexpr int kEntry6A7ARecordList = 255;

// What the single-entry window keeps that these services change.
struct Entry6A7AWindowParts {
  platform::Hwnd window = 0;
  int listPosition = 0;        // the record list's current position
  int refusedCount = 0;        // records refused since the window's last submission began
  uint32_t pendingRequestId = 0;
  platform::HCursor savedCursor = 0;  // the cursor before a file load
};

struct Entry6A7AServices {
  // SendHostRequest with conversion kind 101 and the window as the failure's target: the slot, or -1.
  NamedHook<int(const void* request, int length, platform::Hwnd owner)> sendRequest{"Entry6A7AServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"Entry6A7AServices::subTraderId"};
  // Today's settlement number from the settlement master for a scrip code.
  NamedHook<int16_t(int32_t scripCode)> todaysSettlementNumber{"Entry6A7AServices::todaysSettlementNumber"};
  // The scrip's group code (blanks trimmed); nullopt when the master lacks the scrip.
  NamedHook<bool(int32_t scripCode, std::string& group)> scripGroup{"Entry6A7AServices::scripGroup"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "Entry6A7AServices::showBox"};
  NamedHook<void(int times)> beep{"Entry6A7AServices::beep"};
  // Marks the workspace-restore step as done.
  NamedHook<void()> workspaceStepDone{"Entry6A7AServices::workspaceStepDone"};
};

struct Entry6A7AState {
  std::unique_ptr<std::array<Entry6A7ARecord, kEntry6A7ARecords>> table;  // Entry6A7ATable
  int lastUsable = 0;
  Entry6A7AWindowParts window;
  Entry6A7AServices services;
};
Entry6A7AState& Entry6A7A();
void ResetEntry6A7A();

// Allocates and zero-fills the table: 1, or 0 after its failure box.
int Alloc6A7ATable();
// Clears 501 records from `first` on (as many as the table holds); first + 500.
int Init6A7ARecords(int first);
void ClearEntry6A7ARecord(int index);
// The first 39 characters of the text.
void SetEntry6A7AStatusText(int index, std::string_view text);
// The window's buttons and tab control on or off; with 1 the window takes the focus.
void EnableEntry6A7AControls(int flag);
// "Maximum Buffer Capacity = 500\nFile Not Loaded", then the buttons back and the saved cursor.
void Show6A7ACapacityError();
// Checks record `index` and queues its add request with transaction code
// `letter` ('N', 'D', 'F' or 'T'): 1 when queued, 0 when refused or no slot is free.
int SendEntry6A7AAddRequest(int index, char letter);
