// Image lists: numbered images of one size, taken from bitmaps (a strip of
// several images side by side) or icons, for list views, toolbars and headers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/types.h"

namespace platform {

inline constexpr uint32_t ILC_MASK = 0x0001;
inline constexpr uint32_t ILC_COLOR = 0x0000;
inline constexpr uint32_t ILC_COLOR4 = 0x0004;
inline constexpr uint32_t ILC_COLOR8 = 0x0008;
inline constexpr uint32_t ILC_COLOR16 = 0x0010;
inline constexpr uint32_t ILC_COLOR24 = 0x0018;
inline constexpr uint32_t ILC_COLOR32 = 0x0020;
inline constexpr uint32_t ILD_NORMAL = 0x0000;
inline constexpr uint32_t ILD_TRANSPARENT = 0x0001;
inline constexpr uint32_t ILD_SELECTED = 0x0004;

HImageList ImageList_Create(int cx, int cy, uint32_t flags, int initial, int grow);
bool ImageList_Destroy(HImageList list);
// The index of the first image added, -1 on failure. A bitmap wider than the
// image size adds one image per cell of its strip.
int ImageList_Add(HImageList list, HBitmap image, HBitmap mask);
int ImageList_AddMasked(HImageList list, HBitmap image, ColorRef maskColor);
int ImageList_AddIcon(HImageList list, HIcon icon);
// index -1 appends.
int ImageList_ReplaceIcon(HImageList list, int index, HIcon icon);
bool ImageList_Remove(HImageList list, int index);  // -1: all
int ImageList_GetImageCount(HImageList list);
bool ImageList_GetIconSize(HImageList list, int* cx, int* cy);
ColorRef ImageList_SetBkColor(HImageList list, ColorRef color);
bool ImageList_Draw(HImageList list, int index, Hdc hdc, int x, int y, uint32_t style);
// The picture and strip cell of an image (renderers and inspection); false for none.
bool ImageList_Describe(HImageList list, int index, std::string* image, int* cell, Size* size);

}  // namespace platform
