// Change notifications of the window model, so a renderer (or a test) learns
// of every change as it happens and never polls.
//
// Observers are called on the thread that made the change, after the model
// has changed (read the new state from the model inside the call). They must
// not block; they may call back into the model. The model owns geometry: a
// renderer places its widgets where WindowMoved says.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/types.h"

namespace platform {

// What part of a control's own state changed (ControlChanged).
enum class ControlChange : uint32_t {
  kCheck,       // button check state, push state
  kSelection,   // edit selection, list/combo/tab/list-view selection or focus item
  kItems,       // list box / combo / tab / toolbar / status bar items or parts
  kColumns,     // list-view columns, header images, column order, extended styles
  kValue,       // progress position, scroll position, IP address, date, range
  kImage,       // static/button image
  kReadOnly,    // edit read-only, limit, password character
  kScroll,      // list view scrolled (top row changed)
  kDropDown,    // combo box list shown or hidden
  kToolTip,     // tool tip texts
};

class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  virtual void WindowCreated(Hwnd) {}
  // Called before the handle dies: the window can still be read.
  virtual void WindowDestroyed(Hwnd) {}
  virtual void WindowShown(Hwnd, bool /*visible*/) {}
  virtual void WindowEnabled(Hwnd, bool /*enabled*/) {}
  // New window rectangle (parent client coordinates; screen for top-level windows).
  virtual void WindowMoved(Hwnd, const Rect&) {}
  virtual void WindowTextChanged(Hwnd) {}
  virtual void WindowStyleChanged(Hwnd) {}
  virtual void WindowReparented(Hwnd) {}
  virtual void ZOrderChanged(Hwnd) {}
  virtual void FocusChanged(Hwnd /*lost*/, Hwnd /*gained*/) {}
  virtual void ActiveChanged(Hwnd /*active*/) {}
  virtual void ControlChanged(Hwnd, ControlChange) {}
  // Part of the client area needs painting (null rectangle: all of it).
  virtual void Invalidated(Hwnd, const Rect* /*rect*/) {}
  // The window's recorded surface changed outside a WM_PAINT (GetDC drawing).
  virtual void SurfaceChanged(Hwnd) {}
  // Rows first..last of a list view or list box were inserted, deleted or
  // changed; count is the new number of rows.
  virtual void ListRowsChanged(Hwnd, int /*first*/, int /*last*/, int /*count*/) {}
  virtual void MenuChanged(Hwnd) {}
  virtual void CursorChanged(HCursor) {}
  // A modal loop (modal dialog, message box, menu) started or ended on this window.
  virtual void ModalStateChanged(Hwnd, bool /*entered*/) {}
  // A beep or sound: MessageBeep type (0xFFFFFFFF for the simple beep).
  virtual void Beeped(uint32_t /*type*/) {}
  // A sound file was played (RecordSound).
  virtual void SoundPlayed(const std::string& /*file*/) {}
};

// Observers are kept by the current desktop; remove one before it dies.
void AddWindowObserver(WindowObserver* observer);
void RemoveWindowObserver(WindowObserver* observer);

}  // namespace platform
