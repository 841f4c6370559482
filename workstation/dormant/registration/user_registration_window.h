// "KDP/GAQ User Registration" (template CLIENTREG): the exchange's register
// of the users at the member's terminals. "Single Entry" downloads the
// registrations of a range of KDP/GAQ ids into a sorted list, adds one,
// changes one, hands selected ones to the deletion box (DELBOX) and saves the
// list (".urg"); "Batch Upload" loads a ".CTP" file, lets the user correct,
// remove and save its records and submits the selected ones one by one.
// Opened by the main window's command 1739 (Shift+F4).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/dormant/registration/registration_files.h"
#include "workstation/dormant/registration/registration_form_check.h"
#include "workstation/dormant/registration/registration_list_commands.h"
#include "workstation/dormant/registration/registration_store.h"

// Controls of CLIENTREG beside the form's (registration_form_check.h).
inline constexpr int kRegTabs = 1736, kRegHeader = 1732, kRegSelectAll = 1737, kRegStatus = 1739;
inline constexpr int kRegStartBranch = 1716, kRegEndBranch = 1729, kRegDownload = 1728, kRegList = 1733;
inline constexpr int kRegAdd = 1725, kRegChange = 1726, kRegDelete = 7003, kRegModDate = 7001;
inline constexpr int kRegNext = 2711, kRegPrev = 2712;
inline constexpr int kRegBatchList = 1744, kRegLoadFile = 1709, kRegSaveBatch = 1710, kRegRemove = 1740,
                     kRegBatchChange = 1707, kRegSubmit = 1708;
inline constexpr int kRegSaveUsersCommand = 1224;
// The main toolbar's button of the window.
inline constexpr int kRegToolbarButton = 1739;

// Window messages: the dispatchers' (1130 answered, 1174 failed on the way).
inline constexpr uint32_t kRegDownloadReplyMessage = 2046, kRegPageMessage = 2047, kRegEndMessage = 2048,
                          kRegAddReplyMessage = 2049, kRegChangeReplyMessage = 2050, kReg1189Message = 2051,
                          kRegBatchStepMessage = 2053;
inline constexpr platform::WParam kRegAnswered = 1130, kRegFailed = 1174;

extern const platform::DialogTemplate CLIENTREG;
extern const platform::DialogTemplate REG_LOADFILEDLG;

// What the window needs of the rest of the workstation.
struct RegistrationServices {
  // SendHostRequest (message, length, conversion kind, window): the slot, or -1.
  NamedHook<int(const void* request, int length, int kind, platform::Hwnd owner)> sendRequest{
      "RegistrationServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"RegistrationServices::subTraderId"};
  // The trading date "yyyy-mm-dd".
  NamedHook<std::string()> tradingDate{"RegistrationServices::tradingDate"};
  // ForwardReplyToMessageScreen under the message's number.
  NamedHook<void(uint32_t number, const void* message, size_t length)> toMessageScreen{
      "RegistrationServices::toMessageScreen"};
  // The main toolbar's button 1739: pressed, enabled.
  NamedHook<void(bool pressed, bool enabled)> toolbarButton{"RegistrationServices::toolbarButton"};
  // The ".CTP" open dialog from the User folder: the path, empty when cancelled (its error box shown).
  NamedHook<std::string(platform::Hwnd owner)> chooseBatchFile{"RegistrationServices::chooseBatchFile"};
  // The ".CTP" save dialog (overwrite prompt, extension "CTP"): the path, empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner)> chooseBatchSaveFile{"RegistrationServices::chooseBatchSaveFile"};
  // ChooseSaveFile with the registered-users filter in the User folder.
  NamedHook<std::string(platform::Hwnd owner)> chooseUsersFile{"RegistrationServices::chooseUsersFile"};
  // The deletion box opened (its handle) or closed (0): the dispatcher's mark
  // by which 1162's answers go to it, and its receiver handle.
  NamedHook<void(platform::Hwnd box)> deletionWindow{"RegistrationServices::deletionWindow"};
  // The window is gone: the frame forgets its handle.
  NamedHook<void()> destroyed{"RegistrationServices::destroyed"};
};

enum class RegistrationMode { kSingleEntry, kBatchUpload };

struct UserRegistrationState {
  platform::Hwnd window = 0;
  platform::Hwnd mainWindow = 0;
  platform::Hwnd popup = 0;  // the host text of one record while the right button is down
  int averageWidth = 8;
  RegistrationServices services;
  RegistrationMode mode = RegistrationMode::kSingleEntry;
  bool firstPage = true;
  RegistrationStore store;
  bool selectAll = false;       // of list 1733
  int current = 0;              // the store index of the last record shown
  bool pageArrived = false;     // a download's first page came
  long received = 0;            // the download's running number of records
  bool fileDialogOpen = false;  // a load or save dialog of this window is up
  // Batch upload.
  std::vector<BatchRegistrationRecord> batch;  // 500 slots once the tab was chosen
  bool batchSelectAll = false;
  long batchTotal = 0;
  int batchAccepted = 0;
  int batchInFlight = -1;  // the slot sent last
  platform::Hwnd loadErrors = 0;
};
UserRegistrationState& UserRegistration();
// The window's dialog (0 while it is not up), one of its controls, and the
// exclamation beep its refusals sound.
platform::Hwnd UserRegistrationWindow();
platform::Hwnd UserRegistrationItem(int id);
void RegistrationBeep();

// Creates the window hidden over the main window; 0 after its box.
platform::Hwnd CreateUserRegistrationWindow(platform::Hwnd mainWindow);
intptr_t UserRegistrationDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);

// Operations shared by the tabs and the deletion box.
void ShowRegistrationPage(bool firstPage, bool singleEntry);
void ClearRegistrationForm();
void EnableRegistrationButtons(bool on);  // Add, Change, Download and the tab control
void SetRegistrationStatus(std::string_view text);
// The form read and checked (the beep, status and focus of a failure included).
std::optional<RegistrationFormValues> ValidateRegistrationForm(RegistrationFormMode mode);
// A body into the form (the batch tab's "Yes" for 'Y' included).
void ShowRegistrationInForm(const protocol::UserRegistrationBody& body, const protocol::UserRegistrationStamp* stamp);
// Sends 1161 or 1162 with the body; the request's slot or -1.
int SendRegistrationRequest(int32_t code, const protocol::UserRegistrationBody& body, uint16_t recordIndex,
                            platform::Hwnd owner);
// Every attribute the same (the texts of the lists and states ignoring case).
bool SameRegistrationAttributes(const protocol::UserRegistrationBody& a, const protocol::UserRegistrationBody& b);
// The registration's list item (by store index) or -1.
int RegistrationListItem(int storeIndex);

void SetSelectAllText(bool allSelected);

// Batch tab (registration_batch_tab.cpp).
bool AllocRegistrationBatch();
void RegistrationBatchCommand(int command);
void TakeBatchAddReply(platform::WParam wParam, const uint8_t* record);
void TakeBatchStep(platform::WParam outcome, platform::LParam answeredSlot);
void BatchListSelectionChanged();
// Loads one ".CTP" file into the batch store (its bad lines in the errors box); false on failure.
bool LoadRegistrationBatchFile(const std::string& path);
