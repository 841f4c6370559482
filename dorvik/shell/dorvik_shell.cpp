/*
 * Runs the main window, whose toolbar has one check button per row of the report table, each
 * opening or closing one report dialog. The row index ties everything together: it selects the
 * table row, the dialog's slot in the shared ShellState and the button's picture, and ReportIndex
 * turns a command id into it. WinMain takes the instance lock, registers templates and window
 * class, creates the window and then pumps messages, trying the accelerators before the open
 * dialogs. Buttons and keys both arrive as WM_COMMAND and end in ToggleReportDialog. Destroying
 * the window closes the dialogs, releases the lock and ends the loop.
 */
#include "dorvik/shell/dorvik_shell.h"

#include <cstdio>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/reports/admin_log_dialog.h"
#include "dorvik/reports/auction_dialog.h"
#include "dorvik/reports/breakup_dialog.h"
#include "dorvik/reports/broker_query_dialog.h"
#include "dorvik/reports/broker_query_texts.h"
#include "dorvik/reports/convert_dialog.h"
#include "dorvik/reports/delivery_forms_dialog.h"
#include "dorvik/reports/munto_dialog.h"
#include "dorvik/reports/munto_net_position_dialog.h"
#include "dorvik/reports/net_position_dialog.h"
#include "dorvik/reports/order_log_dialog.h"
#include "dorvik/reports/quote_log_dialog.h"
#include "dorvik/reports/six_a_seven_a_dialog.h"
#include "dorvik/reports/touchlines_dialog.h"
#include "dorvik/reports/trader_limits_dialog.h"
#include "dorvik/reports/trades_dialog.h"
#include "dorvik/shell/stand_in_dialogs.h"
#include "platform/files/install_path.h"
#include "platform/kernel/diagnostics.h"
#include "platform/window/accelerator.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/toolbar.h"
#include "platform/window/controls/tooltip.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/inspect.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

using namespace platform;

namespace dorvik {
namespace {

constexpr HInstance kProgramInstance = 1;

// The report dialogs built in this version: template and procedure, and
// the dialog's own creator where it has one.
struct BuiltReport {
  const DialogTemplate* dialog;
  DlgProc procedure;
  // When null, the dialog is made from the template and procedure by the general CreateDialog.
  // When set, this creator is called with the owner alone.
  Hwnd (*create)(Hwnd owner) = nullptr;
};
// Built on the first call and constant from then on, so the pointers FindBuiltReport hands out
// stay valid.
const std::vector<BuiltReport>& BuiltReports() {
  static const std::vector<BuiltReport> built = {
      {&PRNTRPT, TradesDialogProc},
      {&PRNTNP, NetPositionDialogProc},
      {&PRNTNPRET, SlbPositionDialogProc},
      {&PRNTBRKREP, BrokerQueryDialogProc},
      {&PRNTCFRS, MuntoDlgProc, CreateMuntoDialog},
      {&PRNTNETPOS, MuntoNetPositionDialogProc},
      {&PRNTQUOTELOG, QuoteLogDlgProc, CreateQuoteLogDialog},
      {&PRNTORDLOG, OrderLogDialogProc},
      {&CONVERT, ConvertDialogProc},
      {&PRNTADMINLOG, AdminLogDialogProc, CreateAdminLogDialog},
      {&PRNTTLINE, TouchlinesDialogProc, CreateTouchlinesDialog},
      {&PRNTTRDLM, TraderLimitsDialogProc, CreateTraderLimitsDialog},
      {&PRNTSIXASEVENA, SixASevenADialogProc, CreateSixASevenADialog},
      {&PRNTBRKUP, BreakupDialogProc, CreateBreakupDialog},
      {&DELV, DeliveryFormsDialogProc},
      {&AUCRPT, AuctionReportDlgProc, CreateAuctionReportDialog}};
  return built;
}

const BuiltReport* FindBuiltReport(size_t row) {
  const std::string name = ReportTable()[row].templateName;
  for (const BuiltReport& b : BuiltReports())
    if (name == b.dialog->name) return &b;
  return nullptr;
}

// The creator of one report dialog: its template and procedure, and the box
// its failure shows.
Hwnd CreateReportDialog(size_t row) {
  ShellState& s = Shell();
  const ReportRow& r = ReportTable()[row];
  const BuiltReport* built = FindBuiltReport(row);
  const Hwnd dialog = !built         ? CreateStandInDialog(row, s.mainWindow)
                      : built->create ? built->create(s.mainWindow)
                                      : CreateDialog(*built->dialog, s.mainWindow, built->procedure);
  // A zero handle falls through to the boxes, where some templates have their own text, and 0 goes
  // back so that the caller's slot stays empty.
  if (dialog) return dialog;
  const std::string name = r.templateName;
  if (name == "PRNTBRKREP") MessageBox(0, kBrkRepCreationFailed, "", MB_OK);
  else if (name == "PRNTADMINLOG") MessageBox(0, "Admin Log Dialog Creation Failed", "", MB_OK);
  else if (name == "DELV") MessageBox(s.mainWindow, "Error Creating Delivery Box", "ERROR", MB_ICONSTOP);
  else if (name == "CONVERT") MessageBox(0, "Dialog Creation Failed", "CONVERT", MB_ICONSTOP);
  else MessageBox(0, "Dialog Creation Failed", "", MB_OK);
  return 0;
}

void AddShellInspectSection() {
  // The lines are put together inside the callback, so they show the dialogs open when it runs,
  // not those open at registration.
  AddInspectSection("dorvik32", [] {
    std::vector<std::string> lines;
    for (const std::string& name : StandInTemplates()) lines.push_back("not built in this version: " + name);
    const ShellState& s = Shell();
    for (size_t i = 0; i < kReportCount; ++i)
      if (s.dialogs[i]) lines.push_back(std::string("open: ") + ReportTable()[i].templateName);
    return lines;
  });
}

// Runs on WM_DESTROY. The loop takes each slot by reference so that the handle is zeroed in the
// shared state too, which keeps later code from using a destroyed window. Releasing the lock lets
// the next start take it, and PostQuitMessage ends the message loop.
void ShutDown() {
  ShellState& s = Shell();
  for (Hwnd& dialog : s.dialogs) {
    if (dialog) DestroyWindow(dialog);
    dialog = 0;
  }
  s.toolbar = 0;
  s.mainWindow = 0;
  s.lock.Release();
  PostQuitMessage(0);
}

}  // namespace

// The range test must come first, because FindBuiltReport indexes the table with the row as given.
bool IsBuiltReport(size_t row) { return row < kReportCount && FindBuiltReport(row) != nullptr; }

// The one state shared by the window procedure, the toolbar and the message loop, created on first
// use.
ShellState& Shell() {
  static ShellState state;
  return state;
}

// The diagnostic goes out first, so the line gets there even when no log path resolves. The file
// is opened for append and closed again on each call, and a failure to create the folder or open
// the file is passed over silently.
void DorvikLog(const std::string& line) {
  Diagnostic("dorvik32: %s", line.c_str());
  const ResolvedPath path = ResolveInstallPath("LogFiles/dorvik32.log");
  if (!path.ok()) return;
  std::error_code ec;
  std::filesystem::create_directories(path.path.parent_path(), ec);
  if (std::FILE* f = std::fopen(path.path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::vector<Accel> ReportAccelerators() {
  // F1, Ctrl+F1, F10, F11, Shift+F12, F2, Ctrl+F2, F3 ... F9, as the table
  // was written.
  std::vector<Accel> table;
  // Each command listed here must have a row in the report table, since its index is used without
  // a check.
  for (int command : {20006, 40037, 20015, 20016, 20018, 20007, 7020, 20008, 20009, 20010, 20011, 20012, 20013, 20014}) {
    const ReportRow& r = ReportTable()[static_cast<size_t>(ReportIndex(command))];
    // Key and modifiers come from the table row, so a shortcut is changed there and not here.
    table.push_back(Accel{static_cast<uint8_t>(r.keyFlags | FNOINVERT), r.key, static_cast<uint16_t>(command)});
  }
  return table;
}

bool RegisterPrntWndClass() {
  // Has to precede the LoadIcon call below, which asks for the same name.
  AddImageResource(ImageKind::kIcon, ResourceId("RUDOVOZ"), {32, 32});
  // The pictures the build drew are found in the resource folder; a picture
  // missing there leaves its button blank, at its size, and says so.
  for (const ReportRow& r : ReportTable()) {
    // The bitmap is loaded only to learn whether it exists, so its handle is deleted at once.
    if (const HBitmap drawn = LoadBitmap(kProgramInstance, MAKEINTRESOURCE(r.bitmap))) {
      DeleteObject(drawn);
      continue;
    }
    DorvikLog("no toolbar picture " + std::to_string(r.bitmap));
    AddImageResource(ImageKind::kBitmap, MAKEINTRESOURCE(r.bitmap), r.bitmap == 200 ? Size{24, 25} : Size{24, 24});
  }
  WndClass wc;
  wc.style = 0;
  wc.lpfnWndProc = PrntWndProc;
  wc.hIcon = LoadIcon(kProgramInstance, ResourceId("RUDOVOZ"));
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.hbrBackground = CreateSolidBrush(RGB(0, 128, 128));
  wc.lpszClassName = kMainClass;
  return RegisterClass(wc) != 0;
}

Hwnd CreateReportToolbar(Hwnd mainWindow) {
  InitCommonControlsExInfo controls;
  // Registers the bar classes, without which the toolbar window below could not be created.
  controls.dwICC = ICC_BAR_CLASSES;
  InitCommonControlsEx(&controls);
  const Hwnd bar = CreateWindowEx(0, TOOLBARCLASSNAME, "",
                                  WS_CHILD | WS_BORDER | CCS_TOP | CCS_NORESIZE | TBSTYLE_WRAPABLE | TBSTYLE_TOOLTIPS,
                                  0, 0, 800, 40, mainWindow, static_cast<HMenu>(kToolbarId), kProgramInstance, nullptr);
  if (!bar) return 0;
  // The toolbar has to know the structure size before it is given buttons, and the bitmap size
  // before it is given pictures.
  SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TbButton), 0);
  SendMessage(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(25, 25));
  SendMessage(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(25, 25));
  std::vector<TbButton> buttons;
  for (size_t i = 0; i < kReportCount; ++i) {
    TbAddBitmap bitmap{kProgramInstance, static_cast<uintptr_t>(ReportTable()[i].bitmap)};
    SendMessage(bar, TB_ADDBITMAP, 1, reinterpret_cast<LParam>(&bitmap));
    TbButton button;
    // Pictures are added one per row in table order, so picture i belongs to row i. A row that
    // added none would shift the pictures of the rows after it.
    button.iBitmap = static_cast<int>(i);
    button.idCommand = ReportTable()[i].command;
    button.fsState = TBSTATE_ENABLED;
    // A check button stays pressed while its dialog is open. ToggleReportDialog sets the state
    // itself, so that opening by key shows on the bar as well.
    button.fsStyle = TBSTYLE_CHECK;
    buttons.push_back(button);
  }
  SendMessage(bar, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LParam>(buttons.data()));
  ShowWindow(bar, SW_SHOW);
  return bar;
}

void ToggleReportDialog(int command) {
  ShellState& s = Shell();
  const int index = ReportIndex(command);
  // WM_COMMAND passes on whatever id it receives, so ids without a table row are dropped here.
  if (index < 0) return;
  Hwnd& slot = s.dialogs[static_cast<size_t>(index)];
  if (slot) {
    const Hwnd dialog = slot;
    // The slot is emptied before the window is destroyed, so code that runs during the destruction
    // already sees the report as closed.
    slot = 0;
    DestroyWindow(dialog);
    SendMessage(s.toolbar, TB_CHECKBUTTON, static_cast<WParam>(command), MAKELPARAM(0, 0));
    return;
  }
  slot = CreateReportDialog(static_cast<size_t>(index));
  if (slot) {
    ShowWindow(slot, SW_SHOWNORMAL);
    BringWindowToTop(slot);
  }
  SendMessage(s.toolbar, TB_CHECKBUTTON, static_cast<WParam>(command), MAKELPARAM(1, 0));
}

// Gives the open dialogs their keyboard handling, such as Tab between controls. The first dialog
// that takes the message ends the search, and true means it must not be dispatched again.
bool RouteDialogMessage(Message* msg) {
  const ShellState& s = Shell();
  for (int row : DialogRoutingOrder()) {
    const Hwnd dialog = s.dialogs[static_cast<size_t>(row)];
    if (dialog && IsDialogMessage(dialog, msg)) return true;
  }
  return false;
}

LResult PrntWndProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  ShellState& s = Shell();
  switch (message) {
    case WM_CREATE:
      // WM_CREATE arrives while CreateWindow is still running, so the shared handle is set before
      // WinMain gets its own copy.
      s.mainWindow = hwnd;
      if (!s.toolbar) s.toolbar = CreateReportToolbar(hwnd);
      (void)ClientCategories();  // InitClientCategories: the table is built once
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NmHdr*>(lParam);
      // The header is the first part of the larger structure, so the code has to be checked before
      // lParam is read as the tooltip form.
      if (header && header->code == TTN_GETDISPINFO) {
        auto* info = reinterpret_cast<NmTtDispInfo*>(lParam);
        const int index = ReportIndex(static_cast<int>(header->idFrom));
        // Points at the table's own string without copying it. The cast is there only because the
        // field is not const.
        if (index >= 0) info->lpszText = const_cast<char*>(ReportTable()[static_cast<size_t>(index)].tooltip);
      }
      break;
    }
    case WM_COMMAND:
      // The low word is the command id. The high word tells a key from a button and is dropped, so
      // both act alike.
      ToggleReportDialog(LOWORD(wParam));
      break;
    case WM_DESTROY:
      ShutDown();
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int WinMain() {
  ShellState& s = Shell();
  // 1. A second start finds the lock held and ends without a word.
  s.lock = InstanceLock::Create(kInstanceName);
  if (!s.lock.Held()) return 0;
  AddReportStrings();
  // The templates are registered before the window exists, so they are in place for the first
  // command that opens a dialog.
  for (const BuiltReport& b : BuiltReports()) AddDialogResource(*b.dialog);
  // A failed registration only shows the box; it is the window check below that ends the run.
  if (!RegisterPrntWndClass()) MessageBox(0, "Error in InitWindow", "", MB_OK);
  // 3.
  const Hwnd window = CreateWindow(kMainClass, kMainCaption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, kProgramInstance, nullptr);
  if (!window) return 0;
  // 4. 5.
  ShowWindow(window, SW_SHOWMAXIMIZED);
  s.accelerators = CreateAcceleratorTable(ReportAccelerators());
  AddShellInspectSection();
  // 6.
  return RunMessageLoop([&s](Message& msg) {
    // Accelerators come first so that a report key works while the focus is inside a dialog, which
    // might otherwise take the key itself.
    if (TranslateAccelerator(s.mainWindow, s.accelerators, &msg)) return true;
    return RouteDialogMessage(&msg);
  });
}

}  // namespace dorvik
