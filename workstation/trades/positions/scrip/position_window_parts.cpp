/*
 * Holds the steps the scrip-wise position windows share, from column set-up and cell text to
 * hiding and saving. Message box, cell text and hide action are passed in as functions, so these
 * helpers keep no state of their own.
 */
#include "workstation/trades/positions/scrip/position_window_parts.h"

#include <algorithm>
#include <cstring>

#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_box.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "workstation/orders/orderlog/replacing_file.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/trades/positions/scrip/np_details_window.h"

using namespace platform;

PositionBox PlatformPositionBox() {
  return [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
}

std::string ChoosePositionSaveFile(Hwnd owner, int kind) {
  std::string path;
  ChooseSaveFile(owner, kind, path, kUserFolderMode);
  return path;
}

bool SetUpPositionList(Hwnd handle, const PositionColumn* columns, int count) {
  const ListView list(handle);
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
  list.SetExtendedStyle(extended, extended);
  for (int c = 0; c < count; ++c)
    if (list.InsertColumn(c, columns[c].header, columns[c].width, columns[c].right ? LVCFMT_RIGHT : LVCFMT_LEFT) < 0)
      return false;
  return true;
}

void AnswerCellText(LParam lParam, const std::function<std::string(int32_t row, int column)>& text) {
  auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
  // A request may be for something other than text, and then no cell needs to be worked out.
  if (!WantsItemText(info->item)) return;
  // The row comes from the item's data, not its place in the list, so sorting cannot mix up the
  // texts. The local string keeps the text alive until it is copied.
  const std::string cell = text(int32_t(info->item.lParam), info->item.iSubItem);
  SetCallbackText(info->item, cell);
}

void FocusNextAndHide(Hwnd dialog, const std::function<void()>& hide) {
  // The `hide` passed by the scrip-wise window sends a WM_CLOSE that toggles, so running it on a
  // hidden window would show it again.
  if (!IsWindowVisible(dialog)) return;
  FocusVisibleWindowBelow(dialog);
  hide();
}

void SavePositionFile(Hwnd dialog, const PositionBox& box, const std::string& path, const std::string& bytes,
                      std::string_view openFailure) {
  const HCursor arrow = SetCursor(LoadCursor(0, IDC_WAIT));
  const FileWrite written = WriteFileReplacing(path, bytes);
  // Restored before either message box opens, so the user does not answer it under the wait
  // cursor.
  SetCursor(arrow);
  if (written != FileWrite::kWritten) {
    box(dialog, std::string(openFailure) + path, "ERROR", MB_OK | MB_ICONSTOP);
    return;
  }
  box(dialog, "Net Position saved in file : " + path, "MESSAGE", MB_OK);
}
