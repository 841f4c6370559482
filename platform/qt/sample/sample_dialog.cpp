/*
 * Builds a modeless order dialog from an in-memory template and answers its messages, recording
 * what arrives in a log the caller owns. The log's address travels as the creation parameter into
 * WM_INITDIALOG, which keeps it in the dialog's user slot for later messages. The list rows hold
 * only an index into a constant quote table; text, colour, sorting and the final read-back all go
 * through that index.
 */
#include "platform/qt/sample/sample_dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform::sample {
namespace {

// Callers test the result for null, since a message may arrive before WM_INITDIALOG has stored the
// pointer.
SampleLog* LogOf(Hwnd dialog) { return reinterpret_cast<SampleLog*>(GetWindowLongPtr(dialog, DWLP_USER)); }

// The quotes the list shows; rows carry an index into this table and their
// texts are given when asked (callback texts), as a market watch does.
const Quote kQuotes[] = {
    {"INFY", 1510, 1512}, {"TCS", 3400, 3405}, {"ACC", 95, 96}, {"WIPRO", 410, 411}, {"SBIN", 60, 61},
};
constexpr int kQuoteCount = static_cast<int>(sizeof(kQuotes) / sizeof(kQuotes[0]));

// `quote` must be a valid table index; it is not checked. Any column other than 0 or 1 gives the
// ask, so (2, 1) yields "95" and (2, 2) yields "96".
std::string CellText(int quote, int column) {
  const Quote& q = kQuotes[quote];
  return column == 0 ? q.symbol : std::to_string(column == 1 ? q.bid : q.ask);
}

// `a` and `b` are the rows' item data, not their positions. Prices compare as numbers, so 95 comes
// before 410, which text order would reverse.
int CompareQuotes(LParam a, LParam b, LParam column) {
  const Quote& x = kQuotes[a];
  const Quote& y = kQuotes[b];
  if (column == 0) return x.symbol.compare(y.symbol);
  int vx = column == 1 ? x.bid : x.ask;
  int vy = column == 1 ? y.bid : y.ask;
  return vx < vy ? -1 : vx > vy ? 1 : 0;
}

void FillQuotes(Hwnd dialog) {
  ListView list(GetDlgItem(dialog, kQuoteList));
  list.InsertColumn(0, "Symbol", 70);
  list.InsertColumn(1, "Bid", 60, LVCFMT_RIGHT);
  list.InsertColumn(2, "Ask", 60, LVCFMT_RIGHT);
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  // The index stays with its row when sorting moves it, so later lookups still find the right
  // quote.
  for (int i = 0; i < kQuoteCount; ++i) list.InsertCallbackItem(i, i);
}

// Texts on request, and quotes under 100 in red (custom draw per row).
intptr_t QuoteNotify(Hwnd dialog, NmHdr* header) {
  switch (header->code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmLvDispInfo*>(header);
      if (info->item.mask & LVIF_TEXT) {
        std::string text = CellText(static_cast<int>(info->item.lParam), info->item.iSubItem);
        if (info->item.pszText && info->item.cchTextMax > 0) {
          // cchTextMax counts the terminator too: with room for 4, "3400" is cut to "340" plus the
          // null.
          size_t n = std::min(text.size(), static_cast<size_t>(info->item.cchTextMax - 1));
          std::memcpy(info->item.pszText, text.data(), n);
          info->item.pszText[n] = '\0';
        }
      }
      return 0;
    }
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NmLvCustomDraw*>(header);
      // Without this answer the list would not send the per-item stage handled below.
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        // With the present table this colours ACC (95) and SBIN (60).
        if (kQuotes[draw->nmcd.lItemlParam].bid < 100) draw->clrText = RGB(200, 0, 0);
        return CDRF_DODEFAULT;
      }
      return CDRF_DODEFAULT;
    }
    case LVN_COLUMNCLICK: {
      auto* click = reinterpret_cast<NmListView*>(header);
      if (SampleLog* log = LogOf(dialog)) log->sortedColumns.push_back(click->iSubItem);
      ListView list(header->hwndFrom);
      list.SortItems(CompareQuotes, click->iSubItem);
      // Clearing the other columns leaves the arrow on the clicked one alone.
      for (int c = 0; c < 3; ++c) list.SetSortArrow(c, c == click->iSubItem ? 1 : 0);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

const DialogTemplate& SampleTemplate() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.name = "SAMPLEORDER";
    d.caption = "Sample Order";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    d.rect = {20, 20, 230, 250};
    // Order matters: a label's mnemonic moves the focus to the next control that can take it, so
    // each label stands just before its field.
    d.items = {
        dlg::LText("&Symbol"),
        dlg::EditText(kSymbolEdit, {}, ES_UPPERCASE),
        dlg::LText("&Quantity"),
        dlg::EditText(kQuantityEdit, {}, ES_NUMBER),
        dlg::LText("Order &type"),
        dlg::ComboBox(kOrderType),
        dlg::CheckBox("&Market order", kMarketCheck),
        dlg::ListBox(kAccountList),
        dlg::ListView(kQuoteList, {}, LVS_SINGLESEL | LVS_SHOWSELALWAYS),
        dlg::LText("Ready", kStatusText),
        dlg::DefPushButton("OK", IDOK),
        dlg::PushButton("Cancel", IDCANCEL),
    };
    return d;
  }();
  return t;
}

intptr_t SampleDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Stored before the controls are filled, so notifications that filling causes can already
      // reach the log.
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      for (const char* account : {"CLIENT-A", "CLIENT-B", "PRO"})
        SendDlgItemMessage(dialog, kAccountList, LB_ADDSTRING, 0, reinterpret_cast<LParam>(account));
      for (const char* type : {"Limit", "Stop loss", "Market"})
        SendDlgItemMessage(dialog, kOrderType, CB_ADDSTRING, 0, reinterpret_cast<LParam>(type));
      SendDlgItemMessage(dialog, kOrderType, CB_SETCURSEL, 0, 0);
      FillQuotes(dialog);
      return 1;
    }
    case WM_COMMAND: {
      SampleLog* log = LogOf(dialog);
      int id = LOWORD(wParam);
      int code = HIWORD(wParam);
      if (log) log->commands.emplace_back(id, code);
      // Either button only records its id and changes the status text; the dialog stays open.
      if (id == IDOK || id == IDCANCEL) {
        if (log) log->endedWith = id;
        SetDlgItemText(dialog, kStatusText, id == IDOK ? "Sent" : "Cancelled");
      }
      return 1;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NmHdr*>(lParam);
      if (header && header->idFrom == static_cast<uintptr_t>(kQuoteList)) {
        // A dialog procedure's return value only says the message was handled; the list receives
        // its actual answer, such as CDRF_NOTIFYITEMDRAW, through DWLP_MSGRESULT.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, QuoteNotify(dialog, header));
        return 1;
      }
      return 0;
    }
    case WM_CLOSE:
      // Without quitOnClose the close is only noted and the window remains, leaving its
      // destruction to the caller.
      if (SampleLog* log = LogOf(dialog)) {
        log->closed = true;
        if (log->quitOnClose) {
          DestroyWindow(dialog);
          PostQuitMessage(0);
        }
      }
      return 1;
    default:
      return 0;
  }
}

// Only the log's address is kept, so the log must outlive the dialog.
Hwnd ShowSampleDialog(SampleLog& log, Hwnd owner) {
  return CreateDialogParam(SampleTemplate(), owner, SampleDialogProc, reinterpret_cast<LParam>(&log));
}

// Reads each row's item data from top to bottom, so the result follows the latest sort rather than
// the table's order.
std::vector<Quote> SampleQuotes(Hwnd dialog) {
  std::vector<Quote> out;
  ListView list(GetDlgItem(dialog, kQuoteList));
  for (int i = 0; i < list.ItemCount(); ++i) out.push_back(kQuotes[list.ItemData(i)]);
  return out;
}

}  // namespace platform::sample
