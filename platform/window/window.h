// Windows: creation and destruction, the window tree, text, visibility,
// enabling, geometry, z-order, focus and the per-window values.
//
// A window belongs to the thread that created it: its procedure runs there
// (a send from another thread is carried to it and waited for). Functions that
// change a window may be called from any thread; those called from another
// thread are carried to the owner as a send, as the system does.
//
// Coordinates: a child's rectangle is in its parent's client coordinates, a
// top-level window's in screen coordinates. The model owns geometry: it
// computes frames from styles (caption, borders, menu bar) with the metrics of
// GetSystemMetrics, so moves read the same headless and rendered.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/thread_queue.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/types.h"
#include "platform/window/window_class.h"

namespace platform {

using LongPtr = intptr_t;

// CreateWindowEx's record, handed to WM_NCCREATE and WM_CREATE in lParam.
struct CreateStruct {
  void* lpCreateParams = nullptr;
  HInstance hInstance = 0;
  HMenu hMenu = 0;
  Hwnd hwndParent = 0;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  uint32_t style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  uint32_t dwExStyle = 0;
};

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// `menuOrId`: a menu for a top-level window, the control id for a child.
Hwnd CreateWindowEx(uint32_t exStyle, std::string_view className, std::string_view windowName,
                    uint32_t style, int x, int y, int width, int height, Hwnd parent, HMenu menuOrId,
                    HInstance instance, void* param);
inline Hwnd CreateWindow(std::string_view className, std::string_view windowName, uint32_t style,
                         int x, int y, int width, int height, Hwnd parent, HMenu menuOrId,
                         HInstance instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId,
                        instance, param);
}
bool DestroyWindow(Hwnd hwnd);
bool IsWindow(Hwnd hwnd);

LResult DefWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult CallWindowProc(WndProc proc, Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);

// ---- The tree ------------------------------------------------------------------
inline constexpr uint32_t GW_HWNDFIRST = 0;
inline constexpr uint32_t GW_HWNDLAST = 1;
inline constexpr uint32_t GW_HWNDNEXT = 2;
inline constexpr uint32_t GW_HWNDPREV = 3;
inline constexpr uint32_t GW_OWNER = 4;
inline constexpr uint32_t GW_CHILD = 5;
inline constexpr uint32_t GW_ENABLEDPOPUP = 6;
inline constexpr uint32_t GA_PARENT = 1;
inline constexpr uint32_t GA_ROOT = 2;
inline constexpr uint32_t GA_ROOTOWNER = 3;

// The parent of a child window, the owner of a top-level one (as the system's GetParent).
Hwnd GetParent(Hwnd hwnd);
Hwnd SetParent(Hwnd child, Hwnd newParent);
Hwnd GetWindow(Hwnd hwnd, uint32_t relation);
Hwnd GetAncestor(Hwnd hwnd, uint32_t kind);
Hwnd GetTopWindow(Hwnd parent);  // 0: the topmost top-level window
Hwnd GetDesktopWindow();         // a fixed handle standing for the screen
bool IsChild(Hwnd parent, Hwnd hwnd);
// Children in z-order (top first, which is creation order for dialog controls).
std::vector<Hwnd> GetChildWindows(Hwnd parent);
// Top-level windows of this process in z-order.
std::vector<Hwnd> GetTopLevelWindows();
using WndEnumProc = bool (*)(Hwnd, LParam);
bool EnumWindows(WndEnumProc proc, LParam lParam);
bool EnumChildWindows(Hwnd parent, WndEnumProc proc, LParam lParam);  // all descendants
bool EnumThreadWindows(ThreadId thread, WndEnumProc proc, LParam lParam);
// A top-level window by class and title (empty: any); windows of other
// processes are found when their class is public. Class names and titles
// compare without regard to case, as the system compares them.
Hwnd FindWindow(std::string_view className, std::string_view windowName);
Hwnd FindWindowEx(Hwnd parent, Hwnd childAfter, std::string_view className, std::string_view windowName);
ThreadId GetWindowThreadProcessId(Hwnd hwnd, uint32_t* processId);
int GetDlgCtrlID(Hwnd hwnd);
Hwnd GetDlgItem(Hwnd dialog, int id);

// ---- Text ----------------------------------------------------------------------
bool SetWindowText(Hwnd hwnd, std::string_view text);
// Copies at most size-1 characters and a NUL; returns the characters copied.
int GetWindowText(Hwnd hwnd, char* buffer, int size);
std::string GetWindowText(Hwnd hwnd);
int GetWindowTextLength(Hwnd hwnd);

// ---- Visibility, state ------------------------------------------------------------
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;
// True when the window was visible before.
bool ShowWindow(Hwnd hwnd, int command);
// Visible itself and every ancestor visible.
bool IsWindowVisible(Hwnd hwnd);
// True when the window was disabled before.
bool EnableWindow(Hwnd hwnd, bool enable);
bool IsWindowEnabled(Hwnd hwnd);
bool IsIconic(Hwnd hwnd);
bool IsZoomed(Hwnd hwnd);
bool CloseWindow(Hwnd hwnd);  // minimises, as the system's CloseWindow
bool OpenIcon(Hwnd hwnd);

// ---- Geometry --------------------------------------------------------------------
inline constexpr uint32_t SWP_NOSIZE = 0x0001;
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_NOZORDER = 0x0004;
inline constexpr uint32_t SWP_NOREDRAW = 0x0008;
inline constexpr uint32_t SWP_NOACTIVATE = 0x0010;
inline constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
inline constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
inline constexpr uint32_t SWP_HIDEWINDOW = 0x0080;
inline constexpr uint32_t SWP_NOCOPYBITS = 0x0100;
inline constexpr uint32_t SWP_NOOWNERZORDER = 0x0200;
inline constexpr uint32_t SWP_NOSENDCHANGING = 0x0400;
inline constexpr Hwnd HWND_TOP = 0;
inline constexpr Hwnd HWND_BOTTOM = 1;
inline constexpr Hwnd HWND_TOPMOST = static_cast<Hwnd>(-1);
inline constexpr Hwnd HWND_NOTOPMOST = static_cast<Hwnd>(-2);
inline constexpr Hwnd HWND_BROADCAST = 0xFFFF;
inline constexpr Hwnd HWND_MESSAGE = static_cast<Hwnd>(-3);

struct WindowPos {
  Hwnd hwnd = 0;
  Hwnd hwndInsertAfter = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  uint32_t flags = 0;
};

struct MinMaxInfo {
  Point ptReserved;
  Point ptMaxSize;
  Point ptMaxPosition;
  Point ptMinTrackSize;
  Point ptMaxTrackSize;
};

// In screen coordinates.
bool GetWindowRect(Hwnd hwnd, Rect* rect);
// In client coordinates: left and top are 0.
bool GetClientRect(Hwnd hwnd, Rect* rect);
Rect WindowRect(Hwnd hwnd);  // screen coordinates, empty for a bad handle
Rect ClientRect(Hwnd hwnd);
bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint);
bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, uint32_t flags);
bool BringWindowToTop(Hwnd hwnd);
bool ClientToScreen(Hwnd hwnd, Point* point);
bool ScreenToClient(Hwnd hwnd, Point* point);
// Converts points between the client coordinates of two windows (0: screen).
int MapWindowPoints(Hwnd from, Hwnd to, Point* points, int count);
bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool hasMenu, uint32_t exStyle);
Hwnd WindowFromPoint(Point screenPoint);
Hwnd ChildWindowFromPoint(Hwnd parent, Point clientPoint);
struct WindowPlacement {
  uint32_t length = sizeof(WindowPlacement);
  uint32_t flags = 0;
  uint32_t showCmd = 0;
  Point ptMinPosition;
  Point ptMaxPosition;
  Rect rcNormalPosition;
};
bool GetWindowPlacement(Hwnd hwnd, WindowPlacement* placement);
bool SetWindowPlacement(Hwnd hwnd, const WindowPlacement* placement);

// ---- Activation, focus, capture ------------------------------------------------------
Hwnd SetFocus(Hwnd hwnd);
// Gives the focus to the first visible window below `hwnd` in the z order, the
// one the user sees next when `hwnd` goes away; false when there is none.
bool FocusVisibleWindowBelow(Hwnd hwnd);
Hwnd GetFocus();
Hwnd SetActiveWindow(Hwnd hwnd);
Hwnd GetActiveWindow();
bool SetForegroundWindow(Hwnd hwnd);
Hwnd GetForegroundWindow();
Hwnd SetCapture(Hwnd hwnd);
bool ReleaseCapture();
Hwnd GetCapture();
Hwnd GetLastActivePopup(Hwnd owner);

// ---- Per-window values ---------------------------------------------------------------
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int GWL_WNDPROC = GWLP_WNDPROC;
inline constexpr int GWL_ID = GWLP_ID;
inline constexpr int GWL_USERDATA = GWLP_USERDATA;
// Dialog windows: the answer of the dialog procedure, the procedure, a user value.
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = 8;
inline constexpr int DWLP_USER = 16;
inline constexpr int DWL_MSGRESULT = DWLP_MSGRESULT;

// Indices >= 0 address the class's extra bytes in pointer-wide steps (dialogs:
// the DWLP_ values). A style change through GWL_STYLE is seen by the renderer.
LongPtr GetWindowLongPtr(Hwnd hwnd, int index);
LongPtr SetWindowLongPtr(Hwnd hwnd, int index, LongPtr value);
inline LongPtr GetWindowLong(Hwnd hwnd, int index) { return GetWindowLongPtr(hwnd, index); }
inline LongPtr SetWindowLong(Hwnd hwnd, int index, LongPtr value) { return SetWindowLongPtr(hwnd, index, value); }
uint32_t GetWindowStyle(Hwnd hwnd);
uint32_t GetWindowExStyle(Hwnd hwnd);
// Replaces the procedure (as SetWindowLongPtr with GWLP_WNDPROC); returns the previous one.
WndProc SubclassWindow(Hwnd hwnd, WndProc proc);
WndProc GetWindowProc(Hwnd hwnd);

bool SetProp(Hwnd hwnd, std::string_view name, uintptr_t value);
uintptr_t GetProp(Hwnd hwnd, std::string_view name);
uintptr_t RemoveProp(Hwnd hwnd, std::string_view name);

// Fonts of windows: WM_SETFONT/WM_GETFONT through the default procedure.
HFont GetWindowFont(Hwnd hwnd);

// ---- Screen and metrics ---------------------------------------------------------------
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
int GetSystemMetrics(int index);
// The screen the model lays windows out on (1280 x 1024 unless a renderer
// says what the display has).
void SetScreenSize(int width, int height);

inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
ColorRef GetSysColor(int index);

// ---- Tests ---------------------------------------------------------------------
// The window system of this process: windows, classes, timers, drawing objects,
// menus and observers. A test makes a fresh one for its own life; on return
// the previous one is back. Windows still alive in the fresh one are destroyed.
class ScopedWindowSystem {
 public:
  ScopedWindowSystem();
  ~ScopedWindowSystem();
  ScopedWindowSystem(const ScopedWindowSystem&) = delete;
  ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;

 private:
  void* previous_;
  void* mine_;
};

}  // namespace platform
