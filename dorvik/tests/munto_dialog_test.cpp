// The MUNTO printing dialog in a window system of the test's own: the six
// types in the combo, what each choice enables, shows and fills, and Print
// and Cancel with nothing loaded.
#include <gtest/gtest.h>

#include "dorvik/reports/munto_dialog.h"
#include "dorvik/shell/dorvik_shell.h"
#include "dorvik/shell/report_table.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace dorvik {
namespace {

using namespace platform;

// Opens the MUNTO dialog from the main window's command and drives it with messages, as a user's
// clicks would. A table gives the expected state of the controls for each of the six types, and a
// loop selects each type and compares. The steps after the loop build on the state of the last
// type selected, the trades list, so the order of the table matters. Nothing is loaded at any
// point, which is why Print stays disabled throughout.
TEST(MuntoDialog, EachChoiceSetsItsControls) {
  ScopedWindowSystem windows;
  // The window class must be registered before CreateWindow can use it.
  ASSERT_TRUE(RegisterPrntWndClass());
  const Hwnd main = CreateWindow(kMainClass, kMainCaption, WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0, 1, nullptr);
  ASSERT_NE(main, 0u);
  SendMessage(main, WM_COMMAND, 20015, 0);
  const Hwnd d = Shell().dialogs[static_cast<size_t>(ReportIndex(20015))];
  ASSERT_NE(d, 0u);
  EXPECT_EQ(DialogTemplateName(d), "PRNTCFRS");
  ComboBox types(GetDlgItem(d, kMuType));
  ASSERT_EQ(types.Count(), 6);
  EXPECT_EQ(types.Text(5), "Traders Limit Printing");
  EXPECT_STREQ(MuntoTitle(d), "MUNTO TRADES PRINTING");

  auto on = [&](int id) { return IsWindowEnabled(GetDlgItem(d, id)); };
  auto checked = [&](int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; };
  // In sorts, each position stands for one radio: "0c1001" means Time off, Scrip Code chosen,
  // Scrip ID on, Client ID and Trader off, No. Of Days on.
  const struct {
    int index;
    const char* caption;
    bool convert, printer;
    bool outName;
    const char* sorts;  // Time, Scrip Code, Scrip ID, Client ID, Trader, No. Of Days: 'c' chosen, '1' on, '0' off
    bool netPosition;
    const char* lines;
    bool broker;
  } cases[] = {
      {1, "MUNTO TOUCHLINES PRINTING", false, true, false, "0c1001", false, "50", false},
      {2, "MUNTO CONVERT", true, false, true, "000000", false, "", false},
      {3, "MUNTO BROKER QUERY PRINTING", false, true, false, "c11111", true, "50", false},
      {4, "MUNTO (R) BREAKUP DATA PRINTING", false, true, false, "000000", false, "3", true},
      {5, "MUNTO TRADERS LIMIT PRINTING", false, true, false, "000000", false, "50", false},
      {0, "MUNTO TRADES PRINTING", false, true, false, "c11101", true, "50", false},
  };
  const int sortIds[] = {kMuSortTime, kMuSortScripCode, kMuSortScripId, kMuSortClientId, kMuSortTrader, kMuSortDays};
  for (const auto& c : cases) {
    // Leaves a text behind, so that the empty reply checked below proves that the choice cleared
    // it.
    SetDlgItemText(d, kMuReply, "old");
    types.SetCurSel(c.index);
    // Setting the selection from code sends no notification, so the test sends the one a user's
    // choice would cause.
    SendMessage(d, WM_COMMAND, MAKEWPARAM(kMuType, CBN_SELCHANGE), 0);
    EXPECT_EQ(GetWindowText(d), c.caption);
    EXPECT_EQ(GetDlgItemText(d, kMuReply), "");
    EXPECT_EQ(on(kMuConvert), c.convert) << c.index;
    EXPECT_EQ(on(kMuToPrinter), c.printer) << c.index;
    // For the conversion the printer radio is both disabled and unchecked, and the file radio is
    // unchecked too, so neither output is chosen.
    EXPECT_EQ(checked(kMuToPrinter), c.printer) << c.index;
    EXPECT_FALSE(checked(kMuToFile));
    EXPECT_EQ(IsWindowVisible(GetDlgItem(d, kMuOutName)), c.outName) << c.index;
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(on(sortIds[i]), c.sorts[i] != '0') << c.index << " sort " << i;
      // Only the radio marked 'c' is tested for its check mark; '1' and '0' speak of enabling
      // alone.
      if (c.sorts[i] == 'c') {
        EXPECT_TRUE(checked(sortIds[i])) << c.index << " sort " << i;
      }
    }
    EXPECT_EQ(on(kMuNetPosition), c.netPosition) << c.index;
    EXPECT_FALSE(checked(kMuNetPosition));
    EXPECT_EQ(GetDlgItemText(d, kMuLinesPerPage), c.lines) << c.index;
    EXPECT_EQ(on(kMuBroker), c.broker) << c.index;
    EXPECT_FALSE(on(kMuPrint)) << c.index;
    EXPECT_TRUE(on(kMuLoad)) << c.index;
  }
  // "File" shows the name; "Printer" hides and empties it.
  SendMessage(d, WM_COMMAND, kMuToFile, 0);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, kMuOutName)));
  // Gives the field a text, so that finding it empty after "Printer" means something.
  SetDlgItemText(d, kMuOutName, "X.TXT");
  SendMessage(d, WM_COMMAND, kMuToPrinter, 0);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kMuOutName)));
  EXPECT_EQ(GetDlgItemText(d, kMuOutName), "");
  // One sort radio clears the others.
  SendMessage(d, WM_COMMAND, kMuSortDays, 0);
  EXPECT_TRUE(checked(kMuSortDays));
  // Time was chosen by the last table row, "c11101", so this shows that it was cleared.
  EXPECT_FALSE(checked(kMuSortTime));
  // Nothing loaded: Print and Convert say so; Cancel leaves a blank.
  SendMessage(d, WM_COMMAND, kMuPrint, 0);
  // The command is sent straight to the dialog, so it reaches the handler although the Print
  // button is disabled.
  EXPECT_EQ(GetDlgItemText(d, kMuReply), "File Not Loaded ");
  SendMessage(d, WM_COMMAND, kMuConvert, 0);
  EXPECT_EQ(GetDlgItemText(d, kMuReply), "File Not Loaded ");
  SendMessage(d, WM_COMMAND, kMuCancel, 0);
  EXPECT_EQ(GetDlgItemText(d, kMuReply), " ");
  // After the same command is sent a second time, the old dialog handle is no longer a window.
  SendMessage(main, WM_COMMAND, 20015, 0);
  EXPECT_FALSE(IsWindow(d));
  DestroyWindow(main);
}

}  // namespace
}  // namespace dorvik
