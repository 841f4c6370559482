/*
 * Keeps image lists as handles to tables of entries, each an image name with a cell number, where
 * -1 stands for the whole image. Adding or replacing copies the name out of a bitmap or icon
 * handle, so the list does not depend on that handle later. The lists live in the shared desktop
 * state under its mutex, and drawing reads an entry through ImageList_Describe before passing it
 * to the canvas.
 */
#include "platform/window/imagelist.h"

#include "platform/window/canvas.h"
#include "platform/window/detail/desktop.h"
#include "platform/window/gdi.h"

#include <utility>

namespace platform {
namespace {

using detail::D;

// Call with the desktop mutex held, and use the pointer only while it stays held, since another
// thread could destroy the list.
detail::ImageList* ListLocked(HImageList h) {
  auto it = D().imageLists.find(h);
  return it == D().imageLists.end() ? nullptr : &it->second;
}

}  // namespace

HImageList ImageList_Create(int cx, int cy, uint32_t flags, int initial, int) {
  if (cx <= 0 || cy <= 0) return 0;
  std::lock_guard lock(D().mutex);
  HImageList h = D().nextImageList++;
  auto& l = D().imageLists[h];
  l.size = {cx, cy};
  l.flags = flags;
  l.images.reserve(static_cast<size_t>(std::max(initial, 0)));
  return h;
}

bool ImageList_Destroy(HImageList list) {
  std::lock_guard lock(D().mutex);
  return D().imageLists.erase(list) > 0;
}

int ImageList_Add(HImageList list, HBitmap image, HBitmap) {
  // DescribeGdiObject locks the same mutex, so it has to run before the lock below.
  GdiObjectInfo info = DescribeGdiObject(image);
  if (info.kind != GdiKind::kBitmap && info.kind != GdiKind::kIcon) return -1;
  std::lock_guard lock(D().mutex);
  detail::ImageList* l = ListLocked(list);
  if (!l) return -1;
  int first = static_cast<int>(l->images.size());
  // An image wider than the list's cell is a strip: 64 pixels in a 16 pixel list add cells 0 to 3,
  // and a remainder too narrow for a cell is dropped. The result is the index of the first.
  int cells = info.size.cx > l->size.cx ? info.size.cx / l->size.cx : 1;
  for (int i = 0; i < cells; ++i) l->images.emplace_back(info.image, cells > 1 ? i : -1);
  return first;
}

int ImageList_AddMasked(HImageList list, HBitmap image, ColorRef) { return ImageList_Add(list, image, 0); }
int ImageList_AddIcon(HImageList list, HIcon icon) { return ImageList_ReplaceIcon(list, -1, icon); }

int ImageList_ReplaceIcon(HImageList list, int index, HIcon icon) {
  GdiObjectInfo info = DescribeGdiObject(icon);
  if (info.kind != GdiKind::kIcon && info.kind != GdiKind::kBitmap) return -1;
  std::lock_guard lock(D().mutex);
  detail::ImageList* l = ListLocked(list);
  if (!l) return -1;
  // A negative index appends, which is how ImageList_AddIcon works.
  if (index < 0) {
    l->images.emplace_back(info.image, -1);
    return static_cast<int>(l->images.size()) - 1;
  }
  if (static_cast<size_t>(index) >= l->images.size()) return -1;
  l->images[index] = {info.image, -1};
  return index;
}

bool ImageList_Remove(HImageList list, int index) {
  std::lock_guard lock(D().mutex);
  detail::ImageList* l = ListLocked(list);
  if (!l) return false;
  // A negative index empties the list but keeps its handle valid.
  if (index < 0) {
    l->images.clear();
    return true;
  }
  if (static_cast<size_t>(index) >= l->images.size()) return false;
  // Later images move down by one, so indices held elsewhere must be adjusted.
  l->images.erase(l->images.begin() + index);
  return true;
}

int ImageList_GetImageCount(HImageList list) {
  std::lock_guard lock(D().mutex);
  detail::ImageList* l = ListLocked(list);
  return l ? static_cast<int>(l->images.size()) : 0;
}

bool ImageList_GetIconSize(HImageList list, int* cx, int* cy) {
  std::lock_guard lock(D().mutex);
  detail::ImageList* l = ListLocked(list);
  if (!l) return false;
  if (cx) *cx = l->size.cx;
  if (cy) *cy = l->size.cy;
  return true;
}

ColorRef ImageList_SetBkColor(HImageList list, ColorRef color) {
  std::lock_guard lock(D().mutex);
  detail::ImageList* l = ListLocked(list);
  if (!l) return CLR_NONE;
  return std::exchange(l->background, color);
}

bool ImageList_Describe(HImageList list, int index, std::string* image, int* cell, Size* size) {
  std::lock_guard lock(D().mutex);
  detail::ImageList* l = ListLocked(list);
  // On failure none of the outputs are written.
  if (!l || index < 0 || static_cast<size_t>(index) >= l->images.size()) return false;
  if (image) *image = l->images[index].first;
  if (cell) *cell = l->images[index].second;
  if (size) *size = l->size;
  return true;
}

bool ImageList_Draw(HImageList list, int index, Hdc hdc, int x, int y, uint32_t style) {
  std::string image;
  int cell;
  Size size;
  // Describe copies the entry and releases the mutex, so the canvas is called without it.
  if (!hdc || !ImageList_Describe(list, index, &image, &cell, &size)) return false;
  hdc->DrawImageCell({x, y, x + size.cx, y + size.cy}, image, cell, size, (style & ILD_SELECTED) ? kImagePressed : 0);
  return true;
}

}  // namespace platform
