/*
 * Turns method calls on edit, button, combo-box and list-box views into window calls, chiefly
 * messages to the held handle, and casts the answers back to plain types. Nothing is cached here,
 * so a getter asks the window again each time and sees changes made elsewhere. Text that travels
 * in a message parameter is first copied into a local string, which supplies the terminating zero
 * and lives until SendMessage returns. Index results keep the control's negative error values,
 * while the item text readers turn an error into an empty string.
 */
#include "platform/window/controls/basic.h"

#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

namespace platform {
namespace {
// The pointer is good only while the string lives, so callers pass a named local and never a
// temporary built inside the call.
LParam S(const std::string& s) { return reinterpret_cast<LParam>(s.c_str()); }
}  // namespace

std::string Edit::Text() const { return GetWindowText(hwnd_); }
void Edit::SetText(std::string_view text) const { SetWindowText(hwnd_, text); }
void Edit::SetLimit(size_t limit) const { SendMessage(hwnd_, EM_LIMITTEXT, limit, 0); }
size_t Edit::Limit() const { return static_cast<size_t>(SendMessage(hwnd_, EM_GETLIMITTEXT, 0, 0)); }
std::pair<uint32_t, uint32_t> Edit::Selection() const {
  uint32_t a = 0, b = 0;
  // Both ends come back through pointers because the packed return value has only 16 bits for
  // each.
  SendMessage(hwnd_, EM_GETSEL, reinterpret_cast<WParam>(&a), reinterpret_cast<LParam>(&b));
  return {a, b};
}
void Edit::SetSelection(long start, long end) const {
  // Widening through intptr_t keeps the sign, so a start of -1 reaches the control as -1 and not
  // as a large positive number.
  SendMessage(hwnd_, EM_SETSEL, static_cast<WParam>(static_cast<intptr_t>(start)), end);
}
void Edit::ReplaceSelection(std::string_view text) const {
  std::string copy(text);
  // The 1 in wParam asks for the replacement to be undoable.
  SendMessage(hwnd_, EM_REPLACESEL, 1, S(copy));
}
void Edit::SetReadOnly(bool readOnly) const { SendMessage(hwnd_, EM_SETREADONLY, readOnly ? 1 : 0, 0); }
// Read-only state is kept as a style bit, so this reads the style and sends no message.
bool Edit::IsReadOnly() const { return (GetWindowStyle(hwnd_) & ES_READONLY) != 0; }
char Edit::PasswordChar() const { return static_cast<char>(SendMessage(hwnd_, EM_GETPASSWORDCHAR, 0, 0)); }
bool Edit::Modified() const { return SendMessage(hwnd_, EM_GETMODIFY, 0, 0) != 0; }

// The button runs its whole press and release before this returns, so the parent has handled the
// click by then. A disabled or hidden button ignores it.
void Button::Click() const { SendMessage(hwnd_, BM_CLICK, 0, 0); }
uint32_t Button::Check() const { return static_cast<uint32_t>(SendMessage(hwnd_, BM_GETCHECK, 0, 0)); }
void Button::SetCheck(uint32_t check) const { SendMessage(hwnd_, BM_SETCHECK, check, 0); }
// The state word also carries the check and focus bits, hence the mask.
bool Button::IsPushed() const { return (SendMessage(hwnd_, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

int ComboBox::AddString(std::string_view text) const {
  std::string copy(text);
  return static_cast<int>(SendMessage(hwnd_, CB_ADDSTRING, 0, S(copy)));
}
int ComboBox::AddData(uintptr_t data) const {
  // Same message as AddString, but lParam is the value itself. A combo box that stores strings
  // would take the number for a text pointer.
  return static_cast<int>(SendMessage(hwnd_, CB_ADDSTRING, 0, static_cast<LParam>(data)));
}
int ComboBox::InsertString(int index, std::string_view text) const {
  std::string copy(text);
  return static_cast<int>(SendMessage(hwnd_, CB_INSERTSTRING, static_cast<WParam>(index), S(copy)));
}
int ComboBox::Count() const { return static_cast<int>(SendMessage(hwnd_, CB_GETCOUNT, 0, 0)); }
int ComboBox::CurSel() const { return static_cast<int>(SendMessage(hwnd_, CB_GETCURSEL, 0, 0)); }
int ComboBox::SetCurSel(int index) const {
  // Passing -1 clears the selection, and the combo box still answers CB_ERR, so a negative result
  // is normal in that case.
  return static_cast<int>(SendMessage(hwnd_, CB_SETCURSEL, static_cast<WParam>(static_cast<intptr_t>(index)), 0));
}
std::string ComboBox::Text(int index) const {
  LResult n = SendMessage(hwnd_, CB_GETLBTEXTLEN, static_cast<WParam>(index), 0);
  if (n < 0) return {};
  // Room for the text, its terminator and one pointer-sized value, because a control without
  // strings copies the item's value instead of text. With n = 5 and 8-byte pointers that is 14
  // bytes.
  std::string out(static_cast<size_t>(n) + sizeof(uintptr_t) + 1, '\0');
  SendMessage(hwnd_, CB_GETLBTEXT, static_cast<WParam>(index), reinterpret_cast<LParam>(out.data()));
  // Drops the spare bytes and the terminator again.
  out.resize(static_cast<size_t>(n));
  return out;
}
uintptr_t ComboBox::ItemData(int index) const {
  // For an invalid index this is CB_ERR cast to unsigned, that is, all bits set.
  return static_cast<uintptr_t>(SendMessage(hwnd_, CB_GETITEMDATA, static_cast<WParam>(index), 0));
}
bool ComboBox::SetItemData(int index, uintptr_t data) const {
  return SendMessage(hwnd_, CB_SETITEMDATA, static_cast<WParam>(index), static_cast<LParam>(data)) != CB_ERR;
}
int ComboBox::FindExact(std::string_view text) const {
  std::string copy(text);
  // Starting at -1 makes the search begin with the first item.
  return static_cast<int>(SendMessage(hwnd_, CB_FINDSTRINGEXACT, static_cast<WParam>(static_cast<intptr_t>(-1)), S(copy)));
}
void ComboBox::Reset() const { SendMessage(hwnd_, CB_RESETCONTENT, 0, 0); }
bool ComboBox::IsDropped() const { return SendMessage(hwnd_, CB_GETDROPPEDSTATE, 0, 0) != 0; }

int ListBox::AddString(std::string_view text) const {
  std::string copy(text);
  return static_cast<int>(SendMessage(hwnd_, LB_ADDSTRING, 0, S(copy)));
}
int ListBox::AddData(uintptr_t data) const {
  // Valid only for a list box without strings, as for ComboBox::AddData.
  return static_cast<int>(SendMessage(hwnd_, LB_ADDSTRING, 0, static_cast<LParam>(data)));
}
int ListBox::InsertString(int index, std::string_view text) const {
  std::string copy(text);
  return static_cast<int>(SendMessage(hwnd_, LB_INSERTSTRING, static_cast<WParam>(index), S(copy)));
}
bool ListBox::DeleteString(int index) const { return SendMessage(hwnd_, LB_DELETESTRING, static_cast<WParam>(index), 0) != LB_ERR; }
int ListBox::Count() const { return static_cast<int>(SendMessage(hwnd_, LB_GETCOUNT, 0, 0)); }
int ListBox::CurSel() const { return static_cast<int>(SendMessage(hwnd_, LB_GETCURSEL, 0, 0)); }
int ListBox::SetCurSel(int index) const {
  return static_cast<int>(SendMessage(hwnd_, LB_SETCURSEL, static_cast<WParam>(static_cast<intptr_t>(index)), 0));
}
std::string ListBox::Text(int index) const {
  LResult n = SendMessage(hwnd_, LB_GETTEXTLEN, static_cast<WParam>(index), 0);
  if (n < 0) return {};
  std::string out(static_cast<size_t>(n) + sizeof(uintptr_t) + 1, '\0');
  SendMessage(hwnd_, LB_GETTEXT, static_cast<WParam>(index), reinterpret_cast<LParam>(out.data()));
  out.resize(static_cast<size_t>(n));
  return out;
}
uintptr_t ListBox::ItemData(int index) const {
  return static_cast<uintptr_t>(SendMessage(hwnd_, LB_GETITEMDATA, static_cast<WParam>(index), 0));
}
bool ListBox::SetItemData(int index, uintptr_t data) const {
  return SendMessage(hwnd_, LB_SETITEMDATA, static_cast<WParam>(index), static_cast<LParam>(data)) != LB_ERR;
}
// Comparing with > 0 counts LB_ERR, which is negative, as not selected.
bool ListBox::IsSelected(int index) const { return SendMessage(hwnd_, LB_GETSEL, static_cast<WParam>(index), 0) > 0; }
bool ListBox::SetSel(int index, bool selected) const {
  // This message has its parameters the other way round: the flag goes in wParam and the index in
  // lParam.
  return SendMessage(hwnd_, LB_SETSEL, selected ? 1 : 0, index) != LB_ERR;
}
std::vector<int> ListBox::SelectedItems() const {
  LResult n = SendMessage(hwnd_, LB_GETSELCOUNT, 0, 0);
  // Single-selection list boxes answer LB_ERR to the count, so the current selection is used and
  // gives one entry or none.
  if (n == LB_ERR) {
    int cur = CurSel();
    return cur >= 0 ? std::vector<int>{cur} : std::vector<int>{};
  }
  // The clamp comes before the cast, since a negative count would become a huge size.
  std::vector<int> out(static_cast<size_t>(std::max<LResult>(n, 0)));
  // wParam is the capacity of the array, so the control cannot write more entries than were
  // allocated.
  if (n > 0) SendMessage(hwnd_, LB_GETSELITEMS, out.size(), reinterpret_cast<LParam>(out.data()));
  return out;
}
int ListBox::FindExact(std::string_view text) const {
  std::string copy(text);
  return static_cast<int>(SendMessage(hwnd_, LB_FINDSTRINGEXACT, static_cast<WParam>(static_cast<intptr_t>(-1)), S(copy)));
}
void ListBox::Reset() const { SendMessage(hwnd_, LB_RESETCONTENT, 0, 0); }
int ListBox::TopIndex() const { return static_cast<int>(SendMessage(hwnd_, LB_GETTOPINDEX, 0, 0)); }

}  // namespace platform
