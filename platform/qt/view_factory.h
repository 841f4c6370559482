// Which view shows a window: chosen from its class and style.
#pragma once

#include <memory>

#include "platform/qt/view.h"

namespace platform {

// A view for a child window inside `parent` (its parent's client area).
std::unique_ptr<View> MakeChildView(Renderer& renderer, Hwnd hwnd, QWidget* parent);

// True when the view of `hwnd` draws its children itself (a list view's
// header, a combo box's parts): those get no view of their own.
bool DrawsItsChildren(Hwnd hwnd);

}  // namespace platform
