// Dialog templates as C++ tables, named as the system names them:
//
//   const DialogTemplate LOGONBOX{"LOGONBOX", "System Access",
//       DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
//       {dlg::LText("Broker"), dlg::EditText(151, {}, ES_UPPERCASE),
//        dlg::DefPushButton("Logi&n", 154), ...}};
//   const DialogTemplate TOUCHLINE{"TOUCHLINE", "Touchline -- KDP", style,
//       DlgRect{0, 0, 344, 237}, DialogFont{"System", 10}, {...}};
//
// Rectangles are in dialog units, converted to pixels by the template's font
// (horizontal units are a quarter of the average character width, vertical
// ones an eighth of the character height). Items without a rectangle are laid
// out by the model (dialog_layout.h): a label followed by a field shares a row
// with it, lists and list views take the free space, buttons line up at the
// bottom. A template without a size gets the size its items need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window/gdi.h"
#include "platform/window/styles.h"
#include "platform/window/window_class.h"

namespace platform {

// Dialog units. A width below 0 means "lay it out" (the default).
struct DlgRect {
  int x = 0;
  int y = 0;
  int cx = -1;
  int cy = -1;
  bool IsAuto() const { return cx < 0 || cy < 0; }
};

struct DialogItem {
  int id = -1;
  std::string_view className;
  std::string_view text;
  uint32_t style = 0;
  DlgRect rect;
  uint32_t exStyle = 0;
};

struct DialogFont {
  std::string_view face = "MS Sans Serif";
  int points = 8;
  int weight = FW_NORMAL;
  bool italic = false;
};

struct DialogTemplate {
  DialogTemplate() = default;
  DialogTemplate(std::string_view name, std::string_view caption, uint32_t style, std::vector<DialogItem> items)
      : name(name), caption(caption), style(style), items(std::move(items)) {}
  DialogTemplate(std::string_view name, std::string_view caption, uint32_t style, DlgRect rect, DialogFont font,
                 std::vector<DialogItem> items)
      : name(name), caption(caption), style(style), rect(rect), font(font), items(std::move(items)) {}

  // Owned: a template built at run time may be named from a temporary.
  std::string name;
  std::string caption;
  uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  uint32_t exStyle = 0;
  DlgRect rect;  // position (relative to the owner's client area) and size; auto when cx < 0
  DialogFont font;
  std::vector<DialogItem> items;
  std::string_view menu;       // menu resource name, empty for none
  std::string_view className;  // a registered class for the dialog, empty for the dialog class
};

// Items as the system's resource statements write them. `style` is added to
// each statement's usual style.
namespace dlg {
inline constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
inline DialogItem LText(std::string_view text, int id = -1, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_STATIC, text, kChild | SS_LEFT | WS_GROUP | style, r, 0};
}
inline DialogItem RText(std::string_view text, int id = -1, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_STATIC, text, kChild | SS_RIGHT | WS_GROUP | style, r, 0};
}
inline DialogItem CText(std::string_view text, int id = -1, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_STATIC, text, kChild | SS_CENTER | WS_GROUP | style, r, 0};
}
inline DialogItem Icon(std::string_view image, int id = -1, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_STATIC, image, kChild | SS_ICON | style, r, 0};
}
inline DialogItem Bitmap(std::string_view image, int id = -1, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_STATIC, image, kChild | SS_BITMAP | style, r, 0};
}
inline DialogItem EditText(int id, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_EDIT, {}, kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | style, r, 0};
}
inline DialogItem PushButton(std::string_view text, int id, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_BUTTON, text, kChild | BS_PUSHBUTTON | WS_TABSTOP | style, r, 0};
}
inline DialogItem DefPushButton(std::string_view text, int id, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_BUTTON, text, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | style, r, 0};
}
inline DialogItem OwnerDrawButton(std::string_view text, int id, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_BUTTON, text, kChild | BS_OWNERDRAW | WS_TABSTOP | style, r, 0};
}
inline DialogItem CheckBox(std::string_view text, int id, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_BUTTON, text, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | style, r, 0};
}
inline DialogItem ThreeStateBox(std::string_view text, int id, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_BUTTON, text, kChild | BS_AUTO3STATE | WS_TABSTOP | style, r, 0};
}
inline DialogItem RadioButton(std::string_view text, int id, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_BUTTON, text, kChild | BS_AUTORADIOBUTTON | style, r, 0};
}
inline DialogItem GroupBox(std::string_view text, int id = -1, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_BUTTON, text, kChild | BS_GROUPBOX | style, r, 0};
}
inline DialogItem ComboBox(int id, DlgRect r = {}, uint32_t style = CBS_DROPDOWNLIST) {
  return {id, WC_COMBOBOX, {}, kChild | WS_VSCROLL | WS_TABSTOP | style, r, 0};
}
inline DialogItem ListBox(int id, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_LISTBOX, {}, kChild | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | style, r, 0};
}
inline DialogItem ListView(int id, DlgRect r = {}, uint32_t style = 0) {
  return {id, WC_LISTVIEW, {}, kChild | LVS_REPORT | WS_BORDER | WS_TABSTOP | style, r, 0};
}
inline DialogItem Control(std::string_view text, int id, std::string_view className, uint32_t style,
                          DlgRect r = {}, uint32_t exStyle = 0) {
  return {id, className, text, kChild | style, r, exStyle};
}
// An item created hidden, or disabled, as a template can say.
inline DialogItem Hidden(DialogItem item) {
  item.style &= ~WS_VISIBLE;
  return item;
}
inline DialogItem Disabled(DialogItem item) {
  item.style |= WS_DISABLED;
  return item;
}
}  // namespace dlg

}  // namespace platform
