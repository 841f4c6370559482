// The shell in a window system of the test's own: the toggles, the stand-ins,
// the accelerator table and the tooltips.
#include <gtest/gtest.h>

#include "dorvik/reports/broker_query_dialog.h"
#include "dorvik/reports/net_position_dialog.h"
#include "dorvik/reports/trades_dialog.h"
#include "dorvik/shell/dorvik_shell.h"
#include "platform/window/controls/tooltip.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"

namespace dorvik {
namespace {

using namespace platform;

TEST(DorvikShell, TogglesOpenAndCloseTheirDialogsAndStandInsNameThemselves) {
  ScopedWindowSystem windows;
  AddDialogResource(PRNTRPT);
  AddDialogResource(PRNTBRKREP);
  AddDialogResource(PRNTNP);
  AddDialogResource(PRNTNPRET);
  ASSERT_TRUE(RegisterPrntWndClass());
  const Hwnd main = CreateWindow(kMainClass, kMainCaption, WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0, 1, nullptr);
  ASSERT_NE(main, 0u);
  ShellState& s = Shell();
  ASSERT_NE(s.toolbar, 0u);
  EXPECT_EQ(SendMessage(s.toolbar, TB_BUTTONCOUNT, 0, 0), 16);

  SendMessage(main, WM_COMMAND, 20006, 0);
  ASSERT_NE(s.dialogs[0], 0u);
  EXPECT_EQ(GetWindowText(s.dialogs[0]), "TRADES PRINTING");
  EXPECT_TRUE(SendMessage(s.toolbar, TB_ISBUTTONCHECKED, 20006, 0));
  // Its close request goes through the same command.
  SendMessage(s.dialogs[0], WM_CLOSE, 0, 0);
  EXPECT_EQ(s.dialogs[0], 0u);
  EXPECT_FALSE(SendMessage(s.toolbar, TB_ISBUTTONCHECKED, 20006, 0));

  // Every dialog is built: no stand-in is left.
  SendMessage(main, WM_COMMAND, 20008, 0);
  const Hwnd auction = s.dialogs[3];
  ASSERT_NE(auction, 0u);
  EXPECT_EQ(DialogTemplateName(auction), "AUCRPT");
  EXPECT_EQ(GetWindowText(auction), "AUCTION REPORT PRINTING");
  EXPECT_EQ(GetDlgItemText(auction, 1172), "40");
  EXPECT_EQ(IsDlgButtonChecked(auction, 1160), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(auction, 1168), BST_CHECKED);
  // Delivery keeps the chosen key, Money chooses Scrip Name again.
  SendMessage(auction, WM_COMMAND, 1161, 0);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(auction, 1171)));
  CheckRadioButton(auction, 1168, 1171, 1170);
  SendMessage(auction, WM_COMMAND, 1161, 0);
  EXPECT_EQ(IsDlgButtonChecked(auction, 1170), BST_CHECKED);
  SendMessage(auction, WM_COMMAND, 1163, 0);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(auction, 1168)));
  SendMessage(auction, WM_COMMAND, 1160, 0);
  EXPECT_EQ(IsDlgButtonChecked(auction, 1168), BST_CHECKED);
  SendMessage(main, WM_COMMAND, 20008, 0);
  EXPECT_EQ(s.dialogs[3], 0u);
  EXPECT_FALSE(IsWindow(auction));
  EXPECT_TRUE(StandInTemplates().empty());

  // The text reports' dialogs are built and reset at creation.
  struct Opened {
    int command;
    size_t row;
    const char* templateName;
    const char* caption;
    int lines;
    const char* linesText;
  } opened[] = {{20009, 4, "PRNTTLINE", "TOUCHLINES PRINTING", 1070, "50"},
                {20010, 5, "PRNTTRDLM", "TRADER LIMITS PRINTING", 1093, "50"},
                {20011, 6, "PRNTSIXASEVENA", "6A7A REPORT PRINTING", 1129, "40"},
                {20012, 7, "PRNTBRKUP", "BREAKUP DATA PRINTING", 1184, "6"}};
  for (const Opened& o : opened) {
    SendMessage(main, WM_COMMAND, WParam(o.command), 0);
    const Hwnd d = s.dialogs[o.row];
    ASSERT_NE(d, 0u) << o.templateName;
    EXPECT_EQ(DialogTemplateName(d), o.templateName);
    EXPECT_EQ(GetWindowText(d), o.caption);
    EXPECT_EQ(GetDlgItemText(d, o.lines), o.linesText);
    SendMessage(main, WM_COMMAND, WParam(o.command), 0);
    EXPECT_FALSE(IsWindow(d));
  }
  SendMessage(main, WM_COMMAND, 40033, 0);
  ASSERT_NE(s.dialogs[10], 0u);
  EXPECT_EQ(GetWindowText(s.dialogs[10]), "Delivery Statement Printing");
  SendMessage(main, WM_COMMAND, 40033, 0);

  // The admin log dialog is built: its caption set at creation, every
  // section ticked, 25 records a page.
  SendMessage(main, WM_COMMAND, 40037, 0);
  const Hwnd adminLog = s.dialogs[15];
  ASSERT_NE(adminLog, 0u);
  EXPECT_EQ(DialogTemplateName(adminLog), "PRNTADMINLOG");
  EXPECT_EQ(GetWindowText(adminLog), "Admin Log Printing");
  EXPECT_EQ(GetDlgItemText(adminLog, 1239), "25");
  for (int id : {1242, 1243, 1250, 1245}) EXPECT_EQ(IsDlgButtonChecked(adminLog, id), BST_CHECKED) << id;
  SendMessage(adminLog, WM_COMMAND, 2, 0);  // Escape
  EXPECT_FALSE(IsWindow(adminLog));

  // The convert dialog is built: "CONVERT", the format radios hidden until
  // an admin trade or order log file is chosen.
  SendMessage(main, WM_COMMAND, 20014, 0);
  const Hwnd convert = s.dialogs[9];
  ASSERT_NE(convert, 0u);
  EXPECT_EQ(DialogTemplateName(convert), "CONVERT");
  EXPECT_EQ(GetWindowText(convert), "CONVERT");
  for (int id : {5056, 1220, 1221, 1222, 1232, 1261}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(convert, id))) << id;
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(convert, 1151)));
  SendMessage(convert, WM_COMMAND, 1151, 0);  // Convert with no file chosen
  EXPECT_EQ(GetDlgItemText(convert, 1228), "The input file is required for processing.");
  SendMessage(convert, WM_CLOSE, 0, 0);
  EXPECT_EQ(s.dialogs[9], 0u);
  EXPECT_FALSE(IsWindow(convert));

  // The MUNTO net position dialog is built: its own template and caption.
  SendMessage(main, WM_COMMAND, 20016, 0);
  const Hwnd munto = s.dialogs[12];
  ASSERT_NE(munto, 0u);
  EXPECT_EQ(DialogTemplateName(munto), "PRNTNETPOS");
  EXPECT_EQ(GetWindowText(munto), "MUNTO NET POSITION PRINTING");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(munto, 4037)));  // Print waits for a file
  SendMessage(main, WM_COMMAND, 20016, 0);
  EXPECT_FALSE(IsWindow(munto));

  // The quote log dialog is built: "Time" and "Printer", 25 lines, the
  // output name hidden.
  SendMessage(main, WM_COMMAND, 20018, 0);
  const Hwnd quotes = s.dialogs[14];
  ASSERT_NE(quotes, 0u);
  EXPECT_EQ(DialogTemplateName(quotes), "PRNTQUOTELOG");
  EXPECT_EQ(GetWindowText(quotes), "Quote Log Printing");
  EXPECT_EQ(GetDlgItemText(quotes, 1238), "25");
  EXPECT_EQ(IsDlgButtonChecked(quotes, 1042), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(quotes, 1035), BST_CHECKED);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(quotes, 1239)));
  SendMessage(main, WM_COMMAND, 20018, 0);
  EXPECT_FALSE(IsWindow(quotes));

  // The order log dialog is built: the report kinds hidden until an order
  // log file is loaded, 50 lines, "Time" and "Printer".
  SendMessage(main, WM_COMMAND, 4049, 0);
  const Hwnd orders = s.dialogs[13];
  ASSERT_NE(orders, 0u);
  EXPECT_EQ(DialogTemplateName(orders), "PRNTORDLOG");
  EXPECT_EQ(GetWindowText(orders), "Order Log Printing");
  EXPECT_EQ(GetDlgItemText(orders, 1056), "50");
  for (int kind : {1060, 1230, 1231, 1249}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(orders, kind))) << kind;
  EXPECT_EQ(IsDlgButtonChecked(orders, 1230), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(orders, 1042), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(orders, 1035), BST_CHECKED);
  SendMessage(main, WM_COMMAND, 4049, 0);
  EXPECT_FALSE(IsWindow(orders));

  // The broker query dialog is built: its own template and caption.
  SendMessage(main, WM_COMMAND, 20013, 0);
  ASSERT_NE(s.dialogs[8], 0u);
  EXPECT_EQ(DialogTemplateName(s.dialogs[8]), "PRNTBRKREP");
  EXPECT_EQ(GetWindowText(s.dialogs[8]), "BROKER QUERY PRINTING");
  EXPECT_EQ(GetDlgItemText(s.dialogs[8], 1056), "50");
  SendMessage(main, WM_COMMAND, 20013, 0);
  EXPECT_EQ(s.dialogs[8], 0u);

  NmTtDispInfo tip;
  tip.hdr.code = TTN_GETDISPINFO;
  tip.hdr.idFrom = 20013;
  SendMessage(main, WM_NOTIFY, 0, reinterpret_cast<LParam>(&tip));
  ASSERT_NE(tip.lpszText, nullptr);
  EXPECT_STREQ(tip.lpszText, "Broker Query Printing");

  // Closing the main window closes every open dialog.
  SendMessage(main, WM_COMMAND, 20006, 0);
  SendMessage(main, WM_COMMAND, 40033, 0);
  DestroyWindow(main);
  for (Hwnd d : s.dialogs) EXPECT_EQ(d, 0u);
}

TEST(DorvikShell, AcceleratorsInTheirTableOrder) {
  const std::vector<Accel> table = ReportAccelerators();
  ASSERT_EQ(table.size(), 14u);
  const uint16_t commands[] = {20006, 40037, 20015, 20016, 20018, 20007, 7020, 20008, 20009, 20010, 20011, 20012, 20013, 20014};
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].cmd, commands[i]);
  EXPECT_EQ(table[1].key, VK_F1);
  EXPECT_TRUE(table[1].fVirt & FCONTROL);
  EXPECT_TRUE(table[4].fVirt & FSHIFT);
  EXPECT_EQ(table[4].key, VK_F12);
}

}  // namespace
}  // namespace dorvik
