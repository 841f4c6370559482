// "Broker Query" (BRKQRY): the day's broker trades as the pages come, newest
// first, with "Broker Trades Count :"; at the download's end the rows go
// into the day's broker query file and "Data Saved In File : %s" says where.
// Command 1425 ("Broker Query (Shift+F10)") makes, shows and asks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/dormant/brokerquery/broker_query_store.h"

inline constexpr int kBrokerQueryList = 500;
inline constexpr int kBrokerQueryHeading = 502;
inline constexpr int kBrokerQueryCount = 535;
inline constexpr int kBrokerQuerySave = 501;
inline constexpr int kBrokerQueryToolbarButton = 1425;
inline constexpr uint32_t kBrokerQueryPageMessage = 1131;
inline constexpr uint32_t kBrokerQueryOver = 1151;
inline constexpr uint32_t kBrokerQueryFailed = 1206;
// The personal download kind of the broker query: its 1520 ends the download.
inline constexpr int32_t kBrokerQueryDownloadKind = 52;

extern const platform::DialogTemplate BRKQRY;

struct BrokerQueryServices {
  NamedHook<int(const void* request, int length, int conversionKind, platform::Hwnd owner)> sendRequest{
      "BrokerQueryServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"BrokerQueryServices::subTraderId"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "BrokerQueryServices::showBox"};
  NamedHook<void()> beep{"BrokerQueryServices::beep"};
  NamedHook<void(uint32_t number, const uint8_t* message, size_t length)> toMessageScreen{
      "BrokerQueryServices::toMessageScreen"};
  NamedHook<platform::Hwnd()> mainWindow{"BrokerQueryServices::mainWindow"};
  // Toolbar button 1425: checked, enabled.
  NamedHook<void(bool check, bool enable)> toolbarButton{"BrokerQueryServices::toolbarButton"};
  // The day's broker query file's path, and the header's session values.
  NamedHook<std::string()> filePath{"BrokerQueryServices::filePath"};
  NamedHook<BrokerQueryFileHeaderValues()> headerValues{"BrokerQueryServices::headerValues"};
  // The host link's personal download kind (52) set, its count cleared.
  NamedHook<void()> startDownload{"BrokerQueryServices::startDownload"};
  NamedHook<void()> workspaceStepDone{"BrokerQueryServices::workspaceStepDone"};
  // The window was destroyed: the frame forgets its handle.
  NamedHook<void()> destroyed{"BrokerQueryServices::destroyed"};
  // The scrip master: id of a code, code/ISIN/group of an id, display text of an id.
  BrokerQueryLookups lookups;
  NamedHook<std::string(std::string_view scripId)> displayText{"BrokerQueryServices::displayText"};
};

struct BrokerQueryState {
  platform::Hwnd window = 0;
  BrokerQueryStore store;
  int averageWidth = 7;
  BrokerQueryServices services;
};
BrokerQueryState& BrokerQuery();
void ResetBrokerQuery();

platform::Hwnd CreateBrokerQueryWindow(platform::Hwnd mainWindow);
// Command 1425 on the window the main window made: shown, the day's query sent (count 0).
void OpenBrokerQuery(platform::Hwnd window);
intptr_t BrokerQueryDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                            platform::LParam lParam);
// The day's 12-byte query (1096).
protocol::BrokerQueryRequest BrokerQueryDayRequest(uint16_t subTraderId);
// The list's column texts of a row.
std::vector<std::string> BrokerQueryRowTexts(const BrokerQueryRow& row, std::string_view scripText,
                                             std::string_view clientTypeName);
