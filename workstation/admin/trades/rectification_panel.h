// The rectification panel of the admin trade view: a child dialog along the
// bottom of "ADMINTRADES". Its four filters (trader id 9103, order id 9105,
// client id 9106, scrip code 9107) with "Se&lect" / "Dese&lect" (9104) pick
// trades of the list, "Sel Records" (9108) and "Associated" (9109) count
// them; the new client id (9100) and client type (9101, "-Select-" first
// chosen) say what they become; "&Rectify" (9102) sends one request (code
// 1847) per selected trade, the next on the previous one's answer (2137);
// "&Batch Upload" (9110) opens the batch window; "Sa&ve Trades" (9113)
// writes the trades as rectification file lines. A right button press on
// the list shows the host's text of the selected trade's refused request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "protocol/trade_rectification.h"
#include "workstation/admin/rectification_lines.h"

struct TradeLogEntry;

inline constexpr int kPanelNewClientId = 9100;
inline constexpr int kPanelClientType = 9101;
inline constexpr int kPanelRectify = 9102;
inline constexpr int kPanelTraderFilter = 9103;
inline constexpr int kPanelSelect = 9104;
inline constexpr int kPanelOrderFilter = 9105;
inline constexpr int kPanelClientFilter = 9106;
inline constexpr int kPanelScripFilter = 9107;
inline constexpr int kPanelSelectedCount = 9108;
inline constexpr int kPanelAssociated = 9109;
inline constexpr int kPanelBatchUpload = 9110;
inline constexpr int kPanelStatus = 9111;
inline constexpr int kPanelSaveTrades = 9113;
inline constexpr int kTradeFeedButton = 3778;
inline constexpr uint32_t kAdminRectificationReply = 2137;
inline constexpr std::string_view kSelectCaption = "Se&lect";
inline constexpr std::string_view kDeselectCaption = "Dese&lect";
inline constexpr std::string_view kNoTypeChosen = "-Select-";

extern const platform::DialogTemplate ADMINRECTPANEL;

struct RectificationPanelServices {
  // CheckShortClientList in mode 7 with the type name "CLIENT" and the new client id edit.
  NamedHook<int(platform::Hwnd panel, std::string_view id, std::string& resolved)> checkShortClient{
      "RectificationPanelServices::checkShortClient"};
  // "&Batch Upload": the batch window for the administrator.
  NamedHook<void(platform::Hwnd mainWindow)> openBatchWindow{"RectificationPanelServices::openBatchWindow"};
  // A main toolbar button enabled or disabled.
  NamedHook<void(int button, bool enable)> enableToolbarButton{"RectificationPanelServices::enableToolbarButton"};
  // "Sa&ve Trades": the file chosen (ChooseSaveFile kind 31; empty: cancelled).
  NamedHook<std::string(platform::Hwnd owner)> chooseSaveFile{"RectificationPanelServices::chooseSaveFile"};
  // The trade's scrip is in the scrip master.
  NamedHook<bool(int32_t scripCode)> scripKnown{"RectificationPanelServices::scripKnown"};
};

// The host's text of a trade's refused request, by store index (index -1: none).
struct AdminTradeMessageRow {
  int32_t index = -1;
  std::string message;
};

struct RectificationPanelState {
  platform::Hwnd panel = 0;
  platform::Hwnd messageLine = 0;      // the pop-up edit over the list
  std::vector<AdminTradeMessageRow> messages;  // by store index
  std::vector<size_t> entryTrades;     // by entry: the store index of its trade
  int32_t selectedFigure = 0;          // n, the trades "&Rectify" took
  int32_t accepted = 0, rejected = 0, refused = 0;
  int32_t lastSent = -1;               // the entry in flight; -1 idle
  bool submitting = false;
  RectificationContext context;        // the checks' view of the scrip master
  RectificationPanelServices services;
};
RectificationPanelState& RectificationPanel();
void ResetRectificationPanel();

// Made by the view's creation, along the bottom of `view`; subclasses the
// list and the four filters and makes the pop-up edit.
platform::Hwnd CreateRectificationPanel(platform::Hwnd view);
// A click on the list or a key released in it: the panel follows the focused row.
void AdminTradeListChanged(bool click);
// EnableAdminTradeControls: "Trade &Feed", the toolbar's 1418, 1423, 1424 and the panel's controls.
void EnableAdminTradeControls(bool enable);
// Message 2137 to the view: wParam 1130 the reply, 1174 the request failed.
void HandleAdminRectificationReply(platform::WParam wParam, const protocol::TradeRectificationReply* reply);
// An accepted answer applied to the admin trade at store index `index`: the
// entry's new client id and type, its CSV line at once (RectFlag 12), its row repainted.
void ApplyRectificationToAdminTrade(size_t index, const TradeLogEntry& entry);
// The admin trade a batch line names (order id, trade id, trader, side,
// client id, quantity, rate, scrip code and client type name): its store
// index, or -1. A trade id, scrip and side name one trade of the store.
int32_t FindAdminTradeOfEntry(const TradeLogEntry& entry);
// The panel's commands.
void SelectByPanelFilters();
void RectifySelectedTrades();
void SaveRectificationTradeFile();
