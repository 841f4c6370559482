/*
 * Changes the client id or client type of the trades selected in a dialog's list, one host request
 * at a time. StartFlow checks the input, BuildFlow copies the selected trades into a flow, and
 * SendNext sends the first one that may go. The answer returns as a window message to HandleReply,
 * which updates the trade or keeps the refusal text, steps the position and calls SendNext again
 * until no trade is left or a send fails. Both flows share one state object holding the counts,
 * new values, refusal texts and hooks.
 */
#include "workstation/trades/rectification/trades_rectification.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/window/beep.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "platform/kernel/named_mutex.h"
#include "workstation/orders/orderlog/order_log.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/field_checks.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/rectification/rectification_requests.h"
#include "workstation/trades/rectlog/trade_rect_log.h"

using namespace platform;

namespace {

// The trades window's controls.
constexpr int kList = 2998;
constexpr int kNewClient = 1750;
constexpr int kStatus = 1751;
constexpr int kScrip = 1753;
constexpr int kClient = 1754;
constexpr int kOrder = 1824;
constexpr int kSelectedCount = 1822;
constexpr int kSelectedLabel = 1823;
constexpr int kAssociated = 8002;
constexpr int kTypeCombo = 400;
constexpr WParam kReplyFailed = 1174;
// ClientType code of an OWN trade. One such trade in the selection is enough to bar a new client
// id.
constexpr uint16_t kOwn = 20;

// Sets defaults for showBox, beep and appendOrderLog. The other hooks stay unset until they are
// assigned elsewhere, which is why repaintTrade and refreshPositions are tested before they are
// called.
std::unique_ptr<TradesRectificationState> MakeState() {
  auto s = std::make_unique<TradesRectificationState>();
  s->showBox = [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
  s->beep = [] { MessageBeep(0xFFFFFFFF); };
  s->appendOrderLog = [](int32_t trade, int16_t event, std::string_view text) { AppendOrderLog(trade, event, 0, text); };
  return s;
}
// Builds the state on first use and returns the pointer itself, so that ResetTradesRectification
// can swap the whole object. The swap destroys the old state, so a reference from
// TradesRectification must not be kept across a reset.
std::unique_ptr<TradesRectificationState>& StatePointer() {
  static std::unique_ptr<TradesRectificationState> state = MakeState();
  return state;
}

TradesRectificationState& S() { return TradesRectification(); }
ListView List(Hwnd dialog) { return ListView(GetDlgItem(dialog, kList)); }
void Status(Hwnd dialog, std::string_view text) { SetDlgItemText(dialog, kStatus, text); }
void Beep() {
  if (S().beep) S().beep();
}
int Box(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  return S().showBox ? S().showBox(owner, text, caption, type) : 0;
}
void ClearNewClientField(Hwnd dialog) {
  SetDlgItemText(dialog, kNewClient, "");
  EnableWindow(GetDlgItem(dialog, kNewClient), false);
}
// The format must take exactly two ints, the selection count and then the submitted count, because
// snprintf gets those two arguments whatever the text says.
std::string Counts(const char* format) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, S().selectionCount, S().submitted);
  return buffer;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Tries the id as the trade holds it, then without its surrounding spaces, so padded and unpadded
// ids both find their record. Null means the scrip master has neither form.
const ScripMasterRecord* ScripOf(const TradeRecord& t) {
  int32_t i = FindScripById(TradeText(t.ScripId));
  if (i < 0) i = FindScripById(Trimmed(TradeText(t.ScripId)));
  return i < 0 ? nullptr : &ScripMaster().scripMaster[size_t(i)];
}

// Builds the form the order filter compares with: the order id directly followed by the Kind
// character, so id 1234 with Kind 'A' gives "1234A".
std::string OrderText(const TradeRecord& t) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%" PRId64 "%c", t.OrderId, t.Kind);
  return buffer;
}

RectificationFlow& FlowOf(bool clientType) { return clientType ? S().clientTypeFlow : S().clientIdFlow; }

// Resets the flow before the controls come back. With waiting false and no trades left, an answer
// that arrives later is dropped by HandleReply.
void EndFlow(Hwnd dialog, RectificationFlow& flow) {
  flow = RectificationFlow{};
  EnableRectificationControls(dialog, true);
}

// The selected rows and their trades; false after the failure box.
bool BuildFlow(Hwnd dialog, RectificationFlow& flow) {
  const ListView list = List(dialog);
  try {
    // The trades are copied once, at the start. HandleReply deselects rows as it goes, so walking
    // the live selection between answers would lose the place.
    flow.rows.clear();
    flow.trades.clear();
    for (int row = list.NextItem(-1, LVNI_SELECTED); row >= 0; row = list.NextItem(row, LVNI_SELECTED)) {
      flow.rows.push_back(row);
      flow.trades.push_back(int32_t(list.ItemData(row)));
    }
  } catch (const std::bad_alloc&) {
    Beep();
    EnableRectificationControls(dialog, true);
    Box(dialog, "1:Memory Allocation Failure", "Error code : 0", MB_OK);
    return false;
  }
  flow.position = 0;
  flow.waiting = false;
  return true;
}

// The reason a client type flow may not send the trade, "" when it may.
std::string_view ClientTypeRefusal(const TradeRecord& t) {
  if (t.ClientType == 20) return "Rectification disallowed for OWN";
  if (t.ClientType == 30) return "Rectification disallowed for CLIENT";
  if (t.ClientType == 40) return "Rectification disallowed for SPLCLI";
  return {};
}

// From the flow's position on, sends the first trade that may be sent. 1 sent,
// 0 none left, -1 the send failed (the box has been shown).
int SendNext(Hwnd dialog, bool clientType) {
  RectificationFlow& flow = FlowOf(clientType);
  for (; flow.position < int(flow.trades.size()); ++flow.position) {
    const int32_t index = flow.trades[size_t(flow.position)];
    const TradeRecord* t = TradeAt(index);
    // A trade that is gone or not allowed is skipped, not fatal: the loop steps on to the next
    // one. With trades {4, 9, 12} where 4 is a derivative, the user sees one box and 9 is sent,
    // leaving position at 1.
    if (!t) continue;
    if (clientType) {
      if (const std::string_view why = ClientTypeRefusal(*t); !why.empty()) {
        Box(dialog, why, "Error", MB_OK | MB_SYSTEMMODAL);
        continue;
      }
    }
    const ScripMasterRecord* scrip = ScripOf(*t);
    if (!scrip) {
      Box(dialog, "Scrip not present", "Error", MB_OK | MB_SYSTEMMODAL);
      continue;
    }
    // Segment 'X' would also fail the test below; it is checked first so that it gets its own
    // text.
    if (scrip->Segment == 'X') {
      Box(dialog, "Rectification disallowed for Currency Derivative Trades", "Error", MB_OK | MB_SYSTEMMODAL);
      continue;
    }
    if (scrip->Segment != 'E') {
      Box(dialog, "Rectification disallowed for Derivative Trades", "Error", MB_OK | MB_SYSTEMMODAL);
      continue;
    }
    // Set before the send, because HandleReply ignores an answer while waiting is false. A failed
    // send takes it back.
    flow.waiting = true;
    const int sent = clientType ? SendClientTypeRectification(index, S().chosenType, dialog)
                                : SendClientIdRectification(index, S().newClientId, dialog);
    if (sent) return 1;
    flow.waiting = false;
    return -1;
  }
  return 0;
}

// Records a refusal in RectMessageList; false when the list could be neither had nor grown.
bool RecordRefusal(int32_t tradeIndex, std::string_view message, std::string_view label) {
  TradesRectificationState& s = S();
  // An empty vector means that the list was not allocated or has been cleared, so it is allocated
  // here on demand.
  if (s.messages.empty() && !AllocRectMessageList(label)) return false;
  TradeRecord* t = TradeAt(tradeIndex);
  if (!t) return true;
  // A trade refused before reuses its entry, so repeated refusals of one trade overwrite the text
  // and do not grow the list.
  if (t->RectMessageIndex >= 0 && t->RectMessageIndex < s.messageCount) {
    SetTradeText(s.messages[size_t(t->RectMessageIndex)].message, message);
    return true;
  }
  // Catches a growth that failed at the end of an earlier call. It is tried again here, and
  // without room nothing is written.
  if (s.messageCount > s.messageLastIndex && !ExpandRectMessageList()) return false;
  RectMessageEntry& e = s.messages[size_t(s.messageCount)];
  e.tradeIndex = tradeIndex;
  SetTradeText(e.message, message);
  t->RectMessageIndex = int16_t(s.messageCount);
  ++s.messageCount;
  // Grows ahead of need. The tenth entry brings messageCount to 10, above messageLastIndex 9, so
  // the list goes to 20 entries and the last index to 19. The result can be ignored because this
  // entry is already stored and the next call checks the room again.
  if (s.messageCount > s.messageLastIndex) ExpandRectMessageList();
  return true;
}

// Applies an accepted answer to the trade under MutexToTradePrcs (the trade thread reads the book).
void ChangeTrade(int32_t index, bool clientType) {
  {
    // Held just for the change of the record. The inner block ends before the repaint and position
    // hooks run, so they are not called with this guard held.
    MutexGuard guard(HostLink().g_TradePocessingMutex, "g_TradePocessingMutex");
    TradeRecord* t = TradeAt(index);
    if (!t) return;
    if (clientType) {
      const ClientTypeRow& row = ClientTypeTable[size_t(S().chosenType)];
      const uint16_t present = t->ClientType;
      // Picks the column of the chosen row from the trade's present code: 90, 30, 20 and 40 take
      // BuyCode, the rest SellCode. ClientTypeRefusal has already held back 20, 30 and 40 at
      // sending, so among these four it is 90 that normally arrives here.
      const bool buy = present == 90 || present == 30 || present == 20 || present == 40;
      t->ClientType = uint16_t(buy ? row.BuyCode : row.SellCode);
      // A trade that becomes OWN also gets the client id "OWN", which replaces the former client's
      // id.
      if (t->ClientType == kOwn) SetTradeText(t->ClientId, "OWN");
    } else {
      SetTradeText(t->ClientId, Trimmed(S().newClientId));
    }
  }
  if (S().repaintTrade) S().repaintTrade(index);
  TradeRecord* t = TradeAt(index);
  if (t && ScripOf(*t)) {
    if (S().refreshPositions) S().refreshPositions(index);
    // Detaches an earlier refusal text, so TradeRectificationMessage returns "" for a trade that
    // has since been accepted.
    t->RectMessageIndex = -1;
    ++S().submitted;
  }
}

// Runs when SendNext finds no trade left after an answer. The entry fields are emptied for the
// client id flow alone, as the client type flow does not use them.
void FinishFlow(Hwnd dialog, bool clientType) {
  RectificationFlow& flow = FlowOf(clientType);
  EndFlow(dialog, flow);
  S().newClientId.clear();
  std::memset(RectificationRequests().RectOldClientId, 0, sizeof RectificationRequests().RectOldClientId);
  if (!clientType) {
    for (int id : {kNewClient, kScrip, kClient, kSelectedCount}) SetDlgItemText(dialog, id, "");
    ShowWindow(GetDlgItem(dialog, kSelectedCount), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kSelectedLabel), SW_HIDE);
  }
  // The counts differ when a trade was refused by the host or skipped by SendNext. Three selected
  // with one refused gives "Selected : 3 Submitted : 2 Please check"; when they agree, the status
  // text from HandleReply stays.
  if (S().selectionCount != S().submitted) Status(dialog, Counts("Selected : %d Submitted : %d Please check"));
}

// Checks run from cheap to costly, and the controls are disabled only after the first three pass.
// From there on, each early return has to enable them again, or the list and its buttons would
// stay dead.
void StartFlow(Hwnd dialog, bool clientType) {
  TradesRectificationState& s = S();
  Status(dialog, "");
  const ListView list = List(dialog);
  if (TradeCount() == 0) {
    Beep();
    Status(dialog, "No records present!");
    return;
  }
  if (list.SelectedCount() == 0) {
    Beep();
    Status(dialog, "No records selected!");
    return;
  }
  if (RectificationInFlight()) {
    Beep();
    Status(dialog, kRectificationBusyText);
    return;
  }
  EnableRectificationControls(dialog, false);
  RectificationFlow& flow = FlowOf(clientType);
  if (!clientType) {
    s.newClientId = GetDlgItemText(dialog, kNewClient).substr(0, 11);
    // EnableRectificationControls has just recomputed this field from the selection, so a disabled
    // field here means that an OWN trade is selected. The test therefore has to come after that
    // call.
    if (!IsWindowEnabled(GetDlgItem(dialog, kNewClient))) {
      Status(dialog, "Rectification disallowed for OWN");
      EnableRectificationControls(dialog, true);
      return;
    }
    std::string id;
    if (!ReadClientId(dialog, kNewClient, kStatus, id)) {
      EnableRectificationControls(dialog, true);
      SetFocus(GetDlgItem(dialog, kNewClient));
      SendDlgItemMessage(dialog, kNewClient, EM_SETSEL, 0, -1);
      return;
    }
    std::string resolved;
    // Zero lets the flow go on; any other result stops it without a status text from here.
    if (s.checkShortClient(dialog, id, resolved) != 0) {
      EnableRectificationControls(dialog, true);
      return;
    }
    // An empty resolved id keeps the id as read. The outcome is cut to 11 characters and shown in
    // the field, so the user sees what will be sent.
    s.newClientId = resolved.empty() ? id : resolved.substr(0, 11);
    SetDlgItemText(dialog, kNewClient, s.newClientId);
  } else {
    const LResult chosen = SendDlgItemMessage(dialog, kTypeCombo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is chosen. That, or an index past the table, falls back
    // to row 0, so ChangeTrade can index ClientTypeTable without a check of its own.
    s.chosenType = chosen >= 0 && chosen < LResult(ClientTypeTable.size()) ? int(chosen) : 0;
  }
  if (!BuildFlow(dialog, flow)) return;
  // Fixed for the whole flow, since HandleReply shrinks the list's own selection with each answer.
  s.selectionCount = int(flow.trades.size());
  s.submitted = 0;
  const int sent = SendNext(dialog, clientType);
  if (sent == 1) {
    Status(dialog, "");
    return;
  }
  // Reached when no trade could be sent (0) or the send failed (-1). Nothing is awaited then, so
  // the flow is dropped at once and the controls are enabled again.
  EndFlow(dialog, flow);
  if (sent == -1 && RectificationInFlight()) Status(dialog, kRectificationBusyText);
}

void HandleReply(Hwnd dialog, bool clientType, WParam wParam, const protocol::TradeRectificationReply* reply) {
  TradesRectificationState& s = S();
  RectificationFlow& flow = FlowOf(clientType);
  // Only the reply this window's request awaits.
  const RectificationSender mine = clientType ? RectificationSender::kClientType : RectificationSender::kClientId;
  // Ends the request before the waiting test below, so it is released even if the flow was dropped
  // in the meantime, and before SendNext starts another.
  if (RectificationRequests().inFlight == mine) EndRectificationRequest();
  if (!flow.waiting || flow.position >= int(flow.trades.size())) return;
  flow.waiting = false;
  const int32_t index = flow.trades[size_t(flow.position)];
  const int16_t refusedEvent = clientType ? kLogEventClientTypeRectifyFailed : kLogEventClientIdRectifyFailed;
  // A failed transfer ends the whole flow, and the trades after this one are not sent. A refusal
  // by the host, handled further down, concerns one trade and lets the flow go on.
  if (wParam == kReplyFailed || !reply) {
    Beep(), Beep(), Beep();
    if (!clientType) s.appendOrderLog(index, refusedEvent, "Operation Failed");
    s.newClientId.clear();
    EndFlow(dialog, flow);
    Status(dialog, "Operation Failed");
    return;
  }
  ForwardReplyToMessageScreen(2137, reply, int(sizeof *reply));
  // One byte longer than the 40 that are copied and zeroed first, so the text is terminated even
  // when the host fills its whole field.
  char message[41] = {};
  std::memcpy(message, reply->hostMessage, 40);
  if (reply->status == 0) {
    s.appendOrderLog(index, clientType ? kLogEventClientTypeRectified : kLogEventClientIdRectified, message);
    ChangeTrade(index, clientType);
  } else if (reply->status > 0) {
    Beep();
    const bool kept = RecordRefusal(index, message, clientType ? "Client Type Rectification" : "Client Rectification");
    s.appendOrderLog(index, refusedEvent, "Operation Failed");
    // Without room for the refusal text the flow stops here, before the row is deselected or the
    // next trade is sent.
    if (!kept) {
      EndFlow(dialog, flow);
      SetDlgItemText(dialog, kNewClient, "");
      return;
    }
  }
  const ListView list = List(dialog);
  // Looks the row up by trade index, not by the row number saved at the start, so the right row is
  // deselected even if the list order has changed since.
  const int row = list.FindItemByData(LParam(index));
  if (row >= 0) list.Select(row, false);
  Status(dialog, Counts("Selected : %d Submitted : %d"));
  // Must come before SendNext, which starts at position and would otherwise send the same trade
  // again.
  ++flow.position;
  const int sent = SendNext(dialog, clientType);
  if (sent == 1) return;
  if (sent == 0) {
    FinishFlow(dialog, clientType);
    return;
  }
  EndFlow(dialog, flow);
  s.newClientId.clear();
  Status(dialog, clientType ? "Client Type Rectification request not sent aborting the rest."
                            : "Client Rectification request not sent aborting the rest!");
}

}  // namespace

TradesRectificationState& TradesRectification() { return *StatePointer(); }
void ResetTradesRectification() { StatePointer() = MakeState(); }

// Starts an empty list of ten entries and drops old texts. Returns 1, or 0 after a box if memory
// ran out. The count and last index are set after the allocation, so a failure leaves them as they
// were.
int AllocRectMessageList(std::string_view label) {
  TradesRectificationState& s = S();
  try {
    s.messages.assign(10, RectMessageEntry{-1, {}});
  } catch (const std::bad_alloc&) {
    Box(0, std::string(label) + " : Memory Allocation Failure", "Error", MB_OK | MB_ICONERROR);
    return 0;
  }
  s.messageCount = 0;
  s.messageLastIndex = 9;
  return 1;
}

int ExpandRectMessageList() {
  TradesRectificationState& s = S();
  // The limit counts entries, not bytes. With 10 entries and a limit of 15, growing to 20 is
  // refused and the list stays as it is.
  if (s.messages.size() + 10 > s.messageLimit) {
    Box(0, "ClientRectification : Memory Expansion Failure", "Error", MB_OK | MB_ICONERROR);
    return 0;
  }
  s.messages.resize(s.messages.size() + 10, RectMessageEntry{-1, {}});
  s.messageLastIndex += 10;
  return 1;
}

std::string TradeRectificationMessage(int32_t tradeIndex) {
  const TradeRecord* t = TradeAt(tradeIndex);
  const TradesRectificationState& s = S();
  // The upper bound matters after a close: messageCount is then 0, so an index still held by a
  // trade yields "" and does not read a cleared list.
  if (!t || t->RectMessageIndex < 0 || t->RectMessageIndex >= s.messageCount) return {};
  return std::string(TradeText(s.messages[size_t(t->RectMessageIndex)].message));
}

void OpenTradesRectification() {
  AllocTradeRectLog();
  TradeRectLog().count = 0;
  AllocRectMessageList("Client Rectification");
}

// The CSV and the log files are written before FreeTradeRectLog, which gives up the records they
// are made from. Both flows are reset too, so an answer that is still under way finds nothing
// waiting.
void CloseTradesRectification() {
  TradesRectificationState& s = S();
  s.messages.clear();
  s.messageCount = 0;
  s.messageLastIndex = -1;
  s.clientIdFlow = RectificationFlow{};
  s.clientTypeFlow = RectificationFlow{};
  SaveTradeRectCsv();
  WriteTradeRectLogs();
  FreeTradeRectLog();
}

void EnableRectificationControls(Hwnd dialog, bool enable) {
  for (int id : {kList, kRectSelect, kScrip, kClient, kRectDeselectAll}) EnableWindow(GetDlgItem(dialog, id), enable);
  // Called for disabling as well as enabling: the new client field follows the selection and not
  // the enable argument. StartFlow relies on this to detect an OWN trade.
  UpdateRectifyClientIdField(dialog);
}

void UpdateRectifyClientIdField(Hwnd dialog) {
  const ListView list = List(dialog);
  for (int row = list.NextItem(-1, LVNI_SELECTED); row >= 0; row = list.NextItem(row, LVNI_SELECTED)) {
    const TradeRecord* t = TradeAt(int32_t(list.ItemData(row)));
    if (t && t->ClientType == kOwn) {
      ClearNewClientField(dialog);
      return;
    }
  }
  EnableWindow(GetDlgItem(dialog, kNewClient), true);
}

// Selects the spread order trades that share the given trade's order id, among trade indexes 0 to
// count - 1. Returns 1 if one of them is OWN, even when it has no row in the list, so the caller
// knows to bar the client id field.
int SelectAssociatedTrades(Hwnd dialog, int32_t tradeIndex, int32_t count) {
  const TradeRecord* t = TradeAt(tradeIndex);
  if (!t) return 0;
  const ListView list = List(dialog);
  int own = 0;
  for (int32_t k = 0; k < count; ++k) {
    const TradeRecord* other = TradeAt(k);
    if (!other || !IsSpreadOrderTrade(other->TradeFlags) || other->OrderId != t->OrderId) continue;
    const int row = list.FindItemByData(LParam(k));
    if (row >= 0) list.Select(row, true);
    if (other->ClientType == kOwn) own = 1;
  }
  return own;
}

// Selects the rows that meet all the filters filled in, or the whole list when none is. Rows
// already selected stay selected, so repeated searches add up until DeselectAllTrades.
void SelectTrades(Hwnd dialog) {
  std::string scrip = GetDlgItemText(dialog, kScrip).substr(0, 39);
  std::string client = GetDlgItemText(dialog, kClient).substr(0, 11);
  const std::string order = GetDlgItemText(dialog, kOrder).substr(0, 20);
  Status(dialog, "");
  // Stays true until an OWN trade is found; after that the new client field is already cleared and
  // disabled, and is not touched again.
  bool flag = true;
  const bool byScrip = !Trimmed(scrip).empty();
  const bool byClient = !Trimmed(client).empty();
  const bool byOrder = !order.empty();
  const ListView list = List(dialog);
  const auto showCount = [&] {
    ShowWindow(GetDlgItem(dialog, kSelectedCount), SW_SHOW);
    ShowWindow(GetDlgItem(dialog, kSelectedLabel), SW_SHOW);
    SetDlgItemInt(dialog, kSelectedCount, uint32_t(list.SelectedCount()), false);
    SetFocus(GetDlgItem(dialog, kRectSelect));
  };
  if (byScrip) {
    scrip.erase(0, scrip.find_first_not_of(' '));
    // Brings the typed id to a fixed 39 characters: "ABC" becomes "ABC" and 36 spaces. The lookups
    // and the row test below try both this padded form and the trimmed one.
    scrip.resize(39, ' ');
    if (FindScripById(scrip) < 0 && FindScripById(Trimmed(scrip)) < 0 &&
        FindScripByDisplayName(ScripMaster(), scrip) < 0) {
      Beep();
      SetFocus(GetDlgItem(dialog, kScrip));
      Status(dialog, "Selection : Invalid ScripId entered");
      return;
    }
  }
  if (byClient) client.erase(0, client.find_first_not_of(' '));
  if (!byScrip && !byClient && !byOrder) {
    list.Select(-1, true);
    for (int row = 0; row < list.ItemCount(); ++row) {
      const TradeRecord* t = TradeAt(int32_t(list.ItemData(row)));
      if (t && t->ClientType == kOwn) {
        ClearNewClientField(dialog);
        break;
      }
    }
    showCount();
    return;
  }
  const int rows = list.ItemCount();
  for (int row = 0; row < rows; ++row) {
    const int32_t index = int32_t(list.ItemData(row));
    const TradeRecord* t = TradeAt(index);
    if (!t) continue;
    if (byScrip) {
      bool match = TradeText(t->ScripId) == scrip || Trimmed(TradeText(t->ScripId)) == Trimmed(scrip);
      if (!match) {
        if (const ScripMasterRecord* m = ScripOf(*t)) {
          const std::string_view name = Trimmed(TradeText(m->DisplayName));
          // A display name matches when the padded text begins with it. Empty names are ruled out
          // first, since an empty prefix would match any text.
          match = !name.empty() && std::string_view(scrip).substr(0, name.size()) == name;
        }
      }
      if (!match) continue;
    }
    if (byClient && TradeText(t->ClientId) != client) continue;
    if (byOrder && OrderText(*t) != order) continue;
    list.Select(row, true);
    // A scrip search can hit one leg of a spread. The other trades of its order are selected as
    // well, though they may be in another scrip and would not pass the filter themselves.
    if (byScrip && IsSpreadTrade(t->TradeFlags) && SelectAssociatedTrades(dialog, index, rows)) {
      ClearNewClientField(dialog);
      flag = false;
    }
    if (flag && t->ClientType == kOwn) {
      ClearNewClientField(dialog);
      flag = false;
    }
  }
  showCount();
}

void DeselectAllTrades(Hwnd dialog) {
  List(dialog).Select(-1, false);
  for (int id : {kScrip, kClient, kStatus, kOrder, kSelectedCount, kAssociated}) SetDlgItemText(dialog, id, "");
  ShowWindow(GetDlgItem(dialog, kSelectedCount), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, kSelectedLabel), SW_HIDE);
  EnableWindow(GetDlgItem(dialog, kNewClient), true);
  SetFocus(GetDlgItem(dialog, kRectDeselectAll));
}

// Returns nullopt for what it does not handle, so the caller can go on with the message. Focus
// notices from the three filter fields are caught before the switch and select the field's text,
// ready to be typed over.
std::optional<intptr_t> TradesRectificationMessage(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) == EN_SETFOCUS && (id == kScrip || id == kClient || id == kOrder)) {
        SendDlgItemMessage(dialog, id, EM_SETSEL, 0, -1);
        return 1;
      }
      switch (id) {
        case kRectSelect: SelectTrades(dialog); return 1;
        case kRectDeselectAll: DeselectAllTrades(dialog); return 1;
        case kRectClientIdCommand: StartFlow(dialog, false); return 1;
        case kRectClientTypeCommand: StartFlow(dialog, true); return 1;
        case kRectBatchUpload: S().openBatchWindow(HostLink().mainWindow); return 1;
        default: return std::nullopt;
      }
    }
    case kRectClientIdReply:
    case kRectClientTypeReply:
      // Both answers share one handler, and the message number tells which flow they belong to.
      // lParam carries the reply's address; null is handled there as a failed operation.
      HandleReply(dialog, message == kRectClientTypeReply, wParam,
                  reinterpret_cast<const protocol::TradeRectificationReply*>(lParam));
      return 1;
    default: return std::nullopt;
  }
}
