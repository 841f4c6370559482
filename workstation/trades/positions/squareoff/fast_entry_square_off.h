// "Square &Off" of one position row when the fast order entry is the entry
// window: what the form is filled with (side caption, scrip, the row's client,
// the square-off mode, the quantity) and where the focus goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/named_hook.h"
#include "workstation/trades/positions/client/client_details_window.h"

// The form's side of a square-off, one call per step.
struct FastEntrySquareOffCalls {
  NamedHook<void()> markOrderEntryInactive{"FastEntrySquareOffCalls::markOrderEntryInactive"};  // the order entry window is no longer the active entry
  NamedHook<bool()> showOnTop{"FastEntrySquareOffCalls::showOnTop"};               // false when the form does not exist
  NamedHook<void(int control, std::string_view text)> setText{"FastEntrySquareOffCalls::setText"};
  NamedHook<void(std::string_view clientId, std::string_view clientType)> keepClient{"FastEntrySquareOffCalls::keepClient"};  // the title's client texts
  NamedHook<void(int32_t quantity)> setSquareOffQuantity{"FastEntrySquareOffCalls::setSquareOffQuantity"};
  NamedHook<void(int32_t scripIndex)> selectScrip{"FastEntrySquareOffCalls::selectScrip"};  // both scrip lists
  NamedHook<void(int mode)> fill{"FastEntrySquareOffCalls::fill"};                   // FillFastOrderEntry
  NamedHook<void(int control)> focus{"FastEntrySquareOffCalls::focus"};
  NamedHook<void()> redraw{"FastEntrySquareOffCalls::redraw"};
};

// Sell for a long row, Buy for a short one; a row whose scrip is unknown only
// shows the side. Otherwise the scrip is selected and the form filled in the
// preset's mode (2 from CP DETAILS, 1 from NP DETAILS), with the net quantity
// in the quantity field and the focus on the rate.
void PresetFastEntrySquareOff(const SquareOffPreset& preset, const FastEntrySquareOffCalls& calls);
