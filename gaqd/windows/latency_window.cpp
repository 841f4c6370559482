// TIMEMEASUREMENT: the latency window (dialog 118, "Latency Measurement").
// "&Test" runs one latency test through trader slot 254 (latency_test.h) and
// adds its row; "&Clear" empties the list. The dashboard's command 40010
// opens it, closes it when it is visible, and shows it when it is hidden.
#include "gaqd/app/latency_test.h"
#include "gaqd/windows/gaqd_app.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"

namespace {

using namespace platform;

constexpr int kTestButton = 3;
constexpr int kList = 1037;
constexpr int kClearButton = 1038;
constexpr uintptr_t kWaitTimer = 1;   // the 100 ms before the test frame
constexpr uintptr_t kPollTimer = 2;   // the answer or the time-out
constexpr auto kAnswerTimeout = std::chrono::seconds(5);

struct Column {
  const char* title;
  int width;
};
// The position here is the column number passed to LatencyStore::Cell, and the loops below count
// to 5, so a new column needs changes in all three places.
constexpr Column kColumns[] = {{"Start Time", 80},
                               {"Req Processing", 110},
                               {"Transit Time", 90},
                               {"Reply Processing", 120},
                               {"Round Trip Latency[ms]", 155}};

const DialogTemplate& LatencyTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.name = "#118";
    d.caption = "Latency Measurement";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.rect = {0, 0, 380, 200};
    d.items = {
        dlg::ListView(kList, {5, 5, 370, 165}, LVS_REPORT | LVS_SHOWSELALWAYS),
        dlg::PushButton("&Test", kTestButton, {5, 178, 50, 14}),
        dlg::PushButton("&Clear", kClearButton, {60, 178, 50, 14}),
        dlg::DefPushButton("OK", IDOK, {270, 178, 50, 14}),
        dlg::PushButton("Cancel", IDCANCEL, {325, 178, 50, 14}),
    };
    return d;
  }();
  return t;
}

// Rebuilds the whole list from the store. Column 0 goes in with InsertItem because the row must
// exist before the texts of columns 1 to 4 can be set.
void ShowRows(Hwnd dialog, const LatencyStore& store) {
  ListView list(GetDlgItem(dialog, kList));
  list.DeleteAllItems();
  for (int row = 0; row < store.Count(); ++row) {
    list.InsertItem(row, store.Cell(row, 0), row);
    for (int c = 1; c < 5; ++c) list.SetItemText(row, c, store.Cell(row, c));
  }
}

// A test moves through two timers: the button calls Begin and starts kWaitTimer, its tick calls
// Fire and starts kPollTimer, and that one polls until the test is over. The window thread never
// blocks meanwhile.
intptr_t LatencyProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  MyApp* app = MyApp::Current();
  if (!app) return 0;
  switch (message) {
    case WM_INITDIALOG: {
      ListView list(GetDlgItem(dialog, kList));
      const uint32_t styles = LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES;
      list.SetExtendedStyle(styles, styles);
      for (int c = 0; c < 5; ++c) list.InsertColumn(c, kColumns[c].title, kColumns[c].width);
      // The results live in MyApp, not in the window, so a window created anew shows the earlier
      // rows again.
      ShowRows(dialog, app->latencyStore_);
      // One test a run: the button stays disabled after it.
      EnableWindow(GetDlgItem(dialog, kTestButton), !app->latencyTested_);
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kTestButton: {
          std::string refusal;
          // On refusal the probe's reason is shown and the button stays enabled, so the user can
          // try again.
          if (!app->latencyProbe_.Begin(app->gateway(), refusal)) {
            MessageBox(dialog, refusal, "Latency Measurement", MB_OK | MB_ICONINFORMATION);
            return 1;
          }
          // Set only once Begin has accepted. Being kept in MyApp, it also disables the button in
          // a window opened later.
          app->latencyTested_ = true;
          EnableWindow(GetDlgItem(dialog, kTestButton), false);
          SetTimer(dialog, kWaitTimer, 100, nullptr);
          return 1;
        }
        case kClearButton:
          // Only the rows go. latencyTested_ stays as it is, so clearing does not bring the Test
          // button back.
          app->latencyStore_.Clear();
          ShowRows(dialog, app->latencyStore_);
          return 1;
        case IDOK:
        case IDCANCEL:
          app->CloseLatencyWindow();
          return 1;
        default:
          return 0;
      }
    case WM_TIMER:
      if (wParam == kWaitTimer) {
        // A window timer repeats until it is killed. Ending it here makes Fire run once per test.
        KillTimer(dialog, kWaitTimer);
        app->latencyProbe_.Fire(app->gateway());
        SetTimer(dialog, kPollTimer, 20, nullptr);
      } else if (wParam == kPollTimer) {
        LatencyRecord record;
        bool answered = false;
        // True means the test is over, and answered tells a reply from a time-out. At one poll
        // every 20 ms, the 5 seconds allow about 250 polls.
        if (app->latencyProbe_.Poll(app->gateway(), kAnswerTimeout, record, answered)) {
          KillTimer(dialog, kPollTimer);
          if (answered) {
            app->latencyStore_.Add(record);
          } else {
            app->gateway().AddEvent(-1, kEventInfo, "Latency test: no answer from the peer");
          }
          ShowRows(dialog, app->latencyStore_);
        }
      }
      return 1;
    case WM_CLOSE:
      app->CloseLatencyWindow();
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// With no window it creates one, a visible one is closed and a hidden one is shown again.
void MyApp::ToggleLatencyWindow() {
  if (!latencyWindow_) {
    latencyWindow_ = CreateDialogParam(LatencyTemplate(), mainWindow_, LatencyProc, 0);
    // The template lacks WS_VISIBLE, so a new window has to be shown explicitly.
    if (latencyWindow_) ShowWindow(latencyWindow_, SW_SHOW);
    return;
  }
  if (IsWindowVisible(latencyWindow_)) {
    CloseLatencyWindow();
  } else {
    ShowWindow(latencyWindow_, SW_SHOWNORMAL);
  }
}

// Does nothing when no window is open, so it can be called again without harm.
void MyApp::CloseLatencyWindow() {
  if (!latencyWindow_) return;
  // A test under way keeps its timers with the window: it is ended first.
  LatencyRecord record;
  bool answered = false;
  if (latencyProbe_.state() == LatencyProbe::State::kRunning) {
    // One last poll with no waiting time picks up an answer that has already arrived, so its row
    // is kept for the next opening.
    latencyProbe_.Poll(gateway(), std::chrono::seconds(0), record, answered);
    if (answered) latencyStore_.Add(record);
  }
  // Called whether or not a test was running, and before the window and its timers go.
  latencyProbe_.Abort(gateway());
  const Hwnd window = latencyWindow_;
  // Cleared before the destruction, so a call that comes in while the window is being destroyed
  // returns at the first check.
  latencyWindow_ = 0;
  DestroyWindow(window);
}
