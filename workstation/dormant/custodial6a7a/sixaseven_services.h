// What the broker's 6A7A windows need of the rest of the workstation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/named_hook.h"
#include "platform/window/types.h"
#include "workstation/dormant/custodial6a7a/fast_entry_6a7a.h"

struct SixASevenServices {
  // SendHostRequest (message, length, conversion kind, status window): the slot, or -1.
  NamedHook<int(const void* request, int length, int kind, platform::Hwnd owner)> sendRequest{
      "SixASevenServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"SixASevenServices::subTraderId"};
  NamedHook<int32_t()> memberId{"SixASevenServices::memberId"};
  // The current settlement number for a scrip code's range (below 400,000 or from it).
  NamedHook<int16_t(int32_t scripCode)> settlementNumber{"SixASevenServices::settlementNumber"};
  NamedHook<std::optional<Scrip6A7AFacts>(int32_t scripCode)> scrip{"SixASevenServices::scrip"};
  // The main toolbar's button 1438: pressed, enabled.
  NamedHook<void(bool pressed, bool enabled)> toolbarButton{"SixASevenServices::toolbarButton"};
  // ForwardReplyToMessageScreen under the window message's number.
  NamedHook<void(uint32_t number, const void* message, size_t length)> toMessageScreen{
      "SixASevenServices::toMessageScreen"};
  NamedHook<void()> workspaceStepDone{"SixASevenServices::workspaceStepDone"};
  // ChooseSaveFile (kind, the User folder): the path, empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner, int kind)> chooseSaveFile{"SixASevenServices::chooseSaveFile"};
  // The open-file dialog of the ".UID" batch files from the User folder: the path, empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner)> chooseBatchFile{"SixASevenServices::chooseBatchFile"};
  // The trading date and the exchange clock: day, month, year, hour, minute.
  NamedHook<std::array<int, 5>()> now{"SixASevenServices::now"};
  // The dispatcher's mark of the entry window's first tab (21504's reply as 1650 or 2045).
  NamedHook<void(bool shown)> firstTabShown{"SixASevenServices::firstTabShown"};
  NamedHook<void(const std::string& line)> log{"SixASevenServices::log"};
  // A window is gone: the frame forgets its handle under the template name.
  NamedHook<void(std::string_view templateName)> destroyed{"SixASevenServices::destroyed"};
};

SixASevenServices& SixASevenWindowServices();

// Window messages of the host's answers and pages.
inline constexpr uint32_t kSixASevenAddReply = 1650, kSixASevenModifyReply = 1651, kSixASevenDownloadReply = 1652;
inline constexpr uint32_t kSixASevenEnd = 1653, kSixASevenPage = 1654, kSixASevenUpdate = 1666;
inline constexpr uint32_t kSixASevenBatchReply = 2045, kSixASevenRecordPage = 1941;
inline constexpr platform::WParam kSixASevenReplyReady = 1130, kSixASevenRequestFailed = 1174;
