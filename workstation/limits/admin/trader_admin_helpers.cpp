/*
 * Holds the small steps the limits windows share: filling the details list with rows that carry
 * only a number, and reading, trimming and showing control text. Nothing is kept between calls.
 */
#include "workstation/limits/admin/trader_admin_helpers.h"

#include <cctype>
#include <cstring>

#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/trader_admin_windows.h"

using namespace platform;

ListView DetailsList(Hwnd w) { return ListView(GetDlgItem(w, kDetailsList)); }
void DetailsReply(Hwnd w, std::string_view text) { SetDlgItemText(w, kDetailsReplyLine, text); }

void RelistDetails(Hwnd w, int count) {
  const ListView list = DetailsList(w);
  list.DeleteAllItems();
  // The row number becomes the item's lParam; the details window turns it back into a record when
  // the list asks for cell text.
  for (int i = 0; i < count; ++i) list.InsertCallbackItem(i, LParam(i));
}

// An indeterminate box counts as unticked.
bool BoxTicked(Hwnd w, int id) { return IsDlgButtonChecked(w, id) == BST_CHECKED; }

void BeepTimes(int n) {
  for (int i = 0; i < n; ++i) MessageBeep(MB_OK);
}

std::string ReadSecretText(Hwnd w, int id) {
  char buffer[16] = {};
  GetDlgItemText(w, id, buffer, 12);  // at most 11 characters
  std::string text(buffer);
  std::memset(buffer, 0, sizeof buffer);
  return text;
}

std::string TrimSpaces(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  // "  ab " has lost its tail by now; i stops at 2, leaving "ab".
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}
