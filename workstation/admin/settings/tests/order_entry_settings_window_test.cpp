// "Order Entry Settings" in a folder of its own, offscreen: view and edit
// mode, the "Normal" apply of a market protection and the short-client
// check, the refusals that stop the apply before anything is reported, the
// fast apply's short-client question, and the apply while not logged on.
#include "testing/support/build_paths.h"
#include "workstation/admin/settings/order_entry_settings_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ipc/private_messages.h"
#include "platform/qt/display.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Returns an empty text for a file that does not exist, so the log can be searched even before the
// first box has appeared.
std::string SettingsWindowFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Shows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Shown at the end of a successful apply, so its absence from the log is how the tests recognise a
// refused one.
constexpr const char* kApplied = "Order Entry Profile Setting Applied Successfully.!!";

// Drives the real window through its buttons. Hooks stand between the window and the rest of the
// workstation, and what they receive is kept in members that the tests compare. The window, its
// shared settings and the hooks are process-wide, so SetUp and TearDown both put them back to
// their starting state.
class OrderEntrySettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kdp_order_entry_settings_window_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "PROFILE");
    // Boxes named "WARNING" are answered No, which makes the short-client question stop an apply.
    std::ofstream(dir_ / "script.txt") << "box \"WARNING\" -> NO\n";
    ::setenv("KDP_MSGBOX_SCRIPT", (dir_ / "script.txt").c_str(), 1);
    ::setenv("KDP_MSGBOX_LOG", (dir_ / "boxes.txt").c_str(), 1);
    ResetMessageBoxScript();
    // The stored type is Normal, so the fast fields stay disabled until a test selects "Fast".
    std::ofstream(User()) << "[FOE Settings]\nOrder Entry Type=Normal\nClient Id=C001\nMarket Protection=1.0\n";
    // The limits are stored as -1 and both short-client checks are off, so any limit or check
    // found in force later was set through the window. The flag 44 means the price alert is off.
    std::ofstream(Trader()) << "[OE Settings]\nWarn Value=-1\nWarn Qty=-1\nCLIENT NOT ALLOWED=N\nCLWarning=0\n"
                               "DPR_1=5.0\nDPR_2=4.0\nDPR_3=3.0\nDPR_4=2.0\nDPR_5=1.0\nDPRonFlag=44\n";
    // Settings left by an earlier test would otherwise be seen by the new window.
    ResetOrderEntrySettings();
    OrderEntrySettingsHooks& h = OrderEntrySettingsSeams();
    h.files = [this] {
      OrderEntrySettingsFiles f;
      f.userFile = User().string();
      // The trader's path stays empty while logged off. The lambda looks at loggedOn_ on each
      // call, so a test can change the state after SetUp.
      if (loggedOn_) f.perTraderFile = Trader().string();
      return f;
    };
    h.loggedOn = [this] { return loggedOn_; };
    h.traderId = [] { return 101u; };
    h.userCategory = [] { return int16_t(0); };
    h.applyFastOrderEntrySettings = [this] { ++applied_; };
    // C001 is the one listed client; any other id, such as ZZ9, leads to the question.
    h.clientInShortList = [](std::string_view, std::string_view id) { return id == "C001"; };
    // Keeps the text and the number, so the tests can tell that both forms of the protection were
    // published.
    h.publishMarketProtection = [this](std::string_view text, float value) {
      published_ = std::string(text);
      publishedValue_ = value;
    };
    // The read hook hands out a copy and the store hook replaces the member. A test can therefore
    // set a switch directly and see later whether the window stored something else.
    h.readLimitSwitches = [this] { return switches_; };
    h.storeLimitSwitches = [this](const SingleOrderLimitSwitches& s) { switches_ = s; };
  }
  void TearDown() override {
    PumpMessages();
    // The window goes first, while the hooks and settings it may use during its destruction still
    // exist. After that the hooks are cleared, since they point to this fixture.
    if (OrderEntrySettings().window != 0) DestroyWindow(OrderEntrySettings().window);
    PumpMessages();
    OrderEntrySettingsSeams() = OrderEntrySettingsHooks{};
    ResetOrderEntrySettings();
    fs::remove_all(dir_);
  }
  fs::path User() const { return dir_ / "PROFILE" / "KDP.INI"; }
  fs::path Trader() const { return dir_ / "PROFILE" / "KDPPRO1001101.ini"; }
  std::string Boxes() const { return SettingsWindowFileText(dir_ / "boxes.txt"); }
  static DisplaySession Offscreen() {
    // Static, so that the strings are still there for the Qt application once this function has
    // returned.
    static char program[] = "workstation_admin_settings_tests";
    static char* argv[] = {program, nullptr};
    return StartDisplay(1, argv, DisplayMode::kOffscreen);
  }
  // Creating the window does not show it; the AM_SHOW_HIDE message does. Returns 0 if the creation
  // failed, which each test asserts against before going on.
  Hwnd Open() {
    const Hwnd w = CreateOrderEntrySettingsWindow(0);
    if (w != 0) SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
    return w;
  }
  // The upper half of the parameter is 0, which is the code for a button click. The window has
  // handled the click when this returns.
  static void Press(Hwnd w, int id) { SendMessage(w, WM_COMMAND, WParam(id), 0); }
  // CheckDlgButton alone does not tell the window anything. The command sent after it runs the
  // window's click code, which enables edit fields and clears the box that excludes this one.
  static void Tick(Hwnd w, int id) {
    CheckDlgButton(w, id, BST_CHECKED);
    Press(w, id);
  }

  fs::path dir_;
  bool loggedOn_ = true;
  int applied_ = 0;
  std::string published_;
  float publishedValue_ = 0;
  SingleOrderLimitSwitches switches_;
};

TEST_F(OrderEntrySettingsWindowTest, NormalApplyPutsTheProtectionAndTheShortClientCheckInForce) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  const Hwnd w = Open();
  ASSERT_NE(w, 0);
  EXPECT_EQ(GetWindowText(w), "Order Entry Settings");
  EXPECT_TRUE(IsWindowVisible(w));
  // View mode.
  EXPECT_EQ(GetDlgItemText(w, kFoeModifyButton), "&Modify");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kFoeMarketProtectionEdit)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kFoeNotAllowedBox)));
  EXPECT_EQ(GetDlgItemText(w, kFoeAlertButton), "&Start");  // DPRonFlag 44
  // The bands follow each other by id, so base + 2 is the third one, stored as DPR_3.
  EXPECT_EQ(GetDlgItemText(w, kFoeBandBase + 2), "3.0");
  // Edit mode: "Normal" enables the type and, logged on, the protection; the fast fields stay off.
  Press(w, kFoeModifyButton);
  // One button serves both modes: pressing it in view mode starts the edit, pressing it in edit
  // mode applies. Every later Press of kFoeModifyButton depends on the mode the window is in.
  EXPECT_EQ(GetDlgItemText(w, kFoeModifyButton), "&Apply");
  EXPECT_EQ(GetDlgItemText(w, kFoeCloseButton), "&Cancel");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, kFoeMarketProtectionEdit)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, kFoeNotAllowedBox)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kFoeClientIdEdit)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kFoeNewBandBase)));  // the alert is off
  // A refused protection stops the apply: nothing reported, nothing published.
  SetDlgItemText(w, kFoeMarketProtectionEdit, "99.5");
  Press(w, kFoeModifyButton);
  EXPECT_TRUE(Shows(Boxes(), "MProt % can not be greater than 99.00 %"));
  EXPECT_FALSE(Shows(Boxes(), kApplied));
  // Checked together with the missing box, since a refusal that came after publishing would leave
  // a bad protection in force.
  EXPECT_TRUE(published_.empty());
  EXPECT_EQ(OrderEntrySettings().resultCode, kSettingsCheckFailed);
  // 2.5 with "Not Allowed".
  SetDlgItemText(w, kFoeMarketProtectionEdit, "2.5");
  Tick(w, kFoeWarningBox);
  Tick(w, kFoeNotAllowedBox);
  // Ticking "Not Allowed" second must clear the warning ticked just before it.
  EXPECT_EQ(IsDlgButtonChecked(w, kFoeWarningBox), uint32_t(BST_UNCHECKED));  // the two exclude each other
  Press(w, kFoeModifyButton);
  EXPECT_TRUE(Shows(Boxes(), kApplied)) << Boxes();
  EXPECT_EQ(published_, "2.5");
  EXPECT_FLOAT_EQ(publishedValue_, 2.5f);
  EXPECT_EQ(switches_.g_wShortClientNotAllowed, 1);
  EXPECT_EQ(switches_.g_wShortClientWarning, 0);
  // The count also shows that the refused apply did not call the hook, as it would be 3 otherwise.
  EXPECT_EQ(applied_, 2);  // at creation and by the apply
  const std::string trader = SettingsWindowFileText(Trader());
  // The last two are values the test did not touch; the apply has to leave them as stored.
  for (const char* key : {"Market Protection=2.5", "CLIENT NOT ALLOWED=Y", "CLWarning=0", "DPRonFlag=44", "Warn Value=-1"})
    EXPECT_TRUE(Shows(trader, key)) << key << " in\n" << trader;
  EXPECT_TRUE(Shows(SettingsWindowFileText(User()), "Order Entry Type=Normal"));
  // Back in view mode; the close hides it.
  EXPECT_EQ(GetDlgItemText(w, kFoeModifyButton), "&Modify");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kFoeMarketProtectionEdit)));
  // Lets outstanding paints finish before the picture is taken.
  PumpMessages();
  const char* env = std::getenv("KDP_SCREENSHOT_DIR");
  const fs::path folder =
      (env && *env ? fs::path(env) : fs::path(KDP_BUILD_DIR) / "screenshots" / "workstation_admin_settings_tests") /
      "order_entry_settings";
  fs::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  ASSERT_GE(written.size(), 1u);
  for (const fs::path& file : written) EXPECT_GT(fs::file_size(file), 2000u);
  Press(w, kFoeCloseButton);
  // The close only hides the window, so the handle is still good here and TearDown does the
  // destroying.
  EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(OrderEntrySettingsWindowTest, TheLimitGroupsRefusalsStopTheApply) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  const Hwnd w = Open();
  ASSERT_NE(w, 0);
  Press(w, kFoeModifyButton);
  // Both short-client boxes (set without their click): cleared, the switches too.
  switches_.g_wShortClientWarning = 1;
  CheckDlgButton(w, kFoeWarningBox, BST_CHECKED);
  CheckDlgButton(w, kFoeNotAllowedBox, BST_CHECKED);
  Press(w, kFoeModifyButton);
  // These refusals appear in the window's status line, unlike the protection's, which is looked
  // for in the log of boxes.
  EXPECT_EQ(GetDlgItemText(w, kFoeStatusLine), "Select only one option from 'Check for Short Client' group");
  EXPECT_EQ(IsDlgButtonChecked(w, kFoeWarningBox), uint32_t(BST_UNCHECKED));
  EXPECT_EQ(switches_.g_wShortClientWarning, 0);
  // A value limit that is not a number.
  Tick(w, kFoeValueBox);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, kFoeValueEdit)));
  SetDlgItemText(w, kFoeValueEdit, "12a");
  Press(w, kFoeModifyButton);
  EXPECT_EQ(GetDlgItemText(w, kFoeStatusLine), "Value : Non-Numeric");
  // Zero is a number but no usable limit, so it gets past the numeric check and is refused by the
  // range check with another message.
  SetDlgItemText(w, kFoeValueEdit, "0");
  Press(w, kFoeModifyButton);
  EXPECT_EQ(GetDlgItemText(w, kFoeStatusLine), "Value Invalid or Too Large");
  EXPECT_FALSE(Shows(Boxes(), kApplied));
  // A good one is stored and in force.
  SetDlgItemText(w, kFoeValueEdit, "500000");
  Press(w, kFoeModifyButton);
  EXPECT_TRUE(Shows(Boxes(), kApplied));
  // The limit takes effect in two places: the switch turns the check on and the value goes beside
  // it. The file then holds 500000 where it had -1.
  EXPECT_EQ(switches_.g_wCheckOrderValue, 1);
  EXPECT_EQ(switches_.g_lOrderValueLimit, 500000);
  EXPECT_TRUE(Shows(SettingsWindowFileText(Trader()), "Warn Value=500000"));
}

TEST_F(OrderEntrySettingsWindowTest, FastApplyAsksAboutAClientMissingFromTheShortList) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  const Hwnd w = Open();
  ASSERT_NE(w, 0);
  Press(w, kFoeModifyButton);
  ComboBox(GetDlgItem(w, kFoeOrderEntryTypeList)).SetCurSel(1);
  // Selecting an entry by code sends no notification, so it is sent by hand; the window enables
  // the fast fields when it arrives.
  SendMessage(w, WM_COMMAND, MAKEWPARAM(kFoeOrderEntryTypeList, CBN_SELCHANGE), 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, kFoeClientIdEdit)));
  SetDlgItemText(w, kFoeClientIdEdit, "ZZ9");
  Tick(w, kFoeWarningBox);
  Press(w, kFoeModifyButton);  // "WARNING" answered No
  // The log writes quotation marks with a backslash in front, so the text searched for carries
  // them too.
  EXPECT_TRUE(Shows(Boxes(), "Client Code: \\\"ZZ9\\\" is not present in Short Client List.")) << Boxes();
  EXPECT_FALSE(Shows(Boxes(), kApplied));
  // Answering No must leave the live settings alone, even though the fields already hold "Fast"
  // and ZZ9.
  EXPECT_EQ(OrderEntrySettings().g_LiveFoeSettings.orderEntryType, "Normal");
  // A listed client passes; the whole edit copy is live and written.
  SetDlgItemText(w, kFoeClientIdEdit, "C001");
  SetDlgItemText(w, kFoeMarketProtectionEdit, "3");
  Press(w, kFoeModifyButton);
  EXPECT_TRUE(Shows(Boxes(), kApplied)) << Boxes();
  const FastOrderEntrySettings& live = OrderEntrySettings().g_LiveFoeSettings;
  EXPECT_EQ(live.orderEntryType, "Fast");
  EXPECT_EQ(live.clientId, "C001");
  EXPECT_EQ(live.marketProtection, "3");
  EXPECT_TRUE(Shows(SettingsWindowFileText(User()), "Order Entry Type=Fast"));
  // The fast fields go to the user file, but the protection goes to the trader's file, as the user
  // is logged on.
  EXPECT_TRUE(Shows(SettingsWindowFileText(Trader()), "Market Protection=3"));
}

TEST_F(OrderEntrySettingsWindowTest, NormalAppliedLoggedOffWritesTheType) {
  // Replaces the file from SetUp before the window reads it. It starts with "Fast", so a stored
  // "Normal" can only come from the apply.
  std::ofstream(User()) << "[FOE Settings]\nOrder Entry Type=Fast\nClient Id=C001\n";
  loggedOn_ = false;
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  const Hwnd w = Open();
  ASSERT_NE(w, 0);
  Press(w, kFoeModifyButton);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kFoeMarketProtectionEdit)));
  // No change notification is sent here, so the apply itself has to take the type from the list.
  ComboBox(GetDlgItem(w, kFoeOrderEntryTypeList)).SetCurSel(0);
  Press(w, kFoeModifyButton);
  EXPECT_TRUE(Shows(Boxes(), kApplied));
  EXPECT_TRUE(Shows(SettingsWindowFileText(User()), "Order Entry Type=Normal"));
  EXPECT_EQ(OrderEntrySettings().g_LiveFoeSettings.orderEntryType, "Normal");
  // SetUp wrote the trader's file without this key, so finding it would mean that a logged-off
  // apply stored a protection.
  EXPECT_FALSE(fs::exists(Trader()) && Shows(SettingsWindowFileText(Trader()), "Market Protection"));
}

}  // namespace
