// A program's resources: string tables, bitmaps, icons and cursors by name or
// number, menus, accelerator tables and dialog templates, as data the model
// and the renderer use.
//
// Images are registered with their size and, optionally, a file the renderer
// shows; or found in the resource folder (SetResourceFolder): an image named
// "BullBear" (or number 251) is the first of BullBear.png/.bmp/.ico (251.png
// ...) there, names compared without case, its size read from the file. An
// image that is neither registered nor found does not load (the call answers
// 0), as a missing resource does.
//
// Resources live in the current window system (ScopedWindowSystem resets them).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window/types.h"

namespace platform {

struct DialogTemplate;
struct MenuTemplateItem;
struct Accel;

// A resource name or number; names compare without case.
class ResourceId {
 public:
  ResourceId(const char* name) : name_(name ? name : "") {}
  ResourceId(std::string_view name) : name_(name) {}
  ResourceId(const std::string& name) : name_(name) {}
  ResourceId(int number) : number_(number), isNumber_(true) {}
  bool IsNumber() const { return isNumber_; }
  int Number() const { return number_; }
  const std::string& Name() const { return name_; }
  // "#251" for numbers, the upper-case name otherwise ("#251" as a name is the number).
  std::string Key() const;
  std::string Text() const;  // "251" or the name as written

 private:
  std::string name_;
  int number_ = 0;
  bool isNumber_ = false;
};
inline ResourceId MAKEINTRESOURCE(int id) { return ResourceId(id); }

// ---- Strings ------------------------------------------------------------------
void AddStringResources(std::initializer_list<std::pair<uint32_t, std::string_view>> strings);
void AddStringResource(uint32_t id, std::string_view text);
// Copies at most size-1 characters and a NUL; 0 when there is no such string.
int LoadString(HInstance instance, uint32_t id, char* buffer, int size);
std::string LoadString(uint32_t id);

// ---- Images -------------------------------------------------------------------
enum class ImageKind : uint8_t { kBitmap, kIcon, kCursor };
void AddImageResource(ImageKind kind, const ResourceId& id, Size size, std::string_view file = {});
void SetResourceFolder(std::string_view folder);

HBitmap LoadBitmap(HInstance instance, const ResourceId& name);
HIcon LoadIcon(HInstance instance, const ResourceId& name);
HCursor LoadCursor(HInstance instance, const ResourceId& name);
inline constexpr uint32_t LR_DEFAULTCOLOR = 0x0000;
inline constexpr uint32_t LR_LOADFROMFILE = 0x0010;
inline constexpr uint32_t LR_LOADTRANSPARENT = 0x0020;
inline constexpr uint32_t LR_DEFAULTSIZE = 0x0040;
inline constexpr uint32_t LR_SHARED = 0x8000;
// With LR_LOADFROMFILE `name` is a file path (.bmp, .png, .ico); cx, cy of 0
// keep the file's size, otherwise the image is shown at cx x cy.
HGdiObj LoadImage(HInstance instance, const ResourceId& name, uint32_t type, int cx, int cy, uint32_t flags);
bool DestroyIcon(HIcon icon);
// The pixel size of a PNG, BMP or ICO file; {0, 0} when it is none of those.
Size ImageFileSize(std::string_view path);

// The system's own icons and cursors. LoadIcon also gives the system's icons by
// the names message boxes ask for ("error", "question", "warning",
// "information", "application") when the program has no picture by that name.
inline constexpr int IDI_APPLICATION = 32512;
inline constexpr int IDI_HAND = 32513;
inline constexpr int IDI_QUESTION = 32514;
inline constexpr int IDI_EXCLAMATION = 32515;
inline constexpr int IDI_ASTERISK = 32516;
inline constexpr int IDI_WARNING = IDI_EXCLAMATION;
inline constexpr int IDI_ERROR = IDI_HAND;
inline constexpr int IDI_INFORMATION = IDI_ASTERISK;
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_UPARROW = 32516;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_NO = 32648;
inline constexpr int IDC_HAND = 32649;
inline constexpr int IDC_APPSTARTING = 32650;

// The cursor shown (the wait cursor during long work); observers are told.
HCursor SetCursor(HCursor cursor);
HCursor GetCursor();
// "arrow", "wait", ... for the system cursors, the image name otherwise.
std::string CursorName(HCursor cursor);

// ---- Menus, accelerators, dialogs ------------------------------------------------
void AddMenuResource(const ResourceId& id, const std::vector<MenuTemplateItem>& items);
void AddAcceleratorResource(const ResourceId& id, const std::vector<Accel>& entries);
void AddDialogResource(const DialogTemplate& dialog);
const DialogTemplate* FindDialogResource(const ResourceId& id);
const std::vector<MenuTemplateItem>* FindMenuResource(const ResourceId& id);
const std::vector<Accel>* FindAcceleratorResource(const ResourceId& id);

}  // namespace platform
