/*
 * Gives the settlement dialogs a common background, a way to reach their context from any message,
 * and short helpers for their controls. A dialog procedure passes each message to
 * SettlementBoxColour first and calls KeepBoxContext at WM_INITDIALOG; BoxContext works only after
 * that. The window stores just a pointer, so the context must outlive the box.
 */
#include "yemra/settlement/box_look.h"

#include <vector>

#include "platform/window/canvas.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace yemra {

intptr_t SettlementBoxColour(uint32_t message, platform::WParam wParam) {
  if (message != platform::WM_CTLCOLORDLG && message != platform::WM_CTLCOLORSTATIC &&
      message != platform::WM_CTLCOLOREDIT) {
    return 0;
  }
  // One brush for every box of the run; the boxes live on the window thread.
  static const platform::HBrush brush = platform::CreateSolidBrush(kSettlementBoxColour);
  // Without a device context there is nothing to colour, but the brush is still returned.
  if (wParam != 0) {
    const auto dc = reinterpret_cast<platform::Hdc>(wParam);
    platform::SetBkColor(dc, kSettlementBoxColour);
    platform::SetTextColor(dc, platform::RGB(0, 0, 0));
  }
  return static_cast<intptr_t>(brush);
}

void KeepBoxContext(platform::Hwnd box, platform::LParam init) {
  platform::SetWindowLongPtr(box, platform::GWLP_USERDATA, static_cast<platform::LongPtr>(init));
}

SettlementContext& BoxContext(platform::Hwnd box) {
  return *reinterpret_cast<SettlementContext*>(platform::GetWindowLongPtr(box, platform::GWLP_USERDATA));
}

void ShowBoxError(platform::Hwnd box, std::string_view text, std::string_view caption) {
  platform::MessageBox(box, text, caption, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

std::string ReadField(platform::Hwnd box, int id, size_t chars) {
  // The extra char holds the terminator: for 4 characters the buffer is 5, and longer text is cut
  // to 4.
  std::vector<char> buffer(chars + 1, '\0');
  platform::GetDlgItemText(box, id, buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data());
}

std::string TakeSecretField(platform::Hwnd box, int id, size_t chars) {
  std::vector<char> buffer(chars + 1, '\0');
  platform::GetDlgItemText(box, id, buffer.data(), static_cast<int>(buffer.size()));
  std::string secret(buffer.data());
  // Writes through a volatile pointer cannot be dropped as useless, though the buffer is freed
  // right after. The returned copy is the caller's to wipe.
  volatile char* p = buffer.data();
  for (size_t i = 0; i < buffer.size(); ++i) p[i] = 0;
  return secret;
}

void EmptyFields(platform::Hwnd box, std::initializer_list<int> ids) {
  for (int id : ids) platform::SetDlgItemText(box, id, "");
}

void FocusControl(platform::Hwnd box, int id) { platform::SetFocus(platform::GetDlgItem(box, id)); }

}  // namespace yemra
