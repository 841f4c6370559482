// MAINBOX: the menu (1005), the downloaded files (1008), BACK and EXIT, the
// status line, the counters and the progress display.
#include <algorithm>
#include <cstdio>

#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "yemra/menu/menu_file.h"
#include "yemra/shell/main_box_ops.h"
#include "yemra/shell/yemra_ids.h"
#include "yemra/shell/yemra_state.h"
#include "yemra/shell/yemra_windows.h"

using namespace platform;

namespace yemra {
namespace {

constexpr ColorRef kSilver = RGB(192, 192, 192);
// Without LBS_HASSTRINGS an owner-drawn list keeps the value it is given instead of a text. That
// value comes back as itemData, which the drawing code uses as an index into the program's own
// tables. LBS_NOTIFY is what makes the list report double clicks.
constexpr uint32_t kOwnerDrawList = LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

// What one MAINBOX needs while it is open: the brushes its procedure returns and deletes, and the
// lists' former window procedures, which the subclass procedures below must call on to.
struct Brushes {
  HBrush dialog = 0, silver = 0;
  WndProc menuListProc = nullptr, downloadedListProc = nullptr;
  bool menuListPainted = false;
};
Brushes& B() {
  static Brushes brushes;
  return brushes;
}

DialogItem ReadOnly(int id, DlgRect r, bool centred = true) {
  return dlg::EditText(id, r, ES_READONLY | (centred ? ES_CENTER : 0));
}

std::vector<DialogItem> MainBoxItems() {
  return {
      dlg::LText("Files to be Downloaded", -1, {10, 4, 120, 10}),
      dlg::LText("Main Menu", -1, {10, 14, 120, 10}),
      dlg::Control("", kMenuList, WC_LISTBOX, kOwnerDrawList, {10, 26, 180, 150}),
      dlg::LText("List of Downloaded Files", -1, {210, 4, 180, 10}),
      dlg::LText("Downloaded File", -1, {210, 14, 80, 10}),
      dlg::LText("Size", -1, {300, 14, 40, 10}),
      dlg::LText("Times", -1, {350, 14, 40, 10}),
      dlg::Control("", kDownloadedList, WC_LISTBOX, kOwnerDrawList, {210, 26, 180, 150}),
      dlg::PushButton("&BACK", kBackButton, {10, 182, 60, 14}),
      dlg::PushButton("&EXIT", kExitButton, {330, 182, 60, 14}),
      ReadOnly(kStatusLine, {80, 182, 240, 14}),
      dlg::LText("File being downloaded :", -1, {10, 204, 90, 10}),
      ReadOnly(kFileField, {100, 202, 100, 12}, false),
      dlg::LText("Bytes Downloaded : ", -1, {210, 204, 80, 10}),
      ReadOnly(kBytesField, {290, 202, 100, 12}),
      dlg::LText("Files Remaining           : ", -1, {10, 220, 90, 10}),
      ReadOnly(kRemainingField, {100, 218, 40, 12}),
      dlg::LText("Total Files :", -1, {150, 220, 50, 10}),
      ReadOnly(kTotalField, {200, 218, 40, 12}),
      dlg::LText("No of Failed Files  : ", -1, {250, 220, 80, 10}),
      ReadOnly(kFailedField, {330, 218, 40, 12}),
      dlg::Control("", kProgressBar, PROGRESS_CLASS, 0, {10, 238, 300, 10}),
      dlg::Hidden(ReadOnly(kPercentField, {316, 236, 30, 12})),
      dlg::Hidden(dlg::LText("% Complete", kPercentLabel, {348, 236, 50, 14})),
  };
}

// itemData is an index into the current menu, looked up at drawing time, so the list has to be
// refilled when currentMenu changes. An index past the menu's end draws an empty row.
void DrawMenuItem(const DrawItemStruct& item) {
  const YemraState& s = Yemra();
  // The first drawing fills the whole client area, so the space below the last row is silver too.
  // InitMainBox resets the flag for a new box.
  if (!B().menuListPainted) {
    B().menuListPainted = true;
    Rect client{};
    GetClientRect(item.hwndItem, &client);
    FillRect(item.hDC, &client, B().silver);
  }
  // This id means the list is empty and there is only a focus to draw.
  if (item.itemID == 0xFFFFFFFF) return;
  // The actions are bits and may come together: a full redraw paints the row and its text, a
  // selection change only touches the frame.
  if (item.itemAction & ODA_DRAWENTIRE) {
    const Menu& menu = s.menus[static_cast<size_t>(s.currentMenu)];
    std::string caption;
    if (item.itemData < menu.size()) caption = menu[item.itemData].caption.substr(0, kCaptionShown);
    Rect rect = item.rcItem;
    FillRect(item.hDC, &rect, B().silver);
    SetTextColor(item.hDC, RGB(255, 0, 0));
    SetBkColor(item.hDC, kSilver);
    DrawText(item.hDC, caption, &rect, DT_LEFT | DT_TOP | DT_SINGLELINE);
  }
  if (item.itemAction & ODA_SELECT) {
    // Losing the selection draws the frame in the list's own silver over the black one, which
    // removes it without painting the text again.
    const HBrush frame = CreateSolidBrush((item.itemState & ODS_SELECTED) ? RGB(0, 0, 0) : kSilver);
    Rect rect = item.rcItem;
    FrameRect(item.hDC, &rect, frame);
    DeleteObject(frame);
  }
}

// `DrawDownloadedRow`
void DrawDownloadedRow(const DrawItemStruct& item) {
  const YemraState& s = Yemra();
  // The range check covers a row whose record has gone, since DRIVEBOX empties the table when it
  // opens.
  if (item.itemID == 0xFFFFFFFF || item.itemData >= s.downloaded.size()) return;
  const DownloadedFileRecord& record = s.downloaded[item.itemData];
  const int w = s.charWidth;
  const HBrush fill = CreateSolidBrush(RGB(174, 192, 192));
  Rect rect = item.rcItem;
  FillRect(item.hDC, &rect, fill);
  DeleteObject(fill);
  SetTextColor(item.hDC, RGB(0, 0, 255));
  SetBkColor(item.hDC, RGB(174, 192, 192));
  // The columns follow the font's width. With charWidth 8 the name ends at 12 * 8 + 150 = 246, the
  // size runs from there to 20 * 8 + 175 = 335, and the count from 335 to 355. Each column starts
  // where the one before it ends, so the terms must be changed in pairs.
  Rect name{item.rcItem.left, item.rcItem.top, 12 * w + 150, item.rcItem.bottom};
  DrawText(item.hDC, record.name, &name, DT_LEFT | DT_TOP | DT_SINGLELINE);
  Rect size{12 * w + 150, item.rcItem.top, 20 * w + 175, item.rcItem.bottom};
  DrawText(item.hDC, std::to_string(record.size), &size, DT_LEFT | DT_TOP | DT_SINGLELINE);
  Rect times{20 * w + 175, item.rcItem.top, 20 * w + 195, item.rcItem.bottom};
  DrawText(item.hDC, std::to_string(record.times), &times, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

// Turns keys into the commands that the mouse would give: Enter becomes a double click on the
// list, Backspace a click on BACK. They are posted, not sent, so the list finishes with the key
// before the command runs. Backspace does nothing in menu 0 or during a download.
LResult MenuListProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_KEYDOWN) {
    const Hwnd box = GetParent(hwnd);
    if (wParam == VK_RETURN)
      PostMessage(box, WM_COMMAND, MAKEWPARAM(kMenuList, LBN_DBLCLK), static_cast<LParam>(hwnd));
    else if (wParam == VK_BACK && Yemra().currentMenu > 0 && Yemra().downloadThreads.load() == 0)
      PostMessage(box, WM_COMMAND, MAKEWPARAM(kBackButton, BN_CLICKED), 0);
  }
  return CallWindowProc(B().menuListProc, hwnd, message, wParam, lParam);
}

// Holding the right button shows FAILBOX and letting go hides it. The message still goes on to the
// list's own procedure, so the list behaves as usual.
LResult DownloadedListProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  const Hwnd fail = Yemra().failBox;
  if (message == WM_RBUTTONDOWN && fail) {
    for (int id : {kFailedList, kFailedLabel, kFailClose, kFailPicture}) ShowWindow(GetDlgItem(fail, id), SW_SHOW);
    ShowWindow(fail, SW_SHOW);
  } else if (message == WM_RBUTTONUP && fail) {
    ShowWindow(fail, SW_HIDE);
  }
  return CallWindowProc(B().downloadedListProc, hwnd, message, wParam, lParam);
}

void InitMainBox(Hwnd dialog) {
  YemraState& s = Yemra();
  // Forgets the former box's handles, so its WM_DESTROY must have deleted the brushes before a new
  // MAINBOX is set up.
  B() = Brushes{};
  B().dialog = CreateSolidBrush(kYemraBackground);
  B().silver = CreateSolidBrush(kSilver);
  s.mainHostConnected = true;
  const Hdc dc = GetDC(dialog);
  TextMetric metrics{};
  const bool measured = GetTextMetrics(dc, &metrics);
  ReleaseDC(dialog, dc);
  if (!measured) return;
  // The minimum of 1 keeps the columns of the downloaded list in their order whatever the font
  // reports.
  s.charWidth = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
  // The procedure that is replaced has to be kept, because MenuListProc passes its messages on to
  // it; the same holds for the other list.
  B().menuListProc = SubclassWindow(GetDlgItem(dialog, kMenuList), &MenuListProc);
  B().downloadedListProc = SubclassWindow(GetDlgItem(dialog, kDownloadedList), &DownloadedListProc);
  // The range matches the 0 to 100 that ShowPercent clamps the position to.
  SendDlgItemMessage(dialog, kProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
}

void OnCommand(Hwnd dialog, int id, int code) {
  YemraState& s = Yemra();
  // A command (a button, a double click) hides FAILBOX; the lists' focus and
  // selection notifications, which come with the right button that shows
  // it, leave it up.
  const bool isCommand = (id == kMenuList && code == LBN_DBLCLK) || (id != kMenuList && id != kDownloadedList);
  if (s.failBox && isCommand) ShowWindow(s.failBox, SW_HIDE);
  switch (id) {
    case kMenuList:
      // A mouse double click and the Enter key posted by MenuListProc both arrive here; other
      // notifications of the list start nothing.
      if (code == LBN_DBLCLK) StartDownload();
      return;
    // EXIT is accepted during a download as well, unlike BACK.
    case kExitButton:
      CloseYemra();
      return;
    case kBackButton:
      // Checked again here, although MenuListProc has checked it, because a download may have
      // started since the message was posted, and because the button itself comes straight here.
      if (s.downloadThreads.load() == 0) GoBack();
      return;
    default:
      (void)dialog;
      return;
  }
}

}  // namespace

// A child window without a frame of its own, placed inside the main window.
const DialogTemplate MAINBOX{"MAINBOX",
                             "",
                             WS_CHILD | WS_VISIBLE | DS_CENTER,
                             DlgRect{0, 0, 400, 256},
                             DialogFont{"Times New Roman", 14},
                             MainBoxItems()};

intptr_t MainBoxProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitMainBox(dialog);
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MeasureItemStruct*>(lParam);
      // Windows asks for the height while it creates an owner-drawn list, before WM_INITDIALOG, so
      // nothing that InitMainBox sets up may be used here. Both lists get rows of 20 pixels.
      if (item) item->itemHeight = 20;
      return 1;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam);
      if (!item || !item->hDC) return 0;
      if (item->CtlID == static_cast<uint32_t>(kMenuList)) DrawMenuItem(*item);
      else if (item->CtlID == static_cast<uint32_t>(kDownloadedList)) DrawDownloadedRow(*item);
      return 1;
    }
    case WM_CTLCOLORDLG:
      return static_cast<intptr_t>(B().dialog);
    case WM_CTLCOLOREDIT:
    // Read-only edit fields ask for their colours with this message and not with WM_CTLCOLOREDIT,
    // so the status line and the counters get the dialog's colours here.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const Hdc hdc = reinterpret_cast<Hdc>(wParam);
      SetTextColor(hdc, RGB(0, 0, 0));
      SetBkColor(hdc, kYemraBackground);
      return static_cast<intptr_t>(B().dialog);
    }
    case WM_CTLCOLORLISTBOX:
      // This brush fills the part of the lists that no row covers.
      return static_cast<intptr_t>(B().silver);
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return 1;
    case WM_DESTROY:
      if (B().dialog) DeleteObject(B().dialog);
      if (B().silver) DeleteObject(B().silver);
      // With the handles at 0 a late colour message returns no deleted brush.
      B().dialog = B().silver = 0;
      // FAILBOX is a separate window that only hides itself, so it has to be destroyed here
      // together with MAINBOX.
      if (Yemra().failBox) DestroyWindow(Yemra().failBox);
      Yemra().failBox = 0;
      // Once this is 0 the functions that update MAINBOX skip the controls and change only the
      // state. The comparison keeps the handle of another box that may have taken this one's
      // place.
      if (Yemra().mainBox == dialog) Yemra().mainBox = 0;
      return 0;
    default:
      return 0;
  }
}

}  // namespace yemra
