/*
 * Translates Qt key events into the message, virtual key and packed parameter that a window
 * procedure expects. The key code is found first, by arithmetic for letters, digits and function
 * keys and by table for the others; the message kind and the parameter bits then follow from that
 * code, the modifiers and the event type. A key with no code ends the translation early.
 */
#include "platform/qt/key_map.h"

#include <QKeyEvent>

#include "platform/window/messages.h"

namespace platform {
namespace {

struct KeyPair {
  int qt;
  uint32_t vk;
};

// Keys whose virtual key does not follow from the key's letter or digit.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU}, {Qt::Key_Pause, VK_PAUSE}, {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN}, {Qt::Key_Select, VK_SELECT}, {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN}, {Qt::Key_Menu, VK_APPS}, {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    // Punctuation by its key on a US keyboard, shifted or not.
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    // Shifted digits.
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

// Keys that mean something else on the keypad than on the main block. This table is searched
// first: a keypad '*' gives VK_MULTIPLY, while in kKeys the same Qt key is the shifted digit '8'.
constexpr KeyPair kKeypad[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD}, {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL}, {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
    {Qt::Key_Enter, VK_RETURN},
};

bool IsExtended(uint32_t vk, bool keypad) {
  switch (vk) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP:
    case VK_RIGHT: case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK:
      return true;
    // Both Enter keys share VK_RETURN, and the extended bit is what tells them apart.
    case VK_RETURN:
      return keypad;
    default:
      return false;
  }
}

}  // namespace

// The keypad is tried first, so Key_5 gives VK_NUMPAD0 + 5 there and '5' on the main block. A
// keypad key that is in neither the digit range nor kKeypad, such as Key_Home, falls through to
// the common rules.
uint32_t VirtualKeyOf(int qtKey, bool keypad) {
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + static_cast<uint32_t>(qtKey - Qt::Key_0);
    for (const KeyPair& k : kKeypad)
      if (k.qt == qtKey) return k.vk;
  }
  // Qt gives letters one code whatever the Shift state, so the offset from Key_A is enough. The
  // digits and F1 to F24 also run without gaps in both numberings.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + static_cast<uint32_t>(qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + static_cast<uint32_t>(qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + static_cast<uint32_t>(qtKey - Qt::Key_F1);
  for (const KeyPair& k : kKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

KeyMessage KeyMessageOf(const QKeyEvent& event) {
  KeyMessage m;
  bool keypad = event.modifiers() & Qt::KeypadModifier;
  uint32_t vk = VirtualKeyOf(event.key(), keypad);
  // The record still holds message 0 here, which tells the caller there is nothing to send.
  if (vk == 0) return m;
  bool down = event.type() == QEvent::KeyPress;
  bool alt = event.modifiers() & Qt::AltModifier;
  // With Alt held the keys are system keys, as the system reports them; F10
  // is one too.
  bool system = (alt && vk != VK_MENU) || vk == VK_F10 || (vk == VK_MENU);
  // Alt+A pressed gives WM_SYSKEYDOWN and a plain A released gives WM_KEYUP. Alt itself and F10
  // take the system form even when the event carries no Alt modifier.
  m.message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  m.vk = vk;
  // X keycode 38 becomes scan code 30. A code of 8 or less gives 0, since the unsigned subtraction
  // would otherwise wrap, and the mask keeps the result within bits 16 to 23.
  uint32_t scan = event.nativeScanCode() > 8 ? (event.nativeScanCode() - 8) & 0xFF : 0;  // X keycodes start at 8
  // The low word is a repeat count of 1. Scan code 30 gives 0x001E0001 for a first press of an
  // ordinary key.
  uint32_t bits = 1u | (scan << 16);
  if (IsExtended(vk, keypad)) bits |= 1u << 24;
  if (alt) bits |= 1u << 29;
  // Bit 30 says the key was already down, which holds for a release and for an automatic repeat.
  if (!down || event.isAutoRepeat()) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  // Going through a signed 32-bit value extends bit 31 where LParam is wider, so a release is
  // negative: 0xC01E0001 for the key above.
  m.lParam = static_cast<LParam>(static_cast<int32_t>(bits));
  return m;
}

}  // namespace platform
