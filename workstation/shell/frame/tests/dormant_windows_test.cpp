// The dormant windows' place in the frame: their table entries and creators,
// their handles under their template names, the "More &Windows" pop-up of
// the system menu, the dialog pre-translation and the shut-down.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/dormant_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/hostlink/host_link_state.h"

namespace {

// Answers WM_CREATE itself, so the window comes up without the real main window's creation work.
// Every other message goes to MainWndProc, so the system commands sent by the tests run through
// the real handler.
platform::LResult DormantTestMainProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::WM_CREATE) return 0;
  return MainWndProc(hwnd, message, wParam, lParam);
}

// Makes one template for each name and keeps it for the whole process. The vector holds pointers,
// so a reference handed out earlier stays valid when a later template makes the vector grow.
const platform::DialogTemplate& DormantTestTemplate(std::string_view name) {
  static std::vector<std::unique_ptr<platform::DialogTemplate>> templates;
  for (const auto& t : templates)
    if (t->name == name) return *t;
  // The single edit field has id 100, which the key test uses to find a control inside the dialog.
  return *templates.emplace_back(std::make_unique<platform::DialogTemplate>(
      name, "Dormant", platform::WS_POPUP | platform::WS_CAPTION, platform::DlgRect{0, 0, 100, 40},
      platform::DialogFont{}, std::vector<platform::DialogItem>{platform::dlg::EditText(100, {5, 5, 80, 12})}));
}

// Starts each test with empty window tables and a main window of its own, which both the frame and
// the host link are told about. The tables outlive a test, so they are cleared on both sides of
// it. They also hold creators that point back to this fixture, which must not stay behind once it
// is gone.
class DormantWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetHostLink();
    ResetFrame();
    ClearChildWindowCreators();
    ClearDormantWindows();
    platform::WndClass wc;
    wc.lpfnWndProc = DormantTestMainProc;
    wc.lpszClassName = "DormantTestMain";
    platform::RegisterClass(wc);
    main_ = platform::CreateWindowEx(0, "DormantTestMain", "NARV", platform::WS_OVERLAPPEDWINDOW, 0, 0, 640, 455, 0,
                                     0, 0, nullptr);
    Frame().mainWindow = main_;
    HostLink().mainWindow = main_;
  }
  void TearDown() override {
    ClearDormantWindows();
    ClearChildWindowCreators();
    ResetFrame();
    ResetHostLink();
  }

  // A dormant window whose creator makes a small dialog and counts.
  void Add(std::string_view name, std::string_view item) {
    // The creator keeps the name as a view, not a copy, so the characters must live as long as the
    // table entry. The tests pass string literals, which do.
    AddDormantWindow({{name, "Dormant", "CreateTestWindow"},
                      [this, name](platform::Hwnd owner) {
                        ++created_;
                        return platform::CreateDialog(DormantTestTemplate(name), owner, PlaceholderDialogProc);
                      },
                      item});
  }

  // As a member it is built before SetUp and destroyed after TearDown, so the window system is
  // there for everything the two of them do.
  platform::ScopedWindowSystem windows_;
  platform::Hwnd main_ = 0;
  int created_ = 0;
};

TEST_F(DormantWindowsTest, AnAddedWindowIsAChildWindowUnderItsTemplateName) {
  EXPECT_EQ(FindChildWindow("ENTRY6A7A"), nullptr);
  Add("ENTRY6A7A", "");
  const ChildWindowEntry* entry = FindChildWindow("ENTRY6A7A");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->creator, "CreateTestWindow");
  const platform::Hwnd hwnd = CreateChildWindow("ENTRY6A7A");
  ASSERT_NE(hwnd, 0u);
  EXPECT_EQ(ChildWindow("ENTRY6A7A"), hwnd);
  EXPECT_EQ(ReceiverWindow("ENTRY6A7A"), hwnd);
  // Creating a window that is already open returns the same handle; the creator has run once, as
  // the count shows.
  EXPECT_EQ(CreateChildWindow("ENTRY6A7A"), hwnd);
  EXPECT_EQ(created_, 1);
  // Added again (a second wiring) it stays one window of the list.
  Add("ENTRY6A7A", "");
  EXPECT_EQ(DormantWindows().size(), 1u);
}

TEST_F(DormantWindowsTest, TheMoreWindowsPopUpHoldsOnlyTheWindowsWithoutAnOpener) {
  const platform::HMenu none = platform::CreatePopupMenu();
  Add("ENTRY6A7A", "");
  // An empty item text keeps a window out of the pop-up. When no window has a text, nothing is
  // appended and the result is false.
  EXPECT_FALSE(AppendMoreWindowsMenu(none));
  EXPECT_TRUE(platform::MenuItems(none).empty());

  Add("BRKUPQUERY", "&Break-up Data");
  Add("AUCREPBOX", "&Auction Reports");
  const platform::HMenu menu = platform::CreatePopupMenu();
  ASSERT_TRUE(AppendMoreWindowsMenu(menu));
  const std::vector<platform::MenuItemView> items = platform::MenuItems(menu);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "More &Windows");
  const std::vector<platform::MenuItemView> popup = platform::MenuItems(items[0].popup);
  ASSERT_EQ(popup.size(), 2u);
  EXPECT_EQ(popup[0].text, "&Break-up Data");
  EXPECT_EQ(popup[0].id, kMoreWindowsFirstCommand);
  // Commands are numbered over the windows that have an item text: ENTRY6A7A was added first but
  // takes no number. They lie kMoreWindowsCommandStep apart, and the id one step past the last
  // item leads to an empty name.
  EXPECT_EQ(popup[1].id, kMoreWindowsFirstCommand + kMoreWindowsCommandStep);
  EXPECT_EQ(MoreWindowsTarget(popup[1].id), "AUCREPBOX");
  EXPECT_EQ(MoreWindowsTarget(kMoreWindowsFirstCommand + 2 * kMoreWindowsCommandStep), "");

  // The system command opens (and shows) its window; a second one leaves it shown.
  platform::SendMessage(main_, platform::WM_SYSCOMMAND, popup[1].id, 0);
  const platform::Hwnd reports = ChildWindow("AUCREPBOX");
  ASSERT_NE(reports, 0u);
  EXPECT_TRUE(platform::IsWindowVisible(reports));
  platform::SendMessage(main_, platform::WM_SYSCOMMAND, popup[1].id, 0);
  EXPECT_TRUE(platform::IsWindowVisible(reports));
  // The second command found the open window again instead of making another.
  EXPECT_EQ(created_, 1);
}

TEST_F(DormantWindowsTest, DialogKeysOfAnOpenDormantWindowArePreTranslated) {
  Add("CLIENTREG", "");
  platform::Message key{};
  key.message = platform::WM_KEYDOWN;
  key.wParam = 0x09;  // tab
  const platform::Hwnd hwnd = CreateChildWindow("CLIENTREG");
  // The key is addressed to the edit field, not to the dialog, as it would be while the user
  // types. Pre-translation has to find the dialog from its child.
  key.hwnd = platform::GetDlgItem(hwnd, 100);
  ASSERT_NE(key.hwnd, 0u);
  EXPECT_EQ(PreTranslateDialogs(key), 1);
  // After this both lookups return 0 as well, so nobody can pick up the handle of a window that is
  // gone.
  DestroyDormantWindows();
  EXPECT_EQ(ChildWindow("CLIENTREG"), 0u);
  EXPECT_EQ(ReceiverWindow("CLIENTREG"), 0u);
  EXPECT_FALSE(platform::IsWindow(hwnd));
}

}  // namespace
