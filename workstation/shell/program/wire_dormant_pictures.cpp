/*
 * Gives both dormant order windows the same market picture request, told apart by its second
 * argument: 1 for the Common Order Entry, 0 for the lending window.
 */
#include "workstation/dormant/commonorder/common_order_entry_window.h"
#include "workstation/dormant/slp/slp_order_entry_window.h"
#include "workstation/market/details/details_window.h"
#include "workstation/shell/program/wire_dormant_orders.h"

void WireDormantMarketPictures() {
  CommonOrderEntry().hooks.requestMarketPicture = [](int32_t index) { RequestMarketPicture(index, 1); };
  SlpOrderEntry().hooks.requestMarketPicture = [](int32_t index) { RequestMarketPicture(index, 0); };
  DetailsWindows().hooks.fillCommonOrderEntryBest5 = FillCommonOrderEntryBest5;
}
