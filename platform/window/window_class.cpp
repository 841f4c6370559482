/*
 * Keeps the window classes in one table by name, inside the desktop object that detail::D()
 * returns. The layer's own controls and the classes programs register share that table and one
 * atom counter; the record's kind tells them apart and decides what may be replaced or removed. A
 * window holds a shared pointer to its class record, so the calls that take a window handle go
 * straight to that record and not through the table. Apart from the registration of the built-ins,
 * the table is read and changed under the desktop's mutex.
 */
#include "platform/window/window_class.h"

#include <cstring>

#include "platform/window/detail/builtin_procs.h"
#include "platform/window/detail/desktop.h"
#include "platform/window/gdi.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

namespace platform {
namespace detail {

// Takes no lock and overwrites a record of the same name, so it has to run before programs
// register their classes and while nothing else uses d.
void RegisterBuiltinClasses(Desktop& d) {
  const BuiltinClass builtins[] = {
      {WC_DIALOG, DialogWindowProc, Kind::kDialog, CS_SAVEBITS | CS_DBLCLKS},
      {WC_BUTTON, ButtonProc, Kind::kButton, CS_DBLCLKS | CS_PARENTDC},
      {WC_EDIT, EditProc, Kind::kEdit, CS_DBLCLKS | CS_PARENTDC},
      {WC_STATIC, StaticProc, Kind::kStatic, CS_DBLCLKS | CS_PARENTDC},
      {WC_LISTBOX, ListBoxProc, Kind::kListBox, CS_DBLCLKS | CS_PARENTDC},
      {WC_COMBOBOX, ComboBoxProc, Kind::kComboBox, CS_DBLCLKS | CS_PARENTDC},
      {WC_SCROLLBAR, ScrollBarProc, Kind::kScrollBar, CS_DBLCLKS | CS_PARENTDC},
      {WC_LISTVIEW, ListViewProc, Kind::kListView, CS_DBLCLKS},
      {WC_HEADER, HeaderProc, Kind::kHeader, CS_DBLCLKS},
      {TOOLBARCLASSNAME, ToolbarProc, Kind::kToolbar, CS_DBLCLKS},
      {STATUSCLASSNAME, StatusBarProc, Kind::kStatusBar, CS_DBLCLKS},
      {WC_TABCONTROL, TabProc, Kind::kTab, CS_DBLCLKS},
      {PROGRESS_CLASS, ProgressProc, Kind::kProgress, 0},
      {WC_IPADDRESS, IpAddressProc, Kind::kIpAddress, 0},
      {DATETIMEPICK_CLASS, DateTimeProc, Kind::kDateTime, 0},
      {TOOLTIPS_CLASS, ToolTipProc, Kind::kToolTip, CS_SAVEBITS},
      {UPDOWN_CLASS, UpDownProc, Kind::kUpDown, 0},
  };
  for (const BuiltinClass& b : builtins) {
    auto c = std::make_shared<ClassInfo>();
    c->name = std::string(b.name);
    c->proc = b.proc;
    c->kind = b.kind;
    // CS_GLOBALCLASS goes on every built-in here, so the table above lists only the styles that
    // differ.
    c->style = b.style | CS_GLOBALCLASS;
    c->atom = d.nextAtom++;
    d.classes[c->name] = c;
  }
}

}  // namespace detail

Atom RegisterClass(const WndClass& wc) {
  if (wc.lpszClassName.empty() || !wc.lpfnWndProc) return 0;
  // Bounds both sizes before the arithmetic below, where a size of -100 would turn into a huge
  // unsigned slot count.
  if (wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 4096 || wc.cbWndExtra > 4096) return 0;
  auto& d = detail::D();
  std::lock_guard lock(d.mutex);
  std::string name(wc.lpszClassName);
  auto it = d.classes.find(name);
  // Only a kCustom record blocks the name; a built-in of that name passes and is replaced below.
  if (it != d.classes.end() && it->second->kind == detail::Kind::kCustom) return 0;
  auto c = std::make_shared<detail::ClassInfo>();
  c->name = name;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->clsExtra = wc.cbClsExtra;
  c->wndExtra = wc.cbWndExtra;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSmall = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  c->menuName = std::string(wc.lpszMenuName);
  c->isPublic = wc.isPublic;
  // Drawn after the checks, so a refused class uses up no atom.
  c->atom = d.nextAtom++;
  // Rounds the bytes up to whole zeroed slots: with 8-byte slots, 10 bytes give (10 + 7) / 8 = 2
  // and 0 bytes give none.
  c->classExtra.assign((wc.cbClsExtra + sizeof(uintptr_t) - 1) / sizeof(uintptr_t), 0);
  // A program's own class of a control's name replaces the control (as a
  // superclass would); the layer's original stays reachable through its procedure.
  d.classes[name] = c;
  return c->atom;
}

// The instance is ignored; the name alone picks the class. A built-in can't be removed.
bool UnregisterClass(std::string_view className, HInstance) {
  auto& d = detail::D();
  std::lock_guard lock(d.mutex);
  auto it = d.classes.find(std::string(className));
  if (it == d.classes.end() || it->second->kind != detail::Kind::kCustom) return false;
  // Compares records, not names, so windows still on a control's record that this class replaced
  // don't hold it back. Nor does a window marked destroyed that is still listed.
  for (auto& [h, w] : d.windows)
    if (!w->destroyed && w->cls == it->second) return false;
  d.classes.erase(it);
  return true;
}

bool GetClassInfo(HInstance, std::string_view className, WndClass* out) {
  auto& d = detail::D();
  std::lock_guard lock(d.mutex);
  auto it = d.classes.find(std::string(className));
  if (it == d.classes.end()) return false;
  // With a null out this is a plain test of whether the class exists.
  if (out) {
    const auto& c = *it->second;
    *out = WndClass{};
    out->style = c.style;
    out->lpfnWndProc = c.proc;
    out->cbClsExtra = c.clsExtra;
    out->cbWndExtra = c.wndExtra;
    out->hInstance = c.instance;
    out->hIcon = c.icon;
    out->hCursor = c.cursor;
    out->hbrBackground = c.background;
    // This and the menu name are views into the class record, not copies, so they must not be used
    // after the record is gone.
    out->lpszClassName = c.name;
    out->lpszMenuName = c.menuName;
    out->hIconSm = c.iconSmall;
    out->isPublic = c.isPublic;
  }
  return true;
}

// A result of 0 can mean no such window, an unknown index or a stored 0.
uintptr_t GetClassLongPtr(Hwnd hwnd, int index) {
  auto w = detail::Find(hwnd);
  if (!w) return 0;
  std::lock_guard lock(detail::D().mutex);
  auto& c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND: return c.background;
    case GCLP_HCURSOR: return c.cursor;
    case GCLP_HICON: return c.icon;
    case GCLP_HICONSM: return c.iconSmall;
    case GCLP_WNDPROC: return reinterpret_cast<uintptr_t>(c.proc);
    case GCL_STYLE: return c.style;
    default:
      // A non-negative index is a byte offset, cut down to its slot: with 8-byte slots, 8 and 12
      // both reach slot 1.
      if (index >= 0 && static_cast<size_t>(index) / sizeof(uintptr_t) < c.classExtra.size())
        return c.classExtra[index / sizeof(uintptr_t)];
      return 0;
  }
}

// Changes the record itself, so every window sharing it gets the new value. Returns the old one;
// an index with no case changes nothing and gives 0.
uintptr_t SetClassLongPtr(Hwnd hwnd, int index, uintptr_t value) {
  auto w = detail::Find(hwnd);
  if (!w) return 0;
  std::lock_guard lock(detail::D().mutex);
  auto& c = *w->cls;
  uintptr_t old = 0;
  switch (index) {
    case GCLP_HBRBACKGROUND: old = c.background; c.background = value; break;
    case GCLP_HCURSOR: old = c.cursor; c.cursor = value; break;
    case GCLP_HICON: old = c.icon; c.icon = value; break;
    case GCLP_HICONSM: old = c.iconSmall; c.iconSmall = value; break;
    case GCL_STYLE: old = c.style; c.style = static_cast<uint32_t>(value); break;
    default:
      if (index >= 0 && static_cast<size_t>(index) / sizeof(uintptr_t) < c.classExtra.size()) {
        old = c.classExtra[index / sizeof(uintptr_t)];
        c.classExtra[index / sizeof(uintptr_t)] = value;
      }
  }
  return old;
}

int GetClassName(Hwnd hwnd, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string name = GetClassName(hwnd);
  // Leaves a byte for the NUL: "Button" with size 4 stores "But" and returns 3.
  int n = static_cast<int>(std::min<size_t>(name.size(), static_cast<size_t>(size - 1)));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return n;
}

// Reads the window's own record, so the name holds even after the table's entry was replaced.
std::string GetClassName(Hwnd hwnd) {
  auto w = detail::Find(hwnd);
  if (!w) return {};
  return w->cls->name;
}

// The argument is not read, so null will do.
bool InitCommonControlsEx(const InitCommonControlsExInfo*) { return true; }
void InitCommonControls() {}

}  // namespace platform
