// The CM limits window (GROUPLIMITS, "CM Limits"): the trading members that
// the clearing member clears with their limits from the capital information
// download, the in-place limit change, the upload of many limits from a CSV
// file with its preview (UPLOAD) and load errors (LOADFILEDLG), the CSV save,
// and the live capital notices of the alerts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/limits/member/capital_alerts.h"
#include "workstation/limits/member/cm_limit_table.h"
#include "workstation/limits/member/cm_upload.h"

inline constexpr int kCmLimitList = 2004;
inline constexpr int kCmMemberCodeField = 9103;
inline constexpr int kCmAllocatedField = 9101;
inline constexpr int kCmUtilisedField = 2003;
inline constexpr int kCmAvailableField = 9102;
inline constexpr int kCmTotalAdequacyField = 9104;
inline constexpr int kCmStatusLine = 77;
inline constexpr int kCmLimitEdit = 1814;
inline constexpr int kCmExportButton = 501;
inline constexpr int kCmRefreshButton = 347;
inline constexpr int kCmLoadButton = 1973;
inline constexpr int kCmChangeButton = 1078;
inline constexpr int kCmSubmitButton = 1006;
inline constexpr int kCmLimitsToolbarButton = 9131;
// The preview and the load errors windows.
inline constexpr int kUploadList = 375;
inline constexpr int kUploadSubmitButton = 376;
inline constexpr int kLoadErrorList = 440;
inline constexpr int kLoadTotalField = 441;
inline constexpr int kLoadErrorsField = 442;
inline constexpr int kLoadErrorsOkButton = 443;
inline constexpr int kLoadErrorsSaveButton = 501;

extern const platform::DialogTemplate GROUPLIMITS;
extern const platform::DialogTemplate UPLOAD;
extern const platform::DialogTemplate LOADFILEDLG;

struct CmLimitsServices {
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"CmLimitsServices::showBox"};
  NamedHook<void(int command, bool check)> checkToolbarButton{"CmLimitsServices::checkToolbarButton"};
  NamedHook<void(int command, bool enable)> enableToolbarButton{"CmLimitsServices::enableToolbarButton"};
  NamedHook<std::string(platform::Hwnd owner)> chooseLoadFile{"CmLimitsServices::chooseLoadFile"};  // empty: cancelled
  NamedHook<std::string(platform::Hwnd owner)> chooseSaveFile{"CmLimitsServices::chooseSaveFile"};
  NamedHook<void(int16_t kind)> playSound{"CmLimitsServices::playSound"};
  NamedHook<int32_t()> traderId{"CmLimitsServices::traderId"};
  NamedHook<int32_t()> memberId{"CmLimitsServices::memberId"};
  NamedHook<bool()> clearingMemberLogon{"CmLimitsServices::clearingMemberLogon"};
  NamedHook<platform::Hwnd()> mainWindow{"CmLimitsServices::mainWindow"};
  // The trade limits window's collateral fields (959, 960, 961, 958), when it exists.
  NamedHook<void(int field, const std::string& text)> setTradeLimitField{"CmLimitsServices::setTradeLimitField"};
  // The caution box (CAPITAL708090): true when "Do not show this message again" was ticked.
  NamedHook<bool(const std::string& caption, const std::string& text)> runCautionBox{"CmLimitsServices::runCautionBox"};
  NamedHook<void(const uint8_t* notice, const std::string& text)> copyToMessageScreen{"CmLimitsServices::copyToMessageScreen"};  // screen on only
};

struct CmLimitsWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  platform::Hwnd preview = 0;      // UPLOAD
  platform::Hwnd errorsWindow = 0;  // LOADFILEDLG
  CmLimitTable table;
  int sortColumn = 4;
  bool sortDescending = false;
  bool editActive = false;
  int32_t editRow = -1;
  int32_t pendingMemberCode = 0;
  bool uploadMode = false;
  std::vector<CmUploadRecord> uploads;
  int32_t nextToSend = 0;
  int32_t toSend = 0;
  int32_t uploadRow = -1;          // the CM row of the record in flight
  std::string lastSetError;        // the last set reply's text
  std::vector<std::string> loadErrors;
  CapitalBands bands;
  std::string alertCaption, alertText;
  bool alertGuard = false;
  int32_t currentUtilisation = 0;  // of the current live notice's first entry
  CmLimitsServices services;
};
CmLimitsWindowState& CmLimitsWindow();
void ResetCmLimitsWindow();

platform::Hwnd CreateCmLimitsWindow(platform::Hwnd mainWindow);
intptr_t CmLimitsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

void EnableCmLimitButtons();
void DisableCmLimitButtons();
// The upload file, as "&Load" reads it; false when the load stopped.
bool LoadCmUploadFile(const std::string& path);
bool SaveCmLimitsFile(const std::string& path);
// Every live or page notice (2153 while the CM limits window receives them).
void ApplyCapitalInfoNotice(const uint8_t* notice, size_t length);
void ShowCapitalCaution();
