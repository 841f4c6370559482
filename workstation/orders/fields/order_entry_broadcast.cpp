/*
 * Passes market data on to the order entry window, matching each update against the shared field
 * state so that only the scrip or underlying on display is redrawn.
 */
#include "workstation/orders/fields/order_entry_broadcast.h"

#include "platform/window/window.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/fields/scrip_details.h"

namespace {
// Codes up to 100 are indexes, whose values are not prices of a scrip.
constexpr int32_t kLowestScripCode = 100;
}  // namespace

void RefreshOrderEntryForScrip(platform::Hwnd window, int32_t index, int32_t lastTradedPrice) {
  OrderEntryFieldsState& s = OrderEntryFields();
  if (window == 0) return;
  const ScripMasterRecord* scrip = ScripAt(s.Master(), index);
  if (!scrip) return;
  const bool shown = platform::IsWindowVisible(window);
  // The mark is set even while the window is hidden; only the drawing needs it visible.
  if (index == s.currentScripCopy) {
    s.bestRatesMark = '1';
    if (shown) ShowOrderEntryBestRates(window, index);
  }
  // Independent of the test above, so one record can refresh both lines when the scrip is its own
  // underlying.
  if (shown && scrip->ScripCode > kLowestScripCode && scrip->ScripCode == s.assetScripCode) {
    ShowOrderEntryReferencePrice(window, scrip->ScripCode, lastTradedPrice);
  }
}

bool ShowOrderEntryUnderlyingRate(platform::Hwnd window, int32_t underlyingCode, std::string_view text) {
  OrderEntryFieldsState& s = OrderEntryFields();
  if (window == 0) return false;
  const ScripMasterRecord* scrip = ScripAt(s.Master(), s.currentScrip);
  // Without a current currency contract of this underlying the line keeps its text.
  if (!scrip || scrip->Segment != 'X' || scrip->UnderlyingCode != underlyingCode) return false;
  SetControlText(window, kOrderEntryAssetValueLine, text);
  return true;
}
