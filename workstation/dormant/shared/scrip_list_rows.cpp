/*
 * Translates between combo box rows, scrip master indexes and the records behind
 * OrderEntryFields(). One index addresses the master, touchline and detail tables alike, and
 * SelectedScrip's -1 can go straight into TouchlineOf or ScripDetailOf, which answer it with null.
 */
#include "workstation/dormant/shared/scrip_list_rows.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "workstation/orders/fields/order_entry_fields_state.h"

namespace dormant {

int32_t SelectedScrip(platform::Hwnd window, int list) {
  const platform::ComboBox c(platform::GetDlgItem(window, list));
  const int row = c.CurSel();
  return row < 0 ? -1 : int32_t(c.ItemData(row));
}

int ScripListRow(platform::Hwnd window, int list, int32_t index) {
  const platform::ComboBox c(platform::GetDlgItem(window, list));
  for (int i = 0; i < c.Count(); ++i)
    if (int32_t(c.ItemData(i)) == index) return i;
  return -1;
}

const ScripMasterRecord* ScripOf(int32_t index) { return ScripAt(OrderEntryFields().Master(), index); }

const TouchlineRecord* TouchlineOf(int32_t index) {
  const auto rows = OrderEntryFields().Touchlines();
  // The sign is tested before the cast, because -1 as size_t would be a huge number. A table
  // shorter than the master gives null for the scrips beyond its end.
  return index >= 0 && size_t(index) < rows.size() ? &rows[size_t(index)] : nullptr;
}

const ScripDetailRecord* ScripDetailOf(int32_t index) {
  const auto rows = OrderEntryFields().ScripDetails();
  return index >= 0 && size_t(index) < rows.size() ? &rows[size_t(index)] : nullptr;
}

int32_t FirstScripWithCodePrefix(std::string_view typed, bool raise, int32_t raiseBy) {
  std::string prefix(typed);
  const long number = std::strtol(prefix.c_str(), nullptr, 10);
  // With raiseBy 300000, "12" becomes "300012", while "500010" is already six digits and stays as
  // typed.
  if (raise && number < 100000) prefix = std::to_string(number + raiseBy);
  for (const ScripCodeMapEntry& e : OrderEntryFields().Master().scripCodeMap)
    if (std::to_string(e.ScripCode).rfind(prefix, 0) == 0) return e.MasterIndex;
  return -1;
}

std::string BestRatesLine(int64_t bestBuyQty, int32_t bestBuyRate, int64_t bestSellQty, int32_t bestSellRate) {
  std::string line;
  char part[96];
  if (bestBuyQty > 0 && bestBuyRate > 0) {
    // Rates are divided by 100: quantity 100 at 10150 gives "B : 100 @   101.50 ", the rate padded
    // to eight places.
    std::snprintf(part, sizeof part, "B : %lld @ %8.2f ", static_cast<long long>(bestBuyQty), bestBuyRate / 100.0);
    line += part;
  }
  if (bestSellQty > 0 && bestSellRate > 0) {
    std::snprintf(part, sizeof part, " // S : %lld @ %8.2f ", static_cast<long long>(bestSellQty), bestSellRate / 100.0);
    line += part;
  }
  return line;
}

}  // namespace dormant
