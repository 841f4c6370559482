// Message boxes and common dialogs answered by script, logged to the
// transcript, and modal loops that keep dispatching posted messages.
#include "platform/window/message_box.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/window/beep.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/presenter.h"
#include "platform/window/window.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class ScriptedBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test processes that run side by side out of each other's
    // scripts and logs.
    dir_ = fs::temp_directory_path() / ("kdp_msgbox_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    log_ = (dir_ / "transcript.log").string();
    setenv("KDP_MSGBOX_LOG", log_.c_str(), 1);
    unsetenv("KDP_MSGBOX_SCRIPT");
    // Comes after the environment is set, so that the next box goes by these settings and not by
    // rules left from the test before.
    ResetMessageBoxScript();
  }
  // The environment belongs to the whole process and outlives the fixture, so later tests would
  // otherwise be answered by this test's script.
  void TearDown() override {
    unsetenv("KDP_MSGBOX_LOG");
    unsetenv("KDP_MSGBOX_SCRIPT");
    ResetMessageBoxScript();
    fs::remove_all(dir_);
  }
  void Script(const std::string& text) {
    std::string path = (dir_ / "script.txt").string();
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the variable points to it and the rules are reset. A second call replaces the earlier
    // script.
    std::ofstream(path) << text;
    setenv("KDP_MSGBOX_SCRIPT", path.c_str(), 1);
    ResetMessageBoxScript();
  }
  // Reads the log afresh at each call. If nothing has been logged and the file does not exist, the
  // result is an empty string.
  std::string Transcript() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ScopedWindowSystem system_;
  fs::path dir_;
  std::string log_;
};

TEST(ScriptFormat, ParsesRulesAndReportsTheBadLine) {
  std::string error;
  auto rules = ParseMessageBoxScript(
      "# answers\n"
      "\"NARV\" \"Are you sure*\" -> YES\n"
      "box \"!Error!\" -> OK once\n"
      "save \"Save As\" -> \"/tmp/out.txt\" after 250ms\n"
      "font * -> \"Arial\" 10 bold\n"
      "\n",
      &error);
  ASSERT_TRUE(rules) << error;
  // The comment and the blank line give no rules, so six lines make four.
  ASSERT_EQ(rules->size(), 4u);
  EXPECT_EQ((*rules)[0].caption, "NARV");
  EXPECT_EQ((*rules)[0].answer, "YES");
  EXPECT_TRUE((*rules)[1].once);
  // A rule that gives just a caption matches any text.
  EXPECT_EQ((*rules)[1].text, "*");
  EXPECT_EQ((*rules)[2].kind, ScriptKind::kSave);
  EXPECT_EQ((*rules)[2].answer, "/tmp/out.txt");
  EXPECT_EQ((*rules)[2].delayMs, 250);
  // An answer of several words is kept as written, quotes included, while a single quoted one,
  // like the path above, loses its quotes.
  EXPECT_EQ((*rules)[3].answer, "\"Arial\" 10 bold");
  struct Bad {
    const char* text;
    const char* why;
  } bad[] = {{"\"A\" YES\n", "expected ->"},
             {"\"A -> YES\n", "caption"},
             {"widget \"A\" -> OK\n", "unknown kind"},
             {"\"A\" -> YES after 5s\n", "after"},
             {"\"A\" -> YES maybe\n", "unexpected word"}};
  for (const Bad& b : bad) {
    EXPECT_FALSE(ParseMessageBoxScript(b.text, &error)) << b.text;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_NE(error.find(b.why), std::string::npos) << error;
  }
}

TEST(ScriptFormat, GlobsMatchWholeTextsAcrossLines) {
  // The pattern must cover the whole text and respects case. A star takes any run of characters,
  // even none or one with a line break; a question mark takes exactly one, so "a?c" matches "abc"
  // but not "ac".
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {{"*", "", true},          {"NARV", "NARV", true},   {"NARV", "narv", false},
               {"Are*?", "Are you sure?", true}, {"*Halting KDP", "Download failed\nHalting KDP", true},
               {"a?c", "abc", true},     {"a?c", "ac", false},     {"*x*", "abc", false}};
  for (const Case& c : cases) EXPECT_EQ(GlobMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST_F(ScriptedBoxes, ScriptAnswersAndTheTranscriptSaysSo) {
  // Two rules for two captions; the first also names the text.
  Script("\"NARV\" \"Are you sure you want to logoff?\" -> NO\n\"ERROR\" -> OK\n");
  EXPECT_EQ(MessageBox(0, "Are you sure you want to logoff?", "NARV", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBox(0, "Please select atleast one segment to Login.", "ERROR", MB_OK), IDOK);
  std::string t = Transcript();
  // The entry shows the box as asked for next to the answer: default=2 comes from MB_DEFBUTTON2,
  // and script:1 points to the entry that answered.
  EXPECT_NE(t.find("box pid=" + std::to_string(getpid()) +
                   " caption=\"NARV\" text=\"Are you sure you want to logoff?\" buttons=YESNO icon=QUESTION default=2 "
                   "answer=NO by=script:1"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("caption=\"ERROR\""), std::string::npos);
}

TEST_F(ScriptedBoxes, WithoutAScriptABoxTakesItsDefaultButton) {
  // The default flag counts buttons from the left: Abort, Retry, Ignore with MB_DEFBUTTON2 gives
  // Retry.
  struct Case {
    uint32_t type;
    int answer;
  } cases[] = {{MB_OK, IDOK},
               {MB_YESNO, IDYES},
               {MB_YESNO | MB_DEFBUTTON2, IDNO},
               {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
               {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY},  // no third button: the first
               {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}};
  for (const Case& c : cases) EXPECT_EQ(MessageBox(0, "text", "caption", c.type), c.answer) << c.type;
  EXPECT_NE(Transcript().find("by=default"), std::string::npos);
}

TEST_F(ScriptedBoxes, AnAnswerTheBoxDoesNotOfferIsRefused) {
  Script("\"Q\" -> CANCEL\n");
  // A yes/no box has no Cancel button, so the rule is passed over, the default button answers and
  // the transcript keeps the reason.
  EXPECT_EQ(MessageBox(0, "t", "Q", MB_YESNO), IDYES);
  EXPECT_NE(Transcript().find("refused=\"answer CANCEL is not a button of this box\""), std::string::npos);
}

TEST_F(ScriptedBoxes, OnceRulesAnswerOneBoxThenTheNextRuleDoes) {
  // Order decides: the first matching rule answers until its "once" is used up, and the second
  // then serves each later box.
  Script("\"Q\" -> NO once\n\"Q\" -> YES\n");
  EXPECT_EQ(MessageBox(0, "t", "Q", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBox(0, "t", "Q", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBox(0, "t", "Q", MB_YESNO), IDYES);
}

TEST_F(ScriptedBoxes, AScriptThatDoesNotParseAnswersNothing) {
  Script("\"Q\" YES\n");
  // The second button is made the default so that the two outcomes differ: a rule read in spite of
  // the missing arrow would give IDYES.
  EXPECT_EQ(MessageBox(0, "t", "Q", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

// The reply dispatch case: a box is up, a posted message arrives and is
// handled inside the box's loop, and that handler may show a box itself.
struct Inside {
  int handled = 0;
  bool boxWasUp = false;
  // 0 is not the id of a button, so it shows that no nested box has answered.
  int nestedAnswer = 0;
};
Inside* g_inside = nullptr;

LResult ReplyWindow(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == WM_USER + 30 && g_inside) {
    ++g_inside->handled;
    // The main window has the caption "NARV" too, so the search is limited to the dialog class and
    // finds just the box. It must run before the nested box is shown, while the outer one is the
    // box in question.
    g_inside->boxWasUp = FindWindow(WC_DIALOG, "NARV") != 0;
    g_inside->nestedAnswer = MessageBox(h, "Password expired", "Change Password", MB_OKCANCEL);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// Control nests three deep: the outer box runs its loop, the loop dispatches the posted message to
// ReplyWindow, and that opens a second box, which must end before the handler returns and the
// outer box can finish.
TEST_F(ScriptedBoxes, PostedMessagesAreDispatchedInsideAModalBox) {
  Script("\"NARV\" -> YES\n\"Change Password\" -> CANCEL\n");
  Inside inside;
  g_inside = &inside;
  WndClass wc;
  wc.lpszClassName = "NARVWndClass";
  wc.lpfnWndProc = ReplyWindow;
  RegisterClass(wc);
  Hwnd main = CreateWindowEx(0, "NARVWndClass", "NARV", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0,
                             CW_USEDEFAULT, 0, 0, 0, 0, nullptr);
  // Posted, not sent: it waits in the queue until something dispatches it, and the next thing to
  // do so is the loop of the box below.
  PostMessage(main, WM_USER + 30, 0, 0);
  EXPECT_EQ(MessageBox(main, "Are you sure you want to logoff?", "NARV", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(inside.handled, 1);
  EXPECT_TRUE(inside.boxWasUp);
  EXPECT_EQ(inside.nestedAnswer, IDCANCEL);
  // The owner is usable again and no box is left.
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(FindWindow(WC_DIALOG, "NARV"), 0u);
  // inside is a local, so the pointer is cleared before it goes away.
  g_inside = nullptr;
}

TEST_F(ScriptedBoxes, ADelayedAnswerWaitsOnTheProgramsClock) {
  Script("\"Slow\" -> OK after 5000ms\n");
  // Time stands still unless it is moved by hand, so the delay ends just when the other thread has
  // advanced the clock far enough.
  ScopedManualClock clock;
  std::atomic<bool> done{false};
  std::thread mover([&] {
    // Moves the clock on in steps until the box has answered.
    for (int i = 0; i < 2000 && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      clock->Advance(milliseconds(10));
    }
  });
  TimePoint start = Now();
  EXPECT_EQ(MessageBox(0, "t", "Slow", MB_OK), IDOK);
  done = true;
  // The thread uses clock and done by reference, so it has to finish before they go out of scope.
  mover.join();
  // Just a lower bound, as the thread may move the clock a little further after the answer.
  EXPECT_GE(Now() - start, milliseconds(5000));
}

TEST_F(ScriptedBoxes, ModalDialogsArePressedByDialogRules) {
  Script("dialog \"Change Password\" -> CANCEL\n");
  DialogTemplate t{"CHANGEPWD", "Change Password", WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                   {dlg::DefPushButton("OK", IDOK), dlg::PushButton("Cancel", IDCANCEL)}};
  auto proc = [](Hwnd h, uint32_t m, WParam w, LParam) -> intptr_t {
    if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
      // 100 and 200 are not button ids, so a result of 200 shows that the rule pressed Cancel and
      // the dialog's own procedure chose the value.
      EndDialog(h, LOWORD(w) == IDOK ? 100 : 200);
      return 1;
    }
    return 0;
  };
  EXPECT_EQ(DialogBox(t, 0, proc), 200);
  EXPECT_NE(Transcript().find("dialog pid=" + std::to_string(getpid()) + " caption=\"Change Password\" template=\"CHANGEPWD\" result=200 by=script:1"),
            std::string::npos)
      << Transcript();
}

TEST_F(ScriptedBoxes, BeepsAreCountedAndLogged) {
  // The count goes on across calls, so it is set to 0 before the two beeps are counted.
  ResetBeepCount();
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBeep(0xFFFFFFFFu);
  EXPECT_EQ(BeepCount(), 2);
  EXPECT_NE(Transcript().find("beep pid=" + std::to_string(getpid()) + " type=0x30"), std::string::npos);
}

TEST_F(ScriptedBoxes, PopupMenusArePickedByItemTextOrCommand) {
  // Menu rules go by the caption of the window that owns the menu. The first picks by text, which
  // matches without the shortcut after the tab, and the second by command.
  Script("menu \"Trades\" -> \"&Rectify\"\nmenu \"Orders\" -> 2\n");
  HMenu popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 1, "&Copy");
  AppendMenu(popup, MF_STRING, 2, "&Rectify\tCtrl+R");
  Hwnd trades = CreateWindowEx(0, WC_STATIC, "Trades", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  Hwnd orders = CreateWindowEx(0, WC_STATIC, "Orders", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  // With TPM_RETURNCMD the chosen command is the return value, and 0 means that nothing was
  // chosen.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, trades, nullptr), 2);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, orders, nullptr), 2);
  // A greyed item is not chosen.
  EnableMenuItem(popup, 2, MF_BYCOMMAND | MF_GRAYED);
  // The rule still names command 2, but a greyed item cannot be picked, so the menu closes with 0.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, orders, nullptr), 0);
  RecordSound("Sub Systems/alert.wav");
  EXPECT_NE(Transcript().find("sound pid=" + std::to_string(getpid()) + " file=\"Sub Systems/alert.wav\""), std::string::npos);
}

TEST_F(ScriptedBoxes, FileDialogsTakeTheScriptsPathAndTheDefaultExtension) {
  // The first dialog sets no title of its own and is found under "Save As"; the second is found by
  // the title it sets.
  Script("save \"Save As\" -> \"" + (dir_ / "trades").string() + "\"\nopen \"Load File\" -> \"" +
         (dir_ / "missing.txt").string() + "\"\n");
  char file[260] = "Trades";
  char title[64] = {};
  OpenFileName ofn;
  // Pairs of label and pattern separated by zero characters and ended by two. The transcript shows
  // the separators as bars, so they stay readable on one line.
  ofn.lpstrFilter = "Text Files (*.txt)\0*.txt\0All Files\0*.*\0\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ofn.lpstrDefExt = "txt";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  ASSERT_TRUE(GetSaveFileName(&ofn));
  // The script's path has no extension, so lpstrDefExt is added, and the result replaces the
  // initial "Trades".
  EXPECT_EQ(std::string(file), (dir_ / "trades.txt").string());
  EXPECT_EQ(std::string(title), "trades.txt");
  // nFileExtension is the offset just past the dot, so the text from there on is the bare
  // extension.
  EXPECT_EQ(std::string(file + ofn.nFileExtension), "txt");
  // A file that must exist and does not is refused.
  OpenFileName open;
  char name[260] = {};
  open.lpstrFile = name;
  open.nMaxFile = sizeof name;
  open.lpstrTitle = "Load File";
  open.Flags = OFN_FILEMUSTEXIST;
  // The fixture never creates missing.txt, so OFN_FILEMUSTEXIST turns the scripted path down.
  EXPECT_FALSE(GetOpenFileName(&open));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_INVALIDFILENAME);
  std::string t = Transcript();
  EXPECT_NE(t.find("save pid="), std::string::npos);
  EXPECT_NE(t.find("filter=\"Text Files (*.txt)|*.txt|All Files|*.*\""), std::string::npos) << t;
}

TEST_F(ScriptedBoxes, AFileNameLongerThanTheBufferIsRefusedNotCut) {
  Script("save * -> \"/tmp/a-rather-long-file-name-for-a-small-buffer.txt\"\n");
  // The path has 51 characters and the buffer holds 16 with the terminator. A cut path would name
  // a different file, so the call fails with an error of its own.
  char small[16] = {};
  OpenFileName ofn;
  ofn.lpstrFile = small;
  ofn.nMaxFile = sizeof small;
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(ScriptedBoxes, ChoosersAnswerByScriptAndCancelWithout) {
  LogFont font;
  ChooseFontInfo cf;
  cf.lpLogFont = &font;
  // Without a rule a chooser acts as if cancelled, unlike a message box, which takes its default
  // button.
  EXPECT_FALSE(ChooseFont(&cf));
  ChooseColorInfo cc;
  EXPECT_FALSE(ChooseColor(&cc));
  PrintDlgInfo pd;
  EXPECT_FALSE(PrintDlg(&pd));
  Script("font * -> \"Courier New\" 12 bold\ncolour * -> #ff8000\nprint * -> \"Laser 1\"\n");
  ASSERT_TRUE(ChooseFont(&cf));
  EXPECT_STREQ(font.lfFaceName, "Courier New");
  EXPECT_EQ(int32_t(font.lfWeight), FW_BOLD);
  // iPointSize counts tenths of a point, so 12 points read 120.
  EXPECT_EQ(cf.iPointSize, 120);
  ASSERT_TRUE(ChooseColor(&cc));
  // The script writes red, green, blue in hex: ff is 255, 80 is 128 and 00 is 0.
  EXPECT_EQ(cc.rgbResult, RGB(255, 128, 0));
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_STREQ(pd.printerName, "Laser 1");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A presenter that looks, while its file dialog is up, at what a window
// asked to close would see.
class WatchingPresenter : public Presenter {
 public:
  // Called while the dialog counts as shown, which is the one moment the flag can be seen from
  // inside. Reporting "not accepted" makes both file calls in the test return false, as a
  // cancelled dialog does.
  bool FileDialog(OpenFileName&, bool, bool* accepted) override {
    shownDuring = FileDialogShown();
    *accepted = false;
    return true;
  }
  bool shownDuring = false;
};

TEST(FileDialogs, AreCountedAsShownOnlyWhileTheyAreUp) {
  WatchingPresenter presenter;
  // The presenter is global and the one set here is a local, so the earlier one is kept and put
  // back at the end.
  Presenter* before = CurrentPresenter();
  SetPresenter(&presenter);
  char name[260] = {};
  OpenFileName open;
  open.lpstrFile = name;
  open.nMaxFile = sizeof name;
  for (const bool save : {false, true}) {
    // Cleared for each pass, so the save dialog cannot pass on what the open dialog left.
    presenter.shownDuring = false;
    EXPECT_FALSE(FileDialogShown());
    EXPECT_FALSE(save ? GetSaveFileName(&open) : GetOpenFileName(&open));
    EXPECT_TRUE(presenter.shownDuring) << save;
    // The flag has to drop again after a cancelled dialog too, not just after an accepted one.
    EXPECT_FALSE(FileDialogShown());
  }
  SetPresenter(before);
}

}  // namespace
}  // namespace platform
