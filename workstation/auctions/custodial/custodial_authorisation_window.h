// "6A7A AUTHORIZATION" (template SIXSEVEN): a custodian's user downloads the
// 6A7A records brokers reported against it (21601, pages 1940, end 1943),
// lists them in an owner-drawn sorted list of 23 columns under a scrolling
// header, filters them by flag, sorts them by four keys, applies the pushed
// custodian updates (1941, held during a download or a batch), and confirms
// or rejects one with its delivery split and comment (21605, reply 1938).
// Its "S&ave" popup writes the confirmed, unconfirmed or all records as a
// confirmation file. Made on demand by command 1438 (and 151) for a
// non-zero user category, destroyed when closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/auctions/custodial/custodial_records.h"
#include "workstation/auctions/custodial/custodial_store.h"

// Controls.
inline constexpr int kSixSevenList = 2706, kSixSevenHeader = 2707;
inline constexpr int kSixSevenViewAll = 2710, kSixSevenViewConf = 2708, kSixSevenViewUnconf = 2709;
inline constexpr int kSixSevenCount = 2702;
inline constexpr int kSixSevenSortScrip = 2715, kSixSevenSortMember = 2713, kSixSevenSortClient = 2714;
inline constexpr int kSixSevenSortSettDate = 2704;
inline constexpr int kSixSevenMember = 2716, kSixSevenBuySell = 2717, kSixSevenQuantity = 2718;
inline constexpr int kSixSevenScripId = 2719, kSixSevenValue = 2746, kSixSevenDate = 2721, kSixSevenSettNo = 2722;
inline constexpr int kSixSevenSettDate = 2723, kSixSevenSettType = 2724, kSixSevenStatus = 2703;
inline constexpr int kSixSevenClient = 2725, kSixSevenContractNo = 2726, kSixSevenBlockDeal = 2745;
inline constexpr int kSixSevenCommentCodes = 2747, kSixSevenComment = 2700;
inline constexpr int kSixSevenPhysical = 2727, kSixSevenDepra = 2729, kSixSevenCds = 2728;
inline constexpr int kSixSevenYes = 2711, kSixSevenNo = 2712;
inline constexpr int kSixSevenBatchLoad = 2734, kSixSevenSubmit = 2705, kSixSevenReply = 909;
inline constexpr int kSixSevenToolbarButton = 1438;
// System menu: the "S&ave" popup.
inline constexpr int kSaveConfirmedCommand = 1214, kSaveUnconfirmedCommand = 1215, kSaveAllCommand = 1216;
inline constexpr int kSixSevenSavePopupPosition = 4;

// Window messages.
inline constexpr uint32_t kCustodialConfirmReplyMessage = 1938;
inline constexpr uint32_t kCustodialPageMessage = 1940;
inline constexpr uint32_t kCustodialUpdateMessage = 1941;
inline constexpr uint32_t kCustodialDownloadReplyMessage = 1942;
inline constexpr uint32_t kCustodialEndMessage = 1943;
inline constexpr uint32_t kBatchOutcomeMessage = 1945;
inline constexpr uint32_t kBatchButtonsBackMessage = 1205;
inline constexpr platform::WParam kRequestDelivered = 1130, kRequestFailed = 1174;

extern const platform::DialogTemplate SIXSEVEN;

enum class CustodialSortKey { Scrip, Member, Client, SettlementDate };
enum class CustodialConfirmMode { Single, Batch };

// What the 6A7A windows need of the rest of the workstation.
struct CustodialServices {
  // SendHostRequest (message, length, conversion kind, window): the slot, or -1.
  NamedHook<int(const void* request, int length, int kind, platform::Hwnd owner)> sendRequest{
      "CustodialServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"CustodialServices::subTraderId"};
  NamedHook<int32_t()> memberId{"CustodialServices::memberId"};
  NamedHook<bool()> loggedOn{"CustodialServices::loggedOn"};
  // The log-on's error-code table, its rows in use.
  NamedHook<CommentCodes()> commentCodes{"CustodialServices::commentCodes"};
  // The main toolbar's button 1438: pressed, enabled.
  NamedHook<void(bool pressed, bool enabled)> toolbarButton{"CustodialServices::toolbarButton"};
  // ForwardReplyToMessageScreen under the message's number.
  NamedHook<void(uint32_t number, const void* message, size_t length)> toMessageScreen{
      "CustodialServices::toMessageScreen"};
  NamedHook<void()> workspaceStepDone{"CustodialServices::workspaceStepDone"};
  // ChooseSaveFile from the User folder: the path, empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner, int kind)> chooseSaveFile{"CustodialServices::chooseSaveFile"};
  // The load dialog of filter 9 from the User folder: the path, empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner)> chooseLoadFile{"CustodialServices::chooseLoadFile"};
  NamedHook<void(const std::string& line)> log{"CustodialServices::log"};
  // The window is gone: the frame forgets its handle.
  NamedHook<void()> destroyed{"CustodialServices::destroyed"};
};

struct SixSevenState {
  platform::Hwnd window = 0;
  CustodialStore store;
  CustodialView view = CustodialView::All;
  CustodialSortKey sortKey = CustodialSortKey::Scrip;
  bool confirming = false;
  bool holding = false;
  int selected = -1;  // store index of the item last selected
  CustodialConfirmMode mode = CustodialConfirmMode::Single;
  uint32_t pendingRequestId = 0;
  CustodialConfirmRecord singleCopy, batchCopy;
  CommentCodes commentCodes;  // as the Comments Codes list holds them
  int averageWidth = 7;
  platform::Hwnd batchWindow = 0;  // "Batch Confirmation" while it exists
  bool batchFileDialogOpen = false;
  CustodialServices services;
};
SixSevenState& SixSeven();
void ResetSixSeven();

// The window's dialog (0 while it is not up), one of its controls, its reply
// line, and `n` simple beeps.
platform::Hwnd SixSevenWindow();
platform::Hwnd SixSevenItem(int id);
void ShowSixSevenReply(std::string_view text);
void SixSevenBeeps(int n);

// Creates the window hidden, owned by the main window. 1, or 0 after
// "6A7A Auth Dialog creation Failed !!".
int Create6A7AAuthorisationWindow(platform::Hwnd mainWindow);
intptr_t SixSevenDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// The download request (21601, kind 104); what SendHostRequest returned.
int SendCustodialDownloadRequest();
void EnableSixSevenControls(int flag);
void ClearSixSevenDetails();
void RemoveSixSevenListItem(int storeIndex);
void RedrawSixSevenListItem(int storeIndex);
// The list emptied and refilled with the records of the view (confirmation id not 0).
void RefillSixSevenList();
// One page of custodian updates, held or applied.
void ApplyCustodianUpdate(const uint8_t* page, size_t length);
void ApplyHeldCustodianUpdates();
// The Count box: the list's item count.
void ShowSixSevenCount();

// Submit and its reply, the batch's record, the Save popup (custodial_confirm_submit.cpp).
void SubmitSixSevenRecord();
int SendCustodialConfirmRequest(int kind, int storeIndex);
int SendBatchConfirmRequest(int storeIndex);
void TakeCustodialConfirmReply(platform::WParam wParam, const uint8_t* reply, size_t length);
void SaveCustodialRecords(int command);
// Writes the records whose flag is `flag` ('A': every record); the lines written.
int ExportCustodialRecords(std::FILE* file, char flag);
// One batch record copied into its stored record and sent (1: settled at
// once, "record does not exist" in `replyText`; 0: sent or failed, its
// outcome reaches the batch window as 1945).
int SubmitBatchRecord(const struct CustodialBatchRecord& record, std::string& replyText);
std::string GetSettlementTypeText(char transactionCode);

// The cell texts of a record row, in column order.
std::string SixSevenCellText(const CustodialConfirmRecord& record, int column);
// The header list's texts: the titles (row 0), "Code" and "yyyy-mm-dd" under theirs (row 1).
std::string SixSevenColumnTitle(int column, int row);
inline constexpr int kSixSevenColumns = 23;
