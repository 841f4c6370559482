// The questions before an order is sent: the trade-to-trade group warning
// across several orders of one run (its kinds, No once, "Do not show again"
// and its "KDPLog.txt" line), the modal dialog headless, the short client
// check by its setting, and the pending window's scrip code text.
#include <cstdio>
#include <regex>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/msgbox_script.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/validation/tests/validation_fixture.h"

using namespace platform;
using namespace checks;

namespace {

// Adds the order windows to the fixture but no validation hook, because the warnings are called
// directly rather than through a button.
class OrderWarningsTest : public OrderChecksTest {
 protected:
  void SetUp() override {
    OrderChecksTest::SetUp();
    window_ = CreateOrderWindows(0);
    ASSERT_NE(window_, 0u);
    ShowWindow(window_, SW_SHOW);
  }
  void TearDown() override {
    // Covers a test that leaves early through a failed ASSERT with its log still open. The pointer
    // lives in the session state, so it is cleared to keep later code from using a closed file.
    if (Session().kdpLogFile) std::fclose(Session().kdpLogFile);
    Session().kdpLogFile = nullptr;
    if (window_ != 0) DestroyWindow(window_);
    window_ = 0;
    OrderChecksTest::TearDown();
  }
  Hwnd window_ = 0;
};

// Sends a run of orders through one set of warning flags, without a reset between them, to show
// what an answer changes for the next order. The log file is opened here because ticking the box
// also writes a line to it.
TEST_F(OrderWarningsTest, TheGroupWarningAcrossOrdersOfOneRun) {
  const std::string logPath = transcript_.string() + ".kdplog";
  Session().kdpLogFile = std::fopen(logPath.c_str(), "w");
  ASSERT_NE(Session().kdpLogFile, nullptr);

  // The trader's hand on the dialog: tick the box or not, then press a button.
  int press = kGroupWarningYes;
  bool tick = false;
  std::vector<std::string> shown;
  // Builds the real dialog from its template without a modal loop, so the real dialog procedure
  // handles the press and sets the flags. The lambda holds references to locals of this test and
  // must not be called after it ends.
  OrderWarnings().runDialog = [&](GroupWarningBlock& block, Hwnd parent) -> intptr_t {
    const Hwnd dialog =
        CreateDialogParam(GroupWarningTemplate(), parent, GroupWarningDialogProc, reinterpret_cast<LParam>(&block));
    // The same value a modal dialog call returns when the dialog cannot be created.
    if (dialog == 0) return -1;
    EXPECT_EQ(GetWindowText(dialog), "Warning");
    shown.push_back(GetDlgItemText(dialog, kGroupWarningText));
    // The box has to be set before the button message, because the dialog procedure acts on it
    // while handling the press and the dialog is destroyed right after.
    CheckDlgButton(dialog, kGroupWarningSilenceBox, tick ? 1 : 0);
    // The low word of wParam is the control id and the high word stays 0, which is BN_CLICKED, so
    // this looks like a real button press.
    SendMessage(dialog, WM_COMMAND, static_cast<WParam>(press), 0);
    DestroyWindow(dialog);
    return press;
  };
  const std::string z =
      "Please note that the Scrip is in 'Z' GROUP and Trades would be settled on\n'Trade to Trade' basis\nDo you "
      "wish to continue?";
  auto t = [](const char* group) {
    return std::string("Please note that the Scrip is in '") + group +
           "' GROUP and Trades would be settled on\n'Trade to Trade' basis\nDo you wish to continue?";
  };
  struct Order {
    const char* group;
    int press;
    bool tick;
    const char* upper;
    std::string asked;  // "" no dialog
    int result;
  };
  // The order of the rows matters, as each builds on the flags left by those before. No stops only
  // its own order, and once silenced a kind passes with 1 even though the row's button is No. " t"
  // counts by its second character and stays quiet because "ts" silenced the 'T' kind; 'Z' being
  // silenced did not keep "ts" from asking. "a " and the empty group never ask.
  const Order orders[] = {
      {"z ", kGroupWarningNo, false, "Z ", z, 0},        // No refuses once ...
      {"Z ", kGroupWarningYes, false, "Z ", z, 1},       // ... and the next order asks again
      {"Z ", kGroupWarningNo, true, "Z ", z, 0},         // No with the box: refused, silenced
      {"Z ", kGroupWarningNo, false, "Z ", "", 1},       // silenced: no dialog, no refusal
      {"ts", kGroupWarningYes, true, "TS", t("TS"), 1},  // the 'T' kind apart, silenced by Yes
      {" t", kGroupWarningNo, false, " T", "", 1},
      {"a ", kGroupWarningNo, false, "A ", "", 1},
      {"", kGroupWarningNo, false, "", "", 1},
  };
  for (const Order& o : orders) {
    SCOPED_TRACE(std::string("group '") + o.group + "'");
    press = o.press;
    tick = o.tick;
    shown.clear();
    // A fresh string per row, since the function upper-cases it in place; it keeps the blanks, so
    // "z " becomes "Z ".
    std::string group = o.group;
    EXPECT_EQ(ShowGroupSettlementWarning(group, window_), o.result);
    EXPECT_EQ(group, o.upper);
    EXPECT_EQ(shown.empty() ? std::string() : shown.front(), o.asked);
    EXPECT_LE(shown.size(), 1u);
  }
  // Closing flushes the buffered lines before the file is read back, and the null pointer keeps
  // TearDown from closing it a second time.
  std::fclose(Session().kdpLogFile);
  Session().kdpLogFile = nullptr;
  std::ifstream in(logPath);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  std::filesystem::remove(logPath);
  // One line for each kind silenced, from the third and fifth rows; answers without the box and
  // orders already silenced write nothing. It is an ASSERT because both elements are indexed
  // below.
  ASSERT_EQ(lines.size(), 2u);
  // One or two digits are accepted for each date and time part, so the pattern holds at any hour
  // and with or without leading zeros.
  const std::regex z_line(R"(\d{1,2}/\d{1,2}/\d{4} Checked Z Group Do not show again at \d{1,2}:\d{1,2}:\d{1,2})");
  const std::regex t_line(R"(\d{1,2}/\d{1,2}/\d{4} Checked T Group Do not show again at \d{1,2}:\d{1,2}:\d{1,2})");
  EXPECT_TRUE(std::regex_match(lines[0], z_line)) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], t_line)) << lines[1];
}

// Leaves runDialog empty so the modal dialog itself runs, answered by a script matched on its
// caption. The first call gets 2 (No) and returns 0; that entry is used up, so the second gets
// 9532 (Yes) and returns 1.
TEST_F(OrderWarningsTest, TheModalDialogIsAnsweredByItsCaptionHeadless) {
  const std::filesystem::path script = transcript_.string() + ".script";
  std::ofstream(script) << "dialog \"Warning\" -> 2 once\ndialog \"Warning\" -> 9532\n";
  ::setenv("KDP_MSGBOX_SCRIPT", script.c_str(), 1);
  // Drops any script state held from before, so the file named in the environment takes effect;
  // the second reset below keeps these answers out of later tests.
  ResetMessageBoxScript();
  std::string group = "Z ";
  EXPECT_EQ(ShowGroupSettlementWarning(group, window_), 0);
  group = "Z ";
  EXPECT_EQ(ShowGroupSettlementWarning(group, window_), 1);
  ::unsetenv("KDP_MSGBOX_SCRIPT");
  ResetMessageBoxScript();
  std::filesystem::remove(script);
  std::ifstream in(transcript_);
  const std::string transcript((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(transcript.find("caption=\"Warning\" template=\"TGRPWAR\" opened"), std::string::npos) << transcript;
}

// The own account and a client on the list pass without a box, even with refusal set and No as the
// reply. Otherwise refusal wins over the reply: its row answers Yes and still gets 0. With refusal
// off the box is a real question and the reply decides.
TEST_F(OrderWarningsTest, AClientMissingFromTheShortClientListBySetting) {
  struct Case {
    const char* name;
    int typeRow;  // 2: OWN
    bool found;
    bool notAllowed;
    int warning;
    int answer;
    int result;
    const char* caption;  // "" no box
    const char* text;
  };
  const char* refusal =
      "Client Code: \"C001\" is not present in Short Client List.\nPlease Add Client ID through Client Profiling.";
  const char* question = "Client Code: \"C001\" is not present in Short Client List.\nDo you wish to continue?";
  const Case cases[] = {
      {"own account", 2, false, true, 1, IDNO, 1, "", ""},
      {"a client of the list", 0, true, true, 1, IDNO, 1, "", ""},
      {"not allowed", 0, false, true, 1, IDYES, 0, "ERROR!", refusal},
      {"warning, Yes", 0, false, false, 1, IDYES, 1, "WARNING", question},
      {"warning, No", 0, false, false, 1, IDNO, 0, "WARNING", question},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComboBox(GetDlgItem(window_, kOrderEntryClientTypeCombo)).SetCurSel(c.typeRow);
    OrderEntryFields().clientFound = c.found;
    OrderEntryFields().orderClientId = "C001";
    Session().orderEntryWarnings.shortClientRefused = c.notAllowed;
    Session().orderEntryWarnings.shortClientWarning = c.warning;
    yesNo_ = c.answer;
    boxes_.clear();
    // Starts the focus away from the client field, so a refusal is seen to bring it back there.
    SetFocus(GetDlgItem(window_, kOrderEntryRateEdit));
    EXPECT_EQ(CheckOrderEntryShortClient(), c.result);
    EXPECT_EQ(boxes_.empty() ? std::string() : boxes_[0].caption, c.caption);
    EXPECT_EQ(boxes_.empty() ? std::string() : boxes_[0].text, c.text);
    if (c.result == 0) {
      EXPECT_EQ(GetFocus(), GetDlgItem(window_, kOrderEntryClientIdCombo));
    }
  }
}

// Characters are judged before the number is looked up: a letter or a minus sign is "Non-Numeric",
// while a well-formed code that is not in the scrip master is "Invalid Scrip". "5000 10" is read
// as 5000, which is unknown. Twenty nines exceed even 64 bits and must end as an unknown scrip,
// not wrap round to some valid code.
TEST_F(OrderWarningsTest, APendingScripCodeTextIsDigitsAndBlanksOfAKnownScrip) {
  struct Case {
    const char* text;
    int32_t code;
    const char* status;
    const char* beeps;
  };
  const Case cases[] = {
      {"500010", 500010, "", ""},
      {" 500010 ", 500010, "", ""},
      {"500010 77", 500010, "", ""},  // read up to the blank
      {"5000 10", 0, "Invalid Scrip", "ok ok ok"},
      {"50a", 0, "Scrip Code : Non-Numeric", "ok ok ok"},
      {"-500010", 0, "Scrip Code : Non-Numeric", "ok ok ok"},
      {"999999", 0, "Invalid Scrip", "ok ok ok"},
      {"99999999999999999999", 0, "Invalid Scrip", "ok ok ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetDlgItemText(window_, kOrderEntryStatusLine, "");
    ClearTranscript();
    // The order entry window serves as the pending window here; the function writes to the status
    // line by control id, and this window has that control.
    EXPECT_EQ(CheckPendingScripCode(c.text, window_), c.code);
    EXPECT_EQ(GetDlgItemText(window_, kOrderEntryStatusLine), c.status);
    EXPECT_EQ(Beeps(), c.beeps);
  }
}

}  // namespace
