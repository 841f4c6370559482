// The collateral addition window (MEMBERINFO, "Collateral Addition") of the
// collateral operator (log-on user type 15): the member master download
// (1397 with its pages and end), the choice of a member by id or account with
// type-ahead, the amount typed twice and shown in words, the addition 1099,
// and the export of the day's additions (.cpd).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "protocol/collateral.h"

inline constexpr int kMemberIdList = 262;
inline constexpr int kAccountList = 2976;
inline constexpr int kMemberNameField = 1451;
inline constexpr int kBankNameField = 1447;
inline constexpr int kAmountField = 1446;
inline constexpr int kReAmountField = 1452;
inline constexpr int kRupeeWordsField = 1453;
inline constexpr int kPaiseWordsField = 1454;
inline constexpr int kCollateralStatusLine = 1448;
inline constexpr int kCollateralSubmitButton = 1445;
inline constexpr int kCollateralSaveButton = 1449;
inline constexpr int kCollateralToolbarButton = 1444;
inline constexpr uintptr_t kTypeAheadTimer = 815;
inline constexpr uint32_t kTypeAheadMs = 1500;

extern const platform::DialogTemplate MEMBERINFO;

struct CollateralWindowServices {
  // SendHostRequest with the status window: the slot, or -1.
  NamedHook<int(const void* message, int length, platform::Hwnd statusWindow)> sendRequest{"CollateralWindowServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"CollateralWindowServices::subTraderId"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"CollateralWindowServices::showBox"};
  NamedHook<void(int command, bool check)> checkToolbarButton{"CollateralWindowServices::checkToolbarButton"};
  NamedHook<void(int command, bool enable)> enableToolbarButton{"CollateralWindowServices::enableToolbarButton"};
  NamedHook<platform::Hwnd()> mainWindow{"CollateralWindowServices::mainWindow"};
  NamedHook<void()> setWindowReady{"CollateralWindowServices::setWindowReady"};  // the saved-workspace loader's marker
  NamedHook<void(int32_t code, const void* message, int length)> forwardToMessageScreen{"CollateralWindowServices::forwardToMessageScreen"};
  // The trading date (year with its century).
  NamedHook<void(int& day, int& month, int& year)> tradingDate{"CollateralWindowServices::tradingDate"};
  // The export folder's file of that name ("EXPORT\\COLL...cpd").
  NamedHook<std::filesystem::path(const std::string& name)> exportPath{"CollateralWindowServices::exportPath"};
};

struct CollateralWindowState {
  platform::Hwnd window = 0;
  int32_t masterDownloads = 0;  // completed member master downloads
  int32_t selected = 0;         // master index
  std::string typeAhead;        // at most 6 characters
  bool keepStatusOnce = false;  // the next amount notification leaves the status line
  protocol::CollateralAddRequest pending{};  // the addition in flight
  CollateralWindowServices services;
};
CollateralWindowState& CollateralWindow();
void ResetCollateralWindow();

platform::Hwnd CreateCollateralAdditionWindow(platform::Hwnd mainWindow);
intptr_t CollateralDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

protocol::CollateralQuery BuildCollateralQuery(int32_t code, uint16_t subTraderId);
// The request slot, or -1.
int SendMemberMasterQuery();
int SendCollateralDataQuery();

// Steps of Submit, true when they pass.
bool ShowAmountInWords();
bool CheckCollateralAmounts();
// Writes the day's additions; `announce` shows the saved box. false when the file did not open.
bool ExportCollateralDetails(bool announce);
