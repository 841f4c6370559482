// A small dialog driven only by messages, as a person (or a renderer) drives
// one: typing into edits, clicking buttons, keys through the dialog handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_layout.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"

namespace platform {
namespace {

constexpr int kMember = 151, kTrader = 152, kPassword = 153, kLogin = 154, kStatus = 77, kEquity = 9506,
              kDerivative = 9505, kFull = 2978, kCancel = 76;

// No item gives a rectangle, so the automatic layout places them all. The order matters: it is the
// tab order, and a label's mnemonic goes to the field that follows it.
const DialogTemplate SAMPLEBOX{
    "SAMPLEBOX", "System Access", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    {
        dlg::LText("&Broker"),
        dlg::EditText(kMember, {}, ES_UPPERCASE),
        dlg::LText("&Trader"),
        dlg::EditText(kTrader, {}, ES_NUMBER),
        dlg::LText("&Password"),
        dlg::EditText(kPassword, {}, ES_PASSWORD),
        dlg::CheckBox("E&Q", kEquity),
        dlg::CheckBox("D&ER", kDerivative),
        dlg::Hidden(dlg::Disabled(dlg::CheckBox("Full Trades &Download", kFull))),
        dlg::EditText(kStatus, {}, ES_READONLY),
        dlg::DefPushButton("Logi&n", kLogin),
        dlg::PushButton("&Cancel", kCancel),
    }};

struct Seen {
  std::vector<std::pair<int, int>> commands;  // id, notification
  bool init = false;
};
// Lets the plain function SampleProc reach the running test's record. It is null outside a test,
// and SampleProc then handles nothing.
Seen* g_seen = nullptr;

// Records every WM_COMMAND before acting on it and claims it as handled. Nothing here ends the
// dialog, so it is still open after Escape or Cancel and the tests can go on reading its controls.
intptr_t SampleProc(Hwnd h, uint32_t m, WParam w, LParam) {
  if (!g_seen) return 0;
  switch (m) {
    case WM_INITDIALOG:
      g_seen->init = true;
      SendDlgItemMessage(h, kMember, EM_LIMITTEXT, 4, 0);
      SendDlgItemMessage(h, kTrader, EM_LIMITTEXT, 4, 0);
      return 1;
    case WM_COMMAND:
      // The low word of wParam is the control id and the high word the notification code, so a
      // click on Login is stored as the pair 154, BN_CLICKED.
      g_seen->commands.emplace_back(LOWORD(w), HIWORD(w));
      if (LOWORD(w) == kLogin && HIWORD(w) == BN_CLICKED)
        SetDlgItemText(h, kStatus, "Login " + GetDlgItemText(h, kMember));
      return 1;
    default: return 0;
  }
}

class SampleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before CreateDialog, which sends WM_INITDIALOG before it returns. Otherwise init
    // would stay false and the length limits would not be set.
    g_seen = &seen_;
    dialog_ = CreateDialog(SAMPLEBOX, 0, SampleProc);
    ASSERT_NE(dialog_, 0u);
    ShowWindow(dialog_, SW_SHOW);
    PumpMessages();
  }
  // seen_ is destroyed before system_, so messages sent while the window system shuts down must no
  // longer find it.
  void TearDown() override { g_seen = nullptr; }
  Hwnd Item(int id) const { return GetDlgItem(dialog_, id); }
  bool SawCommand(int id, int code) const {
    for (auto& c : seen_.commands)
      if (c.first == id && c.second == code) return true;
    return false;
  }
  // Declared first so that it is built before the dialog is made and torn down after the other
  // members.
  ScopedWindowSystem system_;
  Seen seen_;
  Hwnd dialog_ = 0;
};

TEST_F(SampleDialog, TemplateMakesControlsWithTheirStyles) {
  EXPECT_TRUE(seen_.init);
  EXPECT_EQ(GetWindowText(dialog_), "System Access");
  EXPECT_EQ(DialogTemplateName(dialog_), "SAMPLEBOX");
  EXPECT_EQ(GetClassName(Item(kMember)), "Edit");
  EXPECT_EQ(GetWindowText(Item(kLogin)), "Logi&n");
  EXPECT_FALSE(IsWindowVisible(Item(kFull)));
  EXPECT_FALSE(IsWindowEnabled(Item(kFull)));
  EXPECT_EQ(Edit(Item(kPassword)).PasswordChar(), '*');
  // The limit is not part of the template. It shows that SampleProc's EM_LIMITTEXT reached the
  // control during WM_INITDIALOG.
  EXPECT_EQ(Edit(Item(kMember)).Limit(), 4u);
  // WM_INITDIALOG answering 1 puts the focus on the first tab stop.
  EXPECT_EQ(GetFocus(), Item(kMember));
}

TEST_F(SampleDialog, AutomaticLayoutPutsLabelsBesideFieldsAndButtonsBelow) {
  // Controls are stacked in template order, so the window just before the member field is its
  // label, which has no id to look it up by.
  Rect label = WindowRect(GetWindow(Item(kMember), GW_HWNDPREV));
  Rect field = WindowRect(Item(kMember));
  Rect trader = WindowRect(Item(kTrader));
  Rect login = WindowRect(Item(kLogin));
  Rect cancel = WindowRect(Item(kCancel));
  EXPECT_LT(label.right, field.left);
  EXPECT_GT(label.bottom, field.top);  // the same row
  EXPECT_EQ(field.left, trader.left);   // fields form a column
  // A bottom edge is exclusive, so a field may start exactly where the one above ends. Subtracting
  // 1 lets that touching case pass.
  EXPECT_GT(trader.top, field.bottom - 1);
  EXPECT_GT(login.top, WindowRect(Item(kStatus)).bottom - 1);
  EXPECT_EQ(login.top, cancel.top);
  EXPECT_LT(login.right, cancel.left);
  // Everything lies inside the dialog's client area.
  Rect client = ClientRect(dialog_);
  // WindowRect gives screen coordinates but ClientRect starts at 0,0. The client origin is mapped
  // to the screen so that the two can be compared.
  Point origin{0, 0};
  ClientToScreen(dialog_, &origin);
  EXPECT_LE(cancel.right, origin.x + client.right);
  EXPECT_LE(cancel.bottom, origin.y + client.bottom);
}

TEST_F(SampleDialog, DialogUnitsFollowTheTemplateFont) {
  DialogTemplate t = SAMPLEBOX;
  // A width above zero makes the template's own size count, in dialog units: 4 units to a base
  // width and 8 to a base height. So 200 * 7 / 4 = 350 and 100 * 16 / 8 = 200.
  t.rect = {0, 0, 200, 100};
  t.font = {"Arial", 10};
  Hwnd big = CreateDialog(t, 0, SampleProc);
  // Arial 10: 7 x 16 pixel base units; 200 x 100 units = 350 x 200 pixels.
  EXPECT_EQ(ClientRect(big).Width(), 350);
  EXPECT_EQ(ClientRect(big).Height(), 200);
  // 4 by 8 units is exactly one base unit, so the mapping must give the font's 7 by 16 pixels.
  Rect r{0, 0, 4, 8};
  MapDialogRect(big, &r);
  EXPECT_EQ(r, (Rect{0, 0, 7, 16}));
}

TEST_F(SampleDialog, TypingGoesThroughLimitsCaseAndNumberFilter) {
  // The member field already has the focus from SetUp. A, B, 1 and 2 fill the limit of 4, and the
  // fifth key is refused with EN_MAXTEXT.
  TypeText("ab12x");
  PumpMessages();
  EXPECT_EQ(GetDlgItemText(dialog_, kMember), "AB12");  // upper case, at most 4
  EXPECT_TRUE(SawCommand(kMember, EN_MAXTEXT));
  EXPECT_TRUE(SawCommand(kMember, EN_CHANGE));
  PressKey(VK_TAB);
  PumpMessages();
  EXPECT_EQ(GetFocus(), Item(kTrader));
  // Starts the count afresh, so that the one beep expected below belongs to the letter the number
  // field refuses and not to the key refused above.
  ResetBeepCount();
  TypeText("7a8");
  PumpMessages();
  EXPECT_EQ(GetDlgItemText(dialog_, kTrader), "78");
  EXPECT_EQ(BeepCount(), 1);
  bool ok = false;
  EXPECT_EQ(GetDlgItemInt(dialog_, kTrader, &ok, false), 78u);
  EXPECT_TRUE(ok);
  // The caret stands after the 8, so Backspace removes that digit and leaves 7.
  PressKey(VK_BACK);
  PumpMessages();
  EXPECT_EQ(GetDlgItemText(dialog_, kTrader), "7");
}

TEST_F(SampleDialog, ReadOnlyEditRefusesTypingButTakesText) {
  SetFocus(Item(kStatus));
  TypeText("x");
  PumpMessages();
  EXPECT_EQ(GetDlgItemText(dialog_, kStatus), "");
  // The read-only style stops the keyboard, not the program: text set by message still goes in,
  // which SampleProc relies on to show its status.
  SetDlgItemText(dialog_, kStatus, "Please Wait...");
  EXPECT_EQ(GetDlgItemText(dialog_, kStatus), "Please Wait...");
}

TEST_F(SampleDialog, EnterPressesTheDefaultButtonAndEscapeCancels) {
  TypeText("12");
  // The focus is in the member edit, not on a button. Enter is turned into a click on the default
  // button, and SampleProc then copies the member text into the status field.
  PressKey(VK_RETURN);
  PumpMessages();
  EXPECT_TRUE(SawCommand(kLogin, BN_CLICKED));
  EXPECT_EQ(GetDlgItemText(dialog_, kStatus), "Login 12");
  PressKey(VK_ESCAPE);
  PumpMessages();
  // Escape arrives as the standard IDCANCEL, not as kCancel, the id of this dialog's own Cancel
  // button. Code that handles one does not see the other.
  EXPECT_TRUE(SawCommand(IDCANCEL, BN_CLICKED));
}

TEST_F(SampleDialog, ClicksAndMnemonicsToggleCheckBoxes) {
  ClickWindow(Item(kEquity));
  PumpMessages();
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kEquity), BST_CHECKED);
  EXPECT_TRUE(SawCommand(kEquity, BN_CLICKED));
  // The letter after the ampersand counts, not the first one: E belongs to D&ER, while E&Q answers
  // to Q.
  PressKey('E', kAlt);  // D&ER
  PumpMessages();
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kDerivative), BST_CHECKED);
  EXPECT_EQ(GetFocus(), Item(kDerivative));
  ClickWindow(Item(kEquity));
  PumpMessages();
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kEquity), BST_UNCHECKED);
  // A disabled control takes no click.
  ShowWindow(Item(kFull), SW_SHOW);
  ClickWindow(Item(kFull));
  PumpMessages();
  EXPECT_FALSE(SawCommand(kFull, BN_CLICKED));
}

TEST_F(SampleDialog, MnemonicOfALabelFocusesItsField) {
  // A label cannot take the focus, so its mnemonic passes it to the next control in template
  // order, the password field.
  PressKey('P', kAlt);
  PumpMessages();
  EXPECT_EQ(GetFocus(), Item(kPassword));
  TypeText("secret");
  PumpMessages();
  EXPECT_EQ(GetDlgItemText(dialog_, kPassword), "secret");
  // Drawn masked.
  bool masked = false;
  // Looks through the drawing operations of the control for six asterisks, one for each letter
  // typed. The stored text stays readable through GetDlgItemText, as the check above shows.
  for (const CanvasOp& op : WindowSurface(Item(kPassword)))
    if (op.kind == CanvasOp::Kind::kText && op.text == "******") masked = true;
  EXPECT_TRUE(masked);
}

TEST_F(SampleDialog, ShiftTabGoesBackAndSkipsHiddenAndDisabledControls) {
  SetFocus(Item(kLogin));
  // Read-only does not take a control out of the tab order, so the status field is the stop just
  // before Login.
  PressKey(VK_TAB, kShift);
  PumpMessages();
  EXPECT_EQ(GetFocus(), Item(kStatus));
  SetFocus(Item(kDerivative));
  PressKey(VK_TAB);
  PumpMessages();
  EXPECT_EQ(GetFocus(), Item(kStatus));  // past the hidden, disabled box
}

TEST(Buttons, ThreeStateAndRadioGroupsFollowClicks) {
  ScopedWindowSystem system;
  const DialogTemplate t{
      "RADIOS", "Radios", WS_POPUP | WS_CAPTION,
      {dlg::ThreeStateBox("Three", 10), dlg::RadioButton("A", 11, {}, WS_GROUP),
                dlg::RadioButton("B", 12), dlg::RadioButton("C", 13), dlg::RadioButton("Other group", 14, {}, WS_GROUP)}};
  Hwnd d = CreateDialog(t, 0, [](Hwnd, uint32_t, WParam, LParam) -> intptr_t { return 0; });
  ShowWindow(d, SW_SHOW);
  // One box clicked three times goes from unchecked to checked, to indeterminate and back to
  // unchecked.
  for (uint32_t expected : {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}) {
    ClickWindow(GetDlgItem(d, 10));
    PumpMessages();
    EXPECT_EQ(IsDlgButtonChecked(d, 10), expected);
  }
  // Checked before the clicks on the first group. WS_GROUP on 11 starts the group 11 to 13, and
  // the one on 14 ends it and starts another.
  CheckDlgButton(d, 14, BST_CHECKED);
  ClickWindow(GetDlgItem(d, 11));
  PumpMessages();
  ClickWindow(GetDlgItem(d, 13));
  PumpMessages();
  EXPECT_EQ(IsDlgButtonChecked(d, 11), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, 13), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, 14), BST_CHECKED);  // another group keeps its check
  // Arrow keys move within the group and check as they go.
  SetFocus(GetDlgItem(d, 13));
  // From 13 the previous button of the group is 12. Moving there checks it and clears 13, with no
  // click or space bar.
  PressKey(VK_UP);
  PumpMessages();
  EXPECT_EQ(IsDlgButtonChecked(d, 12), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, 13), BST_UNCHECKED);
}

TEST(Dialogs, WmCloseOfADialogBecomesIdCancelAndModalResultComesBack) {
  ScopedWindowSystem system;
  // Static because proc captures nothing and must convert to a plain function pointer. It is set
  // to 0 again below since a static keeps its value when the test is repeated in one process.
  static int cancels = 0;
  cancels = 0;
  const DialogTemplate t{"ASK", "Ask", WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                         {dlg::DefPushButton("OK", IDOK), dlg::PushButton("Cancel", IDCANCEL)}};
  auto proc = [](Hwnd h, uint32_t m, WParam w, LParam) -> intptr_t {
    if (m == WM_COMMAND && LOWORD(w) == IDCANCEL) {
      ++cancels;
      // The value given here is what DialogBox returns once its loop ends, hence the 42 expected
      // below.
      EndDialog(h, 42);
      return 1;
    }
    return 0;
  };
  Hwnd owner = CreateWindowEx(0, WC_STATIC, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  // A posted close arrives inside the modal loop.
  struct Closer {
    // Runs from the modal loop, while DialogBox has not yet returned and no handle is at hand, so
    // the dialog is found by its title.
    static void Post(Hwnd, uint32_t, uintptr_t id, uint32_t) {
      for (Hwnd t : GetTopLevelWindows())
        if (GetWindowText(t) == "Ask") PostMessage(t, WM_CLOSE, 0, 0);
      // A timer repeats until killed. Stopping it in its first call keeps a second WM_CLOSE from
      // being posted.
      KillTimer(0, id);
    }
  };
  // Has to be set before DialogBox, which blocks this thread. The callback can run only when the
  // dialog's own loop serves timers.
  SetTimer(0, 0, 10, Closer::Post);
  EXPECT_EQ(DialogBox(t, owner, proc), 42);
  EXPECT_EQ(cancels, 1);
  // A modal dialog disables its owner while it is open, so the owner must accept input again by
  // the time the call returns.
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST(DialogLayout, GivenRectanglesStayAndAutoItemsFlowBelowThem) {
  DialogTemplate t;
  t.rect = {0, 0, 200, 250};
  // Only the label has a rectangle. It starts at y 10 and is 8 high, so the lists below it may
  // begin at 18 at the earliest.
  t.items = {dlg::LText("Fixed", 1, {10, 10, 40, 8}), dlg::ListView(2), dlg::ListBox(3), dlg::PushButton("OK", IDOK)};
  DialogLayout l = LayoutDialog(t);
  EXPECT_EQ(l.items[0].x, 10);
  EXPECT_EQ(l.items[0].cx, 40);
  EXPECT_GE(l.items[1].y, 18);
  // The two lists share the free height; the button sits at the bottom right.
  EXPECT_GT(l.items[2].y, l.items[1].y + l.items[1].cy - 1);
  // The layout keeps a margin of 7 units at the edges. The button ends at 243 down and 193 across,
  // and a list as wide as the dialog allows is 200 - 14 = 186.
  EXPECT_EQ(l.items[3].y + l.items[3].cy, 250 - 7);
  EXPECT_LE(l.items[2].y + l.items[2].cy, l.items[3].y);
  EXPECT_EQ(l.items[3].x + l.items[3].cx, 200 - 7);
  EXPECT_EQ(l.items[1].cx, 200 - 14);
  EXPECT_GT(l.items[1].cy, 80);
  // Too small a dialog takes height back from the lists instead of overflowing.
  t.rect = {0, 0, 200, 150};
  // With 100 units less height the lists must still end above the button, so the same template is
  // laid out again without changing its items.
  l = LayoutDialog(t);
  EXPECT_LE(l.items[2].y + l.items[2].cy, l.items[3].y);
}

}  // namespace
}  // namespace platform
