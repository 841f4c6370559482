/*
 * Turns the main window's command ids, from menus, keys and toolbar buttons, into child windows
 * opened, settings switched or calls into frame.parts. HandleMainCommand first runs a filter over
 * the toolbar's state and the session's readiness, then a switch in which many windows answer to
 * two ids, such as 107 and 1407. Many cases end in OpenChildWindow, which does nothing for a
 * window never made, so cases for windows made on demand call CreateChildWindow first. State is
 * shared through the FrameState that Frame() returns. Commands that a workspace restore may ask
 * for set workspaceLoadAck, which that restore waits on.
 */
#include "workstation/shell/frame/main_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/ini_file.h"
#include "common/old_ini_file.h"
#include "ipc/private_messages.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/toolbar.h"
#include "platform/window/controls/tooltip.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/report_server.h"

namespace {

// Membership also decides the filtering: only ids in this list are tested for a disabled button
// and checked when they run, so 1404 goes through both steps while its twin 101 goes through
// neither. An id inserted in the middle would shift the image index of those after it.
constexpr std::array<int, 45> kToolbarCommands = {
    1404, 1405, 1406, 1407, 1408, 1409, 1416, 1417, 1418, 1419, 1420, 1421, 1423, 1424, 1425,
    1426, 1427, 1428, 1432, 1433, 1434, 9033, 1435, 1436, 1438, 1439, 2221, 2565, 2551, 2615,
    1739, 1877, 1443, 1444, 2963, 7225, 1441, 8030, 8026, 8085, 9005, 119,  9131, 9292, 9307};

// A command outside this list is dropped until frame.sessionReady is set. The exceptions are 9161
// and the window raising of 9404, which HandleMainCommand deals with before it looks here. Where a
// window answers to two ids, both have to be listed for both to work, as with 150 and 1419.
constexpr std::array<int, 12> kAllowedBeforeReady = {101, 102, 116, 122, 129, 130, 150, 1404, 1419, 1427, 1428, 1441};
// Buttons whose state the filter keeps while it drops a command before the session is ready.
constexpr std::array<int, 4> kKeptBeforeReady = {1404, 1419, 1427, 1428};

// The log-on box's member id field.
constexpr int kLogonMemberIdField = 151;

platform::Toolbar MainToolbar() { return platform::Toolbar(Frame().toolbar); }

// Zero is tested first, so callers can pass on ChildWindow's result for a window that was never
// made.
bool Visible(platform::Hwnd hwnd) { return hwnd != 0 && platform::IsWindowVisible(hwnd); }

void ShowInFront(platform::Hwnd hwnd) {
  if (hwnd == 0) return;
  platform::ShowWindow(hwnd, platform::SW_SHOW);
  platform::SetForegroundWindow(hwnd);
}

// The order-entry settings window of F8: its own rule before the map.
void OpenOrderEntrySettings() {
  const FrameState& frame = Frame();
  // Before the session is ready the settings open for a user of any category; once it is ready,
  // only for category 0.
  if (frame.sessionReady && frame.userCategory != 0) return;
  const platform::Hwnd settings = ChildWindow("FASTOECONFIG");
  if (Visible(settings))
    platform::BringWindowToTop(settings);
  else if (settings != 0)
    platform::SendMessage(settings, ipc::AM_SHOW_HIDE, 0, 0);
}

// A visible touchline is marked open in the first repaint entry and raised. A hidden one only gets
// AM_SHOW_HIDE, and one never made leaves the command without effect.
void OpenTouchline() {
  const platform::Hwnd touchline = ChildWindow("TOUCHLINE");
  if (Visible(touchline)) {
    Frame().repaintTable[0].open = 1;
    ShowInFront(touchline);
  } else if (touchline != 0) {
    platform::SendMessage(touchline, ipc::AM_SHOW_HIDE, 0, 0);
  }
}

// This test decides whether F1 and F2 mean fast buy and sell entry or log-on and touchline.
// HandleLogoffMessage clears marketData, so after a log-off the keys fall back to log-on and
// touchline even if fastOrderMode stays set.
bool FastEntryApplies() {
  const FrameState& frame = Frame();
  return frame.fastOrderMode && frame.marketData;
}

// Fast-entry opening for a buy or a sell (category-0 traders only).
void OpenFastEntry(bool buy) {
  const FrameState& frame = Frame();
  // Category 0 alone is not enough: an administrator's trader id is turned away as well.
  if (frame.userCategory != 0 || IsAdminTraderId(frame.traderId)) return;
  const platform::Hwnd fast = ChildWindow("FASTORDERENTRY");
  if (fast == 0) return;
  if (!Visible(fast)) platform::ShowWindow(fast, platform::SW_SHOW);
  platform::BringWindowToTop(fast);
  // Buttons 1404 and 1405 act as a pair: a buy checks 1404 and clears 1405, a sell does the
  // reverse, so the toolbar agrees with the side written into field 9106.
  MainToolbarCheck(1404, buy);
  MainToolbarCheck(1405, !buy);
  platform::SetDlgItemText(fast, 9106, buy ? "Buy" : "Sell");
}

// "OPTIONS" (SDMENU1) of the clearing house's user: "&ENTRY" (2222) and "&VIEW" (2223).
void ShowClearingHouseMenu(platform::Hwnd mainWindow) {
  const platform::HMenu menu = platform::CreateMenuFromTemplate(
      {{"OPTIONS", 0, platform::MF_POPUP,
        {{"&ENTRY", 2222, platform::MF_STRING, {}}, {"&VIEW", 2223, platform::MF_STRING, {}}}}},
      false);
  // TrackPopupMenu needs the popup itself, not the menu that holds it, hence the first submenu. No
  // return-command flag is given, so the pick comes back to the main window as WM_COMMAND 2222 or
  // 2223 and runs through HandleMainCommand.
  const platform::HMenu options = platform::GetSubMenu(menu, 0);
  platform::Rect at{};
  platform::GetWindowRect(mainWindow, &at);
  // The menu's corner is offset from the window's own: a main window at (100, 50) shows it at
  // (140, 110).
  if (options) platform::TrackPopupMenu(options, platform::TPM_LEFTALIGN | platform::TPM_RIGHTBUTTON, at.left + 40,
                                        at.top + 60, 0, mainWindow, nullptr);
  // Destroying the outer menu frees its submenu too, so options must not be used after this.
  platform::DestroyMenu(menu);
}

// The clearing house's entry and view windows: made on first use, else shown on top.
void OpenClearingHouseWindow(std::string_view name) {
  // A handle that ChildWindow returns may outlive its window, so IsWindow decides whether it is
  // reused or the window is made anew.
  const platform::Hwnd existing = ChildWindow(name);
  const platform::Hwnd hwnd = existing != 0 && platform::IsWindow(existing) ? existing : CreateChildWindow(name);
  ShowInFront(hwnd);
  if (hwnd != 0) platform::BringWindowToTop(hwnd);
  // Set even when the window could not be made, so that a restore waiting on this step is not held
  // up.
  HostLink().workspaceLoadAck.Set();
}

// Unlike OpenChildWindow, this sends AM_SHOW_HIDE to a visible window too, instead of raising it.
void OpenHidden(std::string_view name, platform::WParam wParam) {
  if (platform::Hwnd hwnd = ChildWindow(name); hwnd != 0) platform::SendMessage(hwnd, ipc::AM_SHOW_HIDE, wParam, 0);
}

}  // namespace

const std::array<int, 45>& ToolbarCommands() { return kToolbarCommands; }

bool IsToolbarCommand(int command) {
  return std::find(kToolbarCommands.begin(), kToolbarCommands.end(), command) != kToolbarCommands.end();
}

int IsCommandAllowedBeforeReady(int command) {
  return std::find(kAllowedBeforeReady.begin(), kAllowedBeforeReady.end(), command) != kAllowedBeforeReady.end() ? 1
                                                                                                                  : 0;
}

const std::vector<platform::Accel>& KbdTable1() {
  using platform::FALT;
  using platform::FCONTROL;
  using platform::FSHIFT;
  using platform::FVIRTKEY;
  // The function keys have consecutive codes, so F(5) is VK_F1 + 4, the code of F5.
  auto F = [](int n) { return static_cast<uint16_t>(platform::VK_F1 + n - 1); };
  // Built once, on the first call, and then shared, so the reference returned stays valid for the
  // rest of the run. Letters are written as capitals because FVIRTKEY entries hold key codes, and
  // a letter key's code is its capital.
  static const std::vector<platform::Accel> table = {
      {FVIRTKEY | FCONTROL, 'B', 9292},
      {FVIRTKEY | FCONTROL, 'M', 9404},
      {FVIRTKEY, platform::VK_ADD, 181},
      {FVIRTKEY, platform::VK_SUBTRACT, 182},
      {FVIRTKEY, F(1), 1404},
      {FVIRTKEY | FCONTROL, F(1), 1428},
      {FVIRTKEY | FALT, F(1), 2615},
      {FVIRTKEY | FSHIFT, F(1), 1418},
      {FVIRTKEY | FSHIFT | FCONTROL, F(1), 9033},
      {FVIRTKEY, F(2), 1405},
      {FVIRTKEY | FCONTROL, F(2), 9111},
      {FVIRTKEY | FALT, F(2), 2221},
      {FVIRTKEY | FSHIFT, F(2), 1419},
      {FVIRTKEY, F(3), 1406},
      {FVIRTKEY | FCONTROL, F(3), 1432},
      {FVIRTKEY | FALT, F(3), 1424},
      {FVIRTKEY | FSHIFT, F(3), 2963},
      {FVIRTKEY, F(4), 1407},
      {FVIRTKEY | FCONTROL, F(4), 1433},
      {FVIRTKEY | FSHIFT, F(4), 1739},
      {FVIRTKEY | FSHIFT | FCONTROL, F(4), 7225},
      {FVIRTKEY, F(5), 1408},
      {FVIRTKEY | FCONTROL, F(5), 1434},
      {FVIRTKEY | FALT, F(5), 8030},
      {FVIRTKEY | FSHIFT, F(5), 1444},
      {FVIRTKEY | FSHIFT | FCONTROL, F(5), 119},
      {FVIRTKEY, F(6), 1455},
      {FVIRTKEY | FSHIFT, F(6), 1420},
      {FVIRTKEY, F(7), 8026},
      {FVIRTKEY | FCONTROL, F(7), 1436},
      {FVIRTKEY | FALT, F(7), 2979},
      {FVIRTKEY | FSHIFT, F(7), 1421},
      {FVIRTKEY, F(8), 9161},
      {FVIRTKEY | FCONTROL, F(8), 116},
      {FVIRTKEY, F(9), 1409},
      {FVIRTKEY | FCONTROL, F(9), 1439},
      {FVIRTKEY | FALT, F(9), 9131},
      {FVIRTKEY | FSHIFT, F(9), 1423},
      {FVIRTKEY, F(10), 2551},
      {FVIRTKEY | FCONTROL, F(10), 1441},
      {FVIRTKEY | FSHIFT, F(10), 1425},
      {FVIRTKEY, F(11), 2565},
      {FVIRTKEY | FCONTROL, F(11), 1416},
      {FVIRTKEY | FSHIFT, F(11), 1426},
      {FVIRTKEY | FCONTROL, F(12), 1417},
      {FVIRTKEY | FALT, F(12), 9112},
      {FVIRTKEY | FSHIFT, F(12), 1427},
      // Listed twice; the first (the system menu's "Save &Workspace") is the one used.
      {FVIRTKEY | FCONTROL | FALT, 'W', 8090},
      {FVIRTKEY | FCONTROL | FALT, 'W', 9005},
      {FVIRTKEY | FSHIFT, 'Z', 8085},
  };
  return table;
}

std::string ToolTipText(int button) {
  const FrameState& frame = Frame();
  // The same condition as FastEntryApplies, so the tips of 1404, 1405 and 1406 change together
  // with what F1 and F2 do.
  const bool fast = frame.fastOrderMode && frame.marketData;
  switch (button) {
    case 119: return "Option Calculator (Shift+Ctrl+F5)";
    case 1404: return fast ? "Fast Order Entry (Buy)  F1" : "Logon  F1";
    case 1405: return fast ? "Fast Order Entry (Sell)  F2" : "TouchLine  F2/Ctrl+F2";
    case 1406: return fast ? "TouchLine  (Ctrl+F2)" : "Order Entry  F3";
    case 1407: return "Pending Orders  F4";
    case 1408: return "Returned Orders  F5";
    case 1409: return "Fully Executed Orders F9";
    case 1416: return "StopLoss Entry  (Ctrl+F11)";
    case 1417: return "Returned StopLoss Orders  (Ctrl+F12)";
    case 1418:
      // Until the log-on is accepted the trader id is not consulted, and the tip names the
      // ordinary trader's window.
      if (!frame.logonAccepted) return "Saudas  (Shift+F1)";
      return IsAdminTraderId(frame.traderId) ? "Admin (Shift+F1)" : "Saudas (Shift+F1)";
    case 1419: return "Batch Orders (Shift+F2)";
    case 1420: return "News  (Shift+F6)";
    case 1421: return "Index (Shift+F7)";
    case 1423: return "NetPosition(Scripwise) (Shift+F9)";
    case 1424: return "NetPosition(Clientwise) (Alt+F3)";
    case 1425: return "Broker Query (Shift+F10)";
    case 1426: return "Online Printing  (Shift+F11)";
    case 1427: return "Scrip Profile (Shift+F12)";
    case 1428: return "Scrip Help (Ctrl+F1)";
    case 1430: return "WH to FI (Shift+F3)";
    case 1431: return "Demat BreakUp";
    case 1432: return "Offer Entry (Ctrl+F3)";
    case 1433: return "Pending Offers (Ctrl+F4)";
    case 1434: return "Batch Offers (Ctrl+F5)";
    case 1436: return "Grab OddLots (Ctrl+F7)";
    case 1439: return IsAdminTerminal(frame) ? "Change Password(Ctrl + F9)" : "Trade Limits (Ctrl + F9)";
    case 1441: return "OnLine Help (Ctrl + F10)";
    case 1444: return "Collateral Addition (Shift+F5)";
    case 1739: return "Client Registration (Shift+F4)";
    case 1877: return "SLPOrder Entry  F8";
    case 2221:
      // Without market data the tip names no key. With it, only category 10 is offered entry,
      // which matches the entry and view menu that command 2221 shows to that category.
      if (!frame.marketData) return "SD Trades";
      return frame.userCategory == 10 ? "SD Trades Entry/View (Alt+F2)" : "SD Trades View(Alt+F2)";
    case 2551: return "Basket Profiling  F10";
    case 2565: return "Basket Entry  F11";
    case 2963: return "Open Interest (Shift+F3)";
    case 7225: return "Derv Chain (Shift+Ctrl+F4)";
    case 8026: return "Market Reports (F7)";
    case 8030: return "NARV <-> SLB(Alt+F5)";
    case 8085: return "Time And Sale (Shift+Z)";
    case 9005: return "Save Workspace (Ctrl+Alt+W)";
    case 9033: return "Auction Trade (Ctrl+Shift+F1)";
    case 9131: return "CM Limits(Alt + F9)";
    case 9292: return "Web Apps (Ctrl + B)";
    // Toolbar buttons without a case, such as 1435 and 2615, end here and get an empty tip.
    default: return {};
  }
}

// Without a toolbar this answers false, the same as for a disabled button. HandleMainCommand
// therefore tests the toolbar handle as well before it drops a command; otherwise no toolbar
// command could run in a frame without one.
bool MainToolbarEnabled(int command) {
  return Frame().toolbar != 0 && MainToolbar().IsEnabled(command);
}
bool MainToolbarChecked(int command) { return Frame().toolbar != 0 && MainToolbar().IsChecked(command); }
void MainToolbarCheck(int command, bool check) {
  if (Frame().toolbar != 0) MainToolbar().Check(command, check);
}
void MainToolbarEnable(int command, bool enable) {
  if (Frame().toolbar != 0) MainToolbar().Enable(command, enable);
}
void MainToolbarHide(int command, bool hide) {
  if (Frame().toolbar != 0) MainToolbar().Hide(command, hide);
}

void OpenChildWindow(std::string_view templateName, platform::WParam wParam) {
  const platform::Hwnd hwnd = ChildWindow(templateName);
  if (hwnd == 0) return;  // a window that was never made: the command does nothing
  // Repeating the command for a window in view raises it again; AM_SHOW_HIDE is kept for a hidden
  // one.
  if (Visible(hwnd))
    ShowInFront(hwnd);
  else
    platform::SendMessage(hwnd, ipc::AM_SHOW_HIDE, wParam, 0);
}

void OpenLogonBox(platform::Hwnd mainWindow, bool focusMemberId) {
  FrameState& frame = Frame();
  // A box that still exists is used again, and a handle whose window is gone is replaced. The
  // createLogonBox part takes precedence; the general child-window maker is the fallback.
  if (frame.logonBox == 0 || !platform::IsWindow(frame.logonBox)) {
    frame.logonBox = frame.parts.createLogonBox.Available() ? frame.parts.createLogonBox(mainWindow) : CreateChildWindow("LOGONBOX");
    if (frame.logonBox != 0) RegisterReceiver("LOGONBOX", frame.logonBox);
  }
  // An old "KDP.INI" in the installation folder hands its broadcast-log
  // choice on to the user file once.
  if (!frame.installFolder.empty()) HandOnOldIniKey(frame.installFolder / "KDP.INI", "BROADCASTLOG", frame.userFilePath);
  const platform::Hwnd box = frame.logonBox;
  if (box == 0) return;
  // A box already in view gets the focus in its member id field whatever focusMemberId says; the
  // flag counts only for a box that was hidden.
  if (Visible(box)) {
    platform::ShowWindow(box, platform::SW_SHOW);
    platform::SetForegroundWindow(box);
    platform::SetFocus(platform::GetDlgItem(box, kLogonMemberIdField));
  } else {
    platform::SendMessage(box, ipc::AM_SHOW_HIDE, 0, 0);
    // Comes after AM_SHOW_HIDE, since a field can take the focus usefully only once its box is
    // shown.
    if (focusMemberId) platform::SetFocus(platform::GetDlgItem(box, kLogonMemberIdField));
  }
}

void OpenReportPage(platform::Hwnd mainWindow, const std::string& pathAndQuery) {
  const std::string address = ReportPageUrl(pathAndQuery);
  if (address.empty()) {
    FrameLog("report page " + pathAndQuery + ": no report server address (KDP_REPORT_SERVER)");
    platform::MessageBox(mainWindow, "The report server's address is not set.", "NARV Reports",
                         platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  FrameLog("report page: " + address);
  // No browser is started from here: the address is shown for the user to copy.
  platform::MessageBox(mainWindow, address, "NARV Reports", platform::MB_OK | platform::MB_ICONINFORMATION);
}

void ToggleOnlinePrinting(platform::Hwnd mainWindow) {
  FrameState& frame = Frame();
  // The questions belong to the first use only. The flag is set before they are asked, so a second
  // command arriving while a message box is open goes to the toggle instead of asking again.
  if (!frame.onlinePrintingAsked) {
    frame.onlinePrintingAsked = true;
    // Disabling button 1426 makes the first step of HandleMainCommand ignore that id for as long
    // as the button stays disabled.
    if (!frame.parts.slipPrinterFound()) {
      // No slip printer: the switch could print nothing.
      MainToolbarEnable(1426, false);
      return;
    }
    bool askFont = true;  // with no font chosen the font window opens directly
    if (frame.printerFontChosen) {
      // The slip format is asked for only when a printer font was chosen earlier; otherwise
      // newSlipFormat keeps the value it had.
      frame.newSlipFormat = platform::MessageBox(mainWindow, "Do you want to print using new format?", "Printer Font",
                                                 platform::MB_YESNO) == platform::IDYES;
      // The second button, No, is the default here, so pressing Enter keeps the present font.
      askFont = platform::MessageBox(mainWindow, "Online Printing enabled. Do you want to select a new printer font?",
                                     "Printer Font", platform::MB_YESNO | platform::MB_DEFBUTTON2) == platform::IDYES;
    }
    if (askFont) {
      CreateChildWindow("FONTBOX");
      OpenChildWindow("FONTBOX", 0);
    }
  }
  frame.onlinePrinting = !frame.onlinePrinting;
  // The button is set from the switch itself, because HandleMainCommand has already checked 1426
  // on the way here; switching off needs this call to clear it again.
  MainToolbarCheck(1426, frame.onlinePrinting);
  MainToolbarEnable(1426, true);
}

// The command's opening (and any download it starts) has ended: the
// workspace restore thread may ask for the next window.
static void AcknowledgeWorkspaceStep() { HostLink().workspaceLoadAck.Set(); }

// The numbered steps run in order, and steps 1, 3 and 5 can end the command. A disabled button is
// turned away before it is checked, and the check comes before the readiness filter, which clears
// it again for a dropped command. For example, 1408 given before the session is ready is checked
// in step 2, fails step 5 and is cleared there with other buttons. Several cases end in
// AcknowledgeWorkspaceStep so that a waiting workspace restore can go on.
void HandleMainCommand(platform::Hwnd mainWindow, int command) {
  FrameState& frame = Frame();
  // 1: a disabled button's command is ignored, from the keyboard too.
  if (IsToolbarCommand(command) && !MainToolbarEnabled(command) && frame.toolbar != 0) {
    FrameLog("command " + std::to_string(command) + " of a disabled button ignored");
    return;
  }
  // 2: the running command's button is checked.
  if (IsToolbarCommand(command) && !MainToolbarChecked(command)) MainToolbarCheck(command, true);
  // 3.
  if (command == 9161) {
    // Answered ahead of the readiness filter, so F8 works before the session is ready;
    // OpenOrderEntrySettings applies its own test.
    OpenOrderEntrySettings();
    return;
  }
  // 4.
  if (command == 9404) {
    // Nothing returns from this block: 9404 goes on through the readiness filter and, with the
    // session ready, ends in the default case.
    if (platform::Hwnd host = ChildWindow("CommMsgScreen"); host != 0) {
      platform::BringWindowToTop(host);
      platform::SetFocus(host);
    }
    if (platform::Hwnd cmw = platform::FindWindow("", "Common Message Window"); cmw != 0)
      platform::PostMessage(cmw, ipc::AM_ADMIN_TUQ_READY, 0, 0);
  }
  // 5: before the session is ready only a few commands run.
  if (!frame.sessionReady && !IsCommandAllowedBeforeReady(command)) {
    // The sweep covers the whole toolbar, not just the button pressed. The four kept buttons
    // belong to commands that may run this early, so their checks can stand for windows already
    // open.
    for (int button : kToolbarCommands)
      if (std::find(kKeptBeforeReady.begin(), kKeptBeforeReady.end(), button) == kKeptBeforeReady.end())
        MainToolbarCheck(button, false);
    return;
  }
  const bool adminTerminal = IsAdminTerminal(frame);
  switch (command) {
    case 101:
    case 1404:
      if (FastEntryApplies())
        OpenFastEntry(true);
      else
        OpenLogonBox(mainWindow, false);
      return;
    case 102:
      // 102 sends the message to an existing box whatever its state, where 101 raises a box
      // already in view.
      if (frame.logonBox == 0) OpenLogonBox(mainWindow, false);
      else platform::SendMessage(frame.logonBox, ipc::AM_SHOW_HIDE, 0, 0);
      return;
    case 103:
    case 1405:
      if (FastEntryApplies()) OpenFastEntry(false);
      else OpenTouchline();
      return;
    case 105:
    case 1406:
      // In fast order mode order entry does not open. Button 1406 then stands for the touchline,
      // so its check from step 2 is kept while that window is visible and cleared otherwise.
      if (!frame.fastOrderMode) {
        OpenChildWindow("ORDERENTRY", static_cast<platform::WParam>(command));
        frame.repaintTable[1].open = 1;
      } else if (!Visible(ChildWindow("TOUCHLINE"))) {
        MainToolbarCheck(1406, false);
      }
      return;
    case 107:
    case 1407:
      if (adminTerminal) {
        // The administrator's pending orders: the deletion window, shown or hidden.
        if (platform::Hwnd deletion = CreateChildWindow("ADMINORDDEL"); deletion != 0)
          platform::SendMessage(deletion, ipc::AM_SHOW_HIDE, static_cast<platform::WParam>(command), 0);
        return;
      }
      if (platform::Hwnd pending = ChildWindow("PENDINGORDERS"); pending != 0) {
        // A window in view is hidden first, so the message below finds it hidden either way.
        if (Visible(pending)) platform::ShowWindow(pending, platform::SW_HIDE);
        platform::SendMessage(pending, ipc::AM_SHOW_HIDE, static_cast<platform::WParam>(command), 0);
      }
      return;
    case 108:
    case 1418:
      if (IsAdminTraderId(frame.traderId)) {
        // The administrator's trade list and its feed are made together on first use. TRADESINFO,
        // the window for other traders, is only opened here, so it must have been made beforehand.
        if (ChildWindow("ADMINTRADES") == 0) {
          CreateChildWindow("ADMINTRADES");
          CreateChildWindow("ONLINETRADEFEED");
        }
        OpenChildWindow("ADMINTRADES", static_cast<platform::WParam>(command));
      } else {
        OpenChildWindow("TRADESINFO", static_cast<platform::WParam>(command));
      }
      AcknowledgeWorkspaceStep();
      return;
    case 110:
    case 1420:
      // Acknowledged before the window opens, so the restore does not wait for LIST1 to finish
      // opening.
      AcknowledgeWorkspaceStep();
      OpenChildWindow("LIST1", static_cast<platform::WParam>(command));
      return;
    case 115:
    case 1408: OpenChildWindow("RETURNEDORDERS", static_cast<platform::WParam>(command)); return;
    case 119: OpenChildWindow("OPTIONCALCULATOR", static_cast<platform::WParam>(command)); return;
    case 120: frame.parts.deeperMarket(); return;
    case 121:
    case 1409: OpenChildWindow("EXECUTEDORDERS", static_cast<platform::WParam>(command)); return;
    case 122:
    case 1441:
      // Nothing stays open after the message, so the check that step 2 put on the button is taken
      // off.
      MainToolbarCheck(1441, false);
      // The help file cannot be shown here; the topic is named instead.
      platform::MessageBox(mainWindow, "Help \"kdp32.hlp\": Contents", "NARV Help", platform::MB_OK);
      return;
    case 124:
    case 1421:
      // CreateChildWindow comes first because OpenChildWindow ignores a window that was never
      // made; the same pair of calls serves the other windows made on demand.
      CreateChildWindow("INDEX");
      OpenChildWindow("INDEX", static_cast<platform::WParam>(command));
      return;
    case 126:
    case 1423: OpenChildWindow("MPOSITION", static_cast<platform::WParam>(command)); return;
    case 128:
    case 1426: ToggleOnlinePrinting(mainWindow); return;
    case 129:
    case 1427:
      CreateChildWindow("PROFILES");
      OpenChildWindow("PROFILES", static_cast<platform::WParam>(command));
      return;
    case 130:
    case 1428:
      OpenChildWindow("SCRIPHELP", static_cast<platform::WParam>(command));
      AcknowledgeWorkspaceStep();
      return;
    case 147:
    // Neither id opens anything; the acknowledgement alone keeps a restore that asked for one from
    // waiting.
    case 1435: AcknowledgeWorkspaceStep(); return;
    case 131:
      if (frame.clockBox != 0) platform::SendMessage(frame.clockBox, ipc::AM_SHOW_HIDE, 0, 0);
      return;
    case 145:
    case 1433:
      if (platform::Hwnd offers = ChildWindow("PENDAUCOFF"); offers != 0) {
        if (Visible(offers)) platform::ShowWindow(offers, platform::SW_HIDE);
        platform::SendMessage(offers, ipc::AM_SHOW_HIDE, static_cast<platform::WParam>(command), 0);
      }
      return;
    case 149:
    case 1436:
      // Zero lets the window open. HandleLogoffMessage sets the state to 1 on a status of -5, and
      // the command then only shows the warning and clears its button.
      if (frame.oddLotState == 0) {
        OpenChildWindow("DLGODDGRAB", static_cast<platform::WParam>(command));
      } else {
        platform::MessageBox(mainWindow, "You are not connected to Odd Lot Mkt.", "WARNING",
                             platform::MB_OK | platform::MB_ICONINFORMATION);
        MainToolbarCheck(1436, false);
      }
      return;
    case 150:
    case 1419:
      CreateChildWindow("BATLOAD");
      OpenChildWindow("BATLOAD", static_cast<platform::WParam>(command));
      return;
    case 151:
    case 1438:
      // Category 0: the broker's single entry, or the administrator's view on
      // an administrator terminal; each window acknowledges the workspace step.
      if (frame.userCategory == 0) {
        const std::string_view window = IsAdminTerminal(frame) ? "6A7AADMIN" : "ENTRY6A7A";
        // The window normally acknowledges the step itself, so when it could not be made the
        // acknowledgement has to come from here.
        if (CreateChildWindow(window) == 0) {
          AcknowledgeWorkspaceStep();
          return;
        }
        OpenChildWindow(window, static_cast<platform::WParam>(command));
        return;
      }
      CreateChildWindow("SIXSEVEN");
      OpenChildWindow("SIXSEVEN", static_cast<platform::WParam>(command));
      return;
    case 752:
    case 1424: OpenChildWindow("CPOSITION", static_cast<platform::WParam>(command)); return;
    case 1202:
    case 1439:
      // Administrators too: "&ShowAll" is their way to every trader's limits
      // (the password reset is a button of the details window).
      if (ChildWindow("TRADELIMIT") == 0) {
        CreateChildWindow("TRADELIMIT");
        OpenChildWindow("TRADELIMIT", static_cast<platform::WParam>(command));
        AcknowledgeWorkspaceStep();
      } else if (Visible(ChildWindow("TRADELIMIT"))) {
        ShowInFront(ChildWindow("TRADELIMIT"));
      } else {
        OpenHidden("TRADELIMIT", static_cast<platform::WParam>(command));
      }
      return;
    case 1218:
    case 1431:
      CreateChildWindow("DEMATBRK");
      OpenHidden("DEMATBRK", static_cast<platform::WParam>(command));
      return;
    case 1219:
    case 1416: OpenChildWindow("NEWSTOPLOSS", 0); return;
    case 1220:
    case 1417: OpenChildWindow("RETSLORDERS", 0); return;
    case 1221:
    case 1430:
      CreateChildWindow("CUMPOSWHTOFI");
      OpenHidden("CUMPOSWHTOFI", static_cast<platform::WParam>(command));
      return;
    case 1444:
      CreateChildWindow("MEMBERINFO");
      OpenChildWindow("MEMBERINFO", static_cast<platform::WParam>(command));
      return;
    case 2221:
      // Category 5 with trader id 0 is treated like an administrator terminal here. Category 10
      // gets the menu, and for other users the command opens nothing.
      if (adminTerminal || (frame.userCategory == 5 && frame.traderId == 0)) {
        if (ChildWindow("ADMINDELV") == 0) ShowInFront(CreateChildWindow("ADMINDELV"));
        else OpenChildWindow("ADMINDELV", 0);
      } else if (frame.userCategory == 10) {
        ShowClearingHouseMenu(mainWindow);
      }
      return;
    case 2222: OpenClearingHouseWindow("CHENTRY"); return;
    case 2223: OpenClearingHouseWindow("SDEPCHVIEW"); return;
    case 2551: OpenChildWindow("BASKETPROFILE", 0); return;
    case 2565: OpenChildWindow("BASKETENTRY", static_cast<platform::WParam>(command)); return;
    case 1739:
      // Its toolbar button stays hidden; Shift+F4 reaches the window.
      CreateChildWindow("CLIENTREG");
      OpenChildWindow("CLIENTREG", static_cast<platform::WParam>(command));
      return;
    case 2615:
      CreateChildWindow("TRBRDNLD");
      OpenChildWindow("TRBRDNLD", 0);
      return;
    case 2963:
      OpenChildWindow("OIDLG", static_cast<platform::WParam>(command));
      AcknowledgeWorkspaceStep();
      return;
    case 2979:
      MainToolbarCheck(2979, false);
      // Member 42 and trader 7 give a query that ends in &memid=42&trdid=7.
      OpenReportPage(mainWindow, "/kdpreports/HomePage.aspx?&memid=" + std::to_string(frame.memberId) +
                                     "&trdid=" + std::to_string(frame.traderId));
      return;
    case 7225: OpenChildWindow("OPTIONCHAIN", 0); return;
    case 8084:
    case 8085:
      CreateChildWindow("TNSALES");
      OpenChildWindow("TNSALES", static_cast<platform::WParam>(command));
      return;
    case 8030: frame.parts.lendingProgramCommand(); return;
    case 9005:
      frame.parts.saveWorkspace(mainWindow);
      return;
    case 1432:
    case 1434:
      frame.parts.auctionCommand(command);
      return;
    case 9033:
      CreateChildWindow("AUCTIONTRADE");
      OpenChildWindow("AUCTIONTRADE", static_cast<platform::WParam>(command));
      return;
    case 9111:
      // Ctrl+F2 reaches the touchline for category 0 even in fast entry, where F2 itself opens the
      // sell side.
      if (frame.userCategory == 0) OpenTouchline();
      return;
    case 9112:
      // In fast entry F1 opens the buy side, so Alt+F12 is the key that still brings up the log-on
      // box, with the focus in the member id field. Outside fast entry it does nothing.
      if (FastEntryApplies()) OpenLogonBox(mainWindow, true);
      return;
    case 9131:
      if (!adminTerminal) return;
      // A new request is held off while one is running: the user is told, and a limits window that
      // already exists is brought forward.
      if (frame.parts.cmRequestInProgress()) {
        platform::MessageBox(mainWindow, "TM/CM Request Processing in Progress Please Wait", "!Message!",
                             platform::MB_OK);
        if (const platform::Hwnd limits = ChildWindow("GROUPLIMITS"); limits != 0) platform::SetForegroundWindow(limits);
        return;
      }
      CreateChildWindow("GROUPLIMITS");
      OpenChildWindow("GROUPLIMITS", static_cast<platform::WParam>(command));
      return;
    case 9307:
      if (adminTerminal) frame.parts.riskMonitorCommand(mainWindow);
      return;
    case 9604: frame.parts.resizeDetailsPanes(0); return;
    case 9647: frame.parts.resizeDetailsPanes(1); return;
    case 9292:
      // The page is only shown as an address, so the button has no open window to stand for.
      MainToolbarCheck(9292, false);
      OpenReportPage(mainWindow, "/kdpreports/webapp.htm");
      return;
    case 1425:
      // Other users get no broker query from this command, so a waiting restore is released at
      // once.
      if (adminTerminal) frame.parts.brokerQueryCommand(mainWindow);
      else AcknowledgeWorkspaceStep();
      return;
    case 1429: frame.parts.breakupCommand(mainWindow); return;
    default:
      // Ids without a case above are offered to dormantWindowCommand. A true result means it has
      // dealt with the id, and the acknowledgement below is then skipped.
      if (frame.parts.dormantWindowCommand.Available() && frame.parts.dormantWindowCommand(mainWindow, command)) return;
      // Commands of subsystems not yet built (auctions, risk monitor, reports
      // by scrip, on-line printing) do nothing here; a saved workspace's
      // restore that asked for one goes on at once.
      AcknowledgeWorkspaceStep();
      return;
  }
}

platform::LResult HandleMainNotify(platform::Hwnd, platform::LParam lParam) {
  auto* header = reinterpret_cast<platform::NmHdr*>(lParam);
  if (header == nullptr) return 0;
  // lParam may be cast to a longer structure only after the header's code, and for a click its
  // sender too, has shown which one it points to.
  if (header->code == platform::TTN_NEEDTEXT) {
    auto* info = reinterpret_cast<platform::NmTtDispInfo*>(lParam);
    const std::string tip = ToolTipText(static_cast<int>(header->idFrom));
    // A tip longer than szText is cut to fit and still ends in a NUL.
    std::snprintf(info->szText, sizeof info->szText, "%s", tip.c_str());
    // Points into the structure itself, because tip is destroyed before the control reads the
    // text.
    info->lpszText = info->szText;
    return 0;
  }
  if (header->code == platform::NM_CLICK && header->hwndFrom == Frame().toolbar) {
    auto* mouse = reinterpret_cast<platform::NmMouse*>(lParam);
    // In fast entry a click on 1406 means the touchline, as its tip says. The check set here
    // agrees with the 1406 case of HandleMainCommand, which leaves the button alone while the
    // touchline is visible.
    if (mouse->dwItemSpec == 1406 && FastEntryApplies()) {
      MainToolbarCheck(1406, true);
      OpenTouchline();
    }
  }
  return 0;
}
