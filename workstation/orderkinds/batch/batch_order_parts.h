// What the batch order window's files share: its handle, the focus on one of
// its controls, the kind of its batch file chooser, the largest order value
// in rupees, a text in capitals and the market lot check of a quantity.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/window.h"
#include "workstation/orderkinds/batch/batch_window_state.h"

inline constexpr int kBatchFileFilterKind = 24;
inline constexpr double kBatchMaxRupees = 21400000.0;

inline platform::Hwnd BatchOrderWindowHandle() { return BatchOrderWindow().window; }

inline void FocusBatchOrderControl(int id) {
  if (const platform::Hwnd w = BatchOrderWindowHandle()) platform::SetFocus(platform::GetDlgItem(w, id));
}

// A quantity in whole market lots (any quantity for a lot of one or none).
inline bool InWholeLots(int64_t quantity, int32_t lot) { return lot <= 1 || quantity % lot == 0; }
