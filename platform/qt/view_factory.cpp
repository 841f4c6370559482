/*
 * Picks the view for a child window by comparing its class name with the known control classes,
 * then, for some classes, looking at style bits. Whatever matches no case ends as a PaintedView,
 * which the model draws. DrawsItsChildren answers separately, from the class name alone, whether
 * the window's children go without views.
 */
#include "platform/qt/view_factory.h"

#include <cctype>
#include <string>

#include "platform/qt/list_view_view.h"
#include "platform/qt/native_views.h"
#include "platform/qt/painted_view.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

namespace platform {
namespace {

// Class names compare without regard to case, so "BUTTON" matches "Button". The cast to unsigned
// char is needed because std::tolower is undefined for negative char values.
bool Is(const std::string& className, std::string_view name) {
  if (className.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(className[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

std::unique_ptr<View> MakeButton(Renderer& renderer, Hwnd hwnd, QWidget* parent, uint32_t style) {
  // The button type is a number in the low bits, not a set of flags, so it is masked out and
  // compared whole. With WS_VISIBLE | BS_AUTOCHECKBOX, the mask leaves BS_AUTOCHECKBOX and a
  // CheckButtonView is made.
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_PUSHBOX:
      return std::make_unique<PushButtonView>(renderer, hwnd, parent);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return std::make_unique<CheckButtonView>(renderer, hwnd, parent);
    case BS_GROUPBOX:
      return std::make_unique<GroupBoxView>(renderer, hwnd, parent);
    default:  // owner-drawn and user buttons: drawn by the program
      return std::make_unique<PaintedView>(renderer, hwnd, parent);
  }
}

std::unique_ptr<View> MakeStatic(Renderer& renderer, Hwnd hwnd, QWidget* parent, uint32_t style) {
  // SS_LEFT is zero, so a static control with no type bits set is shown as text.
  switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      return std::make_unique<StaticTextView>(renderer, hwnd, parent);
    default:  // icons, bitmaps, rectangles, frames, owner-drawn: the model draws them
      return std::make_unique<PaintedView>(renderer, hwnd, parent);
  }
}

}  // namespace

std::unique_ptr<View> MakeChildView(Renderer& renderer, Hwnd hwnd, QWidget* parent) {
  std::string className = GetClassName(hwnd);
  uint32_t style = GetWindowStyle(hwnd);
  if (Is(className, WC_BUTTON)) return MakeButton(renderer, hwnd, parent, style);
  if (Is(className, WC_STATIC)) return MakeStatic(renderer, hwnd, parent, style);
  if (Is(className, WC_EDIT)) {
    if (style & ES_MULTILINE) return std::make_unique<MultiLineEditView>(renderer, hwnd, parent);
    return std::make_unique<EditView>(renderer, hwnd, parent);
  }
  if (Is(className, WC_LISTBOX)) {
    // Owner-drawn rows are painted by the program, so a Qt list could not show them.
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
      return std::make_unique<PaintedView>(renderer, hwnd, parent);
    return std::make_unique<ListBoxView>(renderer, hwnd, parent);
  }
  // Only report mode has a Qt view; a list view in icon, small icon or list mode falls through to
  // the PaintedView at the end.
  if (Is(className, WC_LISTVIEW) && (style & LVS_TYPEMASK) == LVS_REPORT)
    return std::make_unique<ListViewView>(renderer, hwnd, parent);
  if (Is(className, WC_COMBOBOX)) return std::make_unique<ComboView>(renderer, hwnd, parent);
  if (Is(className, WC_TABCONTROL)) return std::make_unique<TabView>(renderer, hwnd, parent);
  if (Is(className, STATUSCLASSNAME)) return std::make_unique<StatusBarView>(renderer, hwnd, parent);
  if (Is(className, PROGRESS_CLASS)) return std::make_unique<ProgressView>(renderer, hwnd, parent);
  if (Is(className, WC_SCROLLBAR)) return std::make_unique<ScrollBarView>(renderer, hwnd, parent);
  // Windows of the programs' own classes, child dialogs, toolbars, IP address
  // and date fields, up-down buttons and anything else: the model draws them
  // and answers their mouse and keys.
  return std::make_unique<PaintedView>(renderer, hwnd, parent);
}

// Style plays no part here: a list view in icon mode answers true as well. IP address and date
// fields also answer true although MakeChildView gives them a PaintedView, because the model draws
// their parts along with them.
bool DrawsItsChildren(Hwnd hwnd) {
  std::string className = GetClassName(hwnd);
  return Is(className, WC_COMBOBOX) || Is(className, WC_LISTVIEW) || Is(className, WC_IPADDRESS) ||
         Is(className, DATETIMEPICK_CLASS);
}

}  // namespace platform
