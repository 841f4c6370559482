// "Configuration Settings" in a folder of its own: view and edit mode, a Save
// that writes the site keys in their order and puts the periods in force, a
// refused Save that writes nothing, a Close that shows the stored values again.
#include "testing/support/build_paths.h"
#include "workstation/admin/settings/configuration_settings_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/qt/display.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "workstation/admin/settings/configuration_checks.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Returns the whole file as bytes. A file that cannot be opened gives an empty string, so a search
// in it finds nothing instead of failing on the open.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Tells address keys from port keys by their names. Fill() gives any key not recognised here a
// port text, so a new address key with another kind of name has to be added.
bool IsAddress(std::string_view key) {
  return key.find("HOST") != std::string_view::npos || key.find("MultiCast") != std::string_view::npos ||
         key == "Primary" || key == "Secondary" || key == "PrimaryYEMRA" || key == "SecondaryYEMRA";
}

// Runs the real window against files in a private folder. The window reaches its files, login
// state and timers through the process-wide hooks, which SetUp points at this fixture's members
// and TearDown clears again.
class ConfigurationSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart; the removal that follows
    // clears what an earlier run with the same id may have left.
    dir_ = fs::temp_directory_path() / ("kdp_configuration_settings_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "PROFILE");
    // Answers the boxes named "Message" with OK, so a Save that ends in such a box does not wait
    // for a user.
    std::ofstream(dir_ / "script.txt") << "box \"Message\" -> OK\n";
    ::setenv("KDP_MSGBOX_SCRIPT", (dir_ / "script.txt").c_str(), 1);
    ::setenv("KDP_MSGBOX_LOG", (dir_ / "boxes.txt").c_str(), 1);
    ResetMessageBoxScript();
    // Two values matter later: the report frequency 100 is out of range and has to be repaired on
    // reading, and DEVSCR=2 is the stored choice that shows as the derivative name radio.
    std::ofstream(dir_ / "PROFILE" / "KDP.INI") << "[RSC]\nTermId=TERM01\nMARKET REPORT FRQUENCY=100\n"
                                                << "[Login Settings]\nDEVSCR=2\n";
    ConfigurationSettingsHooks& h = ConfigurationSettingsSeams();
    h.siteFile = [this] { return (dir_ / "Narv.ini").string(); };
    h.userFile = [this] { return (dir_ / "PROFILE" / "KDP.INI").string(); };
    h.loggedOn = [this] { return loggedOn_; };
    // Member 1234 and trader 7 make up the key of the location id, with the trader padded to three
    // digits: LOCID1234007.
    h.memberId = [] { return 1234u; };
    h.traderId = [] { return 7u; };
    h.userCategory = [] { return int16_t(0); };
    h.marketReportPeriod = [this](int32_t seconds, bool restart) {
      reportSeconds_ = seconds;
      // Kept once set, so that a later call without a restart does not wipe out the one being
      // looked for.
      reportRestarted_ = reportRestarted_ || restart;
    };
    // 180 ms belongs to entry 1 of the update frequency list, which is the selection expected
    // after opening.
    h.readUpdateFrequency = [] { return 180u; };
    h.frameRefresh = [this](uint32_t ms) { refreshMs_ = ms; };
    h.locationId = [this](int64_t id) { location_ = id; };
    h.broadcastLog = [this](char c) { broadcast_ = c; };
  }
  void TearDown() override {
    // The hooks hold a pointer to this fixture, so they are replaced before it goes away; a later
    // call would otherwise reach a destroyed object.
    ConfigurationSettingsSeams() = ConfigurationSettingsHooks{};
    fs::remove_all(dir_);
  }
  static DisplaySession Offscreen() {
    // Static, because a Qt application goes on using its argument strings after this function has
    // returned.
    static char program[] = "workstation_admin_settings_tests";
    static char* argv[] = {program, nullptr};
    return StartDisplay(1, argv, DisplayMode::kOffscreen);
  }
  static void Shoot(DisplaySession& display, const char* name) {
    // Pending messages are handled first, so that outstanding paints are in the picture.
    PumpMessages();
    const char* env = std::getenv("KDP_SCREENSHOT_DIR");
    const fs::path folder =
        (env && *env ? fs::path(env) : fs::path(KDP_BUILD_DIR) / "screenshots" / "workstation_admin_settings_tests") /
        name;
    fs::create_directories(folder);
    const auto written = display.WriteScreenshots(folder);
    // An ASSERT in a helper leaves only the helper; the calling test goes on after it.
    ASSERT_GE(written.size(), 1u);
    // A rough lower bound in bytes that catches empty picture files; it says nothing about what
    // they show.
    for (const fs::path& file : written) EXPECT_GT(fs::file_size(file), 2000u);
  }
  // Every field filled as a site would have it.
  static void Fill(Hwnd w) {
    int n = 1;
    for (std::string_view key : SiteSettingKeys()) {
      if (key == "ExportPath") continue;
      const Hwnd field = GetDlgItem(w, ConfigurationFieldId(key));
      SetWindowText(field, IsAddress(key) ? "10.0.0." + std::to_string(n++) : std::string("6001"));
    }
    SetDlgItemText(w, kConfigLocationIdEdit, "1234567890123456");
  }

  fs::path dir_;
  bool loggedOn_ = false;
  int32_t reportSeconds_ = 0;
  bool reportRestarted_ = false;
  uint32_t refreshMs_ = 0;
  int64_t location_ = 0;
  // Neither 'Y' nor 'N', so a hook that was never called shows up in the comparison.
  char broadcast_ = '?';
};

TEST_F(ConfigurationSettingsTest, SaveWritesEveryKeyInItsOrderAndPutsThePeriodsInForce) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  const Hwnd w = OpenConfigurationSettingsWindow();
  ASSERT_NE(w, 0);
  EXPECT_EQ(GetWindowText(w), "Configuration Settings");
  // Read: a missing key is "<none>"; the stored report frequency 100 is repaired to 6.
  EXPECT_EQ(GetDlgItemText(w, ConfigurationFieldId("EQTPORT1")), "<none>");
  EXPECT_EQ(GetDlgItemText(w, kConfigReportFrequencyEdit), "6");
  // The repaired frequency 6 reaches the timer hook as 60 seconds, so the hook gets the repaired
  // value and not the stored 100.
  EXPECT_EQ(reportSeconds_, 60);
  // The repair is written to the user file while opening, before any Save.
  EXPECT_NE(ReadAll(dir_ / "PROFILE" / "KDP.INI").find("MARKET REPORT FRQUENCY=6"), std::string::npos);
  EXPECT_EQ(IsDlgButtonChecked(w, kConfigDerivativeNameRadio), uint32_t(BST_CHECKED));
  // Entry 1 is the one whose period is the 180 ms given by the hook.
  EXPECT_EQ(ComboBox(GetDlgItem(w, kConfigUpdateFrequencyList)).CurSel(), 1);
  EXPECT_EQ(broadcast_, 'N');
  // View mode until Change.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, ConfigurationFieldId("EQTHOST1"))));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kConfigSaveButton)));
  // SendMessage returns after the window has handled the command, so the controls can be looked at
  // straight away.
  SendMessage(w, WM_COMMAND, WParam(kConfigChangeButton), 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, ConfigurationFieldId("EQTHOST1"))));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, kConfigLocationIdEdit)));
  // Nothing stored: refused with the first address's message, nothing written.
  SendMessage(w, WM_COMMAND, WParam(kConfigSaveButton), 0);
  // The folder starts without a site file, so its mere existence would show that a refused Save
  // wrote something.
  EXPECT_FALSE(fs::exists(dir_ / "Narv.ini"));
  EXPECT_NE(ReadAll(dir_ / "boxes.txt").find("Enter valid Production Equity 1 IP Address"), std::string::npos);
  // Addresses entered, the ports still "<none>": the first port's zero message.
  Fill(w);
  SetDlgItemText(w, ConfigurationFieldId("EQTPORT1"), "<none>");
  SendMessage(w, WM_COMMAND, WParam(kConfigSaveButton), 0);
  EXPECT_FALSE(fs::exists(dir_ / "Narv.ini"));
  EXPECT_NE(ReadAll(dir_ / "boxes.txt").find("Equity Production Port 1 cannot be zero"), std::string::npos);
  Fill(w);
  // Entry 2 stands for 100 ms and is stored as "2"; both are looked for after the Save.
  ComboBox(GetDlgItem(w, kConfigUpdateFrequencyList)).SetCurSel(2);
  CheckDlgButton(w, kConfigDerivativeIdRadio, BST_CHECKED);
  // CheckDlgButton changes a single button, so the other radio of the pair has to be cleared by
  // hand.
  CheckDlgButton(w, kConfigDerivativeNameRadio, 0);
  CheckDlgButton(w, kConfigBroadcastLogBox, BST_CHECKED);
  SendMessage(w, WM_COMMAND, WParam(kConfigSaveButton), 0);
  EXPECT_NE(ReadAll(dir_ / "boxes.txt").find("Please Restart the NARV again."), std::string::npos);
  EXPECT_EQ(refreshMs_, 100u);
  EXPECT_TRUE(reportRestarted_);
  // The sixteen digits do not fit in 32 bits, so the id has to travel as a 64-bit number.
  EXPECT_EQ(location_, 1234567890123456);
  EXPECT_EQ(broadcast_, 'Y');
  // The site file's keys in SaveSiteSettings order (TermId goes to the user file).
  const std::string site = ReadAll(dir_ / "Narv.ini");
  // Start of the last key found, 0 before the first. Each search begins at that key's line, so a
  // key written earlier than its turn is not found and the test fails.
  size_t at = 0;
  for (std::string_view key : SiteSettingWriteOrder()) {
    if (key == "TermId") continue;
    // The newline in front and the "=" behind make the whole key match: "Primary" is not found
    // inside "PrimaryYEMRA". The test on 0 keeps the unsigned position from wrapping.
    const size_t found = site.find("\n" + std::string(key) + "=", at == 0 ? 0 : at - 1);
    ASSERT_NE(found, std::string::npos) << key << "\n" << site;
    at = found + 1;
  }
  EXPECT_NE(site.find("EQTHOST1=10.0.0.1"), std::string::npos);
  EXPECT_NE(site.find("ExportPath=<none>"), std::string::npos);
  // DEVSCR changes from 2 to 1 because the id radio was chosen, and the update frequency is stored
  // as its entry number, not in milliseconds.
  const std::string user = ReadAll(dir_ / "PROFILE" / "KDP.INI");
  for (const char* line : {"MARKET UPDATE FREQUENCY=2", "DEVSCR=1", "EQTSCR=1", "BROADCASTLOG=Y", "TermId=TERM01",
                           "LOCID1234007=1234567890123456", "AUTODOWNLOAD=1"})
    EXPECT_NE(user.find(line), std::string::npos) << line << "\n" << user;
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kConfigSaveButton)));  // view mode again
  Shoot(display, "configuration_settings");
  DestroyWindow(w);
  PumpMessages();
  EXPECT_EQ(ConfigurationSettingsWindow(), 0);
}

TEST_F(ConfigurationSettingsTest, LoggedOnSaveLeavesTheDisplayKeysAndCloseShowsTheStoredValues) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  // Set before the window opens, so the hook answers "logged on" from the first time it is asked.
  loggedOn_ = true;
  const Hwnd w = OpenConfigurationSettingsWindow();
  ASSERT_NE(w, 0);
  SendMessage(w, WM_COMMAND, WParam(kConfigChangeButton), 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kConfigBroadcastLogBox)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kConfigDerivativeIdRadio)));
  Fill(w);
  // Set by code although the radios are disabled: the Save has to ignore this choice, and DEVSCR
  // must keep its stored 2.
  CheckDlgButton(w, kConfigDerivativeIdRadio, BST_CHECKED);
  CheckDlgButton(w, kConfigDerivativeNameRadio, 0);
  SendMessage(w, WM_COMMAND, WParam(kConfigSaveButton), 0);
  const std::string user = ReadAll(dir_ / "PROFILE" / "KDP.INI");
  EXPECT_NE(user.find("DEVSCR=2"), std::string::npos) << user;
  // The key was not in the file at the start, so finding it would mean that the Save wrote it.
  EXPECT_EQ(user.find("BROADCASTLOG"), std::string::npos) << user;
  // The update frequency is still saved while logged on: 180 ms was read, entry 1 selected, "1"
  // stored.
  EXPECT_NE(user.find("MARKET UPDATE FREQUENCY=1"), std::string::npos) << user;
  // Edited and closed without saving: the stored value comes back.
  SendMessage(w, WM_COMMAND, WParam(kConfigChangeButton), 0);
  SetDlgItemText(w, kConfigTermIdEdit, "OTHER");
  SendMessage(w, WM_COMMAND, WParam(kConfigCancelButton), 0);
  EXPECT_FALSE(IsWindowVisible(w));
  // The cancel hides the window and does not destroy it, so its fields can still be read through
  // the same handle.
  EXPECT_EQ(GetDlgItemText(w, kConfigTermIdEdit), "TERM01");
  DestroyWindow(w);
  PumpMessages();
}

}  // namespace
