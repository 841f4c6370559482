/*
 * Keeps a program's strings, images, menus, accelerator tables and dialog templates in the current
 * desktop, and turns image names into bitmap, icon and cursor handles. LoadBitmap, LoadIcon and
 * LoadCursor go through LookupImage, which prefers a registered entry and then searches the
 * resource folder; they pass the file, or the bare name when there is none, to the handle makers.
 * System icons and cursors are matched by number or name around that lookup. The desktop mutex
 * guards the tables and the current cursor, and is not held while image files are read or
 * observers called.
 */
#include "platform/window/resources.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/window/accelerator.h"
#include "platform/window/detail/desktop.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"

namespace platform {
namespace {

using detail::D;

// The leading letter keeps the kinds apart in one map, so a bitmap and an icon may share a name:
// bitmap 251 is "B#251", icon 251 "I#251".
std::string KindKey(ImageKind kind, const ResourceId& id) {
  char k = kind == ImageKind::kBitmap ? 'B' : kind == ImageKind::kIcon ? 'I' : 'C';
  return std::string(1, k) + id.Key();
}

// BMP fields are little-endian and PNG fields big-endian: the bytes 00 00 01 00 read as 65536 here
// and as 256 in ReadBe32. The top byte is cast first because shifting it as an int could overflow.
uint32_t ReadLe32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint32_t ReadBe32(const unsigned char* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Looks for the image in the resource folder: <name>.png, .bmp, .ico, names without case.
std::optional<std::string> FindInFolder(const std::string& folder, const ResourceId& id, ImageKind kind) {
  namespace fs = std::filesystem;
  if (folder.empty()) return std::nullopt;
  std::error_code ec;
  std::string stem = id.Text();
  const char* order[] = {".png", ".bmp", ".ico", ".cur"};
  // Extensions are the outer loop, so a .png wins over a .bmp whatever order the directory lists
  // them in. A folder that cannot be opened yields no entries, hence no match.
  for (const char* ext : order) {
    if (kind == ImageKind::kCursor && std::strcmp(ext, ".png") == 0) continue;
    for (auto& entry : fs::directory_iterator(folder, ec)) {
      std::string name = entry.path().filename().string();
      if (detail::EqualNoCase(name, stem + ext)) return entry.path().string();
    }
  }
  return std::nullopt;
}

// Fills the caller's entry and returns it, or returns null when the image is neither registered
// nor in the folder. A registered entry is copied under the lock, so the result does not point
// into the map.
const detail::ImageResourceEntry* LookupImage(ImageKind kind, const ResourceId& id, detail::ImageResourceEntry* found) {
  std::string folder;
  {
    std::lock_guard lock(D().mutex);
    auto it = D().resources.images.find(KindKey(kind, id));
    if (it != D().resources.images.end()) {
      *found = it->second;
      return found;
    }
    folder = D().resources.folder;
  }
  // The folder is searched without the lock, as this reads the disk. The result is not stored, so
  // each load of an unregistered image searches again.
  auto file = FindInFolder(folder, id, kind);
  if (!file) return nullptr;
  found->kind = kind;
  found->file = *file;
  found->size = ImageFileSize(*file);
  return found;
}

std::string SystemCursorName(int id) {
  switch (id) {
    case IDC_ARROW: return "arrow";
    case IDC_IBEAM: return "ibeam";
    case IDC_WAIT: return "wait";
    case IDC_CROSS: return "cross";
    case IDC_UPARROW: return "uparrow";
    case IDC_SIZEALL: return "sizeall";
    case IDC_NO: return "no";
    case IDC_HAND: return "hand";
    case IDC_APPSTARTING: return "appstarting";
    default: return {};
  }
}

// The empty result for other numbers is how LoadIcon tells a system icon from a program's own.
// Icon and cursor numbers overlap: 32512 is "application" here and "arrow" in SystemCursorName.
std::string SystemIconName(int id) {
  switch (id) {
    case IDI_APPLICATION: return "application";
    case IDI_HAND: return "error";
    case IDI_QUESTION: return "question";
    case IDI_EXCLAMATION: return "warning";
    case IDI_ASTERISK: return "information";
    default: return {};
  }
}

}  // namespace

std::string ResourceId::Key() const {
  if (isNumber_) return "#" + std::to_string(number_);
  return detail::UpperCase(name_);
}

std::string ResourceId::Text() const { return isNumber_ ? std::to_string(number_) : name_; }

// An id that is already present gets the new text.
void AddStringResources(std::initializer_list<std::pair<uint32_t, std::string_view>> strings) {
  std::lock_guard lock(D().mutex);
  for (auto& [id, text] : strings) D().resources.strings[id] = std::string(text);
}

void AddStringResource(uint32_t id, std::string_view text) {
  std::lock_guard lock(D().mutex);
  D().resources.strings[id] = std::string(text);
}

int LoadString(HInstance, uint32_t id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string s = LoadString(id);
  // Leaves room for the NUL: "Hello" into a buffer of 5 stores "Hell" and returns 4. A missing
  // string leaves an empty buffer and returns 0, the same as an empty one.
  int n = static_cast<int>(std::min<size_t>(s.size(), static_cast<size_t>(size - 1)));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return n;
}

std::string LoadString(uint32_t id) {
  std::lock_guard lock(D().mutex);
  auto it = D().resources.strings.find(id);
  return it == D().resources.strings.end() ? std::string() : it->second;
}

void AddImageResource(ImageKind kind, const ResourceId& id, Size size, std::string_view file) {
  detail::ImageResourceEntry e;
  e.kind = kind;
  e.file = std::string(file);
  e.size = size;
  // If either side is missing, both are taken from the file. It is read before the lock is taken.
  if ((size.cx <= 0 || size.cy <= 0) && !file.empty()) e.size = ImageFileSize(file);
  std::lock_guard lock(D().mutex);
  D().resources.images[KindKey(kind, id)] = e;
}

void SetResourceFolder(std::string_view folder) {
  std::lock_guard lock(D().mutex);
  D().resources.folder = std::string(folder);
}

HBitmap LoadBitmap(HInstance, const ResourceId& name) {
  detail::ImageResourceEntry e;
  if (!LookupImage(ImageKind::kBitmap, name, &e)) return 0;
  return MakeBitmapHandle(e.file.empty() ? name.Text() : e.file, e.size);
}

HIcon LoadIcon(HInstance instance, const ResourceId& name) {
  // With no instance a system number gives the system's icon at once. With an instance the
  // program's own picture by that number comes first, and the system icon is the fallback below.
  if (name.IsNumber() && !SystemIconName(name.Number()).empty() && instance == 0)
    return MakeIconHandle(SystemIconName(name.Number()), {32, 32});
  detail::ImageResourceEntry e;
  if (!LookupImage(ImageKind::kIcon, name, &e)) {
    if (name.IsNumber() && !SystemIconName(name.Number()).empty())
      return MakeIconHandle(SystemIconName(name.Number()), {32, 32});
    // The system icons by the names message boxes ask for ("error", ...),
    // unless the program has pictures of its own by those names.
    for (int id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK})
      if (!name.IsNumber() && detail::EqualNoCase(name.Name(), SystemIconName(id)))
        return MakeIconHandle(SystemIconName(id), {32, 32});
    return 0;
  }
  // An entry without a known width is shown at 32x32.
  return MakeIconHandle(e.file.empty() ? name.Text() : e.file, e.size.cx > 0 ? e.size : Size{32, 32});
}

HCursor LoadCursor(HInstance, const ResourceId& name) {
  if (name.IsNumber() && !SystemCursorName(name.Number()).empty()) {
    // The system cursors are shared: one handle each.
    static std::mutex m;
    std::lock_guard lock(m);
    static std::map<int, HCursor>* shared = new std::map<int, HCursor>();
    auto& h = (*shared)[name.Number()];
    // Made on first use, and again if the remembered handle no longer describes a cursor.
    if (!h || DescribeGdiObject(h).kind != GdiKind::kCursor) h = MakeCursorHandle(SystemCursorName(name.Number()));
    return h;
  }
  detail::ImageResourceEntry e;
  if (!LookupImage(ImageKind::kCursor, name, &e)) return 0;
  return MakeCursorHandle(e.file.empty() ? name.Text() : e.file);
}

// Type 1 is an icon, 2 a cursor, and other values load a bitmap. A requested size applies only
// when both cx and cy are positive, and not to cursors.
HGdiObj LoadImage(HInstance instance, const ResourceId& name, uint32_t type, int cx, int cy, uint32_t flags) {
  if (flags & LR_LOADFROMFILE) {
    std::string path = name.Text();
    Size size = ImageFileSize(path);
    // A file that is missing or in no known format has no size and does not load.
    if (size.cx <= 0) return 0;
    if (cx > 0 && cy > 0) size = {cx, cy};
    if (type == 1) return MakeIconHandle(path, size);
    if (type == 2) return MakeCursorHandle(path);
    return MakeBitmapHandle(path, size);
  }
  HGdiObj h = type == 1 ? LoadIcon(instance, name) : type == 2 ? LoadCursor(instance, name) : LoadBitmap(instance, name);
  // Resizing replaces the handle, so its description must be read before it is deleted. Cursors
  // are left out because LoadCursor shares the system ones, and deleting one would take it from
  // its other users.
  if (h && cx > 0 && cy > 0 && type != 2) {
    GdiObjectInfo info = DescribeGdiObject(h);
    DeleteObject(h);
    h = type == 1 ? MakeIconHandle(info.image, {cx, cy}) : MakeBitmapHandle(info.image, {cx, cy});
  }
  return h;
}

bool DestroyIcon(HIcon icon) { return DeleteObject(icon); }

Size ImageFileSize(std::string_view path) {
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) return {};
  unsigned char h[32] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  std::streamsize got = in.gcount();
  // The width and height of a PNG stand at bytes 16 and 20, so 24 bytes must have been read.
  if (got >= 24 && std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0)
    return {static_cast<int>(ReadBe32(h + 16)), static_cast<int>(ReadBe32(h + 20))};
  if (got >= 26 && h[0] == 'B' && h[1] == 'M') {
    int w = static_cast<int>(ReadLe32(h + 18));
    int hh = static_cast<int>(ReadLe32(h + 22));
    // A negative BMP height marks rows stored top to bottom; -100 is a height of 100.
    return {w, hh < 0 ? -hh : hh};
  }
  // Type 1 is an icon file, 2 a cursor file. The size is that of the first image listed, where a
  // byte of 0 stands for 256.
  if (got >= 8 && h[0] == 0 && h[1] == 0 && (h[2] == 1 || h[2] == 2) && h[3] == 0) {
    int w = h[6] ? h[6] : 256;
    int hh = h[7] ? h[7] : 256;
    return {w, hh};
  }
  return {};
}

HCursor SetCursor(HCursor cursor) {
  HCursor old;
  {
    std::lock_guard lock(D().mutex);
    old = D().cursor;
    D().cursor = cursor;
  }
  // Observers hear only of a real change, and after the lock is released, since they may call back
  // into the model.
  if (old != cursor) detail::Notify([&](WindowObserver& o) { o.CursorChanged(cursor); });
  return old;
}

HCursor GetCursor() {
  std::lock_guard lock(D().mutex);
  return D().cursor;
}

std::string CursorName(HCursor cursor) {
  if (!cursor) return "none";
  GdiObjectInfo info = DescribeGdiObject(cursor);
  return info.kind == GdiKind::kCursor ? info.image : std::string("none");
}

void AddMenuResource(const ResourceId& id, const std::vector<MenuTemplateItem>& items) {
  std::lock_guard lock(D().mutex);
  D().resources.menus[id.Key()] = items;
}

void AddAcceleratorResource(const ResourceId& id, const std::vector<Accel>& entries) {
  std::lock_guard lock(D().mutex);
  D().resources.accels[id.Key()] = entries;
}

// Stores the template's address, not a copy, so the template must outlive its registration.
void AddDialogResource(const DialogTemplate& dialog) {
  std::lock_guard lock(D().mutex);
  D().resources.dialogs[ResourceId(dialog.name).Key()] = &dialog;
}

const DialogTemplate* FindDialogResource(const ResourceId& id) {
  std::lock_guard lock(D().mutex);
  auto it = D().resources.dialogs.find(id.Key());
  return it == D().resources.dialogs.end() ? nullptr : it->second;
}

// The pointer leads to the stored items themselves: registering the same id again changes what its
// holder sees, and the lock covers the lookup only. FindAcceleratorResource works the same way.
const std::vector<MenuTemplateItem>* FindMenuResource(const ResourceId& id) {
  std::lock_guard lock(D().mutex);
  auto it = D().resources.menus.find(id.Key());
  return it == D().resources.menus.end() ? nullptr : &it->second;
}

const std::vector<Accel>* FindAcceleratorResource(const ResourceId& id) {
  std::lock_guard lock(D().mutex);
  auto it = D().resources.accels.find(id.Key());
  return it == D().resources.accels.end() ? nullptr : &it->second;
}

}  // namespace platform
