/*
 * Runs the form's calls in a fixed order: the order entry is marked inactive even if the form
 * turns out not to exist, and the quantity text goes in after the fill, whatever the fill leaves
 * there.
 */
#include "workstation/trades/positions/squareoff/fast_entry_square_off.h"

#include <string>

#include "workstation/market/client_types.h"
#include "workstation/orders/fastentry/fast_order_window.h"

void PresetFastEntrySquareOff(const SquareOffPreset& p, const FastEntrySquareOffCalls& calls) {
  calls.markOrderEntryInactive();
  if (!calls.showOnTop()) return;
  calls.setText(kFastSideButton, p.sell ? "Sell" : "Buy");
  if (p.scripIndex < 0) {
    calls.redraw();
    return;
  }
  calls.setSquareOffQuantity(p.quantity);
  const std::string_view typeName = GetClientTypeName(int16_t(p.clientType));
  // At most 7 characters of the type name are kept; shorter names pass whole.
  calls.keepClient(p.positionClient, typeName.substr(0, 7));
  calls.selectScrip(p.scripIndex);
  calls.fill(p.fastEntryMode);
  calls.focus(kFastRateEdit);
  calls.setText(kFastQuantityEdit, std::to_string(p.quantity));
  calls.redraw();
}
