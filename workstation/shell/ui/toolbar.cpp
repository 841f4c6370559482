/*
 * Builds the main window's toolbar from one table and changes its buttons by sending messages to
 * the bar, whose handle is kept in the shared UI state. CreateToolbar has to run first, since it
 * stores that handle and loads the pictures in table order. After that, the user category and
 * terminal kind decide which buttons are enabled, and the order mode decides the pictures and
 * meaning of the first three. Checked states there follow the windows that are showing, found by
 * name through a hook in the same state.
 */
#include "workstation/shell/ui/toolbar.h"

#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/ui_state.h"

using namespace platform;

// Each pair is a command and its bitmap number. The position in the table is also the image index
// that Picture uses, so moving or inserting an entry changes what the fixed indexes below show:
// index 2 is bitmap 259 and index 32 is bitmap 278.
const std::array<ToolbarButtonEntry, kToolbarButtonCount> kToolbarButtons = {{
    {1404, 251}, {1405, 269}, {1406, 259}, {1407, 261}, {1408, 262}, {1409, 248}, {1416, 268},
    {1417, 263}, {1418, 265}, {1419, 243}, {1420, 255}, {1421, 250}, {1423, 254}, {1424, 253},
    {1425, 242}, {1426, 257}, {1427, 266}, {1428, 264}, {1432, 256}, {1433, 260}, {1434, 241},
    {9033, 9028}, {1435, 240}, {1436, 249}, {1438, 239}, {1439, 270}, {2221, 267}, {2565, 244},
    {2551, 245}, {2615, 271}, {1739, 247}, {1877, 279}, {1443, 278}, {1444, 300}, {2963, 308},
    {7225, 314}, {1441, 258}, {8030, 330}, {8026, 312}, {8085, 8084}, {9005, 9027}, {119, 2034},
    {9131, 9130}, {9292, 9291}, {9307, 9308},
}};

namespace {

// The program's own resources (bitmaps by number).
constexpr HInstance kProgramInstance = 1;

// CCS_NORESIZE stops the control from choosing its own size, so the width and height given at
// creation hold.
uint32_t ToolbarStyle() {
  return WS_CHILD | WS_VISIBLE | WS_BORDER | CCS_TOP | CCS_NORESIZE | TBSTYLE_TOOLTIPS | TBSTYLE_WRAPABLE;
}

void Enable(int command, bool enable) { SendMessage(WorkstationUi().toolbar, TB_ENABLEBUTTON, command, MAKELPARAM(enable, 0)); }
void Check(int command, bool check) { SendMessage(WorkstationUi().toolbar, TB_CHECKBUTTON, command, MAKELPARAM(check, 0)); }
// The image is a zero-based index into the bar's pictures, not a bitmap number.
void Picture(int command, int image) { SendMessage(WorkstationUi().toolbar, TB_CHANGEBITMAP, command, image); }

// Without the hook the result is 0, so Showing reports each name as not on show.
Hwnd FindNamedWindow(std::string_view name) {
  WorkstationUiState& ui = WorkstationUi();
  return ui.findWindow ? ui.findWindow(name) : 0;
}

bool Showing(std::string_view name) {
  Hwnd hwnd = FindNamedWindow(name);
  return hwnd && IsWindow(hwnd) && IsWindowVisible(hwnd);
}

}  // namespace

Hwnd CreateToolbar(Hwnd mainWindow) {
  WorkstationUiState& ui = WorkstationUi();
  InitCommonControlsExInfo controls;
  controls.dwICC = ICC_BAR_CLASSES;
  InitCommonControlsEx(&controls);
  ui.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  ui.toolbarHeight = kToolbarHeight;
  Hwnd bar = CreateWindowEx(0, TOOLBARCLASSNAME, "", ToolbarStyle(), 0, 0, ui.screenWidth, kToolbarHeight, mainWindow,
                            static_cast<HMenu>(kToolbarId), kProgramInstance, nullptr);
  // Stored before the check, so after a failure the state holds 0 and the guarded functions below
  // do nothing.
  ui.toolbar = bar;
  if (!bar) return 0;
  // The bar must know the structure size before buttons are added, and the bitmap size before
  // bitmaps are added.
  SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TbButton), 0);
  int imageWidth = ui.screenWidth > 800 ? 26 : 25;
  SendMessage(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(static_cast<uint16_t>(imageWidth), 25));
  SendMessage(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(25, 25));
  std::vector<TbButton> buttons;
  for (size_t i = 0; i < kToolbarButtons.size(); ++i) {
    // An instance together with a number names a bitmap resource. Each message adds one picture,
    // so the picture of entry i gets index i.
    TbAddBitmap bitmap{kProgramInstance, static_cast<uintptr_t>(kToolbarButtons[i].bitmap)};
    SendMessage(bar, TB_ADDBITMAP, 1, reinterpret_cast<LParam>(&bitmap));
    TbButton button;
    button.iBitmap = static_cast<int>(i);
    button.idCommand = kToolbarButtons[i].command;
    button.fsState = TBSTATE_ENABLED;
    // 1441 is a plain push button; the others can stay pressed, which is what Check switches.
    button.fsStyle = kToolbarButtons[i].command == 1441 ? TBSTYLE_BUTTON : TBSTYLE_CHECK;
    button.iString = -1;
    buttons.push_back(button);
  }
  SendMessage(bar, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LParam>(buttons.data()));
  SendMessage(bar, TB_AUTOSIZE, 0, 0);
  ShowWindow(bar, SW_SHOW);
  return bar;
}

// Created with height 0, so it takes up no room until it is given a size. The handle is only
// returned, not kept in the shared state.
Hwnd CreateAddressControl(Hwnd mainWindow) {
  InitCommonControlsExInfo controls;
  controls.dwICC = ICC_INTERNET_CLASSES;
  InitCommonControlsEx(&controls);
  return CreateWindowEx(0, WC_IPADDRESS, "", ToolbarStyle(), 0, 0, GetSystemMetrics(SM_CXSCREEN), 0, mainWindow, 0,
                        kProgramInstance, nullptr);
}

Toolbar WorkstationToolbar() { return Toolbar(WorkstationUi().toolbar); }

// Does nothing while there is no toolbar.
void EnableToolbarButton(int command, bool enable) {
  if (WorkstationUi().toolbar) Enable(command, enable);
}

void CheckToolbarButton(int command, bool check) {
  if (WorkstationUi().toolbar) Check(command, check);
}

// Works as a series of changes to the present state, where the last one for a command wins, so the
// numbered steps cannot be reordered freely. Buttons that no step names for the given user stay as
// they were.
void SetToolbarForUserCategory() {
  const HostLinkState& link = HostLink();
  const bool admin = IsAdministratorTerminal(link);
  const int16_t category = link.userCategory;
  // 1.
  Enable(1426, false);
  if (!admin) Enable(1405, false);
  if (category != 15) Enable(1444, false);
  Enable(1406, false);
  if (category != 0) Enable(1407, false);
  for (int command : {1408, 1409, 1877}) Enable(command, false);
  // 2.
  if (!admin) Enable(1418, false);
  else Picture(1418, 32);
  Enable(1419, false);
  // 3.
  if (!admin && category != 5) Enable(1420, false);
  if (!admin) {
    for (int command : {1421, 1423, 1424, 1425}) Enable(command, false);
  } else {
    Enable(1425, true);
  }
  // 4.
  for (int command : {1432, 1433, 1434, 1435, 1436}) Enable(command, false);
  if (!admin) {
    Enable(1439, false);
    Enable(1427, false);
  }
  // 5.
  for (int command : {1416, 1417, 2565, 2551, 2615}) Enable(command, false);
  // The button is disabled when the toolbar is made: the custodial categories
  // open the 6A7A authorisation window with it, category 0 the broker's
  // single entry (a trader) or the administrator's view (an administrator terminal).
  if (category == 0 || category == 5 || category == 10 || category == 15) Enable(1438, true);
  // 6.
  if (category == 5 && link.traderId == 0) {
    // Overrides earlier steps: 1438 was switched on for category 5 just above, and 1439 may have
    // been switched off in step 4.
    Enable(2221, true);
    Enable(1438, false);
    Enable(1439, true);
  }
  // 7.
  if (category != 0)
    for (int command : {2963, 7225, 8085, 9005}) Enable(command, false);
  // 8.
  if (admin) {
    // Has to follow step 7, which switches 8085 and 9005 off for a category other than 0. It also
    // takes back the 2221 that step 6 may have enabled.
    Enable(8085, true);
    Enable(9005, true);
    Enable(2221, false);
  }
  // 9.
  if (!admin) Enable(9033, false);
  Enable(9307, false);
}

void DisableAllToolbarButtons() {
  // These are left in their present state, not switched on, so one that was already disabled stays
  // disabled.
  static constexpr int kKept[] = {1404, 1428, 1441, 1443, 1444, 7225, 8026, 8030, 119, 9131, 9292};
  for (const ToolbarButtonEntry& button : kToolbarButtons) {
    bool kept = false;
    for (int command : kKept) kept = kept || command == button.command;
    if (!kept) Enable(button.command, false);
  }
}

void SyncOrderToolbarButtons(int orderMode) {
  if (orderMode == 1) {
    Picture(1404, 2);
    Picture(1405, 2);
    Picture(1406, 1);
  } else {
    // Outside mode 1 the three buttons get back the pictures they have in the table, indexes 0, 1
    // and 2.
    Picture(1404, 0);
    Picture(1405, 1);
    Picture(1406, 2);
  }
  // Checks are cleared first, so that a button stays checked only if a condition below holds now.
  // All three are also enabled, which undoes an earlier disabling by category.
  for (int command : {1404, 1405, 1406}) {
    Check(command, false);
    Enable(command, true);
  }
  const bool orderWindowShowing = Showing(kToolbarFastOrderEntryName) || Showing(kToolbarOrderEntryName);
  if (orderMode == 1) {
    if (orderWindowShowing) {
      // The text has to match exactly; with anything other than Buy or Sell both side buttons stay
      // unchecked.
      std::string side = GetDlgItemText(FindNamedWindow(kToolbarFastOrderEntryName), kFastOrderSideControl);
      if (side == "Buy") Check(1404, true);
      if (side == "Sell") Check(1405, true);
    }
    if (Showing(kToolbarTouchlineName)) Check(1406, true);
  } else {
    // The same commands follow other windows here: 1405 now follows the touchline, which 1406
    // follows in mode 1, and 1406 follows the order windows.
    if (Showing(kToolbarLogonBoxName)) Check(1404, true);
    if (orderWindowShowing) Check(1406, true);
    if (Showing(kToolbarTouchlineName)) Check(1405, true);
  }
}
