// The record an owner-drawn control hands its owner with WM_DRAWITEM, built
// in one place for the window model's controls and for the renderer's views
// of them.
#pragma once

#include <cstdint>

#include "platform/window/controls/common.h"
#include "platform/window/types.h"

namespace platform {

// The WM_DRAWITEM record for item `index` (-1: none, the empty field) of
// owner-drawn `control` of kind `ctlType` (ODT_...), to be drawn into `rect`
// of `dc` with `state` (ODS_ bits) for `action` (ODA_ bits); `data` is the
// item's data.
DrawItemStruct DrawItemRecord(Hwnd control, uint32_t ctlType, int index, uintptr_t data, Hdc dc, const Rect& rect,
                              uint32_t state, uint32_t action);

}  // namespace platform
