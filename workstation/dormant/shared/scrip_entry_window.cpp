/*
 * Runs the two scrip combo boxes of an order window. SubclassScripLists stores the control ids and
 * original procedures, and the other list functions find the boxes through those ids, so it has to
 * run first. ScripListMessage then diverts typed characters to the window's callback, which can
 * pass them to TypeIdKey or TypeCodeKey. The text gathered in ScripTypeAhead lasts until the timer
 * branch of ScripEntryMessage clears it.
 */
#include "workstation/dormant/shared/scrip_entry_window.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "ipc/private_messages.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_sender.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/dormant/shared/scrip_list_rows.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/ui/owner_drawn.h"

namespace dormant {

using namespace platform;

void FillScripLists(Hwnd window, ScripTypeAhead& t, bool (*listed)(const ScripMasterRecord&)) {
  const ScripMasterState& m = OrderEntryFields().Master();
  const ComboBox ids(GetDlgItem(window, t.idList)), codes(GetDlgItem(window, t.codeList));
  ids.Reset();
  codes.Reset();
  // Both lists get the same index in the same pass, so a row number found in one is valid in the
  // other.
  for (size_t i = 0; i < m.scripMaster.size(); ++i) {
    if (!listed(m.scripMaster[i])) continue;
    ids.AddData(i);
    codes.AddData(i);
  }
  ids.SetCurSel(0);
  codes.SetCurSel(0);
}

void SubclassScripLists(Hwnd window, ScripTypeAhead& t, int idList, int codeList, WndProc proc) {
  t.idList = idList;
  t.codeList = codeList;
  t.idListProc = SubclassWindow(GetDlgItem(window, t.idList), proc);
  t.codeListProc = SubclassWindow(GetDlgItem(window, t.codeList), proc);
}

bool DrawScripListItem(const DrawItemStruct& item, const ScripTypeAhead& t) {
  if (int(item.CtlID) == t.idList) DrawScripNameItem(item);
  else if (int(item.CtlID) == t.codeList) DrawScripCodeItem(item);
  else return false;
  DrawSelectionInColour(item, 0, RGB(0, 0, 255));
  DrawFocusInColour(item, 0, RGB(255, 255, 255));
  return true;
}

LResult ScripListMessage(ScripTypeAhead& t, Hwnd list, uint32_t message, WParam wParam, LParam lParam,
                         void (*key)(Hwnd list, char key, bool codeList)) {
  const bool code = GetDlgCtrlID(list) == t.codeList;
  if (message == WM_CHAR && wParam >= 0x20 && wParam < 0x7F) {
    key(list, char(wParam), code);
    return 0;
  }
  // Until SubclassWindow has returned and its result is stored, the pointer is null and the
  // message is answered with 0.
  WndProc own = code ? t.codeListProc : t.idListProc;
  return own ? CallWindowProc(own, list, message, wParam, lParam) : 0;
}

int TypeIdKey(Hwnd window, ScripTypeAhead& t, char key, size_t max, bool resume) {
  if (t.idTyped.empty()) {
    SetTimer(window, kIdTypeAheadTimer, kTypeAheadMs, nullptr);
    t.idSearchFrom = 0;
  }
  if (t.idTyped.size() >= max) return -1;
  t.idTyped.push_back(char(std::toupper(static_cast<unsigned char>(key))));
  const ComboBox ids(GetDlgItem(window, t.idList));
  // The text only grows while the timer runs, so a row that failed "I" cannot match "IN"; that is
  // why a resumed search may start at the last hit.
  for (int row = resume ? t.idSearchFrom : 0; row < ids.Count(); ++row) {
    const ScripMasterRecord* r = ScripOf(int32_t(ids.ItemData(row)));
    // strnlen bounds the id, which may fill its array without a terminator; rfind at position 0 is
    // a begins-with test.
    if (!r || std::string_view(r->ScripId, strnlen(r->ScripId, sizeof r->ScripId)).rfind(t.idTyped, 0) != 0) continue;
    t.idSearchFrom = row;
    return row;
  }
  return -1;
}

int32_t TypeCodeKey(Hwnd window, ScripTypeAhead& t, char key, bool raise, int32_t raiseBy) {
  if (t.codeTyped.empty()) SetTimer(window, kCodeTypeAheadTimer, kTypeAheadMs, nullptr);
  if (t.codeTyped.size() >= 7) return -1;
  t.codeTyped.push_back(key);
  // The search covers the whole code map; the list is asked afterwards whether it shows that one
  // match.
  const int32_t index = FirstScripWithCodePrefix(t.codeTyped, raise, raiseBy);
  return index >= 0 && ScripListRow(window, t.codeList, index) >= 0 ? index : -1;
}

bool ScripEntryMessage(Hwnd window, ScripTypeAhead& t, int32_t currentScrip, uint32_t message, WParam wParam,
                       LParam lParam, intptr_t& result) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      BringWindowToTop(window);
      SetFocus(window);
      result = 0;
      return true;
    case WM_TIMER:
      if (wParam == kIdTypeAheadTimer) t.idTyped.clear();
      if (wParam == kCodeTypeAheadTimer) t.codeTyped.clear();
      // Killing the timer makes the clearing happen once per burst of typing. A timer with another
      // id also ends here and never reaches the caller's own switch.
      KillTimer(window, wParam);
      result = 1;
      return true;
    case ipc::AM_GET_ENTRY_SCRIP:
      // The answer is written through an address: only this process's asks.
      if (lParam && CurrentMessageSender().FromThisProcess()) *reinterpret_cast<int32_t*>(lParam) = currentScrip;
      result = 1;
      return true;
    default: return false;
  }
}

LResult SideColour(uint32_t message, WParam wParam, LParam lParam, std::span<const int> own, ColorRef colour,
                   HBrush brush) {
  // For WM_CTLCOLORDLG the handle is the dialog itself, so there is no control id to look up.
  if (message != WM_CTLCOLORDLG) {
    const int id = GetDlgCtrlID(static_cast<Hwnd>(lParam));
    if (std::find(own.begin(), own.end(), id) != own.end()) return 0;
  }
  if (brush == 0) return 0;
  // Text is painted on its own background colour, which has to match the brush or it would show as
  // a patch.
  if (wParam != 0) SetBkColor(reinterpret_cast<Hdc>(wParam), colour);
  return static_cast<LResult>(brush);
}

NewOrderResult NewWindowOrder(int32_t scripIndex, int32_t origin, const OrderEntryTexts& texts) {
  // Set before the record is made, so code that reads the source during NewOrderRecord finds this
  // value.
  OrderRequests().EntrySource = kEntrySourceOrderEntry;
  return NewOrderRecord(scripIndex, origin, texts);
}

void DeleteBrushes(std::initializer_list<HBrush*> brushes) {
  // Zeroing each handle makes a second call harmless and lets SideColour fall back to the system's
  // colours.
  for (HBrush* b : brushes) {
    if (*b) DeleteObject(*b);
    *b = 0;
  }
}

}  // namespace dormant
