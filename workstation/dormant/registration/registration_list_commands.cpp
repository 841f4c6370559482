/*
 * Asks a list box about its items and selection by message and turns the answers into refusals,
 * status texts or results for the window's commands. CheckedListSelection relies on ReadSelection
 * to tell a failing list, a failed allocation and a good read apart. The list box holds the
 * selection itself; what a caller keeps is the `allSelected` flag, which ToggleListSelection flips
 * by reference.
 */
#include "workstation/dormant/registration/registration_list_commands.h"

#include <cstdio>
#include <new>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

using namespace platform;

SelectionRead ReadSelection(Hwnd list, std::vector<int>& items) {
  const int n = int(SendMessage(list, LB_GETSELCOUNT, 0, 0));
  // LB_GETSELCOUNT gives LB_ERR, -1, on a single-selection list; it is caught here, before
  // size_t(n) would turn it into a huge length.
  if (n < 0) return SelectionRead::kUnreadable;
  try {
    items.assign(size_t(n), 0);
  } catch (const std::bad_alloc&) {
    return SelectionRead::kNoRoom;
  }
  // LB_GETSELITEMS writes into the caller's buffer, so `items` must already hold n ints.
  if (n > 0) SendMessage(list, LB_GETSELITEMS, WParam(n), LParam(items.data()));
  return SelectionRead::kRead;
}

void ShowSelectionRoomError(Hwnd owner, std::string_view text) { MessageBox(owner, text, "Error!", MB_OK); }

std::optional<std::vector<int>> CheckedListSelection(Hwnd list, Hwnd owner, std::string_view noRoom,
                                                     const StatusText& status) {
  const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  const char* refusal = nullptr;
  std::vector<int> items;
  if (n < 0) {
    refusal = "Error in getting count";
  } else if (n == 0) {
    refusal = "No Record Exists";
  } else {
    const SelectionRead read = ReadSelection(list, items);
    if (read == SelectionRead::kNoRoom) {
      ShowSelectionRoomError(owner, noRoom);
      return std::nullopt;
    }
    // An unreadable list leaves `items` empty too, so this test comes before the empty one, or the
    // failure would be reported as "No Record Selected".
    if (read == SelectionRead::kUnreadable) refusal = "Error in getting selected count";
    else if (items.empty()) refusal = "No Record Selected";
  }
  if (refusal) {
    MessageBeep(MB_ICONEXCLAMATION);
    status(refusal);
    return std::nullopt;
  }
  return items;
}

void ToggleListSelection(Hwnd list, bool& allSelected, const StatusText& status,
                         const std::function<void(bool)>& buttonText) {
  const ListBox l(list);
  const int n = l.Count();
  if (n <= 0) {
    status("No Records exist");
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  char text[64];
  if (allSelected) {
    // Counted before LB_SETSEL clears the selection: with 3 of 10 items selected the text says 3,
    // while the other branch reports all 10.
    std::snprintf(text, sizeof text, "%ld Record(s) Deselected", long(l.SelectedItems().size()));
    SendMessage(list, LB_SETSEL, 0, LParam(-1));
  } else {
    std::snprintf(text, sizeof text, " %ld Record(s) Selected", long(n));
    SendMessage(list, LB_SETSEL, 1, LParam(-1));
  }
  allSelected = !allSelected;
  buttonText(allSelected);
  status(text);
}

void ShowHostTextPopup(Hwnd list, uint32_t message, Hwnd popup, Hwnd owner,
                       const std::function<std::string(int item)>& text) {
  if (message == WM_RBUTTONDOWN) {
    const std::vector<int> items = ListBox(list).SelectedItems();
    if (items.size() > 1) {
      MessageBox(owner, "Message for only one \nitem can be shown", "! Error !", MB_OK);
    } else if (items.size() == 1 && popup) {
      SetWindowText(popup, text(items[0]));
      ShowWindow(popup, SW_SHOW);
    }
  } else if (message == WM_RBUTTONUP && popup) {
    ShowWindow(popup, SW_HIDE);
    SetWindowText(popup, "");
  }
}
