#include "workstation/marketinfo/indices/all_index_strip.h"

#include <cstdio>
#include <cstring>

#include "ipc/private_messages.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/marketinfo/indices/index_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/name_tables.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace {

constexpr int kItemHeight = 20;

Hwnd& Strip() {
  static Hwnd strip = 0;
  return strip;
}

ColorRef Background(Hwnd) { return GetSysColor(COLOR_WINDOW); }

void BlitArrow(Hdc dc, int arrow, int x, int y, int height) {
  const HBitmap bitmap = LoadBitmap(0, arrow < 0 ? "MORVALDOWN" : "MORVALUP");
  if (!bitmap) return;
  const Hdc memory = CreateCompatibleDC(dc);
  const HGdiObj old = SelectObject(memory, bitmap);
  BitBlt(dc, x, y, 15, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

void DrawAllIndexItem(const DrawItemStruct& item, int margin) {
  const IndexStripLine line = AllIndexStripLine(static_cast<int32_t>(item.itemData));
  Rect rc = item.rcItem;
  const int m = margin < 0 ? -margin : margin;
  rc.top += m, rc.bottom -= m;
  rc.left = 2, rc.right = 215;
  SetBkMode(item.hDC, OPAQUE);
  SetBkColor(item.hDC, RGB(0, 0, 0));
  SetTextColor(item.hDC, RGB(0, 255, 0));
  DrawText(item.hDC, line.name, &rc, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  if (!line.value.empty()) DrawText(item.hDC, line.value, &rc, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
  if (line.arrow != 0) {
    BlitArrow(item.hDC, line.arrow, rc.left + 211, rc.top, rc.bottom - rc.top);
    rc.left = 223, rc.right = 261;
    DrawText(item.hDC, line.change, &rc, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
  DrawSelectionOnBackground(item, margin + 2, Background(item.hwndItem));
  DrawFocusOnBackground(item, margin + 1, Background(item.hwndItem));
}

}  // namespace

const DialogTemplate ALLINDEXWIN{
    "ALLINDEXWIN", "", WS_CHILD | DS_SETFONT, DlgRect{0, 0, 133, 10}, DialogFont{"System", 10},
    {dlg::ListBox(kAllIndexList, {0, 0, 181, 14}, LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT)}};

int32_t IndexChangePoints(int32_t value, int32_t reference) {
  const int64_t d = value > reference ? int64_t(value) - reference : int64_t(reference) - value;
  return static_cast<int32_t>(d / 100 + (d % 100 >= 50 ? 1 : 0));
}

IndexStripLine AllIndexStripLine(int32_t row) {
  IndexStripLine line;
  const IndexTable& table = NameTables().indexTable;
  if (row < 0 || row >= kIndexWindowRowCount) return line;
  const IndexRow& r = table.rows[size_t(row)];
  line.name = " " + std::string(r.displayName, strnlen(r.displayName, sizeof r.displayName)) + std::string(27, ' ');
  if (r.current == 0) return line;
  char text[48];
  std::snprintf(text, sizeof text, "%5ld.%02d ", long(r.current / 100), int(r.current % 100 < 0 ? -(r.current % 100) : r.current % 100));
  line.value = text;
  line.arrow = r.current < r.close ? -1 : 1;
  std::snprintf(text, sizeof text, " %ld", long(IndexChangePoints(r.current, r.close)));
  line.change = text + std::string(11, ' ');
  return line;
}

Hwnd CreateAllIndexWindow(Hwnd mainWindow) {
  const Hwnd w = CreateDialog(ALLINDEXWIN, mainWindow, AllIndexDlgProc);
  if (w) ShowWindow(w, SW_HIDE);
  return w;
}

void ShowAllIndexWindow() {
  const Hwnd w = Strip();
  if (!w) return;
  IndexWindow().indexListReady = true;
  HostLink().marks.allIndices = true;
  ShowWindow(w, SW_SHOW);
  const ListBox list(GetDlgItem(w, kAllIndexList));
  list.Reset();
  for (int32_t row = 1; row < NameTables().indexTable.count; ++row) list.AddData(uintptr_t(row));
  list.SetCurSel(0);
  InvalidateRect(list.Handle(), nullptr, true);
}

void RepaintAllIndexStrip() {
  if (Strip()) InvalidateRect(GetDlgItem(Strip(), kAllIndexList), nullptr, true);
}

std::vector<std::string> AllIndexStripTexts() {
  std::vector<std::string> texts;
  if (!Strip()) return texts;
  const ListBox list(GetDlgItem(Strip(), kAllIndexList));
  for (int i = 0, n = list.Count(); i < n; ++i) {
    const IndexStripLine line = AllIndexStripLine(static_cast<int32_t>(list.ItemData(i)));
    const char* arrow = line.arrow > 0 ? "MORVALUP" : line.arrow < 0 ? "MORVALDOWN" : "";
    texts.push_back(line.name + "|" + line.value + "|" + arrow + "|" + line.change);
  }
  return texts;
}

intptr_t AllIndexDlgProc(Hwnd w, uint32_t message, WParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      Strip() = w;
      const ListBox list(GetDlgItem(w, kAllIndexList));
      list.AddData(1);
      list.SetCurSel(0);
      return 1;
    }
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kItemHeight;
      return 1;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam);
      if (!item || item->CtlID != kAllIndexList) return 0;
      if (item->itemID == 0xFFFFFFFFu) {
        DrawFocusOnBackground(*item, -1, Background(w));
      } else if (item->itemAction & ODA_DRAWENTIRE) {
        DrawAllIndexItem(*item, -2);
      } else if (item->itemAction & ODA_SELECT) {
        DrawSelectionOnBackground(*item, 0, Background(w));
      } else if (item->itemAction & ODA_FOCUS) {
        DrawFocusOnBackground(*item, -1, Background(w));
      }
      return 1;
    }
    case ipc::kAllIndexRefresh: ShowAllIndexWindow(); return 1;
    case WM_DESTROY:
      if (Strip() == w) Strip() = 0;
      return 0;
    default: return 0;
  }
}
