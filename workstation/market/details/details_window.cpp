/*
 * Runs three dialogs that show the market picture of one scrip, one of them current at a time.
 * They share the state behind DetailsWindows(): the scrip shown, the pending query, the view flags
 * and the brushes. RequestMarketPicture either shows the local records or sends a host request;
 * the reply arrives as a window message, is written into the shared touchline and detail records,
 * and RefreshScripDetails fills the fields from those. Best-five rows hold only a scrip index and
 * a level and read the records when drawn. CreateScripDetailsWindow has to run before there is a
 * window to fill.
 */
#include "workstation/market/details/details_window.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "ipc/market_tables.h"
#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "ipc/scrip_master_record.h"
#include "platform/files/profile.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/tooltip.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/market/buyback/buy_back_window.h"
#include "workstation/market/details/details_panes.h"
#include "workstation/market/details/details_texts.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/statistics/scrip_stats_window.h"
#include "workstation/market/watch/watch_queries.h"
#include "workstation/market/watch/watch_replies.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/control_tooltip.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr int kMarketPictureConversionKind = 30;
constexpr int16_t kNoPictureError = 366;
constexpr ColorRef kLightBackground = RGB(235, 235, 255);
constexpr ColorRef kCircuitRed = RGB(240, 0, 0);

// What the three windows differ in.
struct KindData {
  std::string_view name;
  // The key under which InitDialog restores the window's position and Destroy saves it.
  std::string_view positionKey;
  // True for the windows with scrip boxes, net position, 52-week fields and panes that fold.
  bool advanced;
  int narrowColumns;  // W1 and W2 in characters: 9/10 for the small font, 12/13 otherwise
};

// Data() indexes this table with the enum's value, so the rows must stay in the order of
// DetailsWindowKind.
constexpr std::array<KindData, 3> kKinds{{
    {kClassicDetailsName, "ScripDetails", false, 12},
    {kSmallFontDetailsName, "AdvScripDetails", true, 9},
    {kLargeFontDetailsName, "AdvFontScripDetails", true, 12},
}};

const KindData& Data(DetailsWindowKind kind) { return kKinds[static_cast<size_t>(kind)]; }

// Created at first use and held by pointer, so that ResetDetailsWindows can swap in a fresh state
// as a whole.
std::unique_ptr<DetailsWindowsState>& StatePointer() {
  static auto state = std::make_unique<DetailsWindowsState>();
  return state;
}

// The showBox hook, when set, answers instead of the real message box.
int Box(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  const DetailsHooks& h = DetailsWindows().hooks;
  if (h.showBox) return h.showBox(owner, text, caption, type);
  return MessageBox(owner, text, caption, type);
}

// Null for an index outside the master, -1 included, so callers test the pointer rather than the
// index. The record is the shared one, not a copy.
const ScripMasterRecord* Scrip(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || static_cast<size_t>(index) >= master.size()) return nullptr;
  return &master[static_cast<size_t>(index)];
}

template <size_t N>
std::string Trimmed(const char (&field)[N]) {
  // A field may fill all N characters without a terminator, so the length is bounded by the array.
  std::string text(field, strnlen(field, N));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// Zero and negative figures become an empty field.
std::string Number(int64_t value) { return value > 0 ? std::to_string(value) : std::string(); }

Hwnd WindowOf(DetailsWindowKind kind) { return DetailsWindows().windows[static_cast<size_t>(kind)]; }

// RequestMarketPicture disables these buttons for a purpose of 0, so each way a query can end has
// to call this with true. The order entry window's refresh button follows along when that window
// exists.
void EnableRequestButtons(bool enable) {
  const Hwnd w = CurrentDetailsWindow();
  if (w) {
    EnableWindow(GetDlgItem(w, kDetailsRefreshButton), enable);
    EnableWindow(GetDlgItem(w, kDetailsCloseButton), enable);
  }
  if (const Hwnd entry = ReceiverWindow("ORDERENTRY")) EnableWindow(GetDlgItem(entry, kOrderEntryRefreshButton), enable);
}

// Raises the current window and records it as shown before the repaint hook hears of it. The focus
// is left alone when the caller will move it itself, as RequestMarketPicture does once the buttons
// are enabled again.
void ShowCurrent(bool focus) {
  const Hwnd w = CurrentDetailsWindow();
  if (!w) return;
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  DetailsWindows().shown = true;
  DetailsWindows().hooks.setRepaintEntry(true, DetailsWindows().shownScrip);
  if (focus) SetFocus(w);
}

// Tells DecideMarketPictureRequest whether the scrip is flagged as having its picture. An index
// beyond the flags counts as not pictured.
bool Pictured(int32_t index) {
  const auto& flags = Frame().loading.detailBroadcastFlags;
  return index >= 0 && static_cast<size_t>(index) < flags.size() && flags[static_cast<size_t>(index)] != 0;
}

void SetPictured(int32_t index) {
  auto& flags = Frame().loading.detailBroadcastFlags;
  if (index >= 0 && static_cast<size_t>(index) < flags.size()) flags[static_cast<size_t>(index)] = 1;
}

// The wait timer is killed on each of the windows, because the view may have been switched since
// the timer was set on the one then current. The guard flag is left as it is; its own timer clears
// it.
void EndQuery() {
  DetailsWindowsState& s = DetailsWindows();
  s.query.outstanding = false;
  for (const Hwnd w : s.windows)
    if (w) KillTimer(w, kPictureWaitTimer);
}

// The common end for a failed request, a reply without bytes and an expired wait. The box holds
// the code here until the user closes it; only then are the buttons enabled and the query closed.
void QueryFailed() {
  for (int i = 0; i < 3; ++i) MessageBeep(0);
  Box(HostLink().mainWindow, "Query For Market Picture Failed", "!Host Error!", MB_OK | MB_ICONSTOP);
  EnableRequestButtons(true);
  if (const Hwnd w = CurrentDetailsWindow()) SetFocus(w);
  EndQuery();
}

// The dependants of a scrip whose records a reply changed, in their order.
void AfterPicture(int32_t index, int32_t purpose, bool scripDetailReply) {
  DetailsWindowsState& s = DetailsWindows();
  // Purpose 1 comes from order entry, so its best five are filled. The details window is then
  // refreshed only if it already shows the same scrip, whereas purpose 0 always brings the scrip
  // into it.
  if (purpose == 1) s.hooks.fillCommonOrderEntryBest5(index);
  if (purpose == 0 || s.shownScrip == index) RefreshScripDetails(index);
  RefreshPictureDependants(index, scripDetailReply);
  EnableRequestButtons(true);
  if (purpose == 0) {
    if (const Hwnd w = CurrentDetailsWindow()) SetFocus(w);
  }
  EndQuery();
}

// Works out the new Trend from the figures just applied. It has to run after the reply is written
// to the records, and before is the Trend the caller read ahead of that write.
void ApplyTick(DetailsWindowKind kind, bool scripDetailReply, int32_t index, char before) {
  TouchlineRecord* t = WatchTouchline(index);
  const ScripDetailRecord* d = WatchScripDetail(index);
  if (!t || !d) return;
  const int32_t ltp = t->LastTradedPrice;
  const int32_t previous = t->PrevLastTradedPrice;
  const int32_t reference = t->ReferenceClose;
  const int32_t trades = d->NumberOfTrades;
  t->Trend = PictureTickDirection(kind, scripDetailReply, ltp, previous, reference, trades, before);
}

// The window shows for a purpose-0 reply; a reply without a picture ends the
// query (error 366: the records of the scrip asked for are shown). True when
// the reply brought no picture.
bool EndedWithoutPicture(int32_t purpose, int16_t error) {
  DetailsWindowsState& s = DetailsWindows();
  if (purpose == 0) ShowCurrent(true);
  // The callers pass -1 when the reply is too short to hold the error field, so a truncated reply
  // also ends here.
  if (error == 0) return false;
  // A reply without a picture names no scrip, so the index and purpose remembered when the request
  // was made are used instead.
  if (error == kNoPictureError && s.query.lastPurpose == 0) {
    RefreshScripDetails(s.query.lastIndex);
    ShowCurrent(true);
  } else if (error == kNoPictureError && s.query.lastPurpose == 1) {
    s.hooks.fillCommonOrderEntryBest5(s.query.lastIndex);
  }
  EnableRequestButtons(true);
  if (const Hwnd w = CurrentDetailsWindow()) SetFocus(w);
  EndQuery();
  return true;
}

// Handles the reply to a market picture request: check the length, end early on an error, find the
// scrip, apply the records, then refresh what depends on them.
void OnPictureReply(DetailsWindowKind kind, WParam wParam, LParam lParam) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  if (wParam == ipc::AM_REQUEST_FAILED || !bytes) {
    QueryFailed();
    return;
  }
  // Every read below is bounded by this length, which is capped at the largest reply.
  const size_t length = std::min(HostLink().CurrentReplyLength, ipc::kMaxReplyLength);
  ForwardReplyToMessageScreen(static_cast<int32_t>(kDetailsPictureReplyMessage), bytes,
                              static_cast<int>(std::min(length, kMarketPictureReadLength)));
  // Gives 0 for a field that would reach past the end of the reply, so a reply shorter than 8
  // bytes is taken as purpose 0.
  const auto I32 = [&](size_t at) {
    return at + 4 <= length ? static_cast<int32_t>(protocol::LoadLe32(bytes + at)) : 0;
  };
  const int32_t purpose = I32(4);
  const auto error = length >= 10 ? static_cast<int16_t>(protocol::LoadLe16(bytes + 8)) : int16_t{-1};
  if (EndedWithoutPicture(purpose, error)) return;
  // However many entries the reply counts, its first is taken.
  const int32_t index = length >= kMarketPictureReadLength ? FindScripByCode(I32(kMarketPictureEntryOffset)) : -1;
  // Without records for the scrip nothing is applied, yet the query must still be closed.
  // Otherwise the buttons would stay disabled until the wait timer reported a failure.
  if (!WatchTouchline(index) || !WatchScripDetail(index)) {
    EnableRequestButtons(true);
    EndQuery();
    return;
  }
  // Read before the reply is applied, because ApplyTick needs the earlier direction.
  const char before = WatchTouchline(index)->Trend;
  ApplyMarketPictureReply(bytes, length, index);
  ApplyTick(kind, false, index, before);
  ApplyPictureSideEffects(index);
  AfterPicture(index, purpose, false);
}

// Takes the second reply format, which can update several scrips at once. Its layout differs from
// the picture reply: the error is at byte 4 and the purpose at byte 8, the other way round from
// OnPictureReply.
void OnScripDetailReply(DetailsWindowKind kind, WParam wParam, LParam lParam) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  if (wParam == ipc::AM_REQUEST_FAILED || !bytes) {
    QueryFailed();
    return;
  }
  const size_t length = std::min(HostLink().CurrentReplyLength, ipc::kMaxReplyLength);
  const std::span<const uint8_t> reply(bytes, length);
  ForwardReplyToMessageScreen(static_cast<int32_t>(kScripDetailReplyMessage), bytes, static_cast<int>(length));
  const int32_t purpose = length >= 12 ? static_cast<int32_t>(protocol::LoadLe32(bytes + 8)) : 0;
  const auto error = length >= 6 ? static_cast<int16_t>(protocol::LoadLe16(bytes + 4)) : int16_t{-1};
  if (EndedWithoutPicture(purpose, error)) return;
  int32_t last = -1;
  const size_t entries = ScripDetailReplyEntries(reply);
  for (size_t e = 0; e < entries; ++e) {
    const int32_t index = FindScripByCode(ScripDetailEntryCode(reply, e));
    TouchlineRecord* t = WatchTouchline(index);
    ScripDetailRecord* d = WatchScripDetail(index);
    // An entry for a scrip without local records is passed over and the rest are still applied.
    if (!t || !d) continue;
    const char before = t->Trend;
    ApplyScripDetailEntry(reply, e, *t, *d);
    // Up to session 3 the reference close follows the close just received; later it keeps its own
    // value, which the change text then compares with. This must precede ApplyTick, which reads
    // ReferenceClose.
    if (WatchMarketSession() <= 3) t->ReferenceClose = t->Close;
    ApplyTick(kind, true, index, before);
    ApplyPictureSideEffects(index);
    // Only the last scrip applied reaches AfterPicture, however many entries were written. If none
    // was, last stays -1 and the query is simply closed.
    last = index;
  }
  if (last < 0) {
    EnableRequestButtons(true);
    EndQuery();
    return;
  }
  AfterPicture(last, purpose, true);
}

// Sets the current kind and the window name the host link holds together, so that the two cannot
// disagree.
void SelectWindow(DetailsWindowKind kind) {
  DetailsWindowsState& s = DetailsWindows();
  s.current = kind;
  HostLink().scripDetailsWindowInUse = std::string(Data(kind).name);
}

// Falls back to 8 pixels when there is no device context or no usable metrics, so the column
// widths never become 0.
int AverageCharWidth(Hwnd w) {
  int width = 8;
  if (const Hdc dc = GetDC(w)) {
    TextMetric metrics;
    if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0) width = metrics.tmAveCharWidth;
    ReleaseDC(w, dc);
  }
  return width;
}

// 9611 to 9614: the view or font changes and the new current window shows the scrip shown.
void SwitchView(uint32_t command) {
  DetailsWindowsState& s = DetailsWindows();
  // Hidden before the selection changes, because CurrentDetailsWindow follows s.current and would
  // afterwards give the new window.
  if (const Hwnd old = CurrentDetailsWindow()) ShowWindow(old, SW_HIDE);
  const DetailsWindowKind left = s.current;
  DetailsWindowKind next = s.current;
  switch (command) {
    case kLargeFontCommand: s.largeFont = true; s.classicView = false; next = DetailsWindowKind::kLargeFont; break;
    case kSmallFontCommand: s.largeFont = false; s.classicView = false; next = DetailsWindowKind::kSmallFont; break;
    // The font choice is kept while the classic view is on, and the advanced view command below
    // returns to it.
    case kClassicViewCommand: s.classicView = true; next = DetailsWindowKind::kClassic; break;
    case kAdvancedViewCommand:
      s.classicView = false;
      next = s.largeFont ? DetailsWindowKind::kLargeFont : DetailsWindowKind::kSmallFont;
      break;
    default: return;
  }
  SelectWindow(next);
  const Hwnd w = WindowOf(next);
  if (!w) return;
  const int c = AverageCharWidth(w);
  const bool wide = next != DetailsWindowKind::kSmallFont;
  // The columns are measured in characters. With an average width of 8 pixels the small font gets
  // 72 and 80, the other two windows 96 and 104. DrawRow places its cells by these values.
  s.columnW1 = (wide ? 12 : 9) * c;
  s.columnW2 = (wide ? 13 : 10) * c;
  // No scrip has index -1, so the next refresh sees a change and repaints the whole window.
  s.lastPainted = -1;
  // Between the two advanced windows the folded panes go along.
  if ((command == kLargeFontCommand || command == kSmallFontCommand) && Data(left).advanced && left != next) {
    const int count = s.hiddenPanes[static_cast<size_t>(left)];
    // Folding is skipped when both windows already hide the same number of panes.
    if (count != s.hiddenPanes[static_cast<size_t>(next)]) {
      s.hiddenPanes[static_cast<size_t>(next)] = count;
      FoldDetailsPanesTo(w, count);
    }
  }
  // Before any scrip has been shown, the first one in the master is used.
  RefreshScripDetails(s.shownScrip < 0 ? 0 : s.shownScrip);
  ShowCurrent(true);
}

// Adds the view choices to the system menu; their commands come back as WM_SYSCOMMAND. The check
// marks are set once and never moved, since each window stands for one fixed view and switching
// brings up another window. The classic window gets no font menu.
void MarkMenus(Hwnd w, DetailsWindowKind kind) {
  const HMenu system = GetSystemMenu(w, false);
  if (!system) return;
  AppendMenu(system, MF_SEPARATOR, 0, "");
  if (kind != DetailsWindowKind::kClassic) {
    const HMenu font = CreatePopupMenu();
    AppendMenu(font, MF_STRING | (kind == DetailsWindowKind::kLargeFont ? MF_CHECKED : 0u), kLargeFontCommand,
               "&Large Font");
    AppendMenu(font, MF_STRING | (kind == DetailsWindowKind::kSmallFont ? MF_CHECKED : 0u), kSmallFontCommand,
               "&Small Font");
    // Once attached, a submenu belongs to the system menu and is destroyed with it.
    AppendMenu(system, MF_POPUP, reinterpret_cast<uintptr_t>(font), "&Font");
  }
  const HMenu view = CreatePopupMenu();
  AppendMenu(view, MF_STRING | (kind == DetailsWindowKind::kClassic ? MF_CHECKED : 0u), kClassicViewCommand,
             "&Classic");
  AppendMenu(view, MF_STRING | (kind != DetailsWindowKind::kClassic ? MF_CHECKED : 0u), kAdvancedViewCommand,
             "&Advance");
  AppendMenu(system, MF_POPUP, reinterpret_cast<uintptr_t>(view), "&View");
}

// Runs inside CreateDialog, before that call returns the handle. The handle is therefore stored
// here first, so that code reached from here can already find the window by its kind.
void InitDialog(Hwnd w, DetailsWindowKind kind) {
  DetailsWindowsState& s = DetailsWindows();
  s.windows[static_cast<size_t>(kind)] = w;
  TrimSystemMenu(w);
  // The brushes are shared by the three windows: the first one to open makes them, and Destroy
  // deletes them with the last.
  if (!s.whiteBrush) s.whiteBrush = CreateSolidBrush(RGB(255, 255, 255));
  if (!s.lightBrush) s.lightBrush = CreateSolidBrush(kLightBackground);
  RestoreWindowPosition(Data(kind).positionKey, w);
  MarkMenus(w, kind);
  if (Data(kind).advanced) {
    FillDetailsScripBoxes(w);
    auto& tips = s.week52TipWindows[static_cast<size_t>(kind)];
    // The tips start with a placeholder, and UpdateWeek52Tips replaces it at each refresh that
    // gets as far as the 52-week fields.
    tips[0] = AddControlTooltip(GetDlgItem(w, kDetails52WeekHigh), "Dt", RGB(255, 255, 255));
    tips[1] = AddControlTooltip(GetDlgItem(w, kDetails52WeekLow), "Dt", RGB(255, 255, 255));
  }
  // "&R" and "&i" show their pictures; a picture that does not load leaves a text button.
  const std::pair<int, const char*> pictures[] = {{kDetailsRefreshButton, "REFRESH1"}, {kDetailsInfoButton, "VRXLINK1"}};
  for (const auto& [id, name] : pictures) {
    const Hwnd button = GetDlgItem(w, id);
    const HBitmap bitmap = LoadBitmap(0, name);
    if (!button || !bitmap) continue;
    // A button draws its image in place of its text only with the BS_BITMAP style, so the style is
    // added to the existing ones before the image is handed over.
    SetWindowLongPtr(button, GWL_STYLE, LongPtr(GetWindowStyle(button) | BS_BITMAP));
    SendMessage(button, BM_SETIMAGE, IMAGE_BITMAP, static_cast<LParam>(bitmap));
  }
  SetFocus(GetDlgItem(w, kDetailsRefreshButton));
}

// Hides the window without destroying it, so its fields and the shown scrip survive until it is
// opened again. The repaint hook is told that the entry is no longer visible.
void HideDetails(Hwnd w) {
  ShowWindow(w, SW_HIDE);
  DetailsWindows().shown = false;
  DetailsWindows().hooks.setRepaintEntry(false, DetailsWindows().shownScrip);
}

void Command(Hwnd w, int id) {
  DetailsWindowsState& s = DetailsWindows();
  const int32_t index = s.shownScrip;
  switch (id) {
    // Before any scrip is shown the index is -1, which RequestMarketPicture ignores.
    case kDetailsRefreshButton: RequestMarketPicture(index, 0); return;
    case kDetailsBuyBackButton: StartBuyBackQuery(w, index); return;
    case kDetailsStatisticsButton: StartScripStatistics(w, index); return;
    case kDetailsInfoButton:
      if (const ScripMasterRecord* scrip = Scrip(index)) {
        const int32_t code = scrip->ScripCode;
        // The page is chosen by the scrip code and the user's member and trader ids, passed as
        // query parameters.
        OpenReportPage(HostLink().mainWindow, "/kdpreports/Tavrenal.aspx?sc=" + std::to_string(code) + "&memid=" +
                                                  std::to_string(Frame().memberId) +
                                                  "&trdid=" + std::to_string(Frame().traderId));
      }
      return;
    case kDetailsWtAvgRadio:
    // Only a repaint is needed, because DrawRow reads the radio button each time it draws a row.
    case kDetailsDeeperRadio: InvalidateRect(GetDlgItem(w, kDetailsBestFiveList), nullptr, true); return;
    case kFoldButton: ResizeDetailsPanes(1); return;
    case kUnfoldButton: ResizeDetailsPanes(0); return;
    case IDCANCEL:
      // Cancel on a hidden window must not move the focus. On a visible one the focus goes to the
      // window below before this one disappears, which the close button does not do.
      if (IsWindowVisible(w)) {
        FocusVisibleWindowBelow(w);
        HideDetails(w);
      }
      return;
    case kDetailsCloseButton: HideDetails(w); return;
    default: return;
  }
}

void Destroy(Hwnd w, DetailsWindowKind kind) {
  DetailsWindowsState& s = DetailsWindows();
  SaveWindowPosition(Data(kind).positionKey, w);
  // The font and view are common to the three windows, so only the classic one writes them.
  // CreateScripDetailsWindow reads them back from the same file section.
  if (kind == DetailsWindowKind::kClassic) {
    const std::string file = SessionUserFile();
    WritePrivateProfileString("MKT PIC", "FONT", s.largeFont ? "1" : "0", file.c_str());
    WritePrivateProfileString("MKT PIC", "VIEW", s.classicView ? "1" : "0", file.c_str());
  }
  KillTimer(w, kPictureGuardTimer);
  KillTimer(w, kPictureWaitTimer);
  // Cleared before the check below, so that the last window to go finds no handle left and frees
  // the brushes.
  s.windows[static_cast<size_t>(kind)] = 0;
  if (std::none_of(s.windows.begin(), s.windows.end(), [](Hwnd h) { return h != 0; })) {
    if (s.whiteBrush) DeleteObject(s.whiteBrush);
    if (s.lightBrush) DeleteObject(s.lightBrush);
    // Set to 0 so that InitDialog makes new brushes if the windows are created again.
    s.whiteBrush = s.lightBrush = 0;
  }
}

}  // namespace

DetailsWindowsState& DetailsWindows() { return *StatePointer(); }
// References obtained from DetailsWindows() before this call are dangling afterwards and must be
// fetched again.
void ResetDetailsWindows() { StatePointer() = std::make_unique<DetailsWindowsState>(); }

Hwnd CurrentDetailsWindow() { return WindowOf(DetailsWindows().current); }
std::string_view CurrentDetailsName() { return Data(DetailsWindows().current).name; }

// Empty slots are skipped, so a null handle does not match a window that has not been created. A
// window that is none of the three yields the current kind.
DetailsWindowKind DetailsKindOf(Hwnd window) {
  const DetailsWindowsState& s = DetailsWindows();
  for (size_t k = 0; k < s.windows.size(); ++k)
    if (s.windows[k] && s.windows[k] == window) return static_cast<DetailsWindowKind>(k);
  return s.current;
}

// Creates all three windows whichever name is asked for, and returns the one named. A later call
// for any of them finds its handle at once and leaves the settings alone. An unknown name gives 0,
// although the windows have been made.
Hwnd CreateScripDetailsWindow(Hwnd mainWindow, std::string_view name) {
  DetailsWindowsState& s = DetailsWindows();
  for (size_t k = 0; k < kKinds.size(); ++k)
    if (kKinds[k].name == name && s.windows[k]) return s.windows[k];
  const std::string file = SessionUserFile();
  // Without stored settings the defaults give the large font and the advanced view.
  s.largeFont = GetPrivateProfileInt("MKT PIC", "FONT", 1, file.c_str()) == 1;
  s.classicView = GetPrivateProfileInt("MKT PIC", "VIEW", 0, file.c_str()) == 1;
  struct Made {
    DetailsWindowKind kind;
    const DialogTemplate* dialog;
    DlgProc proc;
  };
  const std::array<Made, 3> order{{
      {DetailsWindowKind::kClassic, &Details, ClassicDetailsDlgProc},
      {DetailsWindowKind::kLargeFont, &Details2, LargeFontDetailsDlgProc},
      {DetailsWindowKind::kSmallFont, &Details1, SmallFontDetailsDlgProc},
  }};
  for (const Made& m : order) {
    // A reference to the slot, so that a window already present is kept and a new handle goes
    // straight into the state.
    Hwnd& made = s.windows[static_cast<size_t>(m.kind)];
    if (!made) made = CreateDialog(*m.dialog, mainWindow, m.proc);
  }
  const uint32_t start = s.classicView ? kClassicViewCommand : s.largeFont ? kLargeFontCommand : kSmallFontCommand;
  // Going through the view command sets the current kind and the column widths and fills the
  // fields. It also shows the window, which is why it is hidden again right after.
  SwitchView(start);
  if (const Hwnd w = CurrentDetailsWindow()) ShowWindow(w, SW_HIDE);
  s.shown = false;
  for (size_t k = 0; k < kKinds.size(); ++k)
    if (kKinds[k].name == name) return s.windows[k];
  return 0;
}

// The entry point for a picture: purpose 0 is for the details window, and any other purpose fills
// the common order entry. It either shows the local records at once or sends a request, whose
// reply is handled by OnPictureReply. An index outside the master does nothing.
void RequestMarketPicture(int32_t index, int32_t purpose) {
  DetailsWindowsState& s = DetailsWindows();
  const ScripMasterRecord* scrip = Scrip(index);
  if (!scrip) return;
  const char segment = scrip->Segment;
  const int32_t code = scrip->ScripCode;
  // A scrip whose segment counts as off is flagged as pictured, so the decision below treats it
  // like one whose picture has already come. The flag stays set afterwards.
  if (MarketPictureSegmentOff(segment, SegmentLoggedOn(1), SegmentLoggedOn(2))) SetPictured(index);
  s.query.lastPurpose = purpose;
  const Hwnd details = CurrentDetailsWindow();
  if (purpose == 0) EnableRequestButtons(false);
  const PictureRequestAction action = DecideMarketPictureRequest(s.query, index, Pictured(index));
  // The local path involves no reply, so it has to enable the buttons itself.
  if (action == PictureRequestAction::kShowLocal) {
    if (purpose == 0) {
      RefreshScripDetails(index);
      ShowCurrent(false);
      EnableRequestButtons(true);
      if (details) SetFocus(details);
    } else {
      s.hooks.fillCommonOrderEntryBest5(index);
    }
    return;
  }
  if (action != PictureRequestAction::kSend) return;
  // Remembered for a reply that brings an error instead of a picture; EndedWithoutPicture reads
  // it.
  s.query.lastIndex = index;
  const MarketPictureRequestBytes bytes = EncodeMarketPictureRequest(code, segment, purpose);
  const Hwnd status = purpose == 0 ? details : ReceiverWindow("COMMONORDERENTRY");
  // A negative result means that nothing was sent, so no reply will come to enable the buttons,
  // and the query is not marked as outstanding.
  if (SendHostRequest(bytes.data(), static_cast<int>(bytes.size()), kMarketPictureConversionKind, status) < 0) {
    EnableRequestButtons(true);
    return;
  }
  s.query.outstanding = true;
  s.query.guard = true;
  if (details) {
    // Two independent timers: the guard timer only clears the guard flag, while the wait timer
    // reports a failed query if no reply has closed it by then.
    SetTimer(details, kPictureGuardTimer, kMarketPictureGuardMs, nullptr);
    const auto wait = WatchQueries().replyWait.count();
    // Clamped before the narrowing cast: a configured wait of 0 becomes 1 millisecond, and a very
    // long one stops at the largest 32-bit signed value.
    SetTimer(details, kPictureWaitTimer, static_cast<uint32_t>(std::clamp<int64_t>(wait, 1, INT32_MAX)), nullptr);
  }
}

void HideScripDetails() {
  if (const Hwnd w = CurrentDetailsWindow()) HideDetails(w);
}

namespace {

void SetTipText(Hwnd tip, Hwnd control, const std::string& text) {
  if (!tip || !control) return;
  ToolInfo info;
  // The window and id together identify the tool, so they must match those the tip was registered
  // with.
  info.hwnd = control;
  info.uId = 0;
  // lpszText needs a writable pointer. The copy lives until SendMessage returns, which is as long
  // as the tip needs it.
  std::string buffer = text;
  info.lpszText = buffer.data();
  SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LParam>(&info));
}

// The current advanced window's 52-week tips take the refresh's texts.
void UpdateWeek52Tips(Hwnd w) {
  DetailsWindowsState& s = DetailsWindows();
  const auto& tips = s.week52TipWindows[static_cast<size_t>(s.current)];
  SetTipText(tips[0], GetDlgItem(w, kDetails52WeekHigh), s.week52Tips[0]);
  SetTipText(tips[1], GetDlgItem(w, kDetails52WeekLow), s.week52Tips[1]);
}

// The refresh of both kinds of record: a contract record differs in the
// points RefreshContractDetails names.
void Refresh(int32_t index, bool contract) {
  DetailsWindowsState& s = DetailsWindows();
  // Reset before the checks below, so that a refresh that stops early does not leave the previous
  // scrip's dates in the state.
  s.week52Tips = {"Dt", "Dt"};
  const ScripMasterRecord* scrip = Scrip(index);
  const Hwnd w = CurrentDetailsWindow();
  const TouchlineRecord* tp = WatchTouchline(index);
  const ScripDetailRecord* dp = WatchScripDetail(index);
  if (!scrip || !w || !tp || !dp) return;
  const TouchlineRecord t = *tp;  // copied: the receiver writes the shared records meanwhile
  const ScripDetailRecord d = *dp;
  const bool advanced = Data(s.current).advanced;
  // Kept because shownScrip is overwritten below, while the scrip boxes still have to know whether
  // the scrip changed.
  const int32_t before = s.shownScrip;
  if (contract && advanced) SelectDetailsScripBoxes(w, index);
  s.shownScrip = index;
  SetDlgItemText(w, kDetailsYield, "");
  if (advanced && index != before) SelectDetailsScripBoxes(w, index);
  const char segment = scrip->Segment;
  const int32_t code = scrip->ScripCode;
  // The buy-back button, never while the day-range pane is folded.
  const bool buyBack = DetailsBuyBackAllowed(index) &&
                       (!advanced || s.hiddenPanes[static_cast<size_t>(s.current)] < 2);
  ShowWindow(GetDlgItem(w, kDetailsBuyBackButton), buyBack ? SW_SHOW : SW_HIDE);
  if (contract) EnableWindow(GetDlgItem(w, kDetailsBuyBackButton), DetailsBuyBackAllowed(index));
  const int16_t aggregation = d.DepthTag;
  const int16_t phase = t.PictureKind;
  const int16_t pcas = t.PictureSession;
  // The id goes in with any trailing blanks it has, bounded by the field's size, while the name is
  // trimmed.
  SetWindowText(w, DetailsCaptionText(std::string(scrip->ScripId, strnlen(scrip->ScripId, sizeof scrip->ScripId)),
                                      code, Trimmed(scrip->ScripName), DetailsListingState(index), phase, pcas,
                                      contract, aggregation));
  // Fields.
  const int32_t trades = d.NumberOfTrades;
  // A contract's prices may be zero or negative, so the number of trades, not the price, decides
  // whether there is anything to show.
  const bool noTrades = contract && trades < 1;
  const auto price = [&](int id, int32_t v) { SetDlgItemText(w, id, DetailsPriceText(v, segment)); };
  // A contract's traded figures show whatever their sign, " " before its first trade.
  const auto traded = [&](int id, int32_t v) {
    if (!contract) price(id, v);
    else SetDlgItemText(w, id, noTrades ? " " : DetailsSignedPriceText(v, segment));
  };
  traded(342, t.Open);
  // The close does not depend on today's trades, so only a close of 0 leaves a contract's field
  // blank; a negative one is printed.
  if (contract) SetDlgItemText(w, 343, t.Close == 0 ? " " : DetailsSignedPriceText(t.Close, segment));
  else price(343, t.Close);
  traded(344, t.High);
  traded(345, t.Low);
  if (contract) {
    SetDlgItemText(w, kDetailsLowerCircuit, DetailsSignedPriceText(t.LowerCircuit, segment));
    SetDlgItemText(w, kDetailsUpperCircuit, DetailsSignedPriceText(t.UpperCircuit, segment));
    s.circuitRed = {false, false};
  } else {
    price(kDetailsLowerCircuit, t.LowerCircuit);
    price(kDetailsUpperCircuit, t.UpperCircuit);
    // These flags take effect when the controls are painted: DetailsDlgProc reads them in its
    // colour messages. For a contract both are cleared, so a red mark from the scrip before does
    // not remain.
    s.circuitRed = {DetailsCircuitMarked(t.Open, t.LowerCircuit, true),
                    DetailsCircuitMarked(t.Open, t.UpperCircuit, false)};
  }
  InvalidateRect(GetDlgItem(w, kDetailsUpperCircuit), nullptr, true);
  SetDlgItemText(w, 346, Number(t.Volume));
  SetDlgItemText(w, 322, Number(t.TotalBuyQty));
  SetDlgItemText(w, 323, Number(t.TotalSellQty));
  SetDlgItemText(w, 349, t.TradedValue > 0 ? DetailsValueText(t.TradedValue, t.ValueUnit, segment) : "");
  SetDlgItemText(w, 348, Number(trades));
  SetDlgItemText(w, 9033, Number(t.OpenInterest));
  traded(1509, t.WeightedAvgPrice);
  traded(339, t.LastTradedPrice);
  if (noTrades) SetDlgItemText(w, 340, " ");
  else if (contract) SetDlgItemText(w, 340, std::to_string(t.LastTradedQty));
  else SetDlgItemText(w, 340, Number(t.LastTradedQty));
  // The indicative price and quantity are written for ordinary scrips only.
  if (!contract) {
    SetDlgItemText(w, 9351, t.IndicativePrice == 0 ? std::string() : DetailsPriceText(t.IndicativePrice, segment));
    SetDlgItemText(w, 9352, t.IndicativeQty == 0 ? std::string() : std::to_string(t.IndicativeQty));
  }
  const bool week52 = WatchWeek52Loaded();
  if (advanced) {
    // The position comes through a hook, not from the market records, and only the advanced
    // windows have a field for it.
    const DetailsNetPosition net = s.hooks.netPosition(index);
    SetDlgItemText(w, kDetailsNetPosition, DetailsNetPositionText(net.buyQty, net.buyValue, net.sellQty, net.sellValue));
    const auto week = [&](int id, int32_t value, const char (&date)[10], std::string& tip) {
      if (!week52 || value <= 0) {
        SetDlgItemText(w, id, "");
        // A value of 0 or below has no date, so the tip is emptied. If only the 52-week data is
        // not loaded yet, the placeholder stays.
        if (value <= 0) tip.clear();
        return;
      }
      char text[32];
      // Two decimals for every segment, worked out in whole numbers: 12345 becomes "123.45".
      std::snprintf(text, sizeof text, "%ld.%02ld", static_cast<long>(value / 100), static_cast<long>(value % 100));
      SetDlgItemText(w, id, text);
      // At most 8 of the field's 10 characters are read and then split 2-2-4, so "ABCDEFGH" gives
      // "Dt: AB-CD-EFGH". A shorter date leaves the placeholder.
      const std::string day(date, strnlen(date, 8));
      if (day.size() == 8) tip = "Dt: " + day.substr(0, 2) + "-" + day.substr(2, 2) + "-" + day.substr(4, 4);
    };
    week(kDetails52WeekHigh, t.Week52High, t.Week52HighDate, s.week52Tips[0]);
    week(kDetails52WeekLow, t.Week52Low, t.Week52LowDate, s.week52Tips[1]);
    UpdateWeek52Tips(w);
  }
  // Best five.
  const ListBox list(GetDlgItem(w, kDetailsBestFiveList));
  list.Reset();
  // Each row carries the scrip index above bit 16 and the level below it: index 3 at level 2 is
  // 196610. DrawRow and WM_DRAWITEM take it apart the same way, so the three must change together.
  for (int k = 0; k < 5; ++k) list.AddData((static_cast<uintptr_t>(index) << 16) | static_cast<uintptr_t>(k));
  const int32_t ltq = t.LastTradedQty;
  SetDlgItemText(w, kDetailsChange,
                 contract ? DetailsContractChangeText(t.LastTradedPrice, t.Close, t.ReferenceClose,
                                                      WatchMarketSession(), week52, ltq)
                          : DetailsChangeText(t.LastTradedPrice, t.Close, t.ReferenceClose, WatchMarketSession(), week52));
  // The whole window is repainted only for another scrip, or after SwitchView has reset
  // lastPainted. Otherwise the controls just written repaint themselves.
  if (index != s.lastPainted) InvalidateRect(w, nullptr, true);
  s.lastPainted = index;
  // A refresh can also run while the window is hidden, so the hook gets the real visibility along
  // with the scrip.
  s.hooks.setRepaintEntry(s.shown, index);
}

}  // namespace

// Decides which refresh and which row drawing a scrip gets. The comparison is case-sensitive: 'c'
// counts and 'C' does not.
bool IsContractRecord(int32_t index) {
  const ScripMasterRecord* scrip = Scrip(index);
  if (!scrip) return false;
  const char state = scrip->ContractState;
  return state == 'N' || state == 'S' || state == 'c';
}

// Values outside 1 to 3 become 0, the ordinary state. State 3 also gives the windows their light
// background.
int DetailsListingState(int32_t index) {
  const ScripMasterRecord* scrip = Scrip(index);
  if (!scrip) return 0;
  const int16_t state = scrip->InstrumentType;
  return state >= 1 && state <= 3 ? state : 0;
}

// Our scrip masters carry no buy-back bar: buy-back may be asked for every scrip.
bool DetailsBuyBackAllowed(int32_t index) { return Scrip(index) != nullptr; }

// The way in for both kinds of record. A negative index only resets the tip texts in the state;
// the fields keep what they show.
void RefreshScripDetails(int32_t index) {
  if (index < 0) {
    DetailsWindows().week52Tips = {"Dt", "Dt"};
    return;
  }
  if (IsContractRecord(index)) {
    RefreshContractDetails(index);
    return;
  }
  Refresh(index, false);
}

void RefreshContractDetails(int32_t index) { Refresh(index, true); }

namespace {

// Gives the text of one best-five cell; columns 0 to 3 are buy quantity, buy rate, sell rate and
// sell quantity. A blank is returned for whatever cannot be shown, so the drawing code needs no
// error path.
std::string CellText(int32_t index, int level, int column, bool deeper, bool contract) {
  const ScripMasterRecord* scrip = Scrip(index);
  const ScripDetailRecord* dp = WatchScripDetail(index);
  const TouchlineRecord* tp = WatchTouchline(index);
  // The level is checked here because it indexes the Depth array below.
  if (!scrip || !dp || !tp || level < 0 || level > 4) return " ";
  const DepthLevel l = dp->Depth[level];
  const int16_t aggregation = dp->DepthTag;
  // The deeper rates count only with an aggregation level of 0 or above; otherwise the plain rates
  // are shown even when the deeper choice is on.
  const bool useDeeper = deeper && aggregation >= 0;
  const int32_t buyRate = useDeeper ? l.BuyAuxPrice : l.BuyRate;
  const int32_t sellRate = useDeeper ? l.SellAuxPrice : l.SellRate;
  const int64_t buyQty = l.BuyQty;
  const int64_t sellQty = l.SellQty;
  const char segment = scrip->Segment;
  const auto rate = [&](int32_t v) {
    char text[32];
    if (segment == 'X') std::snprintf(text, sizeof text, "%.4f", v / 10000.0);
    else std::snprintf(text, sizeof text, "%.2f", v / 100.0);
    return std::string(text);
  };
  if (contract) {  // a side with a quantity shows its rate whatever its sign
    switch (column) {
      case 0: return buyQty > 0 ? std::to_string(buyQty) : " ";
      case 1: return buyQty > 0 ? rate(buyRate) : " ";
      case 2: return sellQty > 0 ? rate(sellRate) : " ";
      case 3: return sellQty > 0 ? std::to_string(sellQty) : " ";
      default: return " ";
    }
  }
  const int32_t session = WatchMarketSession();
  const int16_t phase = tp->PictureKind;
  // Before the open, orders may stand without a rate, so their quantity is shown alone. In session
  // 1 a buy quantity of 500 at rate 0 gives "500" beside a blank; in session 3, outside phase 20,
  // both are blank.
  const bool preOpen = session == 1 || session == 2 || phase == 20;
  switch (column) {
    case 0: return buyQty > 0 && (buyRate > 0 || preOpen) ? std::to_string(buyQty) : " ";
    case 1: return buyRate > 0 && buyQty > 0 ? rate(buyRate) : " ";
    case 2: return sellRate > 0 && sellQty > 0 ? rate(sellRate) : " ";
    case 3: return sellQty > 0 && (sellRate > 0 || preOpen) ? std::to_string(sellQty) : " ";
    default: return " ";
  }
}

// Black is used when no colour hook is set.
ColorRef RowTextColour() {
  const DetailsHooks& h = DetailsWindows().hooks;
  return TextColourOnWhite(h.textColour.Available() ? h.textColour() : RGB(0, 0, 0));
}

void DrawRow(const void* drawItem, int margin, bool contract) {
  const auto* item = static_cast<const DrawItemStruct*>(drawItem);
  const DetailsWindowsState& s = DetailsWindows();
  if (!item || !item->hDC) return;
  const uint64_t data = item->itemData;
  // Undoes the packing done by Refresh when it fills the list.
  const auto index = static_cast<int32_t>(data >> 16);
  const int level = static_cast<int>(data & 0xFFFF);
  if (!Scrip(index) || !WatchScripDetail(index) || level > 4) return;
  const Hwnd w = CurrentDetailsWindow();
  const bool deeper = w && IsDlgButtonChecked(w, kDetailsDeeperRadio) == BST_CHECKED;
  Rect l = item->rcItem;
  // The margin widens the row on each side, so the -2 passed by the dialog procedure insets it by
  // 2 pixels.
  l.left -= margin;
  l.right += margin;
  l.top -= margin;
  l.bottom += margin;
  // Neighbouring cells overlap, so a filled text background would wipe out part of the cell drawn
  // before.
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, RowTextColour());
  const int w1 = s.columnW1;
  const int w2 = s.columnW2;
  const auto cell = [&](int left, int right, int column, uint32_t align) {
    Rect r = l;
    r.left = l.left + left;
    r.right = l.left + right;
    DrawText(item->hDC, CellText(index, level, column, deeper, contract), &r,
             align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  };
  // With W1 at 96 and W2 at 104 the cells span 0 to 104, 92 to 188, 188 to 294 and 286 to 390,
  // counted from the row's left edge. The overlaps of 12 and 8 pixels are part of the layout.
  int left = 0;
  int right = w2;
  cell(left, right, 0, DT_LEFT);
  left = w2 - 12;
  right = left + w1;
  cell(left, right, 1, DT_RIGHT);
  left = right;
  right = left + 10 + w1;
  cell(left, right, 2, DT_RIGHT);
  left = right - 8;
  right = left + w2;
  cell(left, right, 3, DT_RIGHT);
}

}  // namespace

std::string BestFiveCellText(int32_t index, int level, int column, bool deeper) {
  return CellText(index, level, column, deeper, false);
}

std::string ContractBestFiveCellText(int32_t index, int level, int column, bool deeper) {
  return CellText(index, level, column, deeper, true);
}

void DrawBestFiveRow(const void* drawItem, int margin) { DrawRow(drawItem, margin, false); }
void DrawContractBestFiveRow(const void* drawItem, int margin) { DrawRow(drawItem, margin, true); }

// A dialog procedure is not told which of the three windows it serves, so each template gets its
// own entry that adds the kind.
intptr_t ClassicDetailsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  return DetailsDlgProc(DetailsWindowKind::kClassic, w, message, wParam, lParam);
}
intptr_t SmallFontDetailsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  return DetailsDlgProc(DetailsWindowKind::kSmallFont, w, message, wParam, lParam);
}
intptr_t LargeFontDetailsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  return DetailsDlgProc(DetailsWindowKind::kLargeFont, w, message, wParam, lParam);
}

// The common procedure of the three windows. Messages reach the window they were sent to, while
// most of the work acts on the shared state and the current window.
intptr_t DetailsDlgProc(DetailsWindowKind kind, Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  DetailsWindowsState& s = DetailsWindows();
  switch (message) {
    // Returning 0 tells the dialog manager to keep the focus that InitDialog has set.
    case WM_INITDIALOG: InitDialog(w, kind); return 0;
    case kDetailsShownScripMessage:
      if (auto* out = reinterpret_cast<int32_t*>(lParam)) *out = s.shownScrip;
      return 1;
    case kDetailsPictureReplyMessage: OnPictureReply(kind, wParam, lParam); return 1;
    case kScripDetailReplyMessage: OnScripDetailReply(kind, wParam, lParam); return 1;
    case kDetailsRedrawBestFive: InvalidateRect(GetDlgItem(w, kDetailsBestFiveList), nullptr, true); return 1;
    case ipc::AM_SHOW_HIDE:
      if (IsWindowVisible(w)) HideDetails(w);
      else RequestMarketPicture(s.shownScrip < 0 ? 0 : s.shownScrip, 0);
      return 1;
    case WM_TIMER:
      if (wParam == kPictureGuardTimer) {
        // Window timers repeat until killed, so both are stopped at their first tick.
        KillTimer(w, kPictureGuardTimer);
        s.query.guard = false;
      } else if (wParam == kPictureWaitTimer) {
        KillTimer(w, kPictureWaitTimer);
        // The reply may have closed the query just before this tick, in which case there is no
        // failure to report.
        if (s.query.outstanding) QueryFailed();
      }
      return 1;
    case WM_SYSCOMMAND:
      if (wParam == kLargeFontCommand || wParam == kSmallFontCommand || wParam == kClassicViewCommand ||
          wParam == kAdvancedViewCommand) {
        SwitchView(static_cast<uint32_t>(wParam));
        return 1;
      }
      // Leaves the other system commands, such as moving or closing, to the default handling.
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kDetailsNameBox || LOWORD(wParam) == kDetailsCodeBox) {
        DetailsScripBoxNotified(w, LOWORD(wParam), HIWORD(wParam));
        return 1;
      }
      Command(w, LOWORD(wParam));
      return 1;
    case WM_CLOSE: HideDetails(w); return 1;
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam))
        m->itemHeight = m->CtlID == kDetailsBestFiveList ? 20 : 14;
      return 1;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam);
      if (!item) return 1;
      if (item->CtlID == kDetailsNameBox) DrawScripIdItem(*item);
      else if (item->CtlID == kDetailsCodeBox) DrawScripCodeItem(*item);
      if (item->CtlID != kDetailsBestFiveList) return 1;
      // An item id of all ones means that the list is empty and only its focus has to be drawn.
      if (item->itemID == 0xFFFFFFFFu) {
        DrawFocusOnBackground(*item, -1, Data(kind).advanced ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOW));
      } else if (item->itemAction & ODA_DRAWENTIRE) {
        const auto index = static_cast<int32_t>(static_cast<uint64_t>(item->itemData) >> 16);
        if (IsContractRecord(index)) DrawContractBestFiveRow(item, -2);
        else DrawBestFiveRow(item, -2);
      }
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORDLG: {
      const auto dc = reinterpret_cast<Hdc>(wParam);
      const auto control = static_cast<Hwnd>(lParam);
      if (dc && control && message != WM_CTLCOLORDLG) {
        const int id = GetDlgCtrlID(control);
        if ((id == kDetailsLowerCircuit && s.circuitRed[0]) || (id == kDetailsUpperCircuit && s.circuitRed[1]))
          SetTextColor(dc, kCircuitRed);
      }
      // The brush returned paints the background behind the control. It remains owned by the
      // shared state and must outlive the painting.
      return static_cast<intptr_t>(DetailsListingState(s.shownScrip) == 3 ? s.lightBrush : s.whiteBrush);
    }
    // A click anywhere in the window brings it to the front and gives it the focus.
    case WM_MOUSEACTIVATE:
      BringWindowToTop(w);
      SetFocus(w);
      return 0;
    case WM_DESTROY: Destroy(w, kind); return 0;
    default: return 0;
  }
}
