// Window classes: a name, a procedure and defaults every window of the class
// starts with. The controls are classes of their own, registered by the layer
// under the system's class names ("BUTTON", "SysListView32", ...).
//
// A class registered with isPublic set is known to the other processes of the
// namespace: its top-level windows are found by FindWindow from there and
// receive their posted and sent messages (`ZelmSockClass`, `GenWinUdpClass`,
// `NARVWndClass`).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/types.h"

namespace platform {

using WndProc = LResult (*)(Hwnd, uint32_t, WParam, LParam);
using Atom = uint16_t;

struct WndClass {
  uint32_t style = 0;
  WndProc lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HInstance hInstance = 0;
  HIcon hIcon = 0;
  HCursor hCursor = 0;
  HBrush hbrBackground = 0;
  std::string_view lpszMenuName;
  std::string_view lpszClassName;
  HIcon hIconSm = 0;
  bool isPublic = false;
};

// 0 when the name is taken or the record is incomplete.
Atom RegisterClass(const WndClass& wc);
bool UnregisterClass(std::string_view className, HInstance instance);
bool GetClassInfo(HInstance instance, std::string_view className, WndClass* out);
// The class record's fields by GCL_/GCLP_ index (0 for an unknown index).
uintptr_t GetClassLongPtr(Hwnd hwnd, int index);
uintptr_t SetClassLongPtr(Hwnd hwnd, int index, uintptr_t value);
int GetClassName(Hwnd hwnd, char* buffer, int size);
std::string GetClassName(Hwnd hwnd);

inline constexpr int GCLP_MENUNAME = -8;
inline constexpr int GCLP_HBRBACKGROUND = -10;
inline constexpr int GCLP_HCURSOR = -12;
inline constexpr int GCLP_HICON = -14;
inline constexpr int GCLP_WNDPROC = -24;
inline constexpr int GCL_STYLE = -26;
inline constexpr int GCLP_HICONSM = -34;

// The control classes, by the names the system gives them.
inline constexpr std::string_view WC_BUTTON = "Button";
inline constexpr std::string_view WC_EDIT = "Edit";
inline constexpr std::string_view WC_STATIC = "Static";
inline constexpr std::string_view WC_LISTBOX = "ListBox";
inline constexpr std::string_view WC_COMBOBOX = "ComboBox";
inline constexpr std::string_view WC_SCROLLBAR = "ScrollBar";
inline constexpr std::string_view WC_DIALOG = "#32770";
inline constexpr std::string_view WC_LISTVIEW = "SysListView32";
inline constexpr std::string_view WC_HEADER = "SysHeader32";
inline constexpr std::string_view TOOLBARCLASSNAME = "ToolbarWindow32";
inline constexpr std::string_view STATUSCLASSNAME = "msctls_statusbar32";
inline constexpr std::string_view WC_TABCONTROL = "SysTabControl32";
inline constexpr std::string_view PROGRESS_CLASS = "msctls_progress32";
inline constexpr std::string_view WC_IPADDRESS = "SysIPAddress32";
inline constexpr std::string_view DATETIMEPICK_CLASS = "SysDateTimePick32";
inline constexpr std::string_view TOOLTIPS_CLASS = "tooltips_class32";
inline constexpr std::string_view UPDOWN_CLASS = "msctls_updown32";

// The common-control library needs no start here; kept so window code reads
// as written (the controls are always registered). Always true.
struct InitCommonControlsExInfo {
  uint32_t dwSize = sizeof(InitCommonControlsExInfo);
  uint32_t dwICC = 0;
};
inline constexpr uint32_t ICC_LISTVIEW_CLASSES = 0x0001;
inline constexpr uint32_t ICC_TREEVIEW_CLASSES = 0x0002;
inline constexpr uint32_t ICC_BAR_CLASSES = 0x0004;
inline constexpr uint32_t ICC_TAB_CLASSES = 0x0008;
inline constexpr uint32_t ICC_UPDOWN_CLASS = 0x0010;
inline constexpr uint32_t ICC_PROGRESS_CLASS = 0x0020;
inline constexpr uint32_t ICC_DATE_CLASSES = 0x0100;
inline constexpr uint32_t ICC_INTERNET_CLASSES = 0x0800;
inline constexpr uint32_t ICC_WIN95_CLASSES = 0x00FF;
bool InitCommonControlsEx(const InitCommonControlsExInfo* info);
void InitCommonControls();

}  // namespace platform
