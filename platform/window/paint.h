// Painting: which part of a window needs drawing, and the canvas it is drawn
// on.
//
// InvalidateRect marks a part of the client area; the owner thread then gets
// WM_PAINT (after its posted messages) and the procedure draws between
// BeginPaint and EndPaint. Each window keeps its surface: the operations of its
// last paint, followed by what was drawn through GetDC since, so tests read
// what a window shows and a renderer can replay it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/canvas.h"
#include "platform/window/types.h"

namespace platform {

struct PaintStruct {
  Hdc hdc = nullptr;
  bool fErase = false;
  Rect rcPaint;
};

// rect null: the whole client area.
bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase);
bool ValidateRect(Hwnd hwnd, const Rect* rect);
bool GetUpdateRect(Hwnd hwnd, Rect* rect, bool erase);
// Paints now (a WM_PAINT sent, not queued) when part of the window needs it.
bool UpdateWindow(Hwnd hwnd);
inline constexpr uint32_t RDW_INVALIDATE = 0x0001;
inline constexpr uint32_t RDW_INTERNALPAINT = 0x0002;
inline constexpr uint32_t RDW_ERASE = 0x0004;
inline constexpr uint32_t RDW_VALIDATE = 0x0008;
inline constexpr uint32_t RDW_NOERASE = 0x0020;
inline constexpr uint32_t RDW_NOCHILDREN = 0x0040;
inline constexpr uint32_t RDW_ALLCHILDREN = 0x0080;
inline constexpr uint32_t RDW_UPDATENOW = 0x0100;
inline constexpr uint32_t RDW_ERASENOW = 0x0200;
inline constexpr uint32_t RDW_FRAME = 0x0400;
bool RedrawWindow(Hwnd hwnd, const Rect* rect, void* region, uint32_t flags);

Hdc BeginPaint(Hwnd hwnd, PaintStruct* paint);
bool EndPaint(Hwnd hwnd, const PaintStruct* paint);
// A canvas on the client area outside WM_PAINT; what is drawn joins the surface.
Hdc GetDC(Hwnd hwnd);
Hdc GetWindowDC(Hwnd hwnd);
int ReleaseDC(Hwnd hwnd, Hdc hdc);

// The window's surface: its last paint and the GetDC drawing since.
std::vector<CanvasOp> WindowSurface(Hwnd hwnd);
// Clears the recorded surfaces' history of a window (tests).
void ClearWindowSurface(Hwnd hwnd);

// A renderer that paints windows itself switches the queued WM_PAINT off and
// calls PaintWindowNow from its own paint events; the operations go to `sink`.
void SetPaintMessagesEnabled(bool enabled);
bool PaintWindowNow(Hwnd hwnd, const Rect* rect, CanvasSink* sink);

}  // namespace platform
