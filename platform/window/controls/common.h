// Records that controls and their parents exchange: the notification header
// of WM_NOTIFY, custom draw, and the owner-draw records (draw, measure,
// compare, delete) with the system's field names.
#pragma once

#include <cstdint>

#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/types.h"

namespace platform {

struct NmHdr {
  Hwnd hwndFrom = 0;
  uintptr_t idFrom = 0;
  uint32_t code = 0;
};

struct NmCustomDraw {
  NmHdr hdr;
  uint32_t dwDrawStage = 0;
  Hdc hdc = nullptr;
  Rect rc;
  uintptr_t dwItemSpec = 0;  // the row
  uint32_t uItemState = 0;   // CDIS_ bits
  LParam lItemlParam = 0;    // the row's item data
};

// Owner-draw control kinds and actions.
inline constexpr uint32_t ODT_MENU = 1;
inline constexpr uint32_t ODT_LISTBOX = 2;
inline constexpr uint32_t ODT_COMBOBOX = 3;
inline constexpr uint32_t ODT_BUTTON = 4;
inline constexpr uint32_t ODT_STATIC = 5;
inline constexpr uint32_t ODT_LISTVIEW = 102;
inline constexpr uint32_t ODA_DRAWENTIRE = 0x0001;
inline constexpr uint32_t ODA_SELECT = 0x0002;
inline constexpr uint32_t ODA_FOCUS = 0x0004;
inline constexpr uint32_t ODS_SELECTED = 0x0001;
inline constexpr uint32_t ODS_GRAYED = 0x0002;
inline constexpr uint32_t ODS_DISABLED = 0x0004;
inline constexpr uint32_t ODS_CHECKED = 0x0008;
inline constexpr uint32_t ODS_FOCUS = 0x0010;
inline constexpr uint32_t ODS_DEFAULT = 0x0020;
inline constexpr uint32_t ODS_COMBOBOXEDIT = 0x1000;
inline constexpr uint32_t ODS_HOTLIGHT = 0x0040;
inline constexpr uint32_t ODS_NOACCEL = 0x0100;
inline constexpr uint32_t ODS_NOFOCUSRECT = 0x0200;

struct DrawItemStruct {
  uint32_t CtlType = 0;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;  // 0xFFFFFFFF for an empty list's focus
  uint32_t itemAction = 0;
  uint32_t itemState = 0;
  Hwnd hwndItem = 0;
  Hdc hDC = nullptr;
  Rect rcItem;
  uintptr_t itemData = 0;
};

struct MeasureItemStruct {
  uint32_t CtlType = 0;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;
  uint32_t itemWidth = 0;
  uint32_t itemHeight = 0;
  uintptr_t itemData = 0;
};

struct CompareItemStruct {
  uint32_t CtlType = 0;
  uint32_t CtlID = 0;
  Hwnd hwndItem = 0;
  uint32_t itemID1 = 0;
  uintptr_t itemData1 = 0;
  uint32_t itemID2 = 0;
  uintptr_t itemData2 = 0;
  uint32_t dwLocaleId = 0;
};

struct DeleteItemStruct {
  uint32_t CtlType = 0;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;
  Hwnd hwndItem = 0;
  uintptr_t itemData = 0;
};

}  // namespace platform
