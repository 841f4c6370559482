// The option position window OPTIONEXCERCISE ("Open Position", "Option
// Exercise", "Option Withdraw"): the trader's option positions downloaded
// (51501 with its pages and end 51502), filtered, sorted and coloured by
// moneyness; the exercise and withdraw quantities entered in place, uploaded
// from a file or taken whole, collected in the selection list and submitted
// one by one (5002); the lists saved as CSV. Opened from the "More &Windows"
// item "Option &Position"; its records live in option_store.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/dormant/options/option_store.h"

// Controls of OPTIONEXCERCISE.
inline constexpr int kOptionTabs = 1971, kOptionInstrumentCombo = 1962, kOptionMoneynessCombo = 1963;
inline constexpr int kOptionUnderlyingCombo = 1057, kOptionStrikeCombo = 8096, kOptionClientCombo = 247;
inline constexpr int kOptionFilterButton = 1972, kOptionExportButton = 8097, kOptionRefreshButton = 347;
inline constexpr int kOptionResetButton = 8098, kOptionPositionList = 1957, kOptionSelectAllBalanceButton = 8099;
inline constexpr int kOptionUploadButton = 1973, kOptionSelectionList = 8100, kOptionDeselectAllButton = 8101;
inline constexpr int kOptionDeleteButton = 8102, kOptionSubmitButton = 1006, kOptionQuantityEdit = 1814;
inline constexpr int kOptionStatusLine = 77, kOptionChainButton = 1960, kOptionPreviewFrame = 8110;
// System menu.
inline constexpr int kOptionSavePositionCommand = 8012, kOptionSaveExerciseCommand = 8013;
// Window messages the dispatchers send it.
inline constexpr uint32_t kOptionDownloadReply = 2123, kOptionDownloadPage = 2124, kOptionDownloadEnd = 2125;
inline constexpr uint32_t kOptionExerciseReply = 2126;
// Its load-errors window (LOADFILEDLG).
inline constexpr int kOptionErrorsList = 440, kOptionErrorsTotal = 441, kOptionErrorsCount = 442;
inline constexpr int kOptionErrorsOk = 443, kOptionErrorsWarnings = 444, kOptionErrorsSave = 501;

extern const platform::DialogTemplate OPTIONEXCERCISE;
extern const platform::DialogTemplate OPTION_LOADFILEDLG;

struct OptionPositionServices {
  // SendHostRequest with the conversion kind: the slot, or -1.
  NamedHook<int(const void* request, int length, int kind, platform::Hwnd owner)> sendRequest{
      "OptionPositionServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"OptionPositionServices::subTraderId"};
  NamedHook<std::optional<OptionContract>(int32_t scripCode)> contract{"OptionPositionServices::contract"};
  NamedHook<int32_t(int32_t scripCode)> referencePrice{"OptionPositionServices::referencePrice"};
  NamedHook<int32_t()> marketSession{"OptionPositionServices::marketSession"};
  NamedHook<std::string()> tradingDate{"OptionPositionServices::tradingDate"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "OptionPositionServices::showBox"};
  // ChooseSaveFile with the kind (29 position, 30 exercise), the User folder; empty: cancelled.
  NamedHook<std::string(platform::Hwnd owner, int kind)> chooseSaveFile{"OptionPositionServices::chooseSaveFile"};
  // The open dialog "LOAD FILE" of the exercise files; empty: cancelled.
  NamedHook<std::string(platform::Hwnd owner)> chooseLoadFile{"OptionPositionServices::chooseLoadFile"};
  NamedHook<void(int32_t number, const uint8_t* message, int length)> toMessageScreen{
      "OptionPositionServices::toMessageScreen"};
  // The workspace loader's step flag '1'.
  NamedHook<void()> workspaceStepDone{"OptionPositionServices::workspaceStepDone"};
  NamedHook<platform::Hwnd()> mainWindow{"OptionPositionServices::mainWindow"};
  NamedHook<void(const std::string& line)> log{"OptionPositionServices::log"};
  // The window is gone (the frame forgets its handle).
  NamedHook<void()> destroyed{"OptionPositionServices::destroyed"};
};

struct OptionPositionState {
  platform::Hwnd window = 0, positionList = 0, selectionList = 0, tabs = 0, errorsWindow = 0;
  OptionStore store;
  OptionSelection selection;
  OptionSubmission run;
  OptionView view = OptionView::Position;
  bool downloadDone = false;
  int sortColumn = 0;
  bool sortDescending = false, previousDescending = false;
  // The quantity editor: column 7 while open, the row and the record edited.
  int editColumn = 0, editRow = -1;
  int32_t editOwnIndex = -1;
  OptionPositionServices services;
};
OptionPositionState& OptionPosition();

// Creates the window (hidden, owned by the main window) once; its handle.
// AM_SHOW_HIDE (1165) shows or hides it.
platform::Hwnd CreateOptionPositionWindow(platform::Hwnd owner);
