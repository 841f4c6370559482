// What the settlement boxes share: their background RGB(62,116,139) behind
// the dialog, its labels and edits; the context a box was opened for; and the
// error box they all show.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "platform/window/styles.h"
#include "platform/window/types.h"

namespace yemra {

struct SettlementContext;

inline constexpr platform::ColorRef kSettlementBoxColour = platform::RGB(62, 116, 139);
// Modal, centred, without a caption.
inline constexpr uint32_t kSettlementBoxStyle =
    platform::DS_MODALFRAME | platform::DS_CENTER | platform::WS_POPUP | platform::WS_BORDER;

// A settlement box's template: no caption, `kSettlementBoxStyle`, laid out by
// the model in a 14-point `font`.
inline platform::DialogTemplate SettlementBoxTemplate(std::string_view name, std::string_view font,
                                                      std::vector<platform::DialogItem> items) {
  return {name, "", kSettlementBoxStyle, platform::DlgRect{}, platform::DialogFont{font, 14}, std::move(items)};
}

// The answer to WM_CTLCOLORDLG, WM_CTLCOLORSTATIC and WM_CTLCOLOREDIT (0 for
// other messages): the background brush, with black text on it.
intptr_t SettlementBoxColour(uint32_t message, platform::WParam wParam);

// Keeps the context given at WM_INITDIALOG, and finds it again.
void KeepBoxContext(platform::Hwnd box, platform::LParam init);
SettlementContext& BoxContext(platform::Hwnd box);

// "ERROR" box with the exclamation icon, as the settlement boxes show their
// checks.
void ShowBoxError(platform::Hwnd box, std::string_view text, std::string_view caption = "ERROR");

// A field's text read with room for `chars` characters, as the boxes read them.
std::string ReadField(platform::Hwnd box, int id, size_t chars);
// A secret field: its text, the buffer it was read into wiped.
std::string TakeSecretField(platform::Hwnd box, int id, size_t chars);
void EmptyFields(platform::Hwnd box, std::initializer_list<int> ids);
void FocusControl(platform::Hwnd box, int id);

}  // namespace yemra
