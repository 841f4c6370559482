/*
 * Turns keys, clicks, buttons and menu commands on the market watch list into actions on the
 * selected row, and saves the list as text or as a profile. HandleTouchlineRowMessage sorts the
 * window's messages, and the handlers behind it read the shared WatchState and the list, then call
 * out through the RowActions hooks. A row's item data is an index into the auction scrips while
 * the auction is shown and into the scrip master otherwise, so handlers settle the view before
 * using it. The page keys ask for new market pictures, whose replies come back through the same
 * message handler.
 */
#include "workstation/market/watch/row_actions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/watch/sort.h"
#include "workstation/market/watch/watch_queries.h"
#include "workstation/market/watch/watch_replies.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/save_file_chooser.h"

using namespace platform;

namespace {

constexpr int kScripIdColumn = 0;

// The combo alone does not decide: an active profile or the movers view takes the list away from
// the auction.
bool AuctionShown() {
  const WatchState& w = Watch();
  return w.marketsCombo == 1 && w.activeProfile == 0 && !w.moversView;
}

bool AuctionMarketUsable() {
  const AuctionTablesState& a = AuctionTables();
  return a.Loaded() && a.connected;
}

void Box(std::string_view text, std::string_view caption, uint32_t type) {
  MessageBox(Watch().window, text, caption, MB_OK | type);
}

// The first selected row, or -1 when there is no selection or no list.
int SelectedRow() { return Watch().list ? ListView(Watch().list).NextItem(-1, LVNI_SELECTED) : -1; }

// Passes the dialog the position of the scrip id column, which can differ from one column set to
// another. If that column is not among those shown, the key does nothing.
void InsertKey() {
  WatchState& w = Watch();
  if (w.moversView) {
    Box("Scrip Addition functionality not available for Market Reports!", "Error", 0);
    return;
  }
  if (AuctionShown() || w.classic) return;
  // Bounded by the column count and by the size of the id array.
  for (int column = 0; column < w.columnCount && column < kTouchlineMaxColumns; ++column) {
    if (w.columnIds[static_cast<size_t>(column)] == kScripIdColumn) {
      RowActions().openAddScripDialog(column);
      return;
    }
  }
}

void DeleteKey() {
  WatchState& w = Watch();
  if (w.moversView) {
    Box("Scrip Deletion functionality not available for Market Reports!", "Error", 0);
    return;
  }
  if (AuctionShown() || w.classic) return;
  const int row = SelectedRow();
  if (row < 0) return;
  // No is the default button, so a stray Enter does not delete the row.
  if (MessageBox(w.window, "Do You want to delete this scrip ?", "! Warning !",
                 MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES)
    return;
  // The hook gets both the list row and the scrip master index, and the index has to be read while
  // the row still exists.
  RowActions().removeScripFromProfile(row, static_cast<int32_t>(ListView(w.list).ItemData(row)));
  InvalidateRect(w.list, nullptr, true);
  ResetTouchlineSort(1);
}

void OpenRowDetails(bool doubleClick) {
  const WatchState& w = Watch();
  if (!w.list) return;
  const ListView list(w.list);
  int row = SelectedRow();
  // A double click counts only when the selected row is also the focused one; the OK command takes
  // the selected row as it is.
  if (doubleClick && row != list.FocusedItem()) row = -1;
  if (row < 0) return;
  const auto r = static_cast<int32_t>(list.ItemData(row));
  if (AuctionShown()) {
    if (AuctionMarketUsable()) RowActions().openAuctionDetails(r);
    return;
  }
  if (WatchScrip(r)) RowActions().openScripDetails(r);
}

// Acts when the focused row is also the first selected one. Drop in the list's subclass sends the
// same notification after moving a row, so a dropped row takes this path too. Only a market row
// changes selectedScrip; an auction row goes to the offer entry.
void ClickRow() {
  WatchState& w = Watch();
  if (!w.list) return;
  const ListView list(w.list);
  const int row = list.FocusedItem();
  if (row < 0 || row != SelectedRow()) return;
  const auto r = static_cast<int32_t>(list.ItemData(row));
  if (AuctionShown()) {
    if (AuctionMarketUsable()) RowActions().fillOfferEntry(r, false);
    return;
  }
  if (!WatchScrip(r)) return;
  w.selectedScrip = r;
  RowActions().passScripToOrderWindows(r);
}

void DervButton() {
  if (AuctionShown()) return;
  const int row = SelectedRow();
  if (row < 0) return;
  const auto r = static_cast<int32_t>(ListView(Watch().list).ItemData(row));
  const ScripMasterRecord* s = WatchScrip(r);
  // Segment 'E' opens no chain; for the others the hook's second argument tells whether the
  // segment is 'X'.
  if (!s || s->Segment == 'E') return;
  RowActions().openDerivativeChain(r, s->Segment == 'X');
}

// Does nothing for an administrator or outside a loaded and connected auction. It differs from a
// click on the row by passing true to fillOfferEntry.
void OfferButton() {
  const HostLinkState& h = HostLink();
  if (IsAdministrator(h)) return;
  if (!AuctionShown() || !AuctionMarketUsable()) return;
  const int row = SelectedRow();
  if (row < 0) return;
  RowActions().fillOfferEntry(static_cast<int32_t>(ListView(Watch().list).ItemData(row)), true);
}

void AppendFormatted(std::string& out, const char* format, auto... values) {
  char field[64];
  // snprintf returns the length the whole text would have had, which can exceed the buffer, so the
  // append is capped at the 63 characters stored. A negative result appends nothing.
  const int n = std::snprintf(field, sizeof field, format, values...);
  if (n > 0) out.append(field, std::min<size_t>(static_cast<size_t>(n), sizeof field - 1));
}

}  // namespace

RowActionHooks& RowActions() {
  static RowActionHooks hooks;
  return hooks;
}

// Going up, the page ends at the focused row: focus 30 with 20 visible starts at 11, and focus 5
// starts at 0. Going down, it starts at the focused row but stays inside the table: focus 95 of
// 100 with 20 visible starts at 80. A table shorter than the page starts at 0.
int TouchlinePageStart(bool down, int focused, int visible, int total) {
  if (!down) return focused < visible ? 0 : focused - visible + 1;
  return std::max(0, std::min(focused, total - visible));
}

// Updates visibleRows even when no query follows. Nothing is requested without a focused row or in
// the movers view.
void RefreshTouchlinePage(bool down) {
  WatchState& w = Watch();
  if (w.moversView || !w.list) return;
  const ListView list(w.list);
  w.visibleRows = std::min(list.CountPerPage(), list.ItemCount());
  const int focused = list.FocusedItem();
  if (focused < 0) return;
  const bool auction = AuctionShown();
  const int total = auction ? static_cast<int>(AuctionTables().scrips.size()) : WatchScripCount();
  const int start = TouchlinePageStart(down, focused, w.visibleRows, total);
  const WatchQueryState& q = WatchQueries();
  // A page key pressed while batches are pending is dropped, not queued.
  if (!q.queriesAllowed || q.pendingBatches != 0) return;
  if (auction) StartAuctionPictureRun(start, w.visibleRows);
  else StartMarketPictureRun(start, w.visibleRows);
}

std::string TouchlineSaveText() {
  const WatchState& w = Watch();
  // A hook that is not set leaves zeros, so the header line keeps its three fields.
  const std::array<int, 3> date = RowActions().tradingDate ? RowActions().tradingDate() : std::array<int, 3>{};
  const std::pair<int, int> clock = RowActions().exchangeClock ? RowActions().exchangeClock() : std::pair<int, int>{};
  const int32_t index = RowActions().morvalIndex ? RowActions().morvalIndex() : 0;
  std::string out;
  // The remainder keeps each part to two digits: a year of 2024 prints as 24.
  AppendFormatted(out, "Date  = %02d-%02d-%02d|", date[0] % 100, date[1] % 100, date[2] % 100);
  AppendFormatted(out, "Time  = %02d:%02d|", clock.first % 100, clock.second % 100);
  // The index is held in hundredths: 1234567 prints as 12345.67.
  AppendFormatted(out, "Index = %8.2f|", index / 100.0);
  out += '\n';
  if (!w.profiles) return out;
  const std::vector<int32_t>& rows = w.profiles->scripLists[0];
  // Every slot of the list (a slot a scrip of the master may fill); -1 and
  // anything outside the tables are passed over.
  for (const int32_t r : rows) {
    const ScripMasterRecord* s = WatchScrip(r);
    const TouchlineRecord* t = WatchTouchline(r);
    if (!s || !t) continue;
    // Takes at most 11 characters and does not rely on a terminator within them.
    const std::string id(s->ScripId, strnlen(s->ScripId, 11));
    out += id + "|";
    AppendFormatted(out, "%ld|", static_cast<long>(s->ScripCode));
    const int32_t prices[] = {t->BestBuyRate, t->BestSellRate, t->Open, t->High, t->Low, t->LastTradedPrice};
    for (int32_t price : prices) {
      // Segment 'X' prices are divided by 100, so 12345 prints as 123.45; in other segments the
      // stored number is printed unchanged as 12345.
      if (s->Segment == 'X') AppendFormatted(out, "%0.2lf|", price / 100.0);
      else AppendFormatted(out, "%ld|", static_cast<long>(price));
    }
    AppendFormatted(out, "%ld|", static_cast<long>(t->Volume));
    out += '\n';
  }
  return out;
}

bool SaveTouchlineFile() {
  WatchState& w = Watch();
  if (AuctionShown()) {
    Box("Can't Save TouchLine for Auction!!", "ERROR", MB_ICONSTOP);
    return false;
  }
  if (w.moversView) {
    Box("Can't Save TouchLine for Market Movers!!", "ERROR", MB_ICONSTOP);
    return false;
  }
  std::string path;
  ChooseSaveFile(w.window, 0, path, 3);
  // No path chosen ends the save without a message.
  if (path.empty()) return false;
  // Opening for writing empties an existing file. Text mode turns each newline into the platform's
  // line ending.
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    Box("Can't Open Save-file :  " + path, "ERROR", MB_ICONSTOP);
    return false;
  }
  const std::string text = TouchlineSaveText();
  // The three results are taken one by one so that the file is closed even after a failed write.
  // Buffered data may reach the disk only on flush or close, so a full disk can show up there.
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed) {
    Box("Can't Write Save-file :  " + path, "ERROR", MB_ICONSTOP);
    return false;
  }
  Box("Touchline data saved in file : " + path, "SUCCESS", MB_ICONINFORMATION);
  return true;
}

// Copies what the list shows into the working list 0 and into the active profile 1 to 3, then
// stores the column order. With no profile active nothing is stored.
void SaveTouchlineProfile() {
  WatchState& w = Watch();
  if (AuctionShown()) {
    Box("Can't Save TouchLine Profile for Auction!!", "ERROR", MB_ICONSTOP);
    return;
  }
  if (w.moversView) {
    Box("Can't Save TouchLine Profile for Market Movers!!", "ERROR", MB_ICONSTOP);
    return;
  }
  const ListView list(w.list);
  const int n = w.list ? list.ItemCount() : 0;
  if (n == 0) {
    Box("No Scrip to be profiled", "WARNING", MB_ICONEXCLAMATION);
    return;
  }
  if (!w.profiles || w.activeProfile < 1 || w.activeProfile > 3) return;
  std::vector<int32_t>& rows = w.profiles->scripLists[0];
  // The list of slots grows when needed and does not shrink. Three rows in five slots give 7, 4,
  // 9, -1, -1, where -1 marks an empty slot.
  if (rows.size() < static_cast<size_t>(n)) rows.resize(static_cast<size_t>(n), -1);
  // The rows in the list's order (after a drag or a sort), the rest emptied.
  for (int i = 0; i < n; ++i) rows[static_cast<size_t>(i)] = static_cast<int32_t>(list.ItemData(i));
  std::fill(rows.begin() + n, rows.end(), -1);
  w.profiles->scripLists[static_cast<size_t>(w.activeProfile)] = rows;
  // The saved column ids in the header's display order.
  w.columnProfileChanged = false;
  const std::vector<int> order = list.ColumnOrder();
  auto& saved = w.profiles->touchlineColumns;
  size_t at = 0;
  // Each position holds a list column, which columnIds translates to the id to save. An invalid
  // column or an id of -1 ends the copy.
  for (int column : order) {
    if (at >= saved.size() || column < 0 || column >= kTouchlineMaxColumns) break;
    const int32_t id = w.columnIds[static_cast<size_t>(column)];
    if (id == -1) break;
    saved[at++] = static_cast<uint16_t>(id);
  }
  // 0xFFFF ends the saved ids, and entries behind it keep their old values. When every slot is
  // filled there is no end mark, so a reader must also stop at the array's size.
  if (at < saved.size()) saved[at] = 0xFFFF;
  // Called after both rows and columns are in place, so the hook sees the complete profile.
  RowActions().profileSaved();
  SetFocus(w.window);
}

// An empty result tells the caller the message was not handled here; a value is the result to
// return for it.
std::optional<intptr_t> HandleTouchlineRowMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  const WatchState& w = Watch();
  switch (message) {
    case kMarketPictureReplyMessage:
      OnMarketPictureReply(wParam, lParam);
      return 1;
    case kAuctionMarketPictureReplyMessage:
      OnAuctionMarketPictureReply(wParam, lParam);
      return 1;
    case kMarketWatchQueryReplyMessage:
      OnMarketWatchQueryReply(wParam, lParam);
      return 1;
    case kTouchlineQueryReplyMessage:
      OnTouchlineQueryReply(wParam, lParam);
      return 1;
    case WM_TIMER:
      // A timer that the query code does not claim, such as the movers timer, is left to the
      // caller.
      if (OnWatchQueryTimer(static_cast<uintptr_t>(wParam))) return 0;
      return std::nullopt;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NmHdr*>(lParam);
      // Notifications from other controls are left alone, as are all of them while there is no
      // list.
      if (!header || header->hwndFrom != w.list || !w.list) return std::nullopt;
      if (header->code == LVN_KEYDOWN) {
        const auto* key = reinterpret_cast<const NmLvKeyDown*>(lParam);
        switch (key->wVKey) {
          case VK_PRIOR: RefreshTouchlinePage(false); break;
          case VK_NEXT: RefreshTouchlinePage(true); break;
          case VK_INSERT: InsertKey(); break;
          case VK_DELETE: DeleteKey(); break;
          default: return std::nullopt;
        }
        return 0;
      }
      // Swallowed in the movers view, where the rows follow the ranking, and in the classic view;
      // elsewhere a column click goes back to the caller.
      if (header->code == LVN_COLUMNCLICK && (w.moversView || w.classic)) return 0;
      if (header->code == NM_DBLCLK) {
        OpenRowDetails(true);
        return 0;
      }
      if (header->code == NM_CLICK) {
        ClickRow();
        return 0;
      }
      return std::nullopt;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(wParam & 0xFFFF);
      if (id == IDOK) OpenRowDetails(false);
      else if (id == kTouchlineDervButton) DervButton();
      else if (id == kTouchlineOfferButton) OfferButton();
      else return std::nullopt;
      return 0;
    }
    case WM_SYSCOMMAND: {
      const auto command = static_cast<uint32_t>(wParam & 0xFFFF);
      if (command == kTouchlineSaveCommand) SaveTouchlineFile();
      else if (command == kTouchlineSaveProfileCommand) SaveTouchlineProfile();
      else return std::nullopt;
      // Returned whether or not the save succeeded, since the functions report their own failures
      // in a box.
      return 1;
    }
    default:
      (void)hwnd;
      return std::nullopt;
  }
}
