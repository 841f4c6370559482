// Combo boxes, list boxes, toolbar, status bar, tabs, progress, IP address,
// date picker, statics, edits' selection and subclassing, menus and
// accelerators: their state read and set through messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/accelerator.h"
#include "platform/window/beep.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/fields.h"
#include "platform/window/controls/toolbar.h"
#include "platform/window/controls/tooltip.h"
#include "platform/window/dialog.h"
#include "platform/window/input.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// What the owner window was told, in order of arrival. Names also serves as the data behind
// owner-drawn items: an item stores an index into it, not a string.
struct Events {
  std::vector<std::pair<int, int>> commands;
  std::vector<uint32_t> notifies;
  std::vector<int> drawn;  // owner-drawn item ids
  int compares = 0;
  std::vector<std::string> names{"ZETA", "ALPHA", "MU", "BETA"};
};
// A window procedure gets no pointer to the test, so the record is reached through this global.
// While it is null HostProc answers 0 to everything, so messages that come outside a test's own
// span touch nothing.
Events* g_events = nullptr;

// Owner of the controls under test. As a dialog procedure it returns nonzero for what it handled;
// for WM_COMPAREITEM the return value is the answer itself.
intptr_t HostProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (!g_events) return 0;
  switch (m) {
    case WM_COMMAND: g_events->commands.emplace_back(LOWORD(w), HIWORD(w)); return 1;
    case WM_NOTIFY: {
      // A notification's own structure begins with this header, so the code can be read first and
      // the pointer cast to the larger type once the code tells which one it is.
      auto* hdr = reinterpret_cast<NmHdr*>(l);
      g_events->notifies.push_back(hdr->code);
      if (hdr->code == TTN_GETDISPINFO) {
        auto* di = reinterpret_cast<NmTtDispInfo*>(l);
        // The two tips use the two ways of answering: a pointer to text that outlives the call,
        // here, and the structure's own buffer for 1407. The cast just fits the field's type; the
        // literal must not be written to.
        if (hdr->idFrom == 1404) di->lpszText = const_cast<char*>("Logon  F1");
        if (hdr->idFrom == 1407) std::snprintf(di->szText, sizeof di->szText, "Pending Orders  F4");
      }
      if (hdr->code == TCN_SELCHANGING) {
        // A dialog procedure's return value says merely that the message was handled, so the real
        // answer goes through DWLP_MSGRESULT. It is 1, a refusal, while edit 99 holds the number
        // 1, which lets a test switch refusing on.
        SetWindowLongPtr(h, DWLP_MSGRESULT, GetDlgItemInt(h, 99, nullptr, false) == 1);
        return 1;
      }
      return 0;
    }
    case WM_COMPAREITEM: {
      auto* c = reinterpret_cast<CompareItemStruct*>(l);
      ++g_events->compares;
      // The item data are indexes into names. compare may return a number of any size, so its sign
      // is reduced to the -1, 0 or 1 that the message calls for.
      int r = g_events->names[c->itemData1].compare(g_events->names[c->itemData2]);
      return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    // Asked for while a control is being set up, so g_events must be in place before the dialog is
    // created; otherwise the height of 20 is not given.
    case WM_MEASUREITEM: reinterpret_cast<MeasureItemStruct*>(l)->itemHeight = 20; return 1;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DrawItemStruct*>(l);
      g_events->drawn.push_back(static_cast<int>(d->itemID));
      // 0xFFFFFFFF is the item id for "no item", as in an empty list that has the focus; it has no
      // data to look up. Combo items are recorded but not drawn, so text appears for list boxes
      // alone.
      if (d->itemID != 0xFFFFFFFFu && d->CtlType == ODT_LISTBOX) {
        Rect r = d->rcItem;
        DrawText(d->hDC, g_events->names[d->itemData], &r, DT_SINGLELINE);
        // DrawText was given a copy of the rectangle because it may change the one it gets; the
        // inversion needs the full item.
        if (d->itemState & ODS_SELECTED) InvertRect(d->hDC, &d->rcItem);
      }
      return 1;
    }
    default: return 0;
  }
}

// Builds one dialog holding the controls that the tests pick by id, with HostProc as its procedure
// and events_ as the record of what the controls reported.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before CreateDialog, which already sends messages to HostProc.
    g_events = &events_;
    DialogTemplate t{"CONTROLS", "Controls", WS_POPUP | WS_CAPTION | WS_VISIBLE, DlgRect{0, 0, 300, 220}, DialogFont{},
                     {dlg::ComboBox(10, {5, 5, 80, 60}, CBS_DROPDOWNLIST | CBS_SORT),
                      dlg::ListBox(11, {5, 25, 80, 60}, LBS_OWNERDRAWFIXED | LBS_SORT | LBS_MULTIPLESEL),
                      dlg::ComboBox(12, {100, 5, 80, 60}, CBS_DROPDOWN),
                      dlg::Control("", 13, WC_IPADDRESS, WS_TABSTOP, {100, 25, 70, 12}),
                      dlg::Control("", 14, DATETIMEPICK_CLASS, WS_TABSTOP, {100, 40, 70, 12}),
                      dlg::Control("", 15, PROGRESS_CLASS, 0, {100, 60, 70, 10}),
                      dlg::Control("", 16, WC_TABCONTROL, 0, {5, 100, 200, 60}),
                      dlg::EditText(17, {100, 75, 70, 12}),
                      dlg::EditText(99, {200, 75, 20, 12})}};
    dialog_ = CreateDialog(t, 0, HostProc);
    // A fatal failure here keeps the test body from running, so the tests can rely on the dialog.
    ASSERT_NE(dialog_, 0u);
    // Works off the messages left by creation, so that they don't mix with those a test causes.
    PumpMessages();
  }
  // Runs before the members are destroyed. events_ goes before system_, and with the global
  // cleared HostProc can't reach the dead record if a message still arrives.
  void TearDown() override { g_events = nullptr; }
  Hwnd Item(int id) const { return GetDlgItem(dialog_, id); }
  // Searches everything since creation, as the record isn't cleared between steps. A check that a
  // code is absent therefore has to stand before the action that brings it.
  bool Saw(int id, int code) const {
    for (auto& c : events_.commands)
      if (c.first == id && c.second == code) return true;
    return false;
  }
  // Declared first so that it is built before the dialog and destroyed after the other members.
  ScopedWindowSystem system_;
  Events events_;
  Hwnd dialog_ = 0;
};

TEST_F(Controls, SortedComboBoxSelectsByPickKeysAndTypeAhead) {
  ComboBox combo(Item(10));
  // CBS_SORT puts these in the order "- Market Movers -", "Top Gainers", "Top Losers", "Top
  // Volume", whatever the order of adding. The indexes 0 to 3 used below are positions in that
  // order.
  for (const char* s : {"Top Volume", "- Market Movers -", "Top Gainers", "Top Losers"}) combo.AddString(s);
  EXPECT_EQ(combo.Text(0), "- Market Movers -");
  EXPECT_EQ(combo.Text(3), "Top Volume");
  EXPECT_EQ(combo.SetCurSel(2), 2);
  EXPECT_EQ(GetWindowText(combo.Handle()), "Top Losers");
  EXPECT_FALSE(Saw(10, CBN_SELCHANGE));  // the program's own choice notifies nothing
  // Stands in for the person's choice, so unlike SetCurSel above it must notify the owner.
  ChooseComboItem(combo.Handle(), 1);
  PumpMessages();
  EXPECT_EQ(combo.CurSel(), 1);
  EXPECT_TRUE(Saw(10, CBN_SELCHANGE));
  EXPECT_TRUE(Saw(10, CBN_SELENDOK));
  // A click drops the list and a click on a row picks it.
  ClickWindow(combo.Handle());
  PumpMessages();
  EXPECT_TRUE(combo.IsDropped());
  EXPECT_TRUE(Saw(10, CBN_DROPDOWN));
  int itemHeight = static_cast<int>(SendMessage(combo.Handle(), CB_GETITEMHEIGHT, 0, 0));
  // Aims at the middle of row 3: past the field's bottom edge, then three whole rows and half of
  // the next. With rows of 16 that is 48 + 8 = 56 pixels into the list.
  ClickAt(combo.Handle(), {10, ClientRect(combo.Handle()).bottom + 1 + itemHeight * 3 + itemHeight / 2});
  PumpMessages();
  EXPECT_FALSE(combo.IsDropped());
  EXPECT_EQ(combo.CurSel(), 3);
  EXPECT_TRUE(Saw(10, CBN_CLOSEUP));
  // Keys go to the window with the focus, so it is set before pressing; Up then moves from row 3
  // to row 2.
  SetFocus(combo.Handle());
  PressKey(VK_UP);
  PumpMessages();
  EXPECT_EQ(combo.CurSel(), 2);
  // Type-ahead: the one entry that begins with "-" is at index 0.
  TypeText("-");
  PumpMessages();
  EXPECT_EQ(combo.CurSel(), 0);
  combo.SetItemData(0, 8043);
  EXPECT_EQ(combo.ItemData(0), 8043u);
  // The whole string has to match, but upper and lower case count as equal.
  EXPECT_EQ(combo.FindExact("top gainers"), 1);
  // With four items index 99 doesn't exist, and the message reports that instead of choosing the
  // nearest.
  EXPECT_EQ(SendMessage(combo.Handle(), CB_SETCURSEL, 99, 0), CB_ERR);
}

// CBS_DROPDOWN has an edit field, so typing changes the text and sends CBN_EDITCHANGE. Typed text
// is not a choice from the list, hence the current selection stays -1.
TEST_F(Controls, DropDownComboEditsItsText) {
  ComboBox combo(Item(12));
  combo.AddString("A");
  SetFocus(combo.Handle());
  TypeText("ab");
  PumpMessages();
  EXPECT_EQ(GetWindowText(combo.Handle()), "ab");
  EXPECT_TRUE(Saw(12, CBN_EDITCHANGE));
  EXPECT_EQ(combo.CurSel(), -1);
}

TEST_F(Controls, OwnerDrawnListBoxSortsByTheOwnersComparisonAndDrawsThroughIt) {
  ListBox list(Item(11));
  // The list has no LBS_HASSTRINGS, so these numbers are all it stores. To place them it has to
  // ask HostProc, which compares names[0] to names[3].
  for (uintptr_t i = 0; i < 4; ++i) list.AddData(i);
  EXPECT_GT(events_.compares, 0);
  // Sorted by the owner's names: ALPHA(1) BETA(3) MU(2) ZETA(0).
  std::vector<uintptr_t> order;
  for (int i = 0; i < list.Count(); ++i) order.push_back(list.ItemData(i));
  EXPECT_EQ(order, (std::vector<uintptr_t>{1, 3, 2, 0}));
  EXPECT_EQ(SendMessage(list.Handle(), LB_GETITEMHEIGHT, 0, 0), 20);  // WM_MEASUREITEM
  PumpMessages();
  EXPECT_FALSE(events_.drawn.empty());
  // In a multiple-selection list choosing a row flips it. Rows 2 and 0 end up selected and are
  // listed in row order; choosing 2 once more takes it out and leaves 0.
  ChooseListBoxItem(list.Handle(), 2);
  ChooseListBoxItem(list.Handle(), 0);
  PumpMessages();
  EXPECT_EQ(list.SelectedItems(), (std::vector<int>{0, 2}));
  ChooseListBoxItem(list.Handle(), 2);
  PumpMessages();
  EXPECT_EQ(list.SelectedItems(), std::vector<int>{0});
  EXPECT_TRUE(Saw(11, LBN_SELCHANGE));
  EXPECT_EQ(SendMessage(list.Handle(), LB_SETCURSEL, 0, 0), LB_ERR);  // multiple selection
  EXPECT_TRUE(list.DeleteString(0));
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(Controls, IpAddressFieldsTypeClampAndRead) {
  Hwnd ip = Item(13);
  SetFocus(ip);
  // Starts the count afresh, so the single beep checked below is the one for the field that was
  // too large.
  ResetBeepCount();
  // The periods move typing on to the next field. 300 is over the limit of a field and becomes
  // 255, with a beep.
  TypeText("192.168.1.300");
  PumpMessages();
  uint32_t a = 0;
  // Get returns how many fields are filled, four here, and writes the address through the pointer.
  EXPECT_EQ(IpAddressControl(ip).Get(&a), 4);
  // The first field is the highest byte: 192, 168, 1, 255 pack to 0xC0A801FF.
  EXPECT_EQ(a, MAKEIPADDRESS(192, 168, 1, 255));
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_EQ(GetWindowText(ip), "192.168.1.255");
  IpAddressControl(ip).Clear();
  EXPECT_TRUE(IpAddressControl(ip).IsBlank());
  EXPECT_TRUE(SetWindowText(ip, "10.0.0.1"));
  EXPECT_EQ(IpAddressControl(ip).Get(&a), 4);
  EXPECT_EQ(a, MAKEIPADDRESS(10, 0, 0, 1));
  // Text set by the program is taken whole or refused; 999 isn't brought down to 255 as typed
  // digits are.
  EXPECT_FALSE(SetWindowText(ip, "10.0.0.999"));
}

TEST_F(Controls, DatePickerValidatesAndNotifiesAChangeByThePerson) {
  DatePicker picker(Item(14));
  // The fields run year, month, day of week, day, so this is 29 February 2023, a day that year
  // doesn't have. The same day in 2024, a leap year, is accepted below.
  SystemTime bad{2023, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_FALSE(picker.Set(bad));
  SystemTime good{2024, 2, 0, 29, 10, 5, 0, 0};
  EXPECT_TRUE(picker.Set(good));
  EXPECT_EQ(GetWindowText(picker.Handle()), "29/02/2024");
  EXPECT_TRUE(picker.SetFormat("yyyy-MM-dd"));
  // In the format capital MM is the month; small mm would stand for minutes.
  EXPECT_EQ(GetWindowText(picker.Handle()), "2024-02-29");
  SystemTime got;
  EXPECT_EQ(picker.Get(&got), GDT_VALID);
  // The date was set with day of week 0, so the 4 read back was worked out from the date.
  EXPECT_EQ(got.wDayOfWeek, 4);  // a Thursday
  SetDateByUser(picker.Handle(), SystemTime{2024, 3, 0, 1, 0, 0, 0, 0});
  PumpMessages();
  EXPECT_EQ(GetWindowText(picker.Handle()), "2024-03-01");
  EXPECT_NE(std::find(events_.notifies.begin(), events_.notifies.end(), DTN_DATETIMECHANGE), events_.notifies.end());
  EXPECT_FALSE(picker.SetNone());  // no DTS_SHOWNONE
}

TEST_F(Controls, ProgressBarStepsAndWraps) {
  ProgressBar bar(Item(15));
  bar.SetRange(0, 30);
  bar.SetStep(10);
  struct Step {
    int before;
    int after;
  } steps[] = {{0, 10}, {10, 20}, {20, 30}, {30, 10}};
  for (const Step& s : steps) {
    EXPECT_EQ(bar.StepIt(), s.before);
    EXPECT_EQ(bar.Pos(), s.after);
  }
  // Setting a position stops at the end of the range where stepping wraps: 99 becomes 30. The
  // returned 10 is the position before the call.
  EXPECT_EQ(bar.SetPos(99), 10);
  EXPECT_EQ(bar.Pos(), 30);
  EXPECT_EQ(bar.Range().iHigh, 30);
}

TEST_F(Controls, TabChoicesCanBeRefusedByTheOwner) {
  TabControl tab(Item(16));
  tab.InsertItem(0, "&Colours");
  tab.InsertItem(1, "&Scrips");
  // The first tab put in becomes the current one without being chosen.
  EXPECT_EQ(tab.CurSel(), 0);
  ChooseTab(tab.Handle(), 1);
  PumpMessages();
  EXPECT_EQ(tab.CurSel(), 1);
  // HostProc reads this field when TCN_SELCHANGING arrives. A 1 makes it refuse, so the next
  // choice leaves tab 1 current.
  SetDlgItemInt(dialog_, 99, 1, false);  // the owner now refuses
  ChooseTab(tab.Handle(), 0);
  PumpMessages();
  EXPECT_EQ(tab.CurSel(), 1);
  EXPECT_EQ(tab.ItemText(0), "&Colours");
}

TEST_F(Controls, EditSelectionReplaceAndUndo) {
  Edit edit(Item(17));
  edit.SetText("ABCDEF");
  // The end is exclusive: 1 to 3 covers "BC", and replacing it gives "AxyDEF".
  edit.SetSelection(1, 3);
  EXPECT_EQ(edit.Selection(), (std::pair<uint32_t, uint32_t>{1, 3}));
  edit.ReplaceSelection("xy");
  EXPECT_EQ(edit.Text(), "AxyDEF");
  EXPECT_TRUE(edit.Modified());
  SendMessage(edit.Handle(), EM_UNDO, 0, 0);
  EXPECT_EQ(edit.Text(), "ABCDEF");
  // An end of -1 means the end of the text, so this selects all six characters, and Delete then
  // empties the edit.
  edit.SetSelection(0, -1);
  EXPECT_EQ(edit.Selection(), (std::pair<uint32_t, uint32_t>{0, 6}));
  SetFocus(edit.Handle());
  PressKey(VK_DELETE);
  PumpMessages();
  EXPECT_EQ(edit.Text(), "");
  edit.SetReadOnly(true);
  EXPECT_TRUE(edit.IsReadOnly());
}

// The filter a program puts on edits: blanks and Ctrl+V are swallowed.
WndProc g_previous = nullptr;
// Returning without calling g_previous is what swallows a message. 22 is the character that Ctrl+V
// produces, so the filter stops the paste at WM_CHAR. A right click takes the focus and goes no
// further; the rest must be passed on or the edit would stop working.
LResult NoSpaceEditProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == WM_CHAR && (w == ' ' || w == 22)) return 1;
  if (m == WM_RBUTTONDOWN) {
    SetFocus(h);
    return 0;
  }
  return CallWindowProc(g_previous, h, m, w, l);
}

TEST_F(Controls, SubclassedEditSwallowsWhatItsFilterRefuses) {
  Edit edit(Item(17));
  // The returned procedure is the edit's own and has to be kept, because the filter hands it
  // everything it doesn't take.
  g_previous = SubclassWindow(edit.Handle(), NoSpaceEditProc);
  SetFocus(edit.Handle());
  TypeText("A B");
  PressKey('V', kControl);
  PumpMessages();
  EXPECT_EQ(edit.Text(), "AB");
  // Moves the focus elsewhere first, so that finding it on the edit afterwards proves the right
  // click set it.
  SetFocus(Item(12));
  RightClickAt(edit.Handle(), {2, 2});
  PumpMessages();
  EXPECT_EQ(GetFocus(), edit.Handle());
}

intptr_t BarHostProc(Hwnd h, uint32_t m, WParam w, LParam l) { return HostProc(h, m, w, l); }

// Sends state messages straight to the bar and asks them back, then clicks buttons and looks at
// what reached the owner through BarHostProc.
TEST(Toolbar, ButtonsEnableCheckHideAndClickIntoCommands) {
  ScopedWindowSystem system;
  Events events;
  g_events = &events;
  DialogTemplate t{"MAIN", "Main", WS_POPUP | WS_CAPTION | WS_VISIBLE, DlgRect{0, 0, 400, 200}, DialogFont{}, {}};
  Hwnd main = CreateDialog(t, 0, BarHostProc);
  // As this is a child window, the menu argument is its id, 1403. CCS_NORESIZE keeps the given
  // size instead of one the bar works out for itself.
  Hwnd bar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | CCS_TOP | CCS_NORESIZE | TBSTYLE_TOOLTIPS,
                            0, 0, 600, 70, main, static_cast<HMenu>(1403), 0, nullptr);
  Toolbar tb(bar);
  AddImageResource(ImageKind::kBitmap, 251, {26, 25});
  // The return value is the index of the first image added, 0 for an empty image list. The buttons
  // below refer to images 0, 1 and 2.
  EXPECT_EQ(tb.AddBitmap(251, 3), 0);
  tb.AddButton(0, 1404, TBSTYLE_CHECK);
  tb.AddButton(1, 1407, TBSTYLE_CHECK);
  tb.AddButton(2, 1441, TBSTYLE_BUTTON);
  EXPECT_EQ(tb.ButtonCount(), 3);
  struct Case {
    uint32_t set;
    uint32_t ask;
    int command;
    // The rows run on one bar and build on each other: 1407 is disabled and enabled again, 1404
    // checked and released. Both are thus back in their first state for the clicks below.
    bool on;
  } cases[] = {{TB_ENABLEBUTTON, TB_ISBUTTONENABLED, 1407, false},
               {TB_ENABLEBUTTON, TB_ISBUTTONENABLED, 1407, true},
               {TB_CHECKBUTTON, TB_ISBUTTONCHECKED, 1404, true},
               {TB_CHECKBUTTON, TB_ISBUTTONCHECKED, 1404, false},
               {TB_HIDEBUTTON, TB_ISBUTTONHIDDEN, 1441, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessage(bar, c.set, static_cast<WParam>(c.command), MAKELPARAM(c.on, 0)), 1);
    EXPECT_EQ(SendMessage(bar, c.ask, static_cast<WParam>(c.command), 0) != 0, c.on) << c.set;
  }
  EXPECT_EQ(SendMessage(bar, TB_ENABLEBUTTON, 9999, MAKELPARAM(1, 0)), 0);  // no such button
  // 1404 is a check button left unchecked by the table, so one click turns it on and also sends
  // its command.
  ClickToolbarButton(bar, 1404);
  PumpMessages();
  EXPECT_TRUE(tb.IsChecked(1404));
  bool command = false;
  for (auto& c : events.commands) command = command || (c.first == 1404 && c.second == BN_CLICKED);
  EXPECT_TRUE(command);
  EXPECT_NE(std::find(events.notifies.begin(), events.notifies.end(), NM_CLICK), events.notifies.end());
  tb.Enable(1407, false);
  // The earlier click on 1404 is still in the record; it has to go for the empty list to show that
  // a disabled button sends nothing.
  events.commands.clear();
  ClickToolbarButton(bar, 1407);
  PumpMessages();
  EXPECT_TRUE(events.commands.empty());
  // The buttons carry no tip text, so it is asked of the owner with TTN_GETDISPINFO; the two ids
  // go through both branches in HostProc.
  EXPECT_EQ(tb.Tip(1404), "Logon  F1");
  EXPECT_EQ(tb.Tip(1407), "Pending Orders  F4");
  EXPECT_TRUE(tb.SetImage(1404, 2));
  EXPECT_EQ(tb.Image(1404), 2);
  // The image drawn is the cell of the resource's strip.
  bool drawn = false;
  PumpMessages();
  for (const CanvasOp& op : WindowSurface(bar))
    if (op.kind == CanvasOp::Kind::kBitmap && op.text == "251") drawn = true;
  EXPECT_TRUE(drawn);
  // events is destroyed before system, having been declared after it, so the global is cleared
  // while both still exist.
  g_events = nullptr;
}

TEST(StatusBar, PartsTextsAndPlacement) {
  ScopedWindowSystem system;
  Hwnd main = CreateWindowEx(0, WC_STATIC, "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, 0, 0, 0, nullptr);
  // Created with no size at all: the bar places itself along the bottom of its parent and takes
  // the full width, as the rectangle below shows.
  Hwnd sb = CreateWindowEx(0, STATUSCLASSNAME, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, main, static_cast<HMenu>(5), 0, nullptr);
  StatusBar bar(sb);
  // The numbers are right edges, not widths, and -1 runs to the end of the bar. The parts are 0 to
  // 100, 100 to 250 and 250 to the edge.
  EXPECT_TRUE(bar.SetParts({100, 250, -1}));
  EXPECT_EQ(bar.Parts(), (std::vector<int>{100, 250, -1}));
  EXPECT_TRUE(bar.SetText(1, "Connected"));
  EXPECT_EQ(bar.Text(1), "Connected");
  Rect r = WindowRect(sb);
  EXPECT_EQ(r.bottom, 300);
  EXPECT_EQ(r.Width(), 500);
}

TEST(Statics, IconAndBitmapStaticsLoadTheirPicturesByName) {
  ScopedWindowSystem system;
  // Registered as "BullBear" but asked for as "bullbear" in the template: resource names are
  // matched without regard to case.
  AddImageResource(ImageKind::kIcon, "BullBear", {32, 32});
  DialogTemplate t{"ICONS", "Icons", WS_POPUP | WS_VISIBLE, {dlg::Icon("bullbear", 1), dlg::Bitmap("FOE_HELP", 2)}};
  Hwnd d = CreateDialog(t, 0, [](Hwnd, uint32_t, WParam, LParam) -> intptr_t { return 0; });
  HGdiObj icon = static_cast<HGdiObj>(SendDlgItemMessage(d, 1, STM_GETIMAGE, IMAGE_ICON, 0));
  EXPECT_NE(icon, 0u);
  // The template gives the icon no size, so the static takes that of its picture.
  EXPECT_EQ(WindowRect(GetDlgItem(d, 1)).Width(), 32);
  EXPECT_EQ(SendDlgItemMessage(d, 2, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);  // FOE_HELP is no resource here
}

TEST(Menus, SystemMenuTrimByPositionLeavesWhatTheStandardMenuWould) {
  ScopedWindowSystem system;
  Hwnd overlapped = CreateWindowEx(0, WC_STATIC, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
  DialogTemplate t{"D", "D", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {}};
  Hwnd dialog = CreateDialog(t, 0, [](Hwnd, uint32_t, WParam, LParam) -> intptr_t { return 0; });
  struct Case {
    Hwnd window;
    std::vector<uint32_t> left;
  } cases[] = {{overlapped, {SC_MOVE, SC_SIZE, SC_CLOSE}}, {dialog, {SC_CLOSE}}};
  for (const Case& c : cases) {
    HMenu m = GetSystemMenu(c.window, false);
    // Positions shift after a removal. The standard menu is restore, move, size, minimize,
    // maximize, separator, close: removing 0 drops restore, and 2 three times drops minimize,
    // maximize and the separator. Three items then remain, so position 3 is past the end and both
    // last calls change nothing.
    for (uint32_t p : {0u, 2u, 2u, 2u, 3u, 3u}) RemoveMenu(m, p, MF_BYPOSITION);
    std::vector<uint32_t> ids;
    for (int i = 0; i < GetMenuItemCount(m); ++i) ids.push_back(GetMenuItemID(m, i));
    EXPECT_EQ(ids, c.left);
  }
}

TEST(Menus, ChecksGreysAndPopups) {
  ScopedWindowSystem system;
  HMenu bar = CreateMenu();
  HMenu file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 143, "S&ave...");
  AppendMenu(file, MF_SEPARATOR, 0, "");
  AppendMenu(file, MF_STRING, 8058, "&Hide Gridlines...");
  AppendMenu(bar, MF_POPUP, file, "&File");
  // The item is in the File menu, yet it is found from the bar, since a search by command goes
  // down into submenus. The return value is the state before the change.
  EXPECT_EQ(CheckMenuItem(bar, 8058, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(bar, 8058, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(bar, 143, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  // An unknown command gives the error value, which must be told apart from a previous state.
  EXPECT_EQ(EnableMenuItem(bar, 9999, MF_BYCOMMAND | MF_GRAYED), kMenuError);
  EXPECT_TRUE(ModifyMenu(file, 8058, MF_BYCOMMAND | MF_STRING, 8058, "&Show Gridlines..."));
  EXPECT_EQ(GetMenuString(bar, 8058, MF_BYCOMMAND), "&Show Gridlines...");
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  // An entry that opens a submenu has no command id, so the error value comes back.
  EXPECT_EQ(GetMenuItemID(bar, 0), kMenuError);
  // The menu has three entries, so position 7 names none of them.
  EXPECT_FALSE(RemoveMenu(file, 7, MF_BYPOSITION));
  Hwnd w = CreateWindowEx(0, WC_STATIC, "Touchline", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, bar, 0, nullptr);
  Rect client = ClientRect(w);
  EXPECT_EQ(client.Height(), 200 - 20 - 20 - 8);  // caption, menu bar, frame
  // Headless, a pop-up menu nobody answers picks nothing.
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, w, nullptr), 0);
}

struct Accels {
  std::vector<std::pair<uint32_t, WParam>> got;
};
Accels* g_accels = nullptr;
// Notes commands and system commands with their full WPARAM, then lets DefWindowProc handle them
// as usual. The null check covers messages that arrive outside the test.
LResult AccelWindow(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (g_accels && (m == WM_COMMAND || m == WM_SYSCOMMAND)) g_accels->got.emplace_back(m, w);
  return DefWindowProc(h, m, w, l);
}

TEST(Accelerators, KeysBecomeCommandsAndSystemMenuItemsSystemCommands) {
  ScopedWindowSystem system;
  Accels accels;
  g_accels = &accels;
  WndClass wc;
  wc.lpszClassName = "AccelWindow";
  wc.lpfnWndProc = AccelWindow;
  RegisterClass(wc);
  Hwnd w = CreateWindowEx(0, "AccelWindow", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  // An accelerator whose command is in the system menu arrives as WM_SYSCOMMAND instead of
  // WM_COMMAND. Adding 8090 here is what makes that difference for Ctrl+Alt+W.
  AppendMenu(GetSystemMenu(w, false), MF_STRING, 8090, "Save &Workspace");
  // Ctrl+Alt+W stands in the table twice; the first entry wins, so 8090 is sent and 9005 is not.
  std::vector<Accel> table = {{FVIRTKEY, VK_F1, 1404},
                              {FVIRTKEY | FCONTROL, VK_F2, 9111},
                              {FVIRTKEY | FSHIFT | FCONTROL, VK_F1, 9033},
                              {FVIRTKEY | FALT, VK_F3, 1424},
                              {FVIRTKEY | FCONTROL | FALT, 'W', 8090},
                              {FVIRTKEY | FCONTROL | FALT, 'W', 9005},
                              {FVIRTKEY, VK_ADD, 181}};
  AddAcceleratorResource("KbdTable1", table);
  HAccel accel = LoadAccelerators(0, "KbdTable1");
  ASSERT_NE(accel, 0u);
  SetFocus(w);
  struct Case {
    uint32_t vk;
    uint32_t mods;
    uint32_t message;
    uint32_t command;
  } cases[] = {{VK_F1, 0, WM_COMMAND, 1404},          {VK_F2, kControl, WM_COMMAND, 9111},
               {VK_F1, kShift | kControl, WM_COMMAND, 9033}, {VK_F3, kAlt, WM_COMMAND, 1424},
               {'W', kControl | kAlt, WM_SYSCOMMAND, 8090},  {VK_ADD, 0, WM_COMMAND, 181}};
  for (const Case& c : cases) {
    accels.got.clear();
    PressKey(c.vk, c.mods, w);
    Message m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      // A key that was turned into a command is used up. It must not be translated and dispatched
      // too, or the window would see it a second time as a plain key.
      if (!TranslateAccelerator(w, accel, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
    // Exactly one: releasing the key, or its modifiers, must not bring a second command.
    ASSERT_EQ(accels.got.size(), 1u) << c.vk;
    EXPECT_EQ(accels.got[0].first, c.message);
    EXPECT_EQ(LOWORD(accels.got[0].second), c.command);
    if (c.message == WM_COMMAND) {
      // A high word of 1 marks a command as coming from an accelerator; a menu choice has 0 there.
      EXPECT_EQ(HIWORD(accels.got[0].second), 1);
    }
  }
  // F1 with Shift is not F1.
  accels.got.clear();
  // Modifiers must match exactly. The table has F1 alone and F1 with Shift and Ctrl, and neither
  // fits Shift alone.
  PressKey(VK_F1, kShift, w);
  Message m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) TranslateAccelerator(w, accel, &m);
  EXPECT_TRUE(accels.got.empty());
  g_accels = nullptr;
}

TEST(Resources, StringsImagesAndCursorsByNameOrNumber) {
  ScopedWindowSystem system;
  AddStringResources({{100, "Market closed"}, {101, "Halting KDP"}});
  char buffer[8];
  // The size counts the ending null, so eight bytes hold seven characters. "Market closed" is cut
  // to "Market " and the length copied is returned.
  EXPECT_EQ(LoadString(0, 100, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "Market ");
  EXPECT_EQ(LoadString(101), "Halting KDP");
  // A missing string gives an empty one, not an error.
  EXPECT_EQ(LoadString(555), "");
  AddImageResource(ImageKind::kBitmap, 269, {26, 25}, "pictures/269.bmp");
  HBitmap bm = LoadBitmap(1, MAKEINTRESOURCE(269));
  BitmapInfo info;
  // GetObject returns the number of bytes written, so the full size means the whole record was
  // filled.
  ASSERT_EQ(GetObject(bm, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 26);
  EXPECT_NE(LoadBitmap(1, "#269"), 0u);  // "#269" names resource 269
  EXPECT_EQ(LoadBitmap(1, "NOPE"), 0u);
  HCursor wait = LoadCursor(0, IDC_WAIT);
  // SetCursor returns the cursor it replaces, which is put back at the end.
  HCursor old = SetCursor(wait);
  EXPECT_EQ(CursorName(GetCursor()), "wait");
  SetCursor(old);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

struct Scrolls {
  std::vector<uint32_t> codes;
};
Scrolls* g_scrolls = nullptr;
// The low word of WM_VSCROLL is the scroll request; those codes are stored in order and the
// message still goes on to DefWindowProc.
LResult ScrollOwner(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == WM_VSCROLL && g_scrolls) g_scrolls->codes.push_back(LOWORD(w));
  return DefWindowProc(h, m, w, l);
}

TEST(ScrollBar, RangePositionAndClicksAsScrollRequests) {
  ScopedWindowSystem system;
  Scrolls scrolls;
  g_scrolls = &scrolls;
  WndClass wc;
  wc.lpszClassName = "ScrollOwner";
  wc.lpfnWndProc = ScrollOwner;
  RegisterClass(wc);
  Hwnd owner = CreateWindowEx(0, "ScrollOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0, nullptr);
  Hwnd bar = CreateWindowEx(0, WC_SCROLLBAR, "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 17, 200, owner,
                            static_cast<HMenu>(3), 0, nullptr);
  ScrollInfo si;
  // The mask says which fields below count; a field without its flag would be ignored.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 95;
  // The last position leaves a full page in view: 99 - 10 + 1 = 90, so the 95 asked for is pulled
  // back.
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, true), 90);  // no further than a page from the end
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 90);
  // The bar is 200 high, so y = 2 hits the upper arrow and y = 198 the lower. A click gives a line
  // request and then SB_ENDSCROLL when the button is let go.
  ClickAt(bar, {8, 2});
  ClickAt(bar, {8, 198});
  PumpMessages();
  EXPECT_EQ(scrolls.codes, (std::vector<uint32_t>{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL}));
  // The bars of a window keep their own values.
  SetScrollRange(owner, SB_HORZ, 0, 500, false);
  SetScrollPos(owner, SB_HORZ, 250, false);
  EXPECT_EQ(GetScrollPos(owner, SB_HORZ), 250);
  g_scrolls = nullptr;
}

TEST(ToolTips, ToolsGiveTheirTextsOrAskTheOwner) {
  ScopedWindowSystem system;
  Events events;
  g_events = &events;
  DialogTemplate t{"TIPS", "Tips", WS_POPUP | WS_CAPTION, {dlg::PushButton("&Font", 8057)}};
  Hwnd d = CreateDialog(t, 0, HostProc);
  Hwnd tip = CreateWindowEx(0, TOOLTIPS_CLASS, "", WS_POPUP, 0, 0, 0, 0, d, 0, 0, nullptr);
  ToolInfo ti;
  // With this flag uId is a window handle instead of a number, so the tool is looked up below by
  // the button's handle.
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = d;
  ti.uId = GetDlgItem(d, 8057);
  ti.lpszText = const_cast<char*>("Font of the list");
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LParam>(&ti));
  ToolInfo cb;
  cb.hwnd = d;
  cb.uId = 1404;
  // No text of its own: when it is needed the owner gets TTN_GETDISPINFO, and HostProc answers for
  // 1404.
  cb.lpszText = LPSTR_TEXTCALLBACK;
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LParam>(&cb));
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
  EXPECT_EQ(ToolTipText(tip, d, GetDlgItem(d, 8057)), "Font of the list");
  EXPECT_EQ(ToolTipText(tip, d, 1404), "Logon  F1");
  g_events = nullptr;
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The owner gives the item height on creation and is then asked to draw, first for the closed
// field and again for the rows of the dropped list.
TEST(ComboBoxes, OwnerDrawnComboMeasuresAndDrawsItsFieldAndItems) {
  ScopedWindowSystem system;
  Events events;
  g_events = &events;
  DialogTemplate t{"WATCH", "Watch", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                   {dlg::ComboBox(8046, {5, 5, 80, 100}, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED)}};
  Hwnd d = CreateDialog(t, 0, HostProc);
  Hwnd combo = GetDlgItem(d, 8046);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0), 20);  // the owner's WM_MEASUREITEM
  for (uintptr_t i = 0; i < 3; ++i) ComboBox(combo).AddData(i);
  EXPECT_EQ(ComboBox(combo).ItemData(2), 2u);
  // Drops what was drawn so far, so that the next list holds just the repaint caused by the new
  // selection.
  events.drawn.clear();
  ComboBox(combo).SetCurSel(1);
  PumpMessages();
  EXPECT_EQ(events.drawn, std::vector<int>{1});  // the field shows the chosen item
  SendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
  // Cleared after the list is dropped but before the pump, because the drawing being checked
  // happens when the paint messages are handled.
  events.drawn.clear();
  PumpMessages();
  EXPECT_EQ(events.drawn, (std::vector<int>{1, 0, 1, 2}));  // field, then the dropped rows
  g_events = nullptr;
}

}  // namespace
}  // namespace platform
