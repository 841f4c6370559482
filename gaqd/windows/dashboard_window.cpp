// GAQINFO: the dashboard, the gateway's one visible window. One row of
// counters per connected trader, the event list every part of the gateway
// reports to, the broadcast counters, the date and the mode, and the menu.
#include <cstring>

#include "gaqd/app/dashboard_model.h"
#include "gaqd/windows/gaqd_app.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"

namespace {

using namespace platform;

constexpr int kTraderList = 1014;
constexpr int kEventList = 1016;
constexpr int kSaveAs = 1027;

// Menu 102 hangs on both the dashboard and the main window, and both window procedures pass these
// ids to MyApp::OnMenuCommand, so an id must stay the same in the menu built below and in that
// switch.
enum Command : int {
  kConfigurationSettings = 40003,
  kBcastFileCreation = 40004,
  kBroadcastOnly = 40006,
  kLatencyWindow = 40010,
  kAbout = 57670,
};

// The lambda fills the template on the first call, and later calls get the same object. Several
// labels are addressed elsewhere by bare number: 1022 and 1025 take the counts, 1023 the host
// time, 1024 the mode and 1029 the date, so renumbering one here means changing those calls too.
const DialogTemplate& DashboardTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.name = "GAQINFO";
    d.caption = "Dash Board";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;
    d.rect = {0, 0, 580, 312};
    d.menu = "#102";
    d.items = {
        dlg::ListView(kTraderList, {5, 5, 570, 110}, LVS_SHOWSELALWAYS),
        dlg::LText("Event Information:", -1, {5, 120, 100, 10}),
        dlg::ListView(kEventList, {5, 132, 570, 140}, LVS_SHOWSELALWAYS),
        dlg::LText("NARV BCast Count :", 1018, {5, 278, 70, 10}),
        dlg::LText("0", 1022, {78, 278, 50, 10}),
        dlg::LText("NARVPlus BCast Count :", 1021, {135, 278, 82, 10}),
        dlg::LText("0", 1025, {220, 278, 50, 10}),
        dlg::LText("HOST Time :", 1019, {278, 278, 45, 10}),
        dlg::LText("", 1023, {325, 278, 50, 10}),
        dlg::LText("Mode :", 1020, {5, 294, 30, 10}),
        dlg::LText("Interactive", 1024, {38, 294, 120, 10}),
        dlg::LText("Date:", 1028, {165, 294, 25, 10}),
        dlg::LText("", 1029, {192, 294, 60, 10}),
        dlg::PushButton("Save As", kSaveAs, {520, 292, 55, 14}),
    };
    return d;
  }();
  return t;
}

// Neither list is given any text here. The trader list gets a fixed set of kDashboardRows items,
// while the event list gets its columns only and is filled by SyncEventList.
void InitLists(MyApp& app, Hwnd dialog) {
  const uint32_t styles = LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES;
  ListView traders(GetDlgItem(dialog, kTraderList));
  traders.SetExtendedStyle(styles, styles);
  const auto& columns = TraderListColumns();
  for (size_t c = 0; c < columns.size(); ++c) traders.InsertColumn(int(c), columns[c].title, columns[c].width);
  app.gateway().ClearRows();
  // The second argument is stored as the item's lParam, which the LVN_GETDISPINFO handler uses as
  // the index into the gateway's rows.
  for (int row = 0; row < kDashboardRows; ++row) traders.InsertCallbackItem(row, row);
  ListView events(GetDlgItem(dialog, kEventList));
  events.SetExtendedStyle(styles, styles);
  const auto& eventColumns = EventListColumns();
  for (size_t c = 0; c < eventColumns.size(); ++c) {
    events.InsertColumn(int(c), eventColumns[c].title, eventColumns[c].width);
  }
}

void SaveAs(MyApp& app, Hwnd dialog) {
  char file[1024] = {};
  OpenFileName ofn;
  ofn.hwndOwner = dialog;
  // The filter is a label and a pattern, each ended by a null, with an empty string closing the
  // list.
  ofn.lpstrFilter = "CSV (Comma delimited)\0*.csv\0\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = "csv";
  ofn.lpstrInitialDir = "C:\\";
  // OFN_NOCHANGEDIR keeps the dialog from moving the process's current directory, against which
  // relative paths such as .\PROFILE\registry.ini are resolved.
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  // Cancelling returns zero as well, so nothing is written and no box appears.
  if (!GetSaveFileName(&ofn)) return;
  // The date is read back from the label that RefreshDashboard writes, so before the first refresh
  // it is still empty.
  const SaveResult result = SaveEventsAs(app.gateway().events, GetDlgItemText(dialog, 1029), file);
  MessageBox(dialog, result.text, result.caption, result.ok ? MB_OK : (MB_OK | MB_ICONERROR));
}

// Returns 1 for a message handled here and 0 to leave it to the default dialog handling. Without
// an application object everything goes to the default.
intptr_t DashboardProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  MyApp* app = MyApp::Current();
  if (!app) return 0;
  switch (message) {
    case WM_INITDIALOG: {
      MoveWindow(app->MainWindow(), WindowRect(app->MainWindow()).left, WindowRect(app->MainWindow()).top, 400, 100,
                 true);
      SetDlgItemText(dialog, 1022, "0");
      InitLists(*app, dialog);
      // The new list is empty, so counting restarts at the first event. dashboard_ is set only
      // after CreateDialogParam returns, hence SyncEventList does nothing during this message and
      // a later call brings in the events logged so far.
      app->shownEvents_ = 0;
      SetTimer(dialog, kDashboardTimerId, 1000, nullptr);
      SetDlgItemText(dialog, 1022, std::to_string(app->gateway().narvBroadcastCount));
      SetDlgItemText(dialog, 1025, std::to_string(app->gateway().narvPlusBroadcastCount));
      SetDlgItemText(dialog, 1023, app->gateway().logs.HostTimeText());
      return 1;
    }
    case WM_TIMER:
      if (wParam == kDashboardTimerId) {
        // The gateway's tick runs before the refresh, so the lists are redrawn with the state the
        // tick leaves.
        app->gateway().OnDashboardTick(app->gateway().logs.Now());
        app->RefreshDashboard();
      }
      return 1;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NmHdr*>(lParam);
      if (header->code == LVN_GETDISPINFO) {
        auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
        if (!(info->item.mask & LVIF_TEXT)) return 1;
        // The lParam is the row or record index, not the position on screen. With three events the
        // items from top to bottom carry 2, 1, 0, because new ones are inserted at the top.
        const size_t index = static_cast<size_t>(info->item.lParam);
        const int column = info->item.iSubItem;
        // A negative lParam turns into a huge size_t and fails the size check. The column bound
        // protects the index into the row's texts.
        if (header->idFrom == kTraderList && index < app->gateway().rows.size() && column >= 0 && column < 13) {
          SetCallbackText(info->item, TraderRowTexts(app->gateway().rows[index])[size_t(column)]);
        } else if (header->idFrom == kEventList && column >= 0 && column < 4) {
          SetCallbackText(info->item, app->gateway().events.RecordTexts(index)[size_t(column)]);
        }
        return 1;
      }
      if (header->code == LVN_COLUMNCLICK && header->idFrom == kEventList) {
        auto* click = reinterpret_cast<NmListView*>(lParam);
        // Sorting leaves the items and their lParams alone. The redraw makes the list ask again
        // for each visible text, and RecordTexts then answers for the new order.
        if (app->gateway().events.SortByColumn(click->iSubItem)) {
          ListView events(header->hwndFrom);
          events.RedrawItems(0, events.ItemCount() - 1);
        }
        return 1;
      }
      return 0;
    }
    case WM_INITMENUPOPUP:
      // Check marks and greying are worked out just before a pop-up opens, so code that changes
      // the flags need not touch the menu.
      app->UpdateMenu(static_cast<HMenu>(wParam));
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == kSaveAs) {
        SaveAs(*app, dialog);
      } else if (id == IDOK || id == IDCANCEL) {
        // Enter and Escape never close the dashboard.
      } else {
        app->OnMenuCommand(id);
      }
      return 1;
    }
    case WM_CLOSE:
      app->CloseFromDashboard();
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// Must run before the main window and the dashboard are created, since both refer to menu 102.
// InitInstance therefore calls it first.
void RegisterGaqdResources() {
  auto item = [](std::string_view text, uintptr_t id) {
    MenuTemplateItem i;
    i.text = text;
    i.id = id;
    return i;
  };
  MenuTemplateItem settings;
  settings.text = "&Settings";
  settings.flags = MF_POPUP;
  settings.popup = {item("Configuration &Settings...", kConfigurationSettings),
                    item("Bcast File Creation", kBcastFileCreation), item("BroadCast Only", kBroadcastOnly),
                    item("&About GAQ", kAbout)};
  // Beside the pop-up, an item with no text: the latency window.
  AddMenuResource(102, {settings, item("", kLatencyWindow)});
}

// DashboardProc finds the application through MyApp::Current(). WM_INITDIALOG has already run when
// this returns, and a result of 0 ends the start-up.
Hwnd CreateDashboard(MyApp& app, Hwnd owner) {
  (void)app;
  return CreateDialogParam(DashboardTemplate(), owner, DashboardProc, 0);
}

// Brings the list level with the event store by adding only what is new. With shownEvents_ at 3
// and a count of 5, events 3 and 4 go in at position 0, and the list then reads 4, 3, 2, 1, 0. It
// runs on the gateway's dashboardChanged callback and on every dashboard tick.
void MyApp::SyncEventList() {
  if (!dashboard_) return;
  ListView events(GetDlgItem(dashboard_, kEventList));
  const size_t count = gateway().events.Count();
  // Fewer events than items means the store has shrunk, so the list is rebuilt from the start.
  if (count < shownEvents_) {
    events.DeleteAllItems();
    shownEvents_ = 0;
  }
  while (shownEvents_ < count) {
    // The newest at the top; a refused item gives its place to the next event.
    if (events.InsertCallbackItem(0, static_cast<LParam>(shownEvents_)) < 0) break;
    // Counted only after a successful insert, so a refused index is tried again on the next call.
    ++shownEvents_;
  }
}

void MyApp::RefreshDashboard() {
  if (!dashboard_) return;
  Gateway& g = gateway();
  SetDlgItemText(dashboard_, 1029, g.dateText);
  SetDlgItemText(dashboard_, 1022, std::to_string(g.narvBroadcastCount));
  SetDlgItemText(dashboard_, 1025, std::to_string(g.narvPlusBroadcastCount));
  ListView traders(GetDlgItem(dashboard_, kTraderList));
  // No trader text is pushed. The redraw makes the list fetch current texts through
  // LVN_GETDISPINFO.
  traders.RedrawItems(0, kDashboardRows - 1);
  SyncEventList();
}

void MyApp::UpdateMenu(HMenu menu) {
  Gateway& g = gateway();
  CheckMenuItem(menu, kBcastFileCreation, MF_BYCOMMAND | (g.dumpFiles ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, kBroadcastOnly, MF_BYCOMMAND | (g.broadcastOnly ? MF_CHECKED : MF_UNCHECKED));
  EnableMenuItem(menu, kBroadcastOnly, MF_BYCOMMAND | (g.workstationConnected ? MF_GRAYED : MF_ENABLED));
}

void MyApp::OnMenuCommand(int command) {
  Gateway& g = gateway();
  switch (command) {
    case kConfigurationSettings:
      ShowConfigSettings(dashboard_ ? dashboard_ : mainWindow_);
      break;
    case kBcastFileCreation:
      ToggleDumpFiles(g, g.logs.Now());
      break;
    case kBroadcastOnly:
      // Disabled in the menu while a workstation is connected.
      if (!g.workstationConnected) {
        ToggleBroadcastOnly(g);
        // The mode label is written here because RefreshDashboard does not touch it.
        if (dashboard_) SetDlgItemText(dashboard_, 1024, g.modeText);
      }
      break;
    case kAbout:
      MessageBox(dashboard_, GatewayTitle(), "About GAQ", MB_OK | MB_ICONINFORMATION);
      break;
    case kLatencyWindow:
      ToggleLatencyWindow();
      break;
    default:
      break;
  }
}

// Closing the dashboard ends the program: the main window's WM_CLOSE destroys it, and its
// WM_DESTROY posts the quit message.
void MyApp::CloseFromDashboard() {
  ShowWindow(dashboard_, SW_HIDE);
  const Rect r = WindowRect(mainWindow_);
  MoveWindow(mainWindow_, r.left, r.top, 400, 90, true);
  BringWindowToTop(mainWindow_);
  // Posted, not sent, so the dashboard's own WM_CLOSE handler returns before its owner is
  // destroyed and takes the dashboard with it.
  PostMessage(mainWindow_, WM_CLOSE, 0, 0);
}
