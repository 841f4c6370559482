// The client-wise exposure window CLIENTWISE ("ClientWise Limit"): on
// opening and on "&Refresh" it asks for the member's capital information
// (1922, routed here while it asks), shows the member's collateral and its
// utilisation, then asks for the clients' exposures (25005) and lists them
// (pages 2155, end 2144), sorted by a header click and exported as CSV.
// Opened from the "More &Windows" item "Client&wise Exposure".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/dormant/exposure/client_exposure.h"

inline constexpr int kExposureMemberField = 9100, kExposureAllocatedField = 9101, kExposureUtilisedField = 9102;
inline constexpr int kExposurePercentField = 9103, kExposureAdequacyField = 9104;
inline constexpr int kExposureRefreshButton = 347, kExposureList = 2002, kExposureExportButton = 501;
inline constexpr int kExposureStatusLine = 77;
inline constexpr int kExposureToolbarButton = 1739;
inline constexpr uint32_t kExposureCapitalReply = 2139, kExposureCapitalPage = 2153, kExposureCapitalEnd = 2154;
inline constexpr uint32_t kExposureReply = 2142, kExposurePage = 2155, kExposureEnd = 2144;

extern const platform::DialogTemplate CLIENTWISE;

struct ClientExposureServices {
  NamedHook<int(const void* request, int length, int kind, platform::Hwnd owner)> sendRequest{
      "ClientExposureServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"ClientExposureServices::subTraderId"};
  NamedHook<int32_t()> memberId{"ClientExposureServices::memberId"};
  // Points the capital information's answers at this window (SetCapitalInfoRequester).
  NamedHook<void()> routeCapitalInfoHere{"ClientExposureServices::routeCapitalInfoHere"};
  // TmCmRequestBusy, shared with the clearing-member limits window.
  NamedHook<bool()> requestBusy{"ClientExposureServices::requestBusy"};
  NamedHook<void(bool busy)> setRequestBusy{"ClientExposureServices::setRequestBusy"};
  NamedHook<void(bool pressed, bool enabled)> toolbarButton{"ClientExposureServices::toolbarButton"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "ClientExposureServices::showBox"};
  NamedHook<std::string(platform::Hwnd owner)> chooseSaveFile{"ClientExposureServices::chooseSaveFile"};
  NamedHook<void(int32_t number, const uint8_t* message, int length)> toMessageScreen{
      "ClientExposureServices::toMessageScreen"};
  NamedHook<platform::Hwnd()> mainWindow{"ClientExposureServices::mainWindow"};
  NamedHook<void()> destroyed{"ClientExposureServices::destroyed"};  // the frame forgets the handle
};

struct ClientExposureState {
  platform::Hwnd window = 0, list = 0;
  ClientExposureData rows;
  bool firstPageSeen = false;
  int sortColumn = 0;
  bool sortDescending = true;
  ClientExposureServices services;
};
ClientExposureState& ClientExposure();

// Creates the window hidden, owned by the main window; its handle.
// AM_SHOW_HIDE (1165) shows it (and asks) or hides it.
platform::Hwnd CreateClientExposureWindow();
// The capital request (1922, conversion kind 226) with the route set here; the slot or -1.
int SendClientCapitalRequest();
// The exposure request (25005, conversion kind 227); the slot or -1.
int SendClientExposureRequest(uint16_t value);
