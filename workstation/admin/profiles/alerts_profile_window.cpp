/*
 * Runs the alerts page as a modeless dialog over file-level state: the working table, the scrip
 * ids and the current row index, which share one order. Opening fills them through the hooks;
 * choosing a scrip, by list or by typing, moves the index and redraws the fields. An accepted edit
 * reads the current row, changes one value and stores the row back at once, so the save buttons
 * write the table without looking at the fields. A refused entry sets a note that the next file
 * button press uses up. Destroying the window drops the working table.
 */
#include "workstation/admin/profiles/alerts_profile_window.h"

#include <new>
#include <optional>
#include <string>

#include "platform/files/atomic_rewrite.h"
#include "platform/files/install_path.h"
#include "platform/files/text_file.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/admin/profiles/alerts_profile.h"
#include "workstation/admin/profiles/profiles_state.h"
#include "workstation/market/alerts_rows.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr const char* kAlertsFilter = "Alert Files(*.apr)|*.apr|";
constexpr uint32_t kScripList = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;

Hwnd gAlertsWindow = 0;
std::vector<AlertsInfoRecord> gAlertsWorking;
std::vector<std::string> gIds;
// Views into gIds, so they hold only while its strings stay untouched; Open rebuilds them right
// after it refills gIds.
std::vector<std::string_view> gIdViews;
int gCurrent = 0;
// An invalid entry was just refused: the next file button press only clears this.
bool gInvalidNote = false;
AlertsScripSearch gSearch;
WndProc gListProc = nullptr;

AlertsProfileHooks& AlertsHooks() { return AlertsProfileSeams(); }

void AlertsReply(Hwnd w, std::string_view text) { SetDlgItemText(w, kAlertsReplyLine, text); }
bool Checked(Hwnd w, int id) { return IsDlgButtonChecked(w, id) == BST_CHECKED; }

// An index outside the table, as with an empty table, reads as a default row, and Store drops the
// write, so the handlers need no check of their own.
AlertsRowValues Current() {
  return gCurrent >= 0 && size_t(gCurrent) < gAlertsWorking.size() ? ReadAlertsRow(gAlertsWorking[size_t(gCurrent)])
                                                               : AlertsRowValues{};
}
void Store(const AlertsRowValues& v) {
  if (gCurrent >= 0 && size_t(gCurrent) < gAlertsWorking.size()) gAlertsWorking[size_t(gCurrent)] = MakeAlertsRow(v);
}

// Zero stands for no alert in the row: 0 clears the box and empties the edit, while 250.5 checks
// the box and shows 250.50.
void ShowPrice(Hwnd w, int box, int edit, double price) {
  CheckDlgButton(w, box, price != 0 ? BST_CHECKED : 0);
  SetDlgItemText(w, edit, price != 0 ? AlertPriceText(price) : std::string());
}
void ShowDeviation(Hwnd w, int box, int edit, uint32_t deviation) {
  CheckDlgButton(w, box, deviation != 0 ? BST_CHECKED : 0);
  SetDlgItemText(w, edit, deviation != 0 ? std::to_string(deviation) : std::string());
}

// ShowAlertsRow: the current scrip's row in the fields.
void ShowAlertsRow(Hwnd w) {
  const AlertsRowValues v = Current();
  ShowPrice(w, kAlertsLowBox, kAlertsLowEdit, v.lowPrice);
  ShowPrice(w, kAlertsHighBox, kAlertsHighEdit, v.highPrice);
  ShowDeviation(w, kAlertsBidBox, kAlertsBidEdit, v.bidDeviation);
  ShowDeviation(w, kAlertsOfferBox, kAlertsOfferEdit, v.offerDeviation);
  CheckDlgButton(w, kAlertsOrderDeleteBox, v.orderDeleteConfirm == 1 ? BST_CHECKED : 0);
}

// The reply and the note are cleared even when the index is refused or unchanged. Choosing the
// current scrip again returns before the redraw, so its fields keep what they show.
void ChooseScrip(Hwnd w, int index) {
  gInvalidNote = false;
  AlertsReply(w, "");
  if (index < 0 || size_t(index) >= gAlertsWorking.size() || index == gCurrent) return;
  gCurrent = index;
  ShowAlertsRow(w);
}

struct PriceField {
  int box, edit;
  double AlertsRowValues::*price;
  const char* invalid;
};
constexpr PriceField kLow{kAlertsLowBox, kAlertsLowEdit, &AlertsRowValues::lowPrice,
                          "Value Entered for 'Last Trade <' is INVALID"};
constexpr PriceField kHigh{kAlertsHighBox, kAlertsHighEdit, &AlertsRowValues::highPrice,
                           "Value Entered for 'Last Trade >' is INVALID"};

struct DeviationField {
  int box, edit;
  uint32_t AlertsRowValues::*deviation;
  const char* invalid;
};
constexpr DeviationField kBid{kAlertsBidBox, kAlertsBidEdit, &AlertsRowValues::bidDeviation,
                              "The Bid Deviation Entered is INVALID"};
constexpr DeviationField kOffer{kAlertsOfferBox, kAlertsOfferEdit, &AlertsRowValues::offerDeviation,
                                "The Offer Deviation Entered is INVALID"};

// The row keeps its former value. Clicking a file button first takes the focus from the edit, so
// this runs before the button's command, and the note then stops that press from saving or loading
// past the refused entry.
void Refuse(Hwnd w, const char* text) {
  MessageBeep(MB_OK);
  AlertsReply(w, text);
  gInvalidNote = true;
}

// Checking the box stores nothing: it shows the row's price, or an empty edit for 0, and a typed
// price is stored when the edit loses the focus. Clearing the box stores 0 at once, which drops
// the alert.
void PriceBox(Hwnd w, const PriceField& f) {
  AlertsRowValues v = Current();
  if (Checked(w, f.box)) {
    SetDlgItemText(w, f.edit, v.*f.price != 0 ? AlertPriceText(v.*f.price) : std::string());
    return;
  }
  SetDlgItemText(w, f.edit, "");
  v.*f.price = 0;
  Store(v);
  AlertsReply(w, "");
  gInvalidNote = false;
}

void PriceLeft(Hwnd w, const PriceField& f) {
  if (!Checked(w, f.box)) return;
  AlertsReply(w, "");
  const std::optional<double> value = AlertPriceValue(GetDlgItemText(w, f.edit).substr(0, kAlertPriceChars));
  if (!value) return Refuse(w, f.invalid);
  AlertsRowValues v = Current();
  v.*f.price = *value;
  Store(v);
  gInvalidNote = false;
}

// Unlike a price, a deviation has a default, so checking the box changes the row at once, even
// over an earlier value.
void DeviationBox(Hwnd w, const DeviationField& f) {
  AlertsRowValues v = Current();
  if (Checked(w, f.box)) {
    SetDlgItemText(w, f.edit, "15");
    v.*f.deviation = kDefaultAlertDeviation;
  } else {
    SetDlgItemText(w, f.edit, "");
    v.*f.deviation = 0;
    AlertsReply(w, "");
    gInvalidNote = false;
  }
  Store(v);
}

void DeviationLeft(Hwnd w, const DeviationField& f) {
  if (!Checked(w, f.box)) return;
  AlertsReply(w, "");
  const std::optional<uint32_t> value =
      AlertDeviationValue(GetDlgItemText(w, f.edit).substr(0, kAlertDeviationChars));
  if (!value) return Refuse(w, f.invalid);
  AlertsRowValues v = Current();
  v.*f.deviation = *value;
  Store(v);
  gInvalidNote = false;
}

// The press that follows a refused entry only clears the note.
bool TakeInvalidNote() {
  const bool noted = gInvalidNote;
  gInvalidNote = false;
  return noted;
}

// Written aside and renamed: a failed save keeps the file as it was.
bool WriteAlertsTable(const std::string& path) {
  return ReplaceFileContents(path, AlertsProfileFile::Bytes(gAlertsWorking)) == ReplaceOutcome::kReplaced;
}

// The buttons are disabled while the question and the chooser are open, and each path after that
// has to reach the last line, which enables them again. An empty path means nothing is written.
void SaveAlertsAs(Hwnd w) {
  if (TakeInvalidNote()) return;
  EnableProfilePageButtons(w, false, 0);
  if (MessageBox(w, "Do you want to save this ", "WARNING!!!", MB_YESNO | MB_ICONQUESTION) == IDYES) {
    std::string path;
    ChooseSaveFile(w, 15, path, 3);
    if (!path.empty()) {
      if (!WriteAlertsTable(path))
        MessageBox(w, "Error Creating File", "!Error!", MB_OK | MB_ICONSTOP);
      else
        AlertsReply(w, "AlertProf saved in file:" + path);
    }
  }
  EnableProfilePageButtons(w, true, 0);
}

void SaveAlertsDef(Hwnd w) {
  if (TakeInvalidNote()) return;
  if (MessageBox(w, "Do you want to save this as Default", "WARNING!!!", MB_YESNO) != IDYES) return;
  // The table goes into force before the file is written, so a failed write brings the error box
  // but does not undo it.
  if (AlertsHooks().putAlertsInForce) AlertsHooks().putAlertsInForce(gAlertsWorking);
  const ResolvedPath path = ResolveInstallPath("Profile\\default.apr");
  if (!path.ok() || !WriteAlertsTable(path.path.string()))
    MessageBox(w, "Error Creating File", "!Error!", MB_OK | MB_ICONSTOP);
}

// Replaces the working table only; the table in force stays until Save Def. The chosen scrip stays
// the same, and its row is redrawn from the new table.
void LoadAlerts(Hwnd w) {
  if (TakeInvalidNote()) return;
  EnableProfilePageButtons(w, false, 0);
  if (const std::optional<std::string> path = ChooseProfilePageFile(w, kAlertsFilter, "LoadString For Alerts Profile Failed")) {
    if (const std::optional<std::string> bytes = ReadWholeFile(*path)) {
      // The new table is built in full before it is assigned, so running out of memory leaves the
      // old rows in place and the redraw below shows them.
      try {
        // Every scrip the file does not cover gets the default row.
        gAlertsWorking = AlertsInScripOrder(gIdViews, AlertsProfileFile::Rows(*bytes, gIdViews.size()));
      } catch (const std::bad_alloc&) {
        MessageBox(w, "Alerts Info : Memory Allocation Failure", "!Error!", MB_OK | MB_ICONSTOP);
      }
      ShowAlertsRow(w);
    } else {
      MessageBox(w, "Error Creating File", "!Error!", MB_OK | MB_ICONSTOP);
    }
  }
  EnableProfilePageButtons(w, true, 0);
}

// Takes printable characters other than the blank (0x21 to 0x7E) for the page's own search and
// returns 0, which keeps them from the combo box's built-in one. Other messages go to the
// procedure saved when the list was subclassed.
LResult AlertsScripListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_CHAR && wParam > 0x20 && wParam < 0x7F) {
    const Hwnd w = GetParent(list);
    const AlertsScripSearch::Step step = gSearch.Type(char(wParam), gIdViews);
    // The timer belongs to the page, whose procedure handles WM_TIMER. Only a search's first
    // character starts it, so the 2000 ms run from that character and later ones do not extend
    // them.
    if (step.startTimer) SetTimer(w, kAlertsSearchTimer, kAlertsSearchPeriodMs, nullptr);
    if (step.match >= 0) {
      // Setting the selection from code sends no CBN_SELCHANGE, so the row has to be changed by
      // the direct call that follows.
      ComboBox(list).SetCurSel(step.match);
      ChooseScrip(w, step.match);
    }
    return 0;
  }
  return CallWindowProc(gListProc, list, message, wParam, lParam);
}

// Builds the page's state before filling the controls that show it. False, after an allocation
// failure, makes the dialog procedure destroy the window, whose WM_DESTROY clears gAlertsWindow
// again.
bool Open(Hwnd w) {
  gAlertsWindow = w;
  gIds = AlertsHooks().scripIds ? AlertsHooks().scripIds() : std::vector<std::string>{};
  gIdViews.assign(gIds.begin(), gIds.end());
  try {
    gAlertsWorking = AlertsInScripOrder(
        gIdViews, AlertsHooks().alertsInForce ? AlertsHooks().alertsInForce() : std::vector<AlertsInfoRecord>{});
  } catch (const std::bad_alloc&) {
    MessageBox(w, "GlobalAlloc for Alerts data info Failed", "", MB_OK);
    return false;
  }
  ComboBox list(GetDlgItem(w, kAlertsScripList));
  // The list has no CBS_HASSTRINGS, so an item carries its scrip index as data, and WM_DRAWITEM
  // draws the name.
  for (size_t i = 0; i < gIds.size(); ++i) list.AddData(i);
  list.SetCurSel(0);
  gCurrent = 0;
  // The search outlives the window while WM_DESTROY kills its timer, so a text left from an
  // earlier opening has to be emptied here.
  gSearch.Expire();
  gInvalidNote = false;
  gListProc = SubclassWindow(GetDlgItem(w, kAlertsScripList), AlertsScripListProc);
  ShowAlertsRow(w);
  TrimSystemMenu(w);
  RestoreWindowPosition("AlertProfile", w);
  SetFocus(GetDlgItem(w, kAlertsScripList));
  return true;
}

intptr_t AlertsProfileDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!Open(w)) DestroyWindow(w);
      // Zero tells the dialog manager to leave the focus where Open set it.
      return 0;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam); item && item->CtlID == kAlertsScripList)
        DrawScripNameItem(*item);
      return 1;
    case WM_TIMER:
      if (wParam == kAlertsSearchTimer) {
        // Windows timers repeat, so it is stopped here to fire once for each search.
        KillTimer(w, kAlertsSearchTimer);
        gSearch.Expire();
      }
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case kAlertsScripList:
          if (code == CBN_SELCHANGE) ChooseScrip(w, ComboBox(GetDlgItem(w, kAlertsScripList)).CurSel());
          return 1;
        case kAlertsLowBox: PriceBox(w, kLow); return 1;
        case kAlertsHighBox: PriceBox(w, kHigh); return 1;
        case kAlertsBidBox: DeviationBox(w, kBid); return 1;
        case kAlertsOfferBox: DeviationBox(w, kOffer); return 1;
        case kAlertsLowEdit: if (code == EN_KILLFOCUS) PriceLeft(w, kLow); return 1;
        case kAlertsHighEdit: if (code == EN_KILLFOCUS) PriceLeft(w, kHigh); return 1;
        case kAlertsBidEdit: if (code == EN_KILLFOCUS) DeviationLeft(w, kBid); return 1;
        case kAlertsOfferEdit: if (code == EN_KILLFOCUS) DeviationLeft(w, kOffer); return 1;
        case kAlertsOrderDeleteBox: {
          AlertsRowValues v = Current();
          v.orderDeleteConfirm = Checked(w, kAlertsOrderDeleteBox) ? 1 : 0;
          Store(v);
          return 1;
        }
        case kAlertsLoadButton: LoadAlerts(w); return 1;
        case kAlertsSaveDefButton: SaveAlertsDef(w); return 1;
        case kAlertsSaveAsButton: SaveAlertsAs(w); return 1;
        case IDCANCEL: EscapeProfileWindow(w); return 1;
        default: return 0;
      }
    }
    case WM_CLOSE: CloseProfilePage(w); return 1;
    // Edits not saved by now are lost with the table. The ids stay until the next Open refills
    // them.
    case WM_DESTROY:
      KillTimer(w, kAlertsSearchTimer);
      SaveWindowPosition("AlertProfile", w);
      gAlertsWorking.clear();
      gAlertsWorking.shrink_to_fit();
      if (gAlertsWindow == w) gAlertsWindow = 0;
      return 1;
    default: return 0;
  }
}

}  // namespace

AlertsProfileHooks& AlertsProfileSeams() {
  static AlertsProfileHooks hooks;
  return hooks;
}

// The hidden deviation controls have to stay in the template: ShowAlertsRow fills them by id
// whenever it draws a row, and their values still go into the saved files.
const DialogTemplate ALERTSPROFILE{
    "ALERTSPROFILE",
    "ALERTS PROFILE",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
    DlgRect{0, 0, 250, 150},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Scrip", -1, {6, 8, 30, 8}),
        dlg::Control("", kAlertsScripList, WC_COMBOBOX, kScripList, {40, 6, 120, 120}),
        dlg::GroupBox("Alerts", -1, {6, 24, 154, 46}),
        dlg::CheckBox("Last Trade  <", kAlertsLowBox, {12, 36, 70, 10}),
        dlg::EditText(kAlertsLowEdit, {90, 34, 64, 12}),
        dlg::CheckBox("Last Trade  >", kAlertsHighBox, {12, 52, 70, 10}),
        dlg::EditText(kAlertsHighEdit, {90, 50, 64, 12}),
        dlg::GroupBox("Confirm", -1, {166, 24, 78, 46}),
        dlg::CheckBox("Order Delete", kAlertsOrderDeleteBox, {172, 40, 66, 10}),
        dlg::Hidden(dlg::GroupBox("Warnings", -1, {6, 74, 238, 30})),
        dlg::Hidden(dlg::CheckBox("Bid  Deviation", kAlertsBidBox, {12, 86, 60, 10})),
        dlg::Hidden(dlg::EditText(kAlertsBidEdit, {74, 84, 40, 12})),
        dlg::Hidden(dlg::CheckBox("Offer Deviation", kAlertsOfferBox, {124, 86, 64, 10})),
        dlg::Hidden(dlg::EditText(kAlertsOfferEdit, {190, 84, 40, 12})),
        dlg::PushButton("&Load", kAlertsLoadButton, {6, 110, 70, 14}),
        dlg::PushButton("&Save Def", kAlertsSaveDefButton, {90, 110, 70, 14}),
        dlg::PushButton("Save &As", kAlertsSaveAsButton, {174, 110, 70, 14}),
        dlg::LText("Reply :", -1, {6, 132, 26, 8}),
        dlg::EditText(kAlertsReplyLine, {34, 130, 210, 12}, ES_READONLY),
    }};

Hwnd AlertsProfilePage() { return gAlertsWindow; }
const std::vector<AlertsInfoRecord>& AlertsWorkingTable() { return gAlertsWorking; }

Hwnd OpenAlertsProfilePage(Hwnd owner) {
  // Open sets gAlertsWindow during CreateDialog, and a failed opening clears it again, so the
  // second test reads it rather than the returned handle.
  if (gAlertsWindow == 0 || !IsWindow(gAlertsWindow)) CreateDialog(ALERTSPROFILE, owner, AlertsProfileDlgProc);
  if (gAlertsWindow == 0 || !IsWindow(gAlertsWindow)) return 0;
  ShowProfilePage(gAlertsWindow);
  return gAlertsWindow;
}
