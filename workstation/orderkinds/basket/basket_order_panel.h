// The lower panel of "Basket Entry": the clients with basket orders, their
// basket order ids, the scrip orders of the chosen basket order, a
// statistics line and Refresh, Delete Basket and Save. The template creates
// its controls hidden; the window's procedure handles their commands and
// items all the same, and the basket host messages keep the lists current.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"

inline constexpr int kBasketPanelClientIds = 2567;
inline constexpr int kBasketPanelOrderIds = 2542;
inline constexpr int kBasketPanelSave = 2607;
inline constexpr int kBasketPanelHeading = 2545;
inline constexpr int kBasketPanelOrderList = 2546;
inline constexpr int kBasketPanelStatistics = 2550;

struct BasketPanelHooks {
  // GetBasketExecutedAmount under the trade book's lock.
  NamedHook<double(uint64_t basketOrderId)> executedAmount{"BasketPanelHooks::executedAmount"};
};

// The statistics line of one record.
using BasketStatisticsText = std::string;

struct BasketPanelState {
  BasketPanelHooks hooks;
  bool selectNewest = false;  // a basket order was just added to the client list
  BasketStatisticsText statistics;
  int averageCharWidth = 8;   // of the window's font; the panel's column unit
};
BasketPanelState& BasketPanel();
void ResetBasketPanel();

// What a basket order row shows; nothing is drawn when `drawn` is false.
struct BasketPanelRow {
  bool drawn = false;
  platform::ColorRef colour = 0;
  std::array<std::string, 7> columns;  // Scrip ID, TotalQty, ExecQty, PendQty, Weightage, Rate Considered, Ord ID
};
BasketPanelRow BasketOrderRow(int32_t recordIndex);
// The scrip's display name; empty when the scrip master lacks it.
std::string BasketScripDisplayName(int32_t scripCode);
// The statistics text of a record (empty without an order); kept as the panel's line.
const BasketStatisticsText& BuildBasketStatistics(int32_t recordIndex);
// The first record of the basket order id the Basket Order IDs list shows; -1 none.
int32_t FindBasketOrderRecord(platform::Hwnd dialog);
// The basket order id the Basket Order IDs list shows; 0 none.
uint64_t ShownBasketOrderId(platform::Hwnd dialog);

// The Client IDs list filled from the client list (entry 0 and every client
// id not listed before), the first chosen.
void FillBasketClientIds(platform::Hwnd dialog);
// The panel's commands; false for another control.
bool BasketPanelCommand(platform::Hwnd dialog, int id, int code);
// The notice handlers' seams of the panel.
void WireBasketPanelSeams(platform::Hwnd dialog);
std::vector<platform::DialogItem> BasketPanelItems();

// Drawing and sorting of the panel's items; false for another control.
bool DrawBasketPanelItem(const platform::DrawItemStruct& item);
bool IsBasketPanelList(uint32_t controlId);
int CompareBasketPanelItems(const platform::CompareItemStruct& compare);
