// The driver against a small program of its own, in a process of its own: a
// modeless box of the dialog class (no public window class, so only the
// driver's listing finds it) with a field, a password field, buttons, a
// coloured list view, a list box, an owner-drawn list box that shows a note
// while the right button is held on it, a menu and accelerators. The box writes what
// it was given into its status line, and the driver reads it back from there.
#include "testing/driver/driver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/kernel/kernel_namespace.h"
#include "platform/window/accelerator.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/input.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace platform;

constexpr const char* kBox = "Driven Box";
constexpr int kField = 10, kPassword = 11, kGo = 20, kOff = 21, kStatus = 30, kHeld = 31, kList = 40, kListBox = 50,
              kDrawnList = 60;
constexpr int kRefresh = 100, kGrayed = 101, kF5 = 102, kCtrlF5 = 103;
constexpr ColorRef kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0), kGreen = RGB(0, 128, 0), kWhite = RGB(255, 255, 255);

// ---- The driven program ------------------------------------------------------------

void Status(Hwnd box, const std::string& text) { SetDlgItemText(box, kStatus, text); }

// The owner-drawn list: a trade number and its state a row, the state green
// when accepted and red on yellow when refused; a selected row is drawn
// inverted, as the trade lists do (the read gives the row's own colours).
const char* const kTrades[][2] = {{"1001", "Accepted"}, {"1002", "Refused"}, {"1003", "Accepted"}};

void DrawTrade(const DrawItemStruct& item) {
  if (item.itemID >= 3) return;
  const bool refused = item.itemID == 1;
  const HBrush back = CreateSolidBrush(refused ? kYellow : kWhite);
  FillRect(item.hDC, &item.rcItem, back);
  DeleteObject(back);
  SetBkMode(item.hDC, TRANSPARENT);
  Rect cell = item.rcItem;
  cell.right = cell.left + 40;
  SetTextColor(item.hDC, RGB(0, 0, 0));
  DrawText(item.hDC, kTrades[item.itemID][0], &cell, DT_SINGLELINE | DT_NOPREFIX);
  cell.left = cell.right;
  cell.right = item.rcItem.right;
  SetTextColor(item.hDC, refused ? kRed : kGreen);
  DrawText(item.hDC, kTrades[item.itemID][1], &cell, DT_SINGLELINE | DT_NOPREFIX);
  if (item.itemState & ODS_SELECTED) InvertRect(item.hDC, &item.rcItem);
}

// While the right button is held on a trade its note shows, and goes when it is let go.
WndProc g_drawnListProc = nullptr;
LResult DrawnListProc(Hwnd list, uint32_t m, WParam w, LParam l) {
  if (m == WM_RBUTTONDOWN) {
    const int item = LOWORD(static_cast<uintptr_t>(SendMessage(list, LB_ITEMFROMPOINT, 0, l)));
    SetDlgItemText(GetParent(list), kHeld, "held on trade " + std::string(kTrades[item < 3 ? item : 0][0]));
    return 0;
  }
  if (m == WM_RBUTTONUP) {
    SetDlgItemText(GetParent(list), kHeld, "");
    return 0;
  }
  return CallWindowProc(g_drawnListProc, list, m, w, l);
}

intptr_t BoxProc(Hwnd box, uint32_t m, WParam w, LParam l) {
  switch (m) {
    case WM_INITDIALOG: return 1;
    case WM_COMMAND: {
      const int id = LOWORD(w);
      const int code = HIWORD(w);
      if (id == kGo && code == BN_CLICKED) {
        Status(box, "Go: " + GetDlgItemText(box, kField) + " / password of " +
                        std::to_string(GetDlgItemText(box, kPassword).size()));
      } else if (id == kOff) {
        Status(box, "the disabled button was pressed");
      } else if (id == IDOK) {
        Status(box, "Enter");
      } else if (id == IDCANCEL) {
        Status(box, "Esc");
      } else if (id == kRefresh || id == kGrayed || id == kF5 || id == kCtrlF5) {
        Status(box, "command " + std::to_string(id) + (code == 1 ? " by key" : ""));
      } else if (id == kListBox && code == LBN_SELCHANGE) {
        Status(box, "list box item " + std::to_string(ListBox(GetDlgItem(box, kListBox)).CurSel()));
      } else if (id == kListBox && code == LBN_DBLCLK) {
        Status(box, "list box double-click " + std::to_string(ListBox(GetDlgItem(box, kListBox)).CurSel()));
      }
      return 1;
    }
    case WM_DRAWITEM:
      if (w == static_cast<WParam>(kDrawnList)) DrawTrade(*reinterpret_cast<const DrawItemStruct*>(l));
      return 1;
    case WM_CONTEXTMENU:
      Status(box, GetDlgItemText(box, kStatus) + ", then the menu of " +
                      std::to_string(GetDlgCtrlID(static_cast<Hwnd>(w))));
      return 1;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NmHdr*>(l);
      if (hdr->idFrom != static_cast<uintptr_t>(kList)) return 0;
      if (hdr->code == NM_RCLICK) {
        Status(box, "right-clicked row " + std::to_string(reinterpret_cast<NmItemActivate*>(l)->iItem));
      } else if (hdr->code == LVN_ITEMCHANGED) {
        auto* nm = reinterpret_cast<NmListView*>(l);
        if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED))
          Status(box, "selected row " + std::to_string(nm->iItem));
      } else if (hdr->code == NM_DBLCLK) {
        Status(box, "double-clicked row " + std::to_string(reinterpret_cast<NmItemActivate*>(l)->iItem));
      } else if (hdr->code == NM_CUSTOMDRAW) {
        // Row 1's second cell stands out, as a price that moved does.
        auto* cd = reinterpret_cast<NmLvCustomDraw*>(l);
        LResult r = CDRF_DODEFAULT;
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT || cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
          r = CDRF_NOTIFYSUBITEMDRAW;
        } else if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->nmcd.dwItemSpec == 1 &&
                   cd->iSubItem == 1) {
          cd->clrText = kRed;
          cd->clrTextBk = kYellow;
        }
        SetWindowLongPtr(box, DWLP_MSGRESULT, r);
        return 1;
      }
      return 0;
    }
    case WM_TIMER: DestroyWindow(box); return 1;  // the parent never came back
    case WM_CLOSE: DestroyWindow(box); return 1;
    case WM_DESTROY: PostQuitMessage(0); return 1;
    default: return 0;
  }
}

const DialogTemplate kBoxTemplate{
    "DRIVENBOX", kBox, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, DlgRect{0, 0, 320, 240}, DialogFont{"System", 10},
    {dlg::EditText(kField, {10, 10, 100, 12}), dlg::EditText(kPassword, {120, 10, 100, 12}, ES_PASSWORD),
     dlg::PushButton("&Go", kGo, {10, 30, 50, 14}), dlg::Disabled(dlg::PushButton("Off", kOff, {70, 30, 50, 14})),
     dlg::LText("", kStatus, {10, 50, 300, 10}), dlg::ListView(kList, {10, 65, 200, 80}, LVS_SHOWSELALWAYS),
     dlg::ListBox(kListBox, {220, 65, 90, 80}), dlg::LText("", kHeld, {10, 150, 200, 10}),
     dlg::ListBox(kDrawnList, {10, 165, 200, 60}, LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_MULTIPLESEL)}};

KDP_CHILD_ROLE(DrivenProgram) {
  const Hwnd box = CreateDialog(kBoxTemplate, 0, BoxProc);
  if (!box) return 10;
  ListView list(GetDlgItem(box, kList));
  list.InsertColumn(0, "Scrip", 80);
  list.InsertColumn(1, "LTP", 60);
  const char* rows[][2] = {{"ABB", "101.50"}, {"BEL", "88.25"}, {"CIPLA", "1204.00"}};
  for (int i = 0; i < 3; ++i) {
    list.InsertItem(i, rows[i][0], i);
    list.SetItemText(i, 1, rows[i][1]);
  }
  ListBox lb(GetDlgItem(box, kListBox));
  for (const char* item : {"Day", "IOC", "GTD"}) lb.AddString(item);
  const Hwnd drawn = GetDlgItem(box, kDrawnList);
  for (int i = 0; i < 3; ++i) SendMessage(drawn, LB_ADDSTRING, 0, i);
  g_drawnListProc = SubclassWindow(drawn, DrawnListProc);
  HMenu bar = CreateMenu();
  HMenu view = CreatePopupMenu();
  AppendMenu(view, MF_STRING, kRefresh, "&Refresh");
  AppendMenu(view, MF_STRING | MF_GRAYED, kGrayed, "&Purge");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(view), "&View");
  SetMenu(box, bar);
  const HAccel keys = CreateAcceleratorTable(std::vector<Accel>{{FVIRTKEY, VK_F5, kF5}, {FVIRTKEY | FCONTROL, VK_F5, kCtrlF5}});
  SetFocus(GetDlgItem(box, kField));
  SetTimer(box, 1, 60'000, nullptr);
  return RunMessageLoop([&](Message& m) { return TranslateAccelerator(box, keys, &m) || IsDialogMessage(box, &m); });
}

// ---- The driving test ----------------------------------------------------------------

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ns_ = testsupport::UniqueNamespace();
    setenv("KDP_NAMESPACE", ns_.c_str(), 1);
    inspect_ = fs::temp_directory_path() / ("kdp_driver_" + ns_);
    fs::create_directories(inspect_);
    child_.emplace(testsupport::ChildProcess::Start("DrivenProgram", {{"KDP_NAMESPACE", ns_}, {"KDP_INSPECT", inspect_.string()}}));
    driver_.emplace(child_->Pid(), inspect_.string());
    ASSERT_TRUE(driver_->WaitWindow({kBox}, 20s)) << driver_->Error();
  }
  void TearDown() override {
    if (child_) {
      if (driver_) driver_->Close({kBox});
      EXPECT_EQ(child_->Wait(20s), 0);
    }
    std::error_code ignored;
    fs::remove_all(inspect_, ignored);
    unsetenv("KDP_NAMESPACE");
  }
  // The status line becomes `text` (the box acts on what it was given in its own loop).
  ::testing::AssertionResult StatusBecomes(const std::string& text) {
    if (driver_->WaitText({kBox, "", kStatus}, text, 20s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << driver_->Error();
  }

  bool WaitFocus(int control) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    for (;;) {
      std::optional<testdriver::Window> w = driver_->Find({kBox, "", control});
      if (w && w->focused) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

  std::string ns_;
  fs::path inspect_;
  std::optional<testsupport::ChildProcess> child_;
  std::optional<testdriver::Driver> driver_;
};

TEST_F(DriverTest, FindsAProgramsOwnWindowsAndTheirControls) {
  testdriver::Driver& d = *driver_;
  std::optional<testdriver::Window> box = d.Find({kBox});
  ASSERT_TRUE(box);
  EXPECT_EQ(box->pid, child_->Pid());
  EXPECT_EQ(box->depth, 0);
  // A window of no public class: FindWindow does not see it, the listing does.
  EXPECT_EQ(FindWindow("", kBox), 0u);
  std::optional<testdriver::Window> go = d.Find({kBox, "", kGo});
  ASSERT_TRUE(go);
  EXPECT_EQ(go->className, "Button");
  EXPECT_EQ(go->parent, box->hwnd);
  EXPECT_EQ(d.Text({kBox, "", kGo}), "&Go");
  EXPECT_EQ(d.Enabled({kBox, "", kGo}), true);
  EXPECT_EQ(d.Enabled({kBox, "", kOff}), false);
  EXPECT_TRUE(d.Find({kBox, "", kField})->focused);
  // By class, case-blind; and what is not there says so.
  EXPECT_TRUE(d.Find({"", box->className, kList}));
  EXPECT_FALSE(d.Find({kBox, "", 999}));
  EXPECT_NE(d.Error().find("has no control 999"), std::string::npos) << d.Error();
  EXPECT_FALSE(d.Find({"No Such Box"}));
  EXPECT_NE(d.Error().find("no window \"No Such Box\""), std::string::npos) << d.Error();
}

TEST_F(DriverTest, FieldsButtonsKeysAndCommandsReachTheBoxAsAPersonsWould) {
  testdriver::Driver& d = *driver_;
  ASSERT_TRUE(d.SetText({kBox, "", kField}, "ACC 42"));
  ASSERT_TRUE(d.SetText({kBox, "", kPassword}, "s3cret!"));
  // The password reads back masked, in the listing and as a text.
  EXPECT_EQ(d.Text({kBox, "", kPassword}), "*******");
  EXPECT_EQ(d.Find({kBox, "", kPassword})->text, "*******");
  ASSERT_TRUE(d.Press({kBox, "", kGo})) << d.Error();
  EXPECT_TRUE(StatusBecomes("Go: ACC 42 / password of 7"));
  // A disabled button and a grayed menu item are refused, not pressed.
  EXPECT_FALSE(d.Press({kBox, "", kOff}));
  EXPECT_NE(d.Error().find("disabled"), std::string::npos) << d.Error();
  EXPECT_FALSE(d.Command({kBox}, kGrayed));
  EXPECT_NE(d.Error().find("disabled"), std::string::npos) << d.Error();
  ASSERT_TRUE(d.Command({kBox}, kRefresh)) << d.Error();
  EXPECT_TRUE(StatusBecomes("command 100"));
  // The press took the focus to the button; a click gives it back to the field.
  ASSERT_TRUE(d.Click({kBox, "", kField})) << d.Error();
  ASSERT_TRUE(WaitFocus(kField));
  // Keys go to the focus and through the program's loop: accelerators, then the dialog keys.
  ASSERT_TRUE(d.Key({kBox}, VK_F5));
  EXPECT_TRUE(StatusBecomes("command 102 by key"));
  ASSERT_TRUE(d.Key({kBox}, VK_F5, kControl));
  EXPECT_TRUE(StatusBecomes("command 103 by key"));
  ASSERT_TRUE(d.Key({kBox}, VK_RETURN));
  EXPECT_TRUE(StatusBecomes("Enter"));
  ASSERT_TRUE(d.Key({kBox}, VK_ESCAPE));
  EXPECT_TRUE(StatusBecomes("Esc"));
  // Typed key by key into the focused field.
  ASSERT_TRUE(d.SetText({kBox, "", kField}, ""));
  ASSERT_TRUE(d.Type({kBox}, "Buy 5"));
  EXPECT_TRUE(d.WaitText({kBox, "", kField}, "Buy 5", 20s)) << d.Error();
}

TEST_F(DriverTest, ListRowsAreSelectedAndDoubleClickedAndReadWithTheirColours) {
  testdriver::Driver& d = *driver_;
  ASSERT_TRUE(d.SelectRow({kBox, "", kList}, 2)) << d.Error();
  EXPECT_TRUE(StatusBecomes("selected row 2"));
  ASSERT_TRUE(d.DoubleClickRow({kBox, "", kList}, 1)) << d.Error();
  EXPECT_TRUE(StatusBecomes("double-clicked row 1"));
  EXPECT_FALSE(d.SelectRow({kBox, "", kList}, 3));
  EXPECT_NE(d.Error().find("no such item"), std::string::npos) << d.Error();
  // A button is no list.
  EXPECT_FALSE(d.SelectRow({kBox, "", kGo}, 0));

  std::optional<std::vector<testdriver::Row>> rows = d.Rows({kBox, "", kList});
  ASSERT_TRUE(rows) << d.Error();
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[1].cells, (std::vector<std::string>{"BEL", "88.25"}));
  EXPECT_TRUE((*rows)[1].selected);
  ASSERT_EQ((*rows)[1].textColors.size(), 2u);
  EXPECT_EQ((*rows)[1].textColors[1], kRed);
  EXPECT_EQ((*rows)[1].backColors[1], kYellow);
  EXPECT_NE((*rows)[0].textColors[1], kRed);

  ASSERT_TRUE(d.Choose({kBox, "", kListBox}, 1)) << d.Error();
  EXPECT_TRUE(StatusBecomes("list box item 1"));
  ASSERT_TRUE(d.DoubleClickRow({kBox, "", kListBox}, 2)) << d.Error();
  EXPECT_TRUE(StatusBecomes("list box double-click 2"));
  std::optional<std::vector<testdriver::Row>> items = d.Rows({kBox, "", kListBox});
  ASSERT_TRUE(items) << d.Error();
  ASSERT_EQ(items->size(), 3u);
  EXPECT_EQ((*items)[2].cells, std::vector<std::string>{"GTD"});
  EXPECT_TRUE((*items)[2].selected);
}

TEST_F(DriverTest, OwnerDrawnRowsReadAsDrawnAndTheRightButtonClicksOrIsHeld) {
  testdriver::Driver& d = *driver_;
  // The texts the window draws, with the colours it draws them in and on.
  ASSERT_TRUE(d.Choose({kBox, "", kDrawnList}, 1)) << d.Error();
  std::optional<std::vector<testdriver::Row>> rows = d.Rows({kBox, "", kDrawnList});
  ASSERT_TRUE(rows) << d.Error();
  ASSERT_EQ(rows->size(), 3u);
  const testdriver::Row& refused = (*rows)[1];
  EXPECT_EQ(refused.cells, (std::vector<std::string>{"1002", "Refused"}));
  EXPECT_TRUE(refused.selected);
  EXPECT_EQ(refused.textColors, (std::vector<uint32_t>{RGB(0, 0, 0), kRed}));
  EXPECT_EQ(refused.backColors, (std::vector<uint32_t>{kYellow, kYellow}));
  EXPECT_EQ((*rows)[2].cells, (std::vector<std::string>{"1003", "Accepted"}));
  EXPECT_EQ((*rows)[2].textColors[1], kGreen);
  EXPECT_EQ((*rows)[2].backColors[1], kWhite);

  // A right click on a list view's row: its NM_RCLICK, then the context menu.
  ASSERT_TRUE(d.RightClick({kBox, "", kList}, 2)) << d.Error();
  EXPECT_TRUE(StatusBecomes("right-clicked row 2, then the menu of 40"));
  // Held on a trade, its note shows until the button is let go.
  ASSERT_TRUE(d.RightPress({kBox, "", kDrawnList}, 2)) << d.Error();
  EXPECT_TRUE(d.WaitText({kBox, "", kHeld}, "held on trade 1003", 20s)) << d.Error();
  ASSERT_TRUE(d.RightRelease({kBox, "", kDrawnList}, 2)) << d.Error();
  EXPECT_TRUE(d.WaitText({kBox, "", kHeld}, "", 20s)) << d.Error();
  EXPECT_TRUE(StatusBecomes("right-clicked row 2, then the menu of 40, then the menu of 60"));
  // No such row, and a row of what is no list, are refused.
  EXPECT_FALSE(d.RightClick({kBox, "", kDrawnList}, 3));
  EXPECT_NE(d.Error().find("no such item"), std::string::npos) << d.Error();
  EXPECT_FALSE(d.RightPress({kBox, "", kGo}, 0));
  EXPECT_NE(d.Error().find("not a window that takes this input"), std::string::npos) << d.Error();
}

// The shell front scripts the same road: a text from standard input (so a
// password stays out of the process list), a press, a wait, a read.
TEST_F(DriverTest, TheShellFrontScriptsTheSameRoad) {
  const std::string drive = std::string(KDP_BUILD_DIR) + "/testing/driver/kdp-drive --pid " +
                            std::to_string(child_->Pid()) + " ";
  auto run = [&](const std::string& command) { return WEXITSTATUS(std::system(command.c_str())); };
  // The first line a command prints ("" when it printed none).
  const fs::path out = inspect_ / "command.out";
  auto firstLine = [&](const std::string& command) {
    EXPECT_EQ(run(command + " > " + out.string()), 0) << command;
    std::FILE* f = std::fopen(out.c_str(), "r");
    char line[200] = {};
    if (f) {
      if (!std::fgets(line, sizeof line, f)) line[0] = '\0';
      std::fclose(f);
    }
    return std::string(line);
  };
  EXPECT_EQ(run("printf 'from stdin\\n' | " + drive + "set-text \"Driven Box\" 10 -"), 0);
  EXPECT_EQ(run(drive + "press \"Driven Box\" 20"), 0);
  EXPECT_EQ(run(drive + "--timeout-ms 20000 wait-text \"Driven Box\" 30 \"Go: from stdin / password of 0\""), 0);
  EXPECT_EQ(firstLine(drive + "text \"Driven Box\" 30"), "Go: from stdin / password of 0\n");
  // A second row joins the selection with Ctrl; a modifier that is no click's is wrong usage.
  EXPECT_EQ(run(drive + "select-row \"Driven Box\" 40 0"), 0);
  EXPECT_EQ(run(drive + "select-row \"Driven Box\" 40 2 Ctrl"), 0);
  EXPECT_EQ(run(drive + "select-row \"Driven Box\" 40 1 Alt 2>/dev/null"), 2);
  EXPECT_TRUE(StatusBecomes("selected row 2"));
  const std::optional<std::vector<testdriver::Row>> rows = driver_->Rows({kBox, "", kList});
  ASSERT_TRUE(rows) << driver_->Error();
  std::vector<bool> selected;
  for (const testdriver::Row& r : *rows) selected.push_back(r.selected);
  EXPECT_EQ(selected, (std::vector<bool>{true, false, true}));
  // A right click from the shell, and an owner-drawn list's rows as drawn.
  EXPECT_EQ(run(drive + "right-click \"Driven Box\" 40 1"), 0);
  EXPECT_TRUE(StatusBecomes("right-clicked row 1, then the menu of 40"));
  EXPECT_EQ(firstLine(drive + "--inspect " + inspect_.string() + " rows \"Driven Box\" 60"),
            "0 -\t1001\tAccepted\tfg=0x00000000,0x00008000 bg=0x00FFFFFF,0x00FFFFFF\n");
  EXPECT_EQ(run(drive + "right-press \"Driven Box\" 40 x 2>/dev/null"), 2);
  // Refusals and wrong usage say so in the exit status.
  EXPECT_EQ(run(drive + "press \"Driven Box\" 21 2>/dev/null"), 1);
  EXPECT_EQ(run(drive + "key \"Driven Box\" F99 2>/dev/null"), 2);
  EXPECT_EQ(run(drive + "fly 2>/dev/null"), 2);
}

}  // namespace
