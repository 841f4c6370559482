// Helpers the built-in controls share: their per-window state, notifications
// to the parent, the font they draw with, and background colours asked of the
// parent (WM_CTLCOLOR...).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/window/canvas.h"
#include "platform/window/controls/common.h"
#include "platform/window/detail/desktop.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"

namespace platform::detail {

// The control's state, made on first use (WM_NCCREATE in practice).
template <class T>
T* StateOf(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (!w) return nullptr;
  if (!w->control) w->control = std::make_unique<T>();
  return dynamic_cast<T*>(w->control.get());
}

inline uint32_t StyleOf(Hwnd hwnd) { return GetWindowStyle(hwnd); }
inline Hwnd ParentOf(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (!w) return 0;
  std::lock_guard lock(D().mutex);
  return w->parent ? w->parent : w->owner;
}
inline int IdOf(Hwnd hwnd) { return GetDlgCtrlID(hwnd); }

inline TextMetric MetricsOf(Hwnd hwnd) { return FontMetrics(FontRecordOf(EffectiveFont(hwnd))); }

// WM_COMMAND (id, code) to the parent.
inline void Command(Hwnd control, uint32_t code) { NotifyParentCommand(control, code); }

// WM_NOTIFY to the parent with a record that starts with an NmHdr.
template <class T>
LResult NotifyParent(Hwnd control, uint32_t code, T& record) {
  Hwnd parent = ParentOf(control);
  if (!parent) return 0;
  return SendNotify(parent, control, code, reinterpret_cast<NmHdr*>(&record));
}

inline void ChangedControl(Hwnd hwnd, ControlChange what) {
  Notify([&](WindowObserver& o) { o.ControlChanged(hwnd, what); });
}
inline void RowsChanged(Hwnd hwnd, int first, int last, int count) {
  Notify([&](WindowObserver& o) { o.ListRowsChanged(hwnd, first, last, count); });
}

// The brush the parent wants behind the control (WM_CTLCOLOR...); sets the
// text colours on the canvas as the parent chose.
inline HBrush CtlColor(Hwnd control, uint32_t message, Hdc hdc) {
  Hwnd parent = ParentOf(control);
  HBrush brush = 0;
  if (parent) brush = static_cast<HBrush>(SendMessage(parent, message, reinterpret_cast<WParam>(hdc), static_cast<LParam>(control)));
  if (!brush) brush = static_cast<HBrush>(DefWindowProc(control, message, reinterpret_cast<WParam>(hdc), static_cast<LParam>(control)));
  return brush;
}

inline void SelectControlFont(Hwnd hwnd, Hdc hdc) { hdc->SelectObject(EffectiveFont(hwnd)); }

inline std::string WithoutMnemonic(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

inline int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

inline Point PointOf(LParam l) { return {GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

// A text for a caller's buffer: at most size-1 characters and a NUL.
inline LResult CopyOut(std::string_view text, char* buffer, size_t size) {
  if (!buffer || size == 0) return static_cast<LResult>(text.size());
  size_t n = std::min(text.size(), size - 1);
  std::copy(text.begin(), text.begin() + static_cast<long>(n), buffer);
  buffer[n] = '\0';
  return static_cast<LResult>(n);
}

// The private message a renderer (and input.h) posts to pick an item of a
// list box, combo box or tab: wParam the index, lParam the MK_ key flags.
inline constexpr uint32_t kPickItemMessage = 0x01F0;
// A date picker's new value from a person: wParam year<<16|month<<8|day,
// lParam hour<<16|minute<<8|second.
inline constexpr uint32_t kSetDateMessage = 0x01F1;

}  // namespace platform::detail
