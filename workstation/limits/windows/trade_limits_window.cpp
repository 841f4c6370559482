/*
 * Runs the modeless dialog that shows a trader's limits by segment and downloads collateral
 * figures. Messages enter at TradeLimitDlgProc, whose handlers share one TradeLimitsWindowState
 * and reach much of the workstation through its replaceable services. Refresh takes one of two
 * paths by role: an administrator's download comes back as a reply, pages of entries and an end
 * notice whose count is checked, while a trader's request gets a single reply with four figures.
 * Closing only hides the window; destroying it clears the stored handle, after which a new one can
 * be created.
 */
#include "workstation/limits/windows/trade_limits_window.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <tuple>
#include <cstdio>
#include <memory>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/ums_queue.h"
#include "platform/window/beep.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/capital_info.h"
#include "protocol/byte_reader.h"
#include "protocol/transaction_codes.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/member/capital_amounts.h"
#include "workstation/limits/member/capital_requests.h"
#include "workstation/limits/member/cm_limit_table.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// A wParam with this value means that the request failed, whatever lParam holds; both reply
// handlers test it before touching the reply.
constexpr uint32_t kReplyFailed = 1174;
constexpr int kCapitalReplyBytes = 52;
constexpr int kCapitalEndBytes = 12;
// The smaller of the largest notice and one queue message. It bounds the reader in
// ShowTradeLimitCollateral, so entries beyond it are neither read nor counted.
constexpr size_t kReceivedNoticeBytes = std::min(protocol::kCapitalInfoNoticeMaxBytes, size_t(ipc::kUmsMessageSize));

// Builds a state whose services call the real workstation. Tests and other modules replace single
// members afterwards, so code here should go through Services() instead of calling those functions
// directly.
std::unique_ptr<TradeLimitsWindowState> MakeTradeLimitsState() {
  auto s = std::make_unique<TradeLimitsWindowState>();
  TradeLimitsServices& v = s->services;
  v.showBox = [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
  v.checkToolbarButton = CheckToolbarButton;
  v.enableToolbarButton = EnableToolbarButton;
  v.memberId = [] { return HostLink().memberId; };
  v.traderId = [] { return HostLink().traderId; };
  v.userType = [] { return int(HostLink().userCategory); };
  // This and the details window and row services are neutral defaults: they answer false or do
  // nothing until someone installs a real function.
  v.clearingMemberLogon = [] { return false; };
  v.fileDialogOpen = platform::FileDialogShown;
  v.detailsWindowShown = [] { return false; };
  v.hideDetailsWindow = [] {};
  v.mainWindow = [] { return HostLink().mainWindow; };
  v.sendCapitalInfoQuery = SendCapitalInfoQuery;
  v.setCapitalInfoRequester = SetCapitalInfoRequester;
  v.clearCmLimitRows = [] {};
  // Signals the workspace load acknowledgement. The end notice and both outcomes of the exposure
  // request call it, so a failed request signals too.
  v.markWindowReady = [] { HostLink().workspaceLoadAck.Set(); };
  // The result is a slot number; SendCapitalExposureRequest takes a negative one as "no slot
  // free".
  v.sendHostRequest = [](const void* message, int length, Hwnd replyWindow) {
    return SendHostRequest(message, length, 0, replyWindow);
  };
  v.subTraderId = [] { return Logon().subTraderId; };
  return s;
}

// Built on first use and held by pointer so that a reset can swap the whole object. References
// taken before a reset are dangling after it.
std::unique_ptr<TradeLimitsWindowState>& TradeLimitsStatePointer() {
  static std::unique_ptr<TradeLimitsWindowState> state = MakeTradeLimitsState();
  return state;
}

TradeLimitsServices& Services() { return TradeLimitsWindow().services; }

// Read-only and right-aligned: the values are written by code, never typed by the user.
DialogItem Field(int id, DlgRect r) { return dlg::EditText(id, r, ES_READONLY | ES_RIGHT | WS_BORDER); }

// One segment group: six fields in two columns and the quantity boxes.
void AddSegment(std::vector<DialogItem>& items, std::string_view title, int top, const TradeLimitSegmentFields& f,
                bool withGroupBox) {
  // Positions count from top. The box is 62 units high and the callers step by 66 (22, 88, 154),
  // which leaves a gap of 4 between groups; a taller group needs a larger step.
  items.push_back(dlg::GroupBox(title, -1, {6, top, 308, 62}));
  items.push_back(dlg::LText("Gross Buy", -1, {12, top + 12, 60, 10}));
  items.push_back(Field(f.grossBuy, {74, top + 10, 70, 12}));
  items.push_back(dlg::LText("Gross Sell", -1, {160, top + 12, 60, 10}));
  items.push_back(Field(f.grossSell, {236, top + 10, 70, 12}));
  items.push_back(dlg::LText("Total Net Value", -1, {12, top + 27, 60, 10}));
  items.push_back(Field(f.netValue, {74, top + 25, 70, 12}));
  items.push_back(dlg::LText("Current NetValue", -1, {160, top + 27, 70, 10}));
  items.push_back(Field(f.currentNetValue, {236, top + 25, 70, 12}));
  items.push_back(dlg::LText("Net Qty Limit (Appl on each Scrip)", -1, {12, top + 43, 120, 10}));
  items.push_back(dlg::LText("B:", -1, {134, top + 43, 10, 10}));
  items.push_back(Field(f.buyQty, {146, top + 41, 50, 12}));
  items.push_back(dlg::LText("S:", -1, {200, top + 43, 10, 10}));
  items.push_back(Field(f.sellQty, {212, top + 41, 50, 12}));
  // Hidden, but still a real control: ShowTradeLimits sets its check mark from the scrip limit
  // flag.
  items.push_back(dlg::Hidden(dlg::CheckBox("Unrestricted Qty Limit", f.unrestrictedQty, {12, top + 54, 90, 8})));
  // kUnrestrictedGroupBox is one id for the whole dialog, so just one segment may create it;
  // equity does.
  if (withGroupBox)
    items.push_back(dlg::Disabled(dlg::CheckBox("Unrestricted Group Limit", kUnrestrictedGroupBox, {200, top + 54, 100, 8})));
}

std::vector<DialogItem> TradeLimitItems() {
  std::vector<DialogItem> items = {
      dlg::LText("Member Id. :", -1, {12, 8, 50, 10}),
      Field(kTradeLimitMemberField, {64, 6, 60, 12}),
      dlg::LText("Trader Id. :", -1, {160, 8, 50, 10}),
      Field(kTradeLimitTraderField, {212, 6, 60, 12}),
  };
  AddSegment(items, "Equity", 22, kEquityFields, true);
  AddSegment(items, "Derivative", 88, kDerivativeFields, false);
  AddSegment(items, "Currency", 154, kCurrencyFields, false);
  // The collateral group and the alert text: written, shown to nobody.
  for (const auto& [label, id, x] : {std::tuple{"Tot Equity", kEquityAllocatedField, 6},
                                     std::tuple{"Avlbl Equity", kEquityAvailableField, 84},
                                     std::tuple{"Tot Derv", kOtherAllocatedField, 162},
                                     std::tuple{"Avlbl Derv", kOtherAvailableField, 240}}) {
    // Hidden controls keep their ids, so SetDlgItemText and GetDlgItemText work on them as on
    // visible ones.
    items.push_back(dlg::Hidden(dlg::LText(label, -1, {x, 220, 30, 10})));
    items.push_back(dlg::Hidden(Field(id, {x + 32, 218, 44, 12})));
  }
  items.push_back(dlg::Hidden(dlg::LText("VAR Capital :", -1, {6, 232, 50, 10})));
  items.push_back(dlg::Hidden(dlg::EditText(kTradeLimitAlertField, {60, 232, 250, 10}, ES_READONLY)));
  items.push_back(dlg::PushButton("&Advanced", kAdvancedButton, {30, 222, 56, 14}, WS_TABSTOP));
  items.push_back(dlg::PushButton("&ShowAll", kShowAllButton, {98, 222, 56, 14}, WS_TABSTOP));
  items.push_back(dlg::PushButton("&Refresh", kRefreshButton, {166, 222, 56, 14}, WS_TABSTOP));
  items.push_back(dlg::DefPushButton("&Close", kTradeLimitCloseButton, {234, 222, 56, 14}, WS_TABSTOP));
  return items;
}

// User type 5 with trader id 0. IsTradeLimitsAdministrator accepts trader 0 too, so the button
// handlers must test this first or such a user would be treated as an administrator.
bool TraderFiveZero() {
  TradeLimitsServices& v = Services();
  return v.userType() == 5 && v.traderId() == 0;
}

// Does nothing while no window exists, so callers need not check the handle.
void SetField(int id, std::string_view text) {
  if (const Hwnd w = TradeLimitsWindow().window) SetDlgItemText(w, id, text);
}

void EnableControl(int id, bool enable) {
  if (const Hwnd w = TradeLimitsWindow().window) EnableWindow(GetDlgItem(w, id), enable);
}

// The requester is set and the counter cleared before the query goes out, so that the pages are
// counted from zero. Refresh is then off; a matching end notice or a refused reply turns it on
// again.
void StartCapitalDownload(Hwnd dialog) {
  TradeLimitsWindowState& s = TradeLimitsWindow();
  s.services.setCapitalInfoRequester(1);
  s.receivedEntries = 0;
  s.services.sendCapitalInfoQuery();
  EnableWindow(GetDlgItem(dialog, kRefreshButton), false);
}

// Shows the box itself and returns true when closing must stop; a caller then returns without
// hiding anything.
bool RefusedForFileDialog(Hwnd dialog) {
  TradeLimitsServices& v = Services();
  if (!v.fileDialogOpen()) return false;
  v.showBox(dialog, kCloseUnderFileDialogText, "Error", MB_OK | MB_ICONSTOP);
  return true;
}

// Hides the dialog without destroying it, so its handle, fields and position survive until the
// next show. The main window is told only if there is one; a zero handle skips the message.
void HideAndCloseFamily(Hwnd dialog) {
  TradeLimitsServices& v = Services();
  ShowWindow(dialog, SW_HIDE);
  v.checkToolbarButton(kTradeLimitsToolbarButton, false);
  v.enableToolbarButton(kTradeLimitsToolbarButton, true);
  v.hideDetailsWindow();
  if (const Hwnd main = v.mainWindow()) SendMessage(main, ipc::kMainCloseWindows, 0, 7);
}

// A toggle on the current visibility. Each show refills the fields, so limits changed while the
// window was hidden appear then; for an administrator each show also starts a new download. Hiding
// can be refused, and in that case nothing changes.
void ShowOrHideTradeLimits(Hwnd dialog) {
  TradeLimitsServices& v = Services();
  if (!IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_SHOW);
    BringWindowToTop(dialog);
    v.checkToolbarButton(kTradeLimitsToolbarButton, true);
    ShowTradeLimits();
    v.enableToolbarButton(kTradeLimitsToolbarButton, true);
    if (IsTradeLimitsAdministrator()) StartCapitalDownload(dialog);
  } else {
    if (RefusedForFileDialog(dialog)) return;
    HideAndCloseFamily(dialog);
    return;
  }
  SetFocus(dialog);
}

// The collateral figures of one notice page.
void ShowTradeLimitCollateral(const uint8_t* page, size_t length) {
  protocol::ByteReader reader(std::span(page, length));
  protocol::CapitalInfoNoticeHeader header{};
  // A page too short for its header changes no field and adds nothing to the count.
  if (!reader.ReadRecord(header)) return;
  TradeLimitsWindowState& s = TradeLimitsWindow();
  const bool clearing = s.services.clearingMemberLogon();
  const bool admin = IsTradeLimitsAdministrator();
  // The count comes from the host: never more entries than the page holds.
  const int count = std::min<int>(header.entryCount, protocol::kCapitalInfoEntriesPerPage);
  for (int i = 0; i < count; ++i) {
    protocol::CapitalInfoEntry e{};
    // Ends the loop when the bytes run out before the announced count does.
    if (!reader.ReadRecord(e)) break;
    // Segment '1' fills the equity pair for every role. Any other segment fills the second pair,
    // either for an administrator or, on a clearing member logon, for the member's own entries. If
    // a pair comes up twice, the later entry overwrites the earlier.
    if (e.segment == '1') {
      SetField(kEquityAllocatedField, CollateralAmountText(e.allocated));
      SetField(kEquityAvailableField, CollateralAmountText(e.available));
    } else if ((clearing && IsOwnCapitalEntry(e.memberKind)) || (!clearing && admin)) {
      SetField(kOtherAllocatedField, CollateralAmountText(e.allocated));
      SetField(kOtherAvailableField, CollateralAmountText(e.available));
    }
    // Counts entries that were read, including those that filled no field, because OnCapitalEnd
    // compares this total with the host's count over all pages.
    ++s.receivedEntries;
  }
}

// The capital download this window asked ends with a failed or refused reply
// or with its end notice: "CM Limits" may ask again from then on.
void CapitalDownloadOver() { CapitalRequests().requestInProgress = false; }

// Handles the first answer to the capital query. Status 0 changes nothing in the window, since the
// figures follow in pages and the download is still running; a nonzero status ends it and puts the
// host's text in the alert field.
void OnCapitalReply(Hwnd dialog, WParam wParam, const uint8_t* reply) {
  if (wParam == kReplyFailed || reply == nullptr) {
    CapitalDownloadOver();
    return;
  }
  ForwardReplyToMessageScreen(protocol::kCapitalInfoCode, reply, kCapitalReplyBytes);
  protocol::CapitalReply r{};
  // Copied into a local record because the message pointer carries no promise of alignment.
  std::memcpy(&r, reply, sizeof r);
  if (r.status != 0) {
    CapitalDownloadOver();
    // The text may fill its array without a terminating null, so the length is bounded by the
    // array size.
    SetDlgItemText(dialog, kTradeLimitAlertField, std::string(r.errorText, strnlen(r.errorText, sizeof r.errorText)));
    EnableWindow(GetDlgItem(dialog, kRefreshButton), true);
  }
}

// Closes the download by comparing the host's count with the entries received. If the pages
// brought 2 and the notice says 3, the mismatch box appears; if both say 2, Refresh comes back
// without a box. A count of 0 has its own box and clears the limit rows.
void OnCapitalEnd(Hwnd dialog, const uint8_t* message) {
  TradeLimitsWindowState& s = TradeLimitsWindow();
  if (message == nullptr) return;
  ForwardReplyToMessageScreen(protocol::kCapitalInfoEndCode, message, kCapitalEndBytes);
  protocol::CapitalInfoEnd end{};
  std::memcpy(&end, message, sizeof end);
  if (end.count >= 1) {
    if (end.count != s.receivedEntries) {
      s.services.showBox(dialog, "Mismatch in downloaded and received No. of records for Collateral Limits", "ERROR!",
                         MB_OK);
      s.receivedEntries = 0;
    } else {
      EnableWindow(GetDlgItem(dialog, kRefreshButton), true);
    }
  } else if (end.count == 0) {
    s.services.showBox(dialog, "No Record Present", "ERROR!", MB_OK);
    s.services.clearCmLimitRows();
  }
  // These closing steps run whatever the count was, so a mismatch also releases the requester and
  // the in-progress flag.
  s.services.setCapitalInfoRequester(0);
  CapitalDownloadOver();
  s.services.markWindowReady();
}

// The last figure starts at offset 48 and its slot is 12 bytes wide, which makes 60.
constexpr int kCapitalExposureReplyBytes = 60;
constexpr int kCapitalExposureButtons[] = {kAdvancedButton, kShowAllButton, kRefreshButton};

// The reply to CapitalExposureRequest: the four figures into the collateral
// fields, or the failure said in a box; the window's buttons back either way.
void OnCapitalExposureReply(Hwnd dialog, WParam wParam, const uint8_t* reply) {
  TradeLimitsWindowState& s = TradeLimitsWindow();
  const bool admin = IsTradeLimitsAdministrator();
  // Shared by the failure and the reply path, so that neither can leave the toolbar button off.
  // Advanced and ShowAll are handled separately, as ShowAll depends on the role.
  auto buttonsBack = [&] {
    // A trader's "&Refresh" is the request's own button: it comes back too.
    EnableWindow(GetDlgItem(dialog, kRefreshButton), true);
    s.services.enableToolbarButton(kTradeLimitsToolbarButton, true);
    SetFocus(GetDlgItem(dialog, kRefreshButton));
  };
  // Has to come first: on this path reply may be null, and the code below reads from it.
  if (wParam == kReplyFailed || reply == nullptr) {
    for (int i = 0; i < 3; ++i) MessageBeep(0xFFFFFFFFu);
    s.services.showBox(dialog, "Query For Cap.Ad,Gr.Exp. Download Failed", "!Host Error!", MB_OK | MB_ICONSTOP);
    EnableWindow(GetDlgItem(dialog, kAdvancedButton), true);
    // ShowAll returns only for an administrator, and only while the details window is not shown.
    if (admin && !s.services.detailsWindowShown()) EnableWindow(GetDlgItem(dialog, kShowAllButton), true);
    buttonsBack();
    s.services.markWindowReady();
    return;
  }
  // Forwarded before the status is looked at, so a refused reply reaches the message screen too.
  ForwardReplyToMessageScreen(protocol::code::kCapitalExposure, reply, kCapitalExposureReplyBytes);
  if (admin && !s.services.detailsWindowShown()) EnableWindow(GetDlgItem(dialog, kShowAllButton), true);
  EnableWindow(GetDlgItem(dialog, kAdvancedButton), true);
  int16_t status = 0;
  // The status is 16 bits wide and sits right after the four-byte code.
  std::memcpy(&status, reply + 4, sizeof status);
  if (status == 0) {
    const std::pair<int, size_t> figures[] = {{kOtherAllocatedField, 12}, {kOtherAvailableField, 24},
                                              {kEquityAllocatedField, 36}, {kEquityAvailableField, 48}};
    for (const auto& [id, at] : figures) {
      const char* text = reinterpret_cast<const char*>(reply + at);
      // Each slot is 12 bytes and at most 11 are taken, so an unterminated figure cannot run into
      // the next one. "   12.50L" ends after 9 characters.
      SetDlgItemText(dialog, id, std::string(text, strnlen(text, 11)));
    }
  } else {
    for (int i = 0; i < 3; ++i) MessageBeep(0xFFFFFFFFu);
    s.services.showBox(dialog, "Error in Cap.Ad,Gr.Exp.Reply", "!Reply Error!", MB_OK | MB_ICONSTOP);
  }
  buttonsBack();
  s.services.markWindowReady();
}

// The role is checked here although the button is disabled for traders, because a WM_COMMAND can
// arrive without a click. For an administrator the hook does all the work, including closing on a
// second press.
void OnShowAll(Hwnd dialog) {
  if (TraderFiveZero()) return;
  TradeLimitsWindowState& s = TradeLimitsWindow();
  if (!IsTradeLimitsAdministrator()) {
    s.services.showBox(dialog, "Only Admin is allowed to view \n the limits of all Traders", "NARV-Trader Limits",
                       MB_OK | MB_ICONINFORMATION);
    SetFocus(GetDlgItem(dialog, kShowAllButton));
    return;
  }
  s.hooks.showAll(dialog);
}

// The checks run from role to limits: administrators are told that there are no scrip limits, a
// trader exempt from group limits is told so, and only then does the hook open the trader's own
// group limits.
void OnAdvanced(Hwnd dialog) {
  if (TraderFiveZero()) return;
  TradeLimitsWindowState& s = TradeLimitsWindow();
  if (IsTradeLimitsAdministrator()) {
    s.services.showBox(s.services.mainWindow(), "No ScripWise limits for Admin", "Trader Limits Message",
                       MB_OK | MB_ICONINFORMATION);
    SetFocus(dialog);
    return;
  }
  // The same flag that ticks the group box in ShowTradeLimits, read afresh at each press.
  if (Limits().State().groupLimitExempt == 'Y') {
    s.services.showBox(dialog,
                       "You Have Unrestricted Gross Groupwise Value Limit. \nThis limit is not applicable for you",
                       "Trader Limits Message", MB_OK | MB_ICONINFORMATION);
    SetFocus(dialog);
    return;
  }
  s.hooks.showOwnGroupLimits(dialog);
}

void OnCommand(Hwnd dialog, int id) {
  switch (id) {
    case kShowAllButton: OnShowAll(dialog); return;
    case kAdvancedButton: OnAdvanced(dialog); return;
    case kRefreshButton:
      // An administrator's figures come from the capital information
      // download; a trader asks for its own capital adequacy and exposure.
      if (IsTradeLimitsAdministrator()) StartCapitalDownload(dialog);
      else SendCapitalExposureRequest();
      return;
    case kTradeLimitCloseButton:
      // This path calls HideAndCloseFamily directly, so it has to make the file dialog check that
      // ShowOrHideTradeLimits makes on the other paths.
      if (RefusedForFileDialog(dialog)) return;
      HideAndCloseFamily(dialog);
      return;
    case IDCANCEL:
      if (!IsWindowVisible(dialog)) return;
      // Focus moves on before the close, while this window is still visible and the one below it
      // can be found from it. WM_CLOSE then goes through ShowOrHideTradeLimits.
      FocusVisibleWindowBelow(dialog);
      SendMessage(dialog, WM_CLOSE, 0, 0);
      return;
    default:
      return;
  }
}

void SetUp(Hwnd dialog) {
  TradeLimitsWindowState& s = TradeLimitsWindow();
  // Stored during WM_INITDIALOG, before CreateDialog returns, so helpers that use the stored
  // handle already work from here on.
  s.window = dialog;
  TrimSystemMenu(dialog);
  if (!IsTradeLimitsAdministrator()) EnableWindow(GetDlgItem(dialog, kShowAllButton), false);
  // For this user both handlers return at once, so the buttons are taken away altogether.
  if (TraderFiveZero()) {
    ShowWindow(GetDlgItem(dialog, kShowAllButton), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kAdvancedButton), SW_HIDE);
  }
  // These boxes only mirror the limits, so the user must not be able to change them.
  for (int id : {kEquityFields.unrestrictedQty, kDerivativeFields.unrestrictedQty, kCurrencyFields.unrestrictedQty})
    EnableWindow(GetDlgItem(dialog, id), false);
  // Uses the same name as the save in WM_DESTROY; changing one alone would lose the stored
  // position.
  RestoreWindowPosition(kTradeLimitPositionName, dialog);
}

}  // namespace

// Without WS_VISIBLE in the style the dialog starts hidden and the first AM_SHOW_HIDE shows it.
// The currency group ends at 154 + 62 = 216, and the buttons run from 222 to 236 within the height
// of 242.
const DialogTemplate TRADELIMIT{"TRADELIMIT",
                                "Trade Limits",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                DlgRect{0, 0, 320, 242},
                                DialogFont{},
                                TradeLimitItems()};

TradeLimitsWindowState& TradeLimitsWindow() { return *TradeLimitsStatePointer(); }
// Discards the stored handle with everything else, so destroy an open window first. Services and
// hooks that were replaced return to their defaults.
void ResetTradeLimitsWindow() { TradeLimitsStatePointer() = MakeTradeLimitsState(); }

// Trader ids 0 and 200 count as administrators. The id is read on each call, so the answer follows
// the current logon.
bool IsTradeLimitsAdministrator() {
  const int32_t trader = Services().traderId();
  return trader == 0 || trader == 200;
}

// Turns paise into rupees and then lakhs: 12'345'000 paise are 123'450 rupees, or 1.2345 lakhs,
// printed as "1.23". Exactly zero gives "0", while a tiny amount such as 1 paisa gives "0.00".
std::string CurrentNetValueText(double tradedNetValuePaise) {
  const double rupees = tradedNetValuePaise / 100.0;
  if (rupees == 0) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", rupees / 100000.0);
  return text;
}

// Only -1 becomes a blank; 0 is a real limit and prints as "0".
std::string NetValueLimitText(int32_t lakhs) { return lakhs == -1 ? " " : std::to_string(lakhs); }

void ShowTradeLimits() {
  TradeLimitsWindowState& s = TradeLimitsWindow();
  const Hwnd w = s.window;
  if (!w) return;
  SetDlgItemText(w, kTradeLimitMemberField, std::to_string(s.services.memberId()));
  SetDlgItemText(w, kTradeLimitTraderField, std::to_string(s.services.traderId()));
  // For an administrator of user type 0 only the two ids are written; the segment fields keep what
  // they had.
  if (s.services.userType() == 0 && IsTradeLimitsAdministrator()) return;
  const TraderLimitState limits = Limits().State();
  const TraderRights rights = Limits().Rights();
  // The pointers refer to the local copy in limits, so they are valid only within this function.
  const std::pair<const SegmentLimitState*, const TradeLimitSegmentFields*> segments[] = {
      {&limits.equity, &kEquityFields}, {&limits.derivatives, &kDerivativeFields}, {&limits.currency, &kCurrencyFields}};
  for (const auto& [g, f] : segments) {
    SetDlgItemText(w, f->grossBuy, std::to_string(g->grossBuyLimitLakhs));
    SetDlgItemText(w, f->grossSell, std::to_string(g->grossSellLimitLakhs));
    SetDlgItemText(w, f->netValue, NetValueLimitText(g->netValueLimitLakhs));
    SetDlgItemText(w, f->currentNetValue, CurrentNetValueText(g->tradedNetValue));
  }
  if (rights.unrestrictedTrading == 'Y') {
    CheckDlgButton(w, kEquityFields.unrestrictedQty, BST_UNCHECKED);
    CheckDlgButton(w, kUnrestrictedGroupBox, BST_UNCHECKED);
  }
  // The flag replaces both quantities with "NoLimit" in all three segments and ticks their boxes;
  // otherwise each segment prints its default buy and sell quantities.
  const bool noScripLimits = limits.noScripLimits == 'Y';
  for (const auto& [g, f] : segments) {
    SetDlgItemText(w, f->buyQty, noScripLimits ? "NoLimit" : std::to_string(g->defaultBuyQtyLimit));
    SetDlgItemText(w, f->sellQty, noScripLimits ? "NoLimit" : std::to_string(g->defaultSellQtyLimit));
    CheckDlgButton(w, f->unrestrictedQty, noScripLimits ? BST_CHECKED : BST_UNCHECKED);
  }
  CheckDlgButton(w, kUnrestrictedGroupBox, limits.groupLimitExempt == 'Y' ? BST_CHECKED : BST_UNCHECKED);
}

// ShowAll follows along only for an administrator with no details window shown. In other cases it
// is left as it is, so enabling the rest does not switch it on for a trader.
void EnableTradeLimitsButtons(bool enable) {
  for (int id : {kRefreshButton, kTradeLimitCloseButton, kAdvancedButton}) EnableControl(id, enable);
  if (IsTradeLimitsAdministrator() && !Services().detailsWindowShown()) EnableControl(kShowAllButton, enable);
}

// Eight bytes: the code, then a word with the sub-trader id in its upper half. Sub-trader 7 gives
// 0x00070000, stored lowest byte first as 00 00 07 00, so the id ends up in bytes 6 and 7.
std::array<uint8_t, 8> BuildCapitalExposureRequest(uint16_t subTraderId) {
  std::array<uint8_t, 8> request{};
  const int32_t code = protocol::code::kCapitalExposure;
  const uint32_t word = uint32_t(subTraderId) << 16;
  std::memcpy(request.data(), &code, sizeof code);
  std::memcpy(request.data() + 4, &word, sizeof word);
  return request;
}

// Returns 1 once the request has a slot, and 0 without a window or a free slot. The buttons go off
// before sending, which prevents a second request while one is pending, and OnCapitalExposureReply
// turns them on again.
int SendCapitalExposureRequest() {
  TradeLimitsWindowState& s = TradeLimitsWindow();
  const Hwnd w = s.window;
  if (!w) return 0;
  for (int id : kCapitalExposureButtons) EnableWindow(GetDlgItem(w, id), false);
  s.services.enableToolbarButton(kTradeLimitsToolbarButton, false);
  const std::array<uint8_t, 8> request = BuildCapitalExposureRequest(s.services.subTraderId());
  if (s.services.sendHostRequest(request.data(), int(request.size()), w) >= 0) return 1;
  s.services.showBox(w, " All Slots Full ! Cannot Send Request", "ERROR", MB_OK);
  // No reply will come for a request that got no slot, so the buttons are restored here, with
  // ShowAll again left off for a trader.
  for (int id : kCapitalExposureButtons)
    if (id != kShowAllButton || IsTradeLimitsAdministrator()) EnableWindow(GetDlgItem(w, id), true);
  s.services.enableToolbarButton(kTradeLimitsToolbarButton, true);
  return 0;
}

// Kept apart from the window state, so ResetTradeLimitsWindow does not touch these hooks.
OrderWindowButtonHooks& OrderWindowButtons() {
  static OrderWindowButtonHooks hooks;
  return hooks;
}

// Calls the three hooks without testing them, so each must be callable by then.
void EnableOrderWindowButtons(bool enable) {
  OrderWindowButtonHooks& h = OrderWindowButtons();
  h.enableOrderEntryButtons(enable);
  h.enablePendingOrderButtons(enable);
  h.enableBatchLoadControls(enable);
}

// Returns 1 for messages it has dealt with and 0 to leave the rest to default handling. In the
// host messages lParam carries a pointer to the data, which the handlers use only during the call.
intptr_t TradeLimitDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetUp(dialog);
      return 1;
    case ipc::AM_SHOW_HIDE:
      ShowOrHideTradeLimits(dialog);
      return 1;
    case WM_CLOSE:
      // The visibility test matters because the function called is a toggle: closing a hidden
      // window would otherwise show it.
      if (IsWindowVisible(dialog)) ShowOrHideTradeLimits(dialog);
      return 1;
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wParam));
      return 1;
    case 2139:
      OnCapitalReply(dialog, wParam, reinterpret_cast<const uint8_t*>(lParam));
      return 1;
    case 2153:
      if (lParam) {
        // A notice reaches the window in one queue entry: nothing past it is read or forwarded.
        ForwardReplyToMessageScreen(protocol::kCapitalInfoCode, reinterpret_cast<const void*>(lParam),
                                    int(kReceivedNoticeBytes));
        ShowTradeLimitCollateral(reinterpret_cast<const uint8_t*>(lParam), kReceivedNoticeBytes);
      }
      return 1;
    case 2154:
      OnCapitalEnd(dialog, reinterpret_cast<const uint8_t*>(lParam));
      return 1;
    case 1984:
      OnCapitalExposureReply(dialog, wParam, reinterpret_cast<const uint8_t*>(lParam));
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      return 0;
    case WM_DESTROY:
      // The position is saved while the window still exists. Clearing the handle afterwards makes
      // SetField, EnableControl and ShowTradeLimits do nothing until a new window is created.
      SaveWindowPosition(kTradeLimitPositionName, dialog);
      TradeLimitsWindow().window = 0;
      return 0;
    default:
      return 0;
  }
}

// Returns the existing window if there is one, so repeated calls neither create a second dialog
// nor use the new parent argument.
Hwnd CreateTradeLimitWindow(Hwnd mainWindow) {
  TradeLimitsWindowState& s = TradeLimitsWindow();
  if (!s.window) s.window = CreateDialog(TRADELIMIT, mainWindow, TradeLimitDlgProc);
  return s.window;
}
