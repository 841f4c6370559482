/*
 * Runs the trade feed dialog: it checks the entry, connects to the back office, sends the stored
 * trades and follows the store as new ones arrive. Start leads through ConnectTradeFeedSocket to a
 * posted kConnected message, on which TakeConnection makes the first pass with SendTradeFeed.
 * Later passes come from FeedNewAdminTrades or the retry timer and resume where the last one
 * stopped. All of it shares the one TradeFeedState, on the window's thread. Stop, a close by the
 * peer or a failed send go through CloseFeedSocket, which drops whatever was unsent.
 */
#include "workstation/admin/tradefeed/trade_feed_window.h"

#include <cstdio>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"
#include "platform/window/controls/fields.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/admin/trades/admin_trade_view.h"
#include "workstation/admin/tradefeed/trade_feed_checks.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kPositionName = "ONLINETRADEFEED";
constexpr uint32_t kConnected = 0x8000 + 3776;  // the connect worker's outcome (wParam: its attempt)
constexpr std::string_view kClosedText = "Connection closed by BackOffice s/w";
constexpr std::string_view kSendFailedText = "Sending to BackOffice s/w failed: Feed Stopped";
constexpr int kInputs[] = {kTradeFeedAddress, kTradeFeedPort,        kTradeFeedHour,    kTradeFeedMinute,
                           kTradeFeedSecond,  kTradeFeedDerivatives, kTradeFeedCurrency};

TradeFeedServices DefaultServices() {
  TradeFeedServices v;
  v.mainWindow = [] { return Hwnd{0}; };
  v.adminTradesWindow = [] { return Hwnd{0}; };
  v.scrip = [](AdminTradeRecord&, TradeFeedScrip&) { return false; };
  v.context = [] { return TradeFeedContext{}; };
  v.showBox = [](Hwnd, std::string_view, std::string_view, uint32_t) { return IDOK; };
  v.beep = [] {};
  v.log = [](const std::string&) {};
  return v;
}

// Made on first use. The pointer itself is returned by reference so that ResetTradeFeed can swap
// in a new state.
std::unique_ptr<TradeFeedState>& Pointer() {
  static auto state = [] {
    auto s = std::make_unique<TradeFeedState>();
    s->services = DefaultServices();
    return s;
  }();
  return state;
}

// Yields 0 once the window is destroyed, so the helpers below then do nothing.
Hwnd Window() {
  const Hwnd w = TradeFeed().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}

void Reply(std::string_view text) {
  if (const Hwnd w = Window()) SetDlgItemText(w, kTradeFeedReplyLine, text);
}

void EnableItem(int id, bool on) {
  if (const Hwnd w = Window()) EnableWindow(GetDlgItem(w, id), on);
}

void Focus(int id) {
  if (const Hwnd w = Window()) SetFocus(GetDlgItem(w, id));
}

void EnableInputs(bool on) {
  for (int id : kInputs) EnableItem(id, on);
}

void SetCaption(std::string_view caption) {
  if (const Hwnd w = Window()) SetWindowText(w, caption);
}

// Ends a connect under way as well as an open connection. Clearing `connecting` makes
// TakeConnection ignore an outcome already posted, and the unsent rest must go because a new
// connection has to begin with a whole packet. `running` is left to the caller.
void CloseFeedSocket() {
  TradeFeedState& s = TradeFeed();
  s.connection.Cancel();
  s.connecting = 0;
  if (s.socket != INVALID_SOCKET) CloseSocket(s.socket);
  s.socket = INVALID_SOCKET;
  s.unsent.clear();
  if (const Hwnd w = Window()) KillTimer(w, kTradeFeedRetryTimer);
}

// The stopped window: the inputs and "&Start Feed" again, the focus on the address.
void ShowStopped() {
  // The inputs are enabled before the focus moves, since a disabled control cannot take it. The
  // reply line is left alone, so the reason for the stop stays readable.
  EnableItem(kTradeFeedStopButton, false);
  EnableItem(kTradeFeedStartButton, true);
  EnableInputs(true);
  SetCaption(kTradeFeedCaption);
  Focus(kTradeFeedAddress);
}

// The back office closed the connection, or a send failed: the feed ends with a box.
void EndFeed(std::string_view text) {
  // The feed is fully stopped before the box appears, so messages handled while the box is up find
  // no socket and `running` false. Start stays disabled until the box is gone.
  TradeFeedState& s = TradeFeed();
  s.running = false;
  CloseFeedSocket();
  s.services.log("trade feed stopped: " + std::string(text));
  Reply(text);
  EnableItem(kTradeFeedStopButton, false);
  s.services.showBox(s.services.mainWindow(), text, "ERROR", MB_OK | MB_ICONSTOP);
  ShowStopped();
}

// Waiting counts as running, so new trades may also push the feed on. Setting a timer with the
// same id replaces the old one, so repeated calls do not pile up.
void StartRetryTimer() {
  TradeFeedState& s = TradeFeed();
  s.running = true;
  if (const Hwnd w = Window())
    if (!SetTimer(w, kTradeFeedRetryTimer, kTradeFeedRetryMs, nullptr)) s.services.log("trade feed: timer 1 could not be set");
}

// kWaits covers two cases that callers tell apart by `unsent`: empty when no byte went, otherwise
// holding the rest.
enum class Sent { kWhole, kWaits, kFailed };

// Sends `bytes` on the feed socket: whole, or the rest kept for the retry, or failed.
Sent SendBytes(const char* bytes, size_t length) {
  TradeFeedState& s = TradeFeed();
  const int sent = Send(s.socket, bytes, int(length));
  if (sent == SOCKET_ERROR) {
    const int error = LastSocketError();
    // No byte was taken, so `unsent` stays empty and the caller must offer the same bytes again.
    if (error == WSAEWOULDBLOCK) return Sent::kWaits;
    s.services.log("trade feed: send failed: " + SocketErrorName(error));
    return Sent::kFailed;
  }
  if (size_t(sent) < length) {
    // If 300 of 1,000 bytes went, the last 700 are kept. They must go out before anything else, or
    // the peer would lose the packet boundaries.
    s.unsent.assign(bytes + sent, length - size_t(sent));
    return Sent::kWaits;
  }
  return Sent::kWhole;
}

void ShowFedCount() {
  char text[64];
  std::snprintf(text, sizeof text, "Total Trades Feeded = %ld", long(TradeFeed().fed));
  Reply(text);
}

// Connected: SO_LINGER off-at-once, the close notice, and the first pass.
void TakeConnection(uint64_t attempt) {
  TradeFeedState& s = TradeFeed();
  // An outcome posted before a cancel can still be in the queue. Its number then differs from
  // `connecting`, which is 0 or belongs to a later attempt.
  if (attempt != s.connecting) return;
  int error = 0;
  const Socket socket = s.connection.Take(attempt, error);
  s.connecting = 0;
  if (socket == INVALID_SOCKET) {
    s.services.log("trade feed: the connect failed: " + SocketErrorName(error));
    Reply("Connection Failed");
    ShowStopped();
    return;
  }
  s.socket = socket;
  // With a linger time of zero, closing discards unsent data and resets the connection instead of
  // waiting for delivery.
  if (SetLinger(socket, true, 0) != 0) s.services.log("trade feed: SO_LINGER not set");
  // On Winsock this call also makes the socket non-blocking, which the WSAEWOULDBLOCK case in
  // SendBytes relies on. Only the close is asked for, so room to write is found by the retry
  // timer.
  if (AsyncSelect(socket, Window(), ipc::AM_TRADEFEED_SOCKET, FD_CLOSE) != 0) {
    s.services.log("trade feed: the close notice could not be asked for: " + SocketErrorName(LastSocketError()));
    CloseFeedSocket();
    Reply("Connection Failed");
    ShowStopped();
    return;
  }
  EnableItem(kTradeFeedStopButton, true);
  Reply("Connection Established.");
  SetCaption(kTradeFeedStartedCaption);
  EnableInputs(false);
  Focus(kTradeFeedStopButton);
  // Comes last because a failed send ends the feed in here, and the controls set above would
  // otherwise overwrite the stopped window.
  SendTradeFeed(0);
}

// Hiding does not stop the feed; the socket, the timer and the counts stay as they are.
void Hide(Hwnd window) {
  ShowWindow(window, SW_HIDE);
  const Hwnd view = TradeFeed().services.adminTradesWindow();
  if (view && IsWindowVisible(view)) SetFocus(view);
}

bool Initialise(Hwnd dialog) {
  TradeFeedState& s = TradeFeed();
  // Stored before anything else because the helpers reach the dialog through this field.
  s.window = dialog;
  s.running = false;
  // Five characters hold the highest port, 65535; each time field takes two.
  SendMessage(GetDlgItem(dialog, kTradeFeedPort), EM_LIMITTEXT, 5, 0);
  for (int id : {kTradeFeedHour, kTradeFeedMinute, kTradeFeedSecond}) SendMessage(GetDlgItem(dialog, id), EM_LIMITTEXT, 2, 0);
  EnableWindow(GetDlgItem(dialog, kTradeFeedStopButton), false);
  RestoreWindowPosition(kPositionName, dialog);
  CheckDlgButton(dialog, kTradeFeedDerivatives, BST_UNCHECKED);
  CheckDlgButton(dialog, kTradeFeedCurrency, BST_UNCHECKED);
  return true;
}

intptr_t TradeFeedDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) return Initialise(dialog) ? 1 : 0;
  return TradeFeedMessage(dialog, message, wParam, lParam) ? 1 : 0;
}

}  // namespace

// ES_NUMBER stops typed letters but not pasted ones, so the entry checks still test for digits.
// Stop begins disabled, as there is nothing to stop yet.
const DialogTemplate ONLINETRADEFEED{
    "ONLINETRADEFEED",
    kTradeFeedCaption,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 232, 126},
    DialogFont{"System", 10},
    {dlg::LText("IP Address", -1, {8, 10, 60, 10}),
     dlg::Control("", kTradeFeedAddress, WC_IPADDRESS, WS_BORDER | WS_TABSTOP, {72, 8, 100, 13}),
     dlg::LText("Port", -1, {8, 28, 60, 10}),
     dlg::EditText(kTradeFeedPort, {72, 26, 40, 13}, ES_NUMBER),
     dlg::LText("Start Time (HH:MM:SS)", -1, {8, 46, 80, 10}),
     dlg::EditText(kTradeFeedHour, {92, 44, 20, 13}, ES_NUMBER),
     dlg::EditText(kTradeFeedMinute, {116, 44, 20, 13}, ES_NUMBER),
     dlg::EditText(kTradeFeedSecond, {140, 44, 20, 13}, ES_NUMBER),
     dlg::CheckBox("&Derivative Trades", kTradeFeedDerivatives, {8, 64, 90, 12}),
     dlg::CheckBox("&Currency Trades", kTradeFeedCurrency, {104, 64, 90, 12}),
     dlg::DefPushButton("&Start Feed", kTradeFeedStartButton, {40, 84, 60, 14}),
     dlg::Disabled(dlg::PushButton("S&top Feed", kTradeFeedStopButton, {120, 84, 60, 14})),
     dlg::LText("", kTradeFeedReplyLine, {8, 106, 216, 12}, SS_SUNKEN)}};

TradeFeedState& TradeFeed() { return *Pointer(); }

void ResetTradeFeed() {
  // Must run on the old state, which owns the socket and the connect attempt, before that state is
  // replaced.
  CloseFeedSocket();
  auto fresh = std::make_unique<TradeFeedState>();
  fresh->services = DefaultServices();
  Pointer() = std::move(fresh);
}

Hwnd CreateTradeFeedWindow(Hwnd owner) {
  // A living window is returned as it is, whatever `owner` says, so there is one feed window at a
  // time.
  if (const Hwnd w = Window()) return w;
  return CreateDialog(ONLINETRADEFEED, owner, TradeFeedDlgProc);
}

void OpenTradeFeedWindow() {
  TradeFeedState& s = TradeFeed();
  Hwnd w = Window();
  if (!w) w = CreateTradeFeedWindow(s.services.mainWindow());
  if (!w) return;
  // The fields are blanked only when a hidden window reopens with nothing going on. During a feed
  // or a connect they keep showing the values in use.
  if (!IsWindowVisible(w) && !s.running && s.connecting == 0 && s.socket == INVALID_SOCKET) {
    IpAddressControl(GetDlgItem(w, kTradeFeedAddress)).Clear();
    SetDlgItemText(w, kTradeFeedPort, "");
    SetDlgItemText(w, kTradeFeedReplyLine, "");
    for (int id : {kTradeFeedHour, kTradeFeedMinute, kTradeFeedSecond}) SetDlgItemText(w, id, "00");
    CheckDlgButton(w, kTradeFeedDerivatives, BST_UNCHECKED);
    CheckDlgButton(w, kTradeFeedCurrency, BST_UNCHECKED);
  }
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  SetFocus(w);
}

// True means only that a connect has begun; its success or failure comes later through
// TakeConnection.
bool StartOnlineTradeFeed() {
  TradeFeedState& s = TradeFeed();
  const Hwnd w = Window();
  if (!w) return false;
  // Disabled first, so a second press cannot start another attempt; a failed check enables it
  // again.
  EnableItem(kTradeFeedStartButton, false);
  s.running = false;
  TradeFeedEntry entry;
  IpAddressControl(GetDlgItem(w, kTradeFeedAddress)).Get(&entry.address);
  entry.port = GetDlgItemText(w, kTradeFeedPort);
  entry.hour = GetDlgItemText(w, kTradeFeedHour);
  entry.minute = GetDlgItemText(w, kTradeFeedMinute);
  entry.second = GetDlgItemText(w, kTradeFeedSecond);
  const TradeFeedCheck check = CheckTradeFeedEntry(entry);
  if (!check.ok) {
    s.services.beep();
    Reply(check.text);
    EnableItem(kTradeFeedStartButton, true);
    Focus(check.field);
    return false;
  }
  // The filter is fixed here for the whole feed, and the inputs are disabled below, so the boxes
  // keep matching what is sent.
  s.filter.startSeconds = check.start.StartSeconds();
  s.filter.derivatives = IsDlgButtonChecked(w, kTradeFeedDerivatives) == BST_CHECKED;
  s.filter.currency = IsDlgButtonChecked(w, kTradeFeedCurrency) == BST_CHECKED;
  Reply("Connecting Please Wait......... ");
  EnableInputs(false);
  EnableItem(kTradeFeedStopButton, true);  // gives the connect up
  if (!ConnectTradeFeedSocket(check.start)) {
    s.services.log("trade feed: no worker for the connect");
    Reply("Connection Failed");
    ShowStopped();
    return false;
  }
  return true;
}

bool ConnectTradeFeedSocket(const TradeFeedStart& start) {
  TradeFeedState& s = TradeFeed();
  // The attempt's number marks the connect as under way; 0 means there is no window or no worker.
  s.connecting = Window() ? s.connection.Begin({start.address, start.port}, Window(), kConnected) : 0;
  return s.connecting != 0;
}

void SendTradeFeed(int from) {
  TradeFeedState& s = TradeFeed();
  if (s.socket == INVALID_SOCKET) return;
  if (from == 0) {
    // Zeroing both counts puts the feed back at the first stored trade; any other `from` carries
    // on behind the trades already counted.
    s.fed = s.passedOver = 0;
    s.unsent.clear();
  }
  if (!s.unsent.empty()) {
    // Moved to a local because SendBytes may write a new rest into `unsent` while it still reads
    // from these bytes.
    const std::string rest = std::move(s.unsent);
    s.unsent.clear();
    const Sent sent = SendBytes(rest.data(), rest.size());
    if (sent == Sent::kFailed) return EndFeed(kSendFailedText);
    if (sent == Sent::kWaits) {
      if (s.unsent.empty()) s.unsent = rest;  // nothing of it went
      return StartRetryTimer();
    }
  }
  std::vector<AdminTradeRecord>& store = AdminTradeView().store;
  const TradeFeedContext context = s.services.context();
  const TradeFeedScripLookup lookup = [&s](AdminTradeRecord& trade, TradeFeedScrip& scrip) {
    return s.services.scrip(trade, scrip);
  };
  // The store's size is read anew on each round, and the loop leaves early when the socket is full
  // or a send fails.
  while (s.Next() < store.size()) {
    const TradeFeedBatch batch = BuildTradeFeedPacket(store, s.Next(), s.filter, context, lookup);
    const Sent sent = SendBytes(reinterpret_cast<const char*>(&batch.packet), sizeof batch.packet);
    if (sent == Sent::kFailed) return EndFeed(kSendFailedText);
    // The counts have not moved, so the next pass builds this packet from the same trades.
    if (sent == Sent::kWaits && s.unsent.empty()) return StartRetryTimer();  // the packet again from its start
    // A partly sent packet counts as fed already: its rest is in `unsent`, and building it again
    // would send its trades twice.
    s.fed += batch.fed;
    s.passedOver += batch.passedOver;
    ShowFedCount();
    if (sent == Sent::kWaits) return StartRetryTimer();  // its rest first, next time
  }
  // Caught up with the store: from now on FeedNewAdminTrades may send, and the retry timer has
  // nothing left to do.
  s.running = true;
  if (const Hwnd w = Window()) KillTimer(w, kTradeFeedRetryTimer);
}

void FeedNewAdminTrades() {
  // Before the first pass has run there is nothing to do, because that pass reads the whole store
  // and picks up trades added meanwhile.
  if (TradeFeed().running) SendTradeFeed(1);
}

// Works during a connect too, where CloseFeedSocket cancels the attempt. No box is shown, as the
// user asked for the stop.
void StopTradeFeed() {
  TradeFeedState& s = TradeFeed();
  EnableItem(kTradeFeedStopButton, false);
  s.running = false;
  CloseFeedSocket();
  Reply("OnLine Trade Feed has Stopped");
  ShowStopped();
}

bool TradeFeedMessage(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  TradeFeedState& s = TradeFeed();
  switch (message) {
    case kConnected:
      TakeConnection(uint64_t(wParam));
      return true;
    case ipc::AM_TRADEFEED_SOCKET:
      // A notice of a socket closed since is no longer the feed's.
      if (s.socket != INVALID_SOCKET && Socket(wParam) == s.socket && (SelectEvent(lParam) & FD_CLOSE)) EndFeed(kClosedText);
      return true;
    case WM_TIMER:
      if (wParam == kTradeFeedRetryTimer) SendTradeFeed(1);
      return true;
    case WM_COMMAND:
      switch (int(LOWORD(wParam))) {
        case kTradeFeedStartButton: StartOnlineTradeFeed(); return true;
        case kTradeFeedStopButton: StopTradeFeed(); return true;
        case IDCANCEL:
          // The focus is passed on while the window is still visible, before it is hidden.
          if (IsWindowVisible(window)) FocusVisibleWindowBelow(window);
          ShowWindow(window, SW_HIDE);
          return true;
        default: return false;
      }
    // Handled by hiding, so the dialog is not destroyed and the feed goes on behind it.
    case WM_CLOSE: Hide(window); return true;
    case WM_DESTROY:
      s.running = false;
      CloseFeedSocket();
      SaveWindowPosition(kPositionName, window);
      // Cleared only if the state still points to this window, so another window's handle is not
      // lost.
      if (s.window == window) s.window = 0;
      return true;
    default: return false;
  }
}
