// "   Deliveries Details View" (ADMINDELV): the administrator asks the host
// for the delivery records of a settlement and a scrip (50001), sees them in
// a two-part owner-drawn list as the pages come (1998, ended by 1999), sorts
// them by settlement number and saves them as a '|' separated text file.
// Command 2221 makes it the first time and shows it; 1165 and Close toggle it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/admin/deliveries/delivery_store.h"

inline constexpr int kDeliveriesViewButton = 2243;
inline constexpr int kDeliveriesSortButton = 2313;
inline constexpr int kDeliveriesSaveButton = 501;
inline constexpr int kDeliveriesCountEdit = 2226;
inline constexpr int kDeliveriesList = 2229;
inline constexpr int kDeliveriesHeader = 2283;
inline constexpr int kDeliveriesStatus = 77;
inline constexpr int kDeliveriesToolbarButton = 2221;
inline constexpr uint32_t kDeliveriesReply = 1997;
inline constexpr uint32_t kDeliveriesPage = 1998;
inline constexpr uint32_t kDeliveriesEnd = 1999;

extern const platform::DialogTemplate ADMINDELV;

struct DeliveriesServices {
  // Queues the query (SendHostRequest, conversion kind 50001): its slot, or -1.
  NamedHook<int(const void* request, int length, platform::Hwnd owner)> sendRequest{"DeliveriesServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"DeliveriesServices::subTraderId"};
  // The main toolbar's button 2221: checked, enabled.
  NamedHook<void(bool check, bool enable)> toolbarButton{"DeliveriesServices::toolbarButton"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "DeliveriesServices::showBox"};
  NamedHook<void()> beep{"DeliveriesServices::beep"};
  // The save dialog (command 436, filter 1, from the Export folder): the path, empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner)> chooseSaveFile{"DeliveriesServices::chooseSaveFile"};
  // ForwardReplyToMessageScreen under the message's number.
  NamedHook<void(uint32_t number, const uint8_t* message, size_t length)> toMessageScreen{
      "DeliveriesServices::toMessageScreen"};
  NamedHook<void(const std::string& line)> log{"DeliveriesServices::log"};
};

struct DeliveriesState {
  platform::Hwnd window = 0;
  DeliveryStore store;
  bool sortMode = false;        // "S&ort by Sett No" pressed since the query
  bool saveDialogOpen = false;
  int averageWidth = 7;         // of the dialog's font, read at creation
  DeliveriesServices services;
};
DeliveriesState& Deliveries();
void ResetDeliveries();

// Makes the window (shown by the caller); 0 with "Failed to Create Dialog Box".
platform::Hwnd CreateDeliveriesViewWindow(platform::Hwnd owner);
// "&View Deliveries": the store afresh, the checks and the query.
bool SendDeliveryQuery();
// One data page: its records stored and listed. The number stored.
int ProcessSDMemViewQryData(const uint8_t* page, size_t length);
// "&Save": every row, in the list's order, to the chosen file.
void SaveDeliveries(platform::Hwnd window);
// The texts of a record row: settlement, scrip code, quantity, client id, time.
struct DeliveryRowTexts {
  std::string settlement, scrip, quantity, client, time;
};
DeliveryRowTexts DeliveryRow(const DeliveryRecord& record);
