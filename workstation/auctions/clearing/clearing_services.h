// What the clearing-house and demat windows ask of the rest of the
// workstation: the request slots, the session's sub-trader id and user type,
// the message screen, the file dialogs, the scrip master, the frame's record
// of the windows and the workspace step. Set by
// workstation/shell/program/wire_clearing.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/window/types.h"

// The reply dispatcher's wParam for a request that failed.
inline constexpr platform::WParam kClearingRequestFailed = 1174;

// A scrip of the scrip master as the demat windows show it.
struct ClearingScrip {
  std::string scripId;  // blank-padded as the master keeps it
  std::string name;
  int32_t tradingUnit = 0;
};

struct ClearingServices {
  // SendHostRequest (message, length, conversion kind, window): the slot, or -1.
  NamedHook<int(const void* request, int length, int kind, platform::Hwnd owner)> sendRequest{
      "ClearingServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"ClearingServices::subTraderId"};
  // ForwardReplyToMessageScreen under the transaction code.
  NamedHook<void(int32_t code, const void* message, size_t length)> toMessageScreen{
      "ClearingServices::toMessageScreen"};
  // The load dialog of ".SDT" files from the User folder: the path, empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner)> chooseBatchLoadFile{"ClearingServices::chooseBatchLoadFile"};
  // The save dialog of ".SDT" files from the User folder: the path, empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner)> chooseBatchSaveFile{"ClearingServices::chooseBatchSaveFile"};
  // ChooseSaveFile of the view's kind 19 (".SDC", the installation folder): empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner)> chooseViewSaveFile{"ClearingServices::chooseViewSaveFile"};
  // FindScripByCode and the record's id, name and trading unit; none for an unknown code.
  NamedHook<std::optional<ClearingScrip>(int32_t scripCode)> findScrip{"ClearingServices::findScrip"};
  // Toolbar button 1431: pressed, enabled.
  NamedHook<void(bool pressed, bool enabled)> dematToolbarButton{"ClearingServices::dematToolbarButton"};
  // The frame's record of a child window: made through the frame (its
  // receiver registered), forgotten when destroyed.
  NamedHook<platform::Hwnd(std::string_view name)> createWindow{"ClearingServices::createWindow"};
  NamedHook<void(std::string_view name)> forgetWindow{"ClearingServices::forgetWindow"};
  NamedHook<void()> workspaceStepDone{"ClearingServices::workspaceStepDone"};
  NamedHook<void(const std::string& line)> log{"ClearingServices::log"};
};
ClearingServices& Clearing();
