// "Breakup Data" (BRKUPQUERY) lists the member's scrips with their break-up
// as the host sends it (1201 pages, ended by the 1601 notice), loads
// corrections from a break-up file (errors in "Breakup Data File - Errors",
// BRKUPFILEDLG), saves the day's "BU" file and submits changes (1202) or asks
// for the default break-up (1203) of the selected scrips one at a time.
// "Breakup  Position  Details" (BRKUPDETAILS) shows one scrip client by
// client, changes a client's quantities within the market lot and checks the
// break-up against the net position before it is submitted.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/dormant/breakup/breakup_store.h"

// BRKUPQUERY
inline constexpr int kBreakupHeading = 1001;
inline constexpr int kBreakupList = 1002;
inline constexpr int kBreakupSelectAll = 421;
inline constexpr int kBreakupDelete = 425;
inline constexpr int kBreakupDeleteAll = 1008;
inline constexpr int kBreakupLoadFile = 1005;
inline constexpr int kBreakupSubmit = 1006;
inline constexpr int kBreakupSave = 501;
inline constexpr int kBreakupRestoreDefault = 1544;
inline constexpr int kBreakupSortByCode = 5555;
inline constexpr int kBreakupSortById = 5556;
inline constexpr int kBreakupStatus = 909;
inline constexpr int kBreakupCarryForward = 1561;
inline constexpr int kBreakupMessageField = 1562;
inline constexpr int kBreakupToolbarButton = 1429;
// BRKUPDETAILS
inline constexpr int kDetailsClients = 901;
inline constexpr int kDetailsTotals = 902;
inline constexpr int kDetailsPd = 903, kDetailsPc = 904, kDetailsSd = 905, kDetailsSc = 906, kDetailsSb = 908;
inline constexpr int kDetailsStatus = 909;
inline constexpr int kDetailsChange = 910;
inline constexpr int kDetailsRevert = 911;
inline constexpr int kDetailsDifference = 912;
inline constexpr int kDetailsHeading = 913;
inline constexpr int kDetailsSubmit = 376;
inline constexpr int kDetailsRestoreDefault = 1543;

extern const platform::DialogTemplate BRKUPQUERY;
extern const platform::DialogTemplate BRKUPDETAILS;
extern const platform::DialogTemplate BRKUPFILEDLG;

struct BreakupServices {
  NamedHook<int(const void* request, int length, int conversionKind, platform::Hwnd owner)> sendRequest{
      "BreakupServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"BreakupServices::subTraderId"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "BreakupServices::showBox"};
  NamedHook<void()> beep{"BreakupServices::beep"};
  NamedHook<void(uint32_t number, const uint8_t* message, size_t length)> toMessageScreen{
      "BreakupServices::toMessageScreen"};
  NamedHook<platform::Hwnd()> mainWindow{"BreakupServices::mainWindow"};
  // The scrip master: the id of a code; name and market lot of a code.
  NamedHook<std::optional<std::string>(int32_t code)> scripId{"BreakupServices::scripId"};
  NamedHook<std::string(int32_t code)> scripName{"BreakupServices::scripName"};
  NamedHook<int32_t(int32_t code)> marketLot{"BreakupServices::marketLot"};
  // The day's break-up file ("Export" + "\BU%02d%02d%02d.DAT").
  NamedHook<std::string()> saveFilePath{"BreakupServices::saveFilePath"};
  // The open dialog (filter 6, User folder) and the save dialog (filter 7): the path, empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner)> chooseLoadFile{"BreakupServices::chooseLoadFile"};
  NamedHook<std::string(platform::Hwnd owner)> chooseSaveFile{"BreakupServices::chooseSaveFile"};
  // Toolbar button 1429 (enabled, released) and SetWhToFiButton (1, 1) at closing.
  NamedHook<void(bool enable)> toolbarButton{"BreakupServices::toolbarButton"};
  NamedHook<void()> closeWhToFi{"BreakupServices::closeWhToFi"};
  // A window (BRKUPQUERY, BRKUPDETAILS) was destroyed: the frame forgets its handle.
  NamedHook<void(std::string_view templateName)> destroyed{"BreakupServices::destroyed"};
};

struct BreakupWindowState {
  platform::Hwnd window = 0, details = 0, fileErrors = 0, messageField = 0;
  BreakupStore store;
  bool sortById = false;
  bool allSelected = false;
  int averageWidth = 7;
  // The selected rows still to be sent by the running submit (1202) or restore (1203).
  std::deque<int32_t> pending;
  bool pendingDetail = false;
  int32_t inFlightRow = -1;
  // The details window.
  int32_t currentRow = -1;
  bool unsavedChange = false;
  BreakupServices services;
};
BreakupWindowState& Breakup();
void ResetBreakup();

platform::Hwnd CreateBreakupWindow(platform::Hwnd mainWindow);
platform::Hwnd CreateBreakupDetailsWindow(platform::Hwnd mainWindow);
// Command 1429: the window shown and the download asked (1201).
void OpenBreakupData(platform::Hwnd window);
intptr_t BreakupDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam, platform::LParam lParam);
intptr_t BreakupDetailsDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);
intptr_t BreakupFileErrorsDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);

int SendBreakupDownloadRequest();
int SendBreakupChangeRequest(int32_t row);
int SendBreakupDetailRequest(int32_t row);
void EnableBreakupButtons(bool enable);
void SaveBreakupDataAs();
void ShowCarryForwardValue();
// Removes the system menu entries at 0, four times at 1 and twice at 2: Move and Close are left.
void TrimBreakupSystemMenu(platform::Hwnd window);

// What the scrip list's right button shows in the message field: nullopt
// hides the field (no caret row).
std::optional<std::string> BreakupMessageFieldText(const BreakupStore& store, const std::vector<int32_t>& selectedRows,
                                                   int caretItem);
// The scrip list's column texts of a row, in column order.
std::vector<std::string> BreakupRowTexts(const BreakupRecord& row);
