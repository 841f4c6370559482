// The window system's own state, shared by the layer's source files; not for
// program code. One Desktop per process (a test makes its own with
// ScopedWindowSystem): the window table, classes, per-thread timers and
// paint, drawing objects, menus, accelerators and observers.
//
// Locking: `mutex` guards everything here. It is never held while a window
// procedure or an observer runs, so procedures may send to other threads and
// observers may read the model. Control state (ControlData) is touched only on
// the window's own thread.
#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/thread_queue.h"
#include "platform/window/accelerator.h"
#include "platform/window/canvas.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/observer.h"
#include "platform/window/resources.h"
#include "platform/window/timer.h"
#include "platform/window/types.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

namespace platform {
struct DialogTemplate;
using DlgProc = intptr_t (*)(Hwnd, uint32_t, WParam, LParam);
}  // namespace platform

namespace platform::detail {

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
bool EqualNoCase(std::string_view a, std::string_view b);
std::string UpperCase(std::string_view s);

// Which built-in class a window is (for the dialog manager and inspection).
enum class Kind : uint8_t {
  kCustom, kDialog, kButton, kEdit, kStatic, kListBox, kComboBox, kScrollBar, kListView, kHeader,
  kToolbar, kStatusBar, kTab, kProgress, kIpAddress, kDateTime, kToolTip, kUpDown, kMessageBox
};

struct ClassInfo {
  std::string name;
  uint32_t style = 0;
  WndProc proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HInstance instance = 0;
  HIcon icon = 0;
  HIcon iconSmall = 0;
  HCursor cursor = 0;
  HBrush background = 0;
  std::string menuName;
  bool isPublic = false;
  Kind kind = Kind::kCustom;
  Atom atom = 0;
  std::vector<uintptr_t> classExtra;
};

// Part of a client area waiting for WM_PAINT: a few rectangles, merged into
// their bounds when there are many, so repainting a few rows far apart costs
// those rows only.
struct UpdateRegion {
  std::vector<Rect> rects;
  bool erase = false;
  bool Empty() const { return rects.empty(); }
  Rect Bounds() const;
  void Add(const Rect& r);
  void Subtract(const Rect& r);  // removes rectangles r covers; clips the rest to outside when simple
  bool Intersects(const Rect& r) const;
  void Clear() { rects.clear(); erase = false; }
};

// Per-control state: each control kind derives its own.
struct ControlData {
  virtual ~ControlData() = default;
};

struct DialogData {
  DlgProc proc = nullptr;
  LongPtr msgResult = 0;
  LongPtr user = 0;
  bool modal = false;
  bool ended = false;
  intptr_t result = 0;
  int defId = 1;  // IDOK
  HFont font = 0;
  bool ownsFont = false;
  int baseX = 6;  // average character width of the dialog font
  int baseY = 13; // character height
  Hwnd lastFocus = 0;
  std::string templateName;
};

struct Window {
  Hwnd hwnd = 0;
  std::shared_ptr<ClassInfo> cls;
  ThreadId thread = 0;
  WndProc proc = nullptr;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  Hwnd parent = 0;
  Hwnd owner = 0;
  std::vector<Hwnd> children;  // z-order, top first
  intptr_t id = 0;
  HMenu menu = 0;
  HMenu systemMenu = 0;
  HInstance instance = 0;
  Rect rect;  // window rectangle: parent's client coordinates, screen for top-level
  std::string text;
  HFont font = 0;
  HIcon iconBig = 0;
  HIcon iconSmall = 0;
  LongPtr userData = 0;
  std::vector<LongPtr> extra;
  std::vector<std::pair<std::string, uintptr_t>> props;
  bool destroying = false;
  bool destroyed = false;
  bool redraw = true;   // WM_SETREDRAW
  int showState = 1;    // SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED
  Rect normalRect;      // the rectangle to restore to from minimised or maximised
  bool paintedOnce = false;
  bool inBeginPaint = false;
  uint32_t paintCount = 0;
  CanvasSink* paintSink = nullptr;  // a renderer painting this window now
  std::vector<Rect> paintRegion;    // the pieces the current paint covers  // BeginPaint calls, so a WM_PAINT nobody validated is caught
  UpdateRegion update;
  std::vector<CanvasOp> surface;
  std::unique_ptr<DialogData> dialog;
  std::unique_ptr<ControlData> control;
  struct Scroll {
    int min = 0, max = 100, page = 0, pos = 0, trackPos = 0;
    bool enabled = true;
  } scroll[2];
};

struct Timer {
  Hwnd hwnd = 0;
  uintptr_t id = 0;
  Duration interval{};
  TimePoint due{};
  TimerProc proc = nullptr;
};

class ThreadGenerator;

struct ThreadState {
  ThreadId thread = 0;
  std::shared_ptr<ThreadQueue> queue;
  std::vector<Timer> timers;
  std::vector<Hwnd> needPaint;  // windows of this thread with an update region
  std::unique_ptr<ThreadGenerator> generator;
  Message lastMessage;
  std::deque<Message> front;  // characters made by TranslateMessage, taken before the queue
  int sendDepth = 0;  // procedure calls that came from another thread
  int modalDepth = 0;
};

struct GdiObject {
  GdiObjectInfo info;
  bool stock = false;
};

struct MenuItem {
  uint32_t flags = 0;  // MF_ bits (MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED ...)
  uintptr_t id = 0;    // command id, or the submenu for MF_POPUP
  std::string text;
  uintptr_t data = 0;
};

struct MenuData {
  std::vector<MenuItem> items;
  bool popup = false;
  Hwnd window = 0;  // the window whose bar or system menu this is
  bool system = false;
};

struct AccelTable {
  std::vector<std::array<uint32_t, 3>> entries;  // fVirt, key, cmd
};

struct ImageList {
  Size size;
  // Each image: the picture it comes from and its cell in that picture's strip.
  std::vector<std::pair<std::string, int>> images;
  uint32_t flags = 0;
  ColorRef background = CLR_NONE;
};

struct ImageResourceEntry {
  ImageKind kind = ImageKind::kBitmap;
  Size size;
  std::string file;
};

struct ResourceTable {
  std::map<uint32_t, std::string> strings;
  std::map<std::string, ImageResourceEntry> images;  // "B#251", "IBULLBEAR", "CWAIT"
  std::string folder;
  std::map<std::string, std::vector<MenuTemplateItem>> menus;
  std::map<std::string, std::vector<Accel>> accels;
  std::map<std::string, const DialogTemplate*> dialogs;
};

class Desktop {
 public:
  Desktop();
  ~Desktop();

  std::recursive_mutex mutex;
  std::unordered_map<Hwnd, std::shared_ptr<Window>> windows;
  std::vector<Hwnd> topLevel;  // z-order, top first
  uint32_t nextIndex = 1;
  std::map<std::string, std::shared_ptr<ClassInfo>, CaseLess> classes;
  Atom nextAtom = 0xC000;
  Hwnd focus = 0;
  Hwnd active = 0;
  Hwnd capture = 0;
  std::array<uint8_t, 256> keyState{};
  std::map<ThreadId, std::unique_ptr<ThreadState>> threads;
  uintptr_t nextThreadTimer = 0x7FF0;
  std::unordered_map<uintptr_t, GdiObject> gdi;
  uintptr_t nextGdi = 0x20000;
  std::unordered_map<uintptr_t, MenuData> menus;
  uintptr_t nextMenu = 0x30000;
  std::unordered_map<uintptr_t, AccelTable> accels;
  uintptr_t nextAccel = 0x40000;
  std::unordered_map<uintptr_t, ImageList> imageLists;
  uintptr_t nextImageList = 0x50000;
  std::vector<WindowObserver*> observers;
  Size screen{1280, 1024};
  HCursor cursor = 0;
  bool paintMessages = true;
  bool interactive = false;  // a renderer shows the windows to a person
  std::atomic<int> liveWindows{0};
  ResourceTable resources;
  std::string clipboard;
};

Desktop& D();
void SetDesktop(Desktop* desktop);

// Window lookup: null for an unknown or destroyed handle.
std::shared_ptr<Window> Find(Hwnd hwnd);
// Same, under a lock the caller already holds.
Window* FindLocked(Hwnd hwnd);

template <class F>
void Notify(F&& f) {
  std::vector<WindowObserver*> copy;
  {
    std::lock_guard lock(D().mutex);
    copy = D().observers;
  }
  for (WindowObserver* o : copy) f(*o);
}

// Thread state of a thread that owns windows or timers (made on first use, with
// its message generator installed on the thread's queue).
ThreadState& ThreadStateOf(ThreadId thread);
ThreadState* FindThreadState(ThreadId thread);

// The procedure call behind sends and dispatch; no lock held by the caller.
LResult CallProcedure(const std::shared_ptr<Window>& w, uint32_t message, WParam wParam, LParam lParam);
// Runs `work` on the window's thread (directly when it is the current one)
// and waits; false when the thread is gone.
bool RunOnOwner(Hwnd hwnd, const std::function<void()>& work);

// Geometry helpers (lock held or not: they lock).
Rect NonClientInsets(uint32_t style, uint32_t exStyle, bool hasMenu, bool child);
Rect ClientAreaInWindow(const Window& w);   // client rectangle in window coordinates
Point ClientOriginOnScreen(Hwnd hwnd);      // screen position of the client's (0,0)
Rect ClientRectLocked(const Window& w);     // 0,0,width,height
bool HasMenuBar(const Window& w);

// Marks a window's thread as having painting to do.
void SchedulePaint(Window& w);
void UnschedulePaint(Window& w);

// Control data of the window as the given type (null for another kind).
template <class T>
T* ControlOf(Hwnd hwnd) {
  auto w = Find(hwnd);
  return w ? dynamic_cast<T*>(w->control.get()) : nullptr;
}

// Built-in classes register themselves through this (control files).
struct BuiltinClass {
  std::string_view name;
  WndProc proc;
  Kind kind;
  uint32_t style;
};
void RegisterBuiltinClasses(Desktop& d);
Kind KindOf(Hwnd hwnd);

// Drawing helpers shared by controls.
HFont EffectiveFont(Hwnd hwnd);

// Sends WM_COMMAND with (id, code) from a control to its parent.
void NotifyParentCommand(Hwnd control, uint32_t code);

// Modal bookkeeping used by message boxes, dialogs and menus.
void EnterModal(Hwnd hwnd);
void LeaveModal(Hwnd hwnd);

// Records a beep into the transcript and tells observers.
void RecordBeep(uint32_t type);

}  // namespace platform::detail
