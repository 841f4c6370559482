// Status bars, progress bars, tab controls, scroll bars and up-down buttons:
// their records and small typed views.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/controls/common.h"
#include "platform/window/types.h"

namespace platform {

// ---- Tab control ---------------------------------------------------------------
struct TcItem {
  // By the usual convention, this says which of the fields below are meaningful in a given call.
  uint32_t mask = 0;
  uint32_t dwState = 0;
  uint32_t dwStateMask = 0;
  char* pszText = nullptr;
  // Capacity of the pszText buffer when text is read back; it plays no part when text is set.
  int cchTextMax = 0;
  // -1 stands for no image, since 0 is a valid image index.
  int iImage = -1;
  LParam lParam = 0;
};
struct TcHitTestInfo {
  Point pt;
  uint32_t flags = 0;
};
inline constexpr uint32_t TCHT_NOWHERE = 0x0001;
// Two bits together, 0x0002 for the icon and 0x0004 for the label, so test it with & rather than
// ==.
inline constexpr uint32_t TCHT_ONITEM = 0x0006;

// ---- Progress ------------------------------------------------------------------
struct PbRange {
  int iLow = 0;
  int iHigh = 0;
};

// ---- Scroll bars (controls and the bars of windows with WS_HSCROLL/WS_VSCROLL) ----
struct ScrollInfo {
  // Filled in by the initializer, so a default-made record already carries its size.
  uint32_t cbSize = sizeof(ScrollInfo);
  uint32_t fMask = 0;
  int nMin = 0;
  int nMax = 0;
  // With a page set, the highest position a user can scroll to is nMax - nPage + 1: range 0 to 99
  // with a page of 10 stops at 90.
  uint32_t nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};
// `bar`: SB_HORZ or SB_VERT of a window, or SB_CTL of a scroll-bar control.
int SetScrollInfo(Hwnd hwnd, int bar, const ScrollInfo* info, bool redraw);
bool GetScrollInfo(Hwnd hwnd, int bar, ScrollInfo* info);
int SetScrollPos(Hwnd hwnd, int bar, int pos, bool redraw);
int GetScrollPos(Hwnd hwnd, int bar);
bool SetScrollRange(Hwnd hwnd, int bar, int min, int max, bool redraw);
bool GetScrollRange(Hwnd hwnd, int bar, int* min, int* max);
bool ShowScrollBar(Hwnd hwnd, int bar, bool show);
inline constexpr uint32_t ESB_ENABLE_BOTH = 0;
inline constexpr uint32_t ESB_DISABLE_BOTH = 3;
bool EnableScrollBar(Hwnd hwnd, int bar, uint32_t arrows);

// ---- Up-down -------------------------------------------------------------------
struct NmUpDown {
  NmHdr hdr;
  int iPos = 0;
  int iDelta = 0;
};

// Holds nothing but the handle: copies refer to the same window, and destroying a view leaves that
// window alone.
class StatusBar {
 public:
  explicit StatusBar(Hwnd hwnd = 0) : hwnd_(hwnd) {}
  Hwnd Handle() const { return hwnd_; }
  bool SetParts(const std::vector<int>& rightEdges) const;
  std::vector<int> Parts() const;
  bool SetText(int part, std::string_view text, uint32_t flags = 0) const;
  std::string Text(int part) const;

 private:
  Hwnd hwnd_;
};

class ProgressBar {
 public:
  explicit ProgressBar(Hwnd hwnd = 0) : hwnd_(hwnd) {}
  Hwnd Handle() const { return hwnd_; }
  void SetRange(int low, int high) const;
  PbRange Range() const;
  int SetPos(int pos) const;
  int Pos() const;
  int SetStep(int step) const;
  int StepIt() const;

 private:
  Hwnd hwnd_;
};

// The methods are const because they leave the view unchanged, even where they change the control.
class TabControl {
 public:
  explicit TabControl(Hwnd hwnd = 0) : hwnd_(hwnd) {}
  Hwnd Handle() const { return hwnd_; }
  int InsertItem(int index, std::string_view text, LParam data = 0) const;
  int Count() const;
  int CurSel() const;
  int SetCurSel(int index) const;
  std::string ItemText(int index) const;

 private:
  Hwnd hwnd_;
};

}  // namespace platform
