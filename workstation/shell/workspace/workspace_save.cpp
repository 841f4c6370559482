// SaveWorkspace: the shown windows and the keep choices of the order windows
// into the trader's workspace file. The file is written beside its place and
// renamed over it, so a save that fails keeps the last good workspace.
#include <filesystem>
#include <string>

#include "platform/files/atomic_rewrite.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/workspace/workspace.h"

namespace {

using platform::Hwnd;

// A zero or stale handle is ruled out before visibility is asked, and a window that exists but is
// hidden counts as not shown.
bool Shown(Hwnd window) { return window != 0 && platform::IsWindow(window) && platform::IsWindowVisible(window); }
bool Shown(std::string_view templateName) { return Shown(WorkspaceWindow(templateName)); }

// Keeps a third box state as its own value, so that FormatWorkspaceFile can write 'U' for it
// beside 'Y' for 1 and 'N' for 0. A closed window reads as unticked.
int Ticked(Hwnd window, int box) {
  if (window == 0) return 0;
  const uint32_t state = platform::IsDlgButtonChecked(window, box);
  return state == platform::BST_CHECKED ? 1 : state == 0 ? 0 : static_cast<int>(state);
}

// A combo box with no row selected answers CB_GETCURSEL with a negative value. That becomes 0
// here, so "nothing selected" is saved just like the first row.
int32_t Selection(Hwnd window, int combo) {
  if (window == 0) return 0;
  const auto row = static_cast<int32_t>(platform::SendDlgItemMessage(window, combo, platform::CB_GETCURSEL, 0, 0));
  return row < 0 ? 0 : row;
}

// A closed window gives an empty text, which FormatWorkspaceFile writes as "-1". Longer input is
// cut to `max` characters.
std::string Text(Hwnd window, int id, size_t max) {
  if (window == 0) return {};
  std::string text = platform::GetDlgItemText(window, id);
  return text.substr(0, max);
}

void TakeFlag(WorkspaceOption& o, Hwnd window, int box) { o.ticked = Ticked(window, box); }
void TakeNumber(WorkspaceOption& o, Hwnd window, int box, int combo) {
  o.ticked = Ticked(window, box);
  o.number = Selection(window, combo);
}
void TakeText(WorkspaceOption& o, Hwnd window, int box, int edit, size_t max) {
  o.ticked = Ticked(window, box);
  o.text = Text(window, edit, max);
}
// The ticks come from the window but the values from `kept`, so the saved client fields must be
// brought up to date before this is called.
void TakeKept(WorkspaceOption& client, WorkspaceOption& type, Hwnd window, int clientBox, int typeBox,
              const SavedClientFields& kept) {
  client.ticked = Ticked(window, clientBox);
  client.text = kept.shortClient.substr(0, kOrderClientTextMax);
  type.ticked = Ticked(window, typeBox);
  type.number = kept.clientTypeRow;
}

// The order entry's options. Its kept client fields hold the segments not on
// show; the one on show is stored by switching away from it and back.
void TakeOrderEntryOptions(WorkspaceTables& t) {
  // The two flags below are taken even when the entry is closed, since a zero handle reads as
  // unticked.
  const Hwnd entry = WorkspaceWindow("ORDERENTRY");
  auto& o = t.options;
  TakeFlag(o[kOptOE5L], entry, 1747);
  TakeFlag(o[kOptOERevQty], entry, 1999);
  // With the entry closed, the client options keep what ResetWorkspaceOptions gave them: unticked,
  // text "0", number 0.
  if (entry == 0) return;
  // Remembered before the switching below, which moves the entry to another segment. It also tells
  // which segment to go back to.
  const int segment = Selection(entry, kOrderEntrySegmentCombo);
  // Each case moves to a segment other than the one on show, because leaving a segment is what
  // stores its fields. With debt on show, equity is restored, which puts the debt fields into the
  // saved clients. Currency falls to the default and needs the extra step after the switch.
  switch (segment) {
    case kSegmentEquity: RestoreDerivativeOrderClient(entry); break;
    case kSegmentDerivative: RestoreDebtOrderClient(entry); break;
    case kSegmentDebt: RestoreEquityOrderClient(entry); break;
    default: RestoreCurrencyOrderClient(entry); break;
  }
  // Switching from currency to currency stores nothing: equity then takes its place.
  if (segment == kSegmentCurrency) RestoreEquityOrderClient(entry);
  // Read after the switch, when the segment that was on show has its current fields here as well.
  const auto& kept = OrderEntryFields().savedClients;
  TakeKept(o[kOptOEClient], o[kOptOEInstID], entry, kOrderEntryKeepEquityClientBox,
           kOrderEntryKeepEquityClientTypeBox, kept[kSegmentEquity]);
  TakeKept(o[kOptFOOEClient], o[kOptFOOEInstID], entry, kOrderEntryKeepDerivativeClientBox,
           kOrderEntryKeepDerivativeClientTypeBox, kept[kSegmentDerivative]);
  TakeKept(o[kOptDEBTOEClient], o[kOptDEBTOEInstID], entry, kOrderEntryKeepDebtClientBox,
           kOrderEntryKeepDebtClientTypeBox, kept[kSegmentDebt]);
  TakeKept(o[kOptCURROEClient], o[kOptCURROEInstID], entry, kOrderEntryKeepCurrencyClientBox,
           kOrderEntryKeepCurrencyClientTypeBox, kept[kSegmentCurrency]);
  // Puts the trader's own segment back on show, so that saving does not leave the order entry on a
  // different one.
  RestoreOrderClientOfSegment(entry, segment);
}

// The checked item of the time and sale window's system menu among `items`: 1, 2, 3; 0 for none.
int32_t MarkedItem(std::initializer_list<uint32_t> items) {
  // Returns the position in `items`, not the command number: with 8094 checked among 8093, 8094,
  // 8095 the result is 2. TimeAndSaleRestoreCommands turns such positions back into commands, so
  // the order of the lists must agree with it.
  const Hwnd window = WorkspaceWindow("TNSALES");
  if (window == 0) return 0;
  // Passing false fetches the menu as it stands. True would reset it to the default system menu
  // and lose the check marks read here.
  const platform::HMenu menu = platform::GetSystemMenu(window, false);
  int32_t position = 1;
  for (uint32_t item : items) {
    if (platform::GetMenuState(menu, item, platform::MF_BYCOMMAND) & platform::MF_CHECKED) return position;
    ++position;
  }
  return 0;
}

// Maps a table position to the window template that stands for it. The names in the table are
// those written to the file and often differ from the template: entry kWsNews is "NEWS" in the
// file but "LIST1" on screen. Some entries also depend on the session's role.
char ShownFlag(size_t entry) {
  const bool adminTerminal = IsSessionAdminTerminal();
  const bool category0Trader = IsSessionCategory0Trader();
  const SessionState& s = Session();
  switch (entry) {
    case kWsTouchline: return Shown("TOUCHLINE") ? '1' : '0';
    case kWsStopLoss: return Shown("NEWSTOPLOSS") ? '1' : '0';
    // Either form of order entry sets the flag, as `||` binds tighter than the conditional.
    case kWsOrderEntry: return Shown("ORDERENTRY") || Shown("FASTORDERENTRY") ? '1' : '0';
    case kWsPendingOrders: return Shown(adminTerminal ? "ADMINORDDEL" : "PENDINGORDERS") ? '1' : '0';
    case kWsScripProfile: return Shown("NEWSCRIPPROFILE") ? '1' : '0';
    case kWsOrderEntrySettings: return Shown("FASTOECONFIG") ? '1' : '0';
    case kWsTimeAndSale: return Shown("TNSALES") ? '1' : '0';
    case kWsAdminDeliveries:
      // For other sessions the flag is '0' even if such a window is visible.
      return (adminTerminal || (s.userCategory == 5 && HostLink().traderId == 0)) && Shown("ADMINDELV") ? '1' : '0';
    case kWsClearingEntry: return Shown("CHENTRY") ? '1' : '0';
    case kWsClearingView: return Shown("SDEPCHVIEW") ? '1' : '0';
    case kWsNews: return Shown("LIST1") ? '1' : '0';
    case kWsIndexDetails: return Shown("INDEX") ? '1' : '0';
    case kWsBatchOffer: return Shown("AUCBATCHENTRY") ? '1' : '0';
    case kWsPendingOffers: return Shown("PENDAUCOFF") ? '1' : '0';
    case kWs6A7AView:
      // The category 0 test comes first, so it decides when both roles hold.
      return Shown(category0Trader ? "ENTRY6A7A" : adminTerminal ? "6A7AADMIN" : "SIXSEVEN") ? '1' : '0';
    case kWsTrades: return Shown(IsSessionAdministrator() ? "ADMINTRADES" : "TRADESINFO") ? '1' : '0';
    case kWsOpenPosition: return Shown("OPENPOSITION") ? '1' : '0';
    case kWsCollateral: return Shown("MEMBERINFO") ? '1' : '0';
    case kWsAuctionTrade: return Shown("AUCTIONTRADE") ? '1' : '0';
    case kWsChangePassword: return Shown("PASSWORDCHANGE") ? '1' : '0';
    // For the remaining entries the table name is also the template name, as with "BATLOAD". The
    // table must therefore have been reset first, because names read from a file keep their
    // brackets.
    default: return Shown(Workspace().tables.windows[entry].name) ? '1' : '0';
  }
}

// The options read with entry `entry`, before its pair is written.
void TakeOptionsOf(size_t entry, WorkspaceTables& t) {
  // A case may run with its window closed. The Take helpers then store unticked, row 0 or an empty
  // text, so no case needs its own check.
  auto& o = t.options;
  switch (entry) {
    case kWsBatchLoad: {
      const Hwnd w = WorkspaceWindow("BATLOAD");
      TakeNumber(o[kOptBatOEInstID], w, 316, 215);
      TakeFlag(o[kOptBatOEMktOrd], w, 2528);
      TakeText(o[kOptBatOEBaskOrd], w, 2610, 2609, 4);
      TakeFlag(o[kOptBatOERevOrd], w, 2611);
      break;
    }
    case kWsOddLotGrab: {
      const Hwnd w = WorkspaceWindow("DLGODDGRAB");
      TakeNumber(o[kOptOLInstID], w, 317, 239);
      TakeText(o[kOptOLClient], w, 9115, 1053, kOrderClientTextMax);
      break;
    }
    case kWsBasketEntry: {
      const Hwnd w = WorkspaceWindow("BASKETENTRY");
      TakeText(o[kOptBaskProt], w, 2582, 2537, 4);
      TakeText(o[kOptBEClient], w, 2543, 2548, kOrderClientTextMax);
      TakeNumber(o[kOptBEInstID], w, 2540, 2531);
      break;
    }
    case kWsOrderEntry: TakeOrderEntryOptions(t); break;
    case kWsPendingOrders:
      // An admin terminal has a different window for this entry, so both flags stay unticked
      // there.
      if (!IsSessionAdminTerminal()) {
        const Hwnd w = WorkspaceWindow("PENDINGORDERS");
        TakeFlag(o[kOptTLSel], w, 2684);
        TakeFlag(o[kOptPOL2M], w, 8082);
      }
      break;
    case kWsAdminDeliveries:
      // Ticked without asking a box, because ReadWorkspaceOptions takes a number only from a line
      // with the letter 'Y'. With the time and sale window closed, the line is "TnSTimer=Y", a tab
      // and 0, which is restored as command 8094.
      o[kOptTnSTimer].ticked = 1;
      o[kOptTnSTimer].number = MarkedItem({8093, 8094, 8095});
      o[kOptTnSTmFmt].ticked = 1;
      o[kOptTnSTmFmt].number = MarkedItem({9029, 9030});
      break;
    case kWsScripHelp: TakeFlag(o[kOptSrpHlp5L], WorkspaceWindow("SCRIPHELP"), 1892); break;
    case kWsOfferEntry: TakeFlag(o[kOptOFF5L], WorkspaceWindow("OFFERENTRY"), 1756); break;
    case kWsPendingOffers: TakeFlag(o[kOptPOTLSel], WorkspaceWindow("PENDAUCOFF"), 9004); break;
    case kWs6A7AView:
      if (IsSessionCategory0Trader()) TakeFlag(o[kOpt6A7ABlkD], WorkspaceWindow("ENTRY6A7A"), 2745);
      break;
    default: break;
  }
}

// The toolbar button works the other way round from the menu item: it is checked while saving is
// disabled. Without a main window the menu is left out but the toolbar is still updated.
void SaveItemsEnabled(Hwnd main, bool enabled) {
  if (main != 0)
    platform::EnableMenuItem(platform::GetSystemMenu(main, false), kSaveWorkspaceCommand,
                             platform::MF_BYCOMMAND | (enabled ? platform::MF_ENABLED : platform::MF_GRAYED));
  MainToolbarCheck(kSaveWorkspaceButton, !enabled);
}

}  // namespace

// Resets both tables, fills them from the open windows entry by entry, then formats and writes the
// whole file in one step. The windows and session are read live, so the result is the state at the
// moment of the call.
void SaveWorkspace() {
  WorkspaceState& ws = Workspace();
  WorkspaceTables& t = ws.tables;
  const FrameState& frame = Frame();
  const Hwnd main = frame.mainWindow;
  const HostLinkState& link = HostLink();
  const std::filesystem::path path = WorkspaceFilePath(frame.installFolder, link.memberId, link.traderId);
  std::error_code ec;
  // A failure here does not throw and is not reported on its own; the outcome of the write below
  // decides what the trader is told.
  std::filesystem::create_directories(path.parent_path(), ec);
  SaveItemsEnabled(main, false);
  // Both resets must come before the loop. ShownFlag looks up windows by the table's names, and
  // options that a case skips would otherwise keep values from an earlier save or load.
  ResetWorkspaceWindowTable(t);
  ResetWorkspaceOptions(t);
  for (size_t entry = 0; entry < kWorkspaceSavedWindowCount; ++entry) {
    TakeOptionsOf(entry, t);
    t.windows[entry].shown = ShownFlag(entry);
    // The grid lines are asked for through a hook rather than read from a dialog box control, so
    // this option is set here and not in TakeOptionsOf.
    if (entry == kWsTouchline) t.options[kOptTLGrid].ticked = ws.hooks.touchlineGridLines() ? 1 : 0;
  }
  // Evaluated after the loop because it needs the scrip help flag just taken. When it is false the
  // new file holds window pairs alone, and option lines of the previous file are not carried over.
  const bool withOptions = IsSessionCategory0Trader() || t.windows[kWsScripHelp].shown == '1';
  const platform::ReplaceOutcome outcome = platform::ReplaceFileContents(path, FormatWorkspaceFile(t, withOptions));
  // This box has no owner window, while the other two belong to the main window.
  if (outcome == platform::ReplaceOutcome::kCannotCreate) {
    platform::MessageBox(0, "Cannot Save the Workspace Profile", "Profile Save Warning", platform::MB_ICONWARNING);
  } else if (outcome != platform::ReplaceOutcome::kReplaced) {
    platform::MessageBox(main, "Cannot Save the Workspace Profile", "Profile Save Warning", platform::MB_ICONWARNING);
  } else {
    platform::MessageBox(main, "Workspace Profiled Saved Successfully", "!INFO!", platform::MB_ICONINFORMATION);
  }
  // Reached on success and failure alike, and after the message box has been closed, so the
  // command stays disabled until then.
  SaveItemsEnabled(main, true);
}
