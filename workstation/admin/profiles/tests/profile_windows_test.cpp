// The client profiling window and the release notes panel as the trader
// meets them, in an installation folder of their own: Default.ctp at
// creation, Add, Apply (the order entry is told), "L&oad" of a file with a
// refused line (the load-errors window lists it), "Save &Def"; the notes'
// "Do not display this message in future"; offscreen screenshots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/ini_file.h"
#include "platform/qt/display.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/admin/profiles/alerts_profile_window.h"
#include "workstation/admin/profiles/client_profile_store.h"
#include "workstation/admin/profiles/client_profile_window.h"
#include "workstation/admin/profiles/colour_profile_window.h"
#include "workstation/admin/profiles/column_profile_window.h"
#include "workstation/admin/profiles/printer_font_window.h"
#include "workstation/admin/profiles/profiles_state.h"
#include "workstation/admin/profiles/release_notes_window.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/market/alerts_rows.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Reads in binary so that line ends compare byte for byte. A file that cannot be opened gives an
// empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test an installation folder of its own as the working directory, with scripted
// answers for the message boxes and choosers, so that no window waits for a user.
class ProfileWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's folder; what an
    // earlier run may have left under the same name is removed first.
    dir_ = fs::temp_directory_path() / ("kdp_profile_windows_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Profile");
    fs::create_directories(dir_ / "Sub Systems");
    // Kept so that TearDown can go back. The windows are opened without being told a folder, so
    // the working directory is what leads them to Profile.
    old_ = fs::current_path();
    fs::current_path(dir_);
    // The stream is a temporary that closes at the semicolon, so the script is complete on disk
    // before the reset below. The first line answers the load chooser with more.ctp, the next two
    // say yes to questions, and the last picks a colour.
    std::ofstream(dir_ / "script.txt") << "open \"LOAD FILE\" -> \"" << (dir_ / "more.ctp").string() << "\"\n"
                                       << "box \"Remove All Clients -- \" -> YES\n"
                                       << "box \"WARNING!!!\" -> YES\n"
                                       << "colour \"*\" -> #ff8000\n";
    ::setenv("KDP_MSGBOX_SCRIPT", (dir_ / "script.txt").c_str(), 1);
    ::setenv("KDP_MSGBOX_LOG", (dir_ / "boxes.txt").c_str(), 1);
    // Comes after both variables are set, so that the script and the log of this test's folder are
    // the ones used.
    ResetMessageBoxScript();
    // Counts how often the window tells order entry that clients were applied.
    Profiles().clientsApplied = [this] { ++applied_; };
    Profiles().userFile = [this] { return (dir_ / "Profile" / "KDP.INI").string(); };
  }
  void TearDown() override {
    // Leaves the folder before deleting it, so the process is not left in a directory that no
    // longer exists.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static DisplaySession Offscreen() {
    // Static, so the argument strings outlive this call: the display session goes on after it
    // returns.
    static char program[] = "workstation_admin_profiles_tests";
    static char* argv[] = {program, nullptr};
    return StartDisplay(1, argv, DisplayMode::kOffscreen);
  }
  // Pumps messages first so that pending painting reaches the picture. Files go to the folder
  // named by KDP_SCREENSHOT_DIR or, when that is unset or empty, below the build folder. The size
  // check catches a blank or broken picture. A failed ASSERT here ends only this helper, not the
  // test that called it.
  void Shoot(DisplaySession& display, const char* name) {
    PumpMessages();
    const char* env = std::getenv("KDP_SCREENSHOT_DIR");
    const fs::path folder =
        (env && *env ? fs::path(env) : fs::path(KDP_BUILD_DIR) / "screenshots" / "workstation_admin_profiles_tests") /
        name;
    fs::create_directories(folder);
    const auto written = display.WriteScreenshots(folder);
    ASSERT_GE(written.size(), 1u);
    for (const fs::path& file : written) EXPECT_GT(fs::file_size(file), 2000u);
  }

  fs::path dir_, old_;
  int applied_ = 0;
};

TEST_F(ProfileWindowsTest, ClientProfilingLoadsAddsAppliesAndSaves) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  // Written before the window is created, because creation is what loads it.
  std::ofstream(dir_ / "Profile" / "Default.ctp", std::ios::binary)
      << "ABC|C001|JOHN                SMITH|\r\n |C002|NOSHORT             |\r\n";
  std::ofstream(dir_ / "more.ctp", std::ios::binary) << "XYZ|C003|NEW|\r\nDUP|C001|X|\r\n";

  const Hwnd w = CreateClientProfilingWindow(0);
  ASSERT_NE(w, 0);
  EXPECT_FALSE(IsWindowVisible(w));
  const ListView list(GetDlgItem(w, kClientList));
  EXPECT_EQ(list.ItemCount(), 2);
  // The name was saved as one field; the window shows the part behind the first 20 characters in a
  // column of its own.
  EXPECT_EQ(list.ItemText(0, 3), "SMITH");
  EXPECT_EQ(ShortClients().shortClients[0].State, SCS_APPLIED);
  // Creation leaves the window hidden; this message shows it.
  SendMessage(w, 1165, 0, 0);
  EXPECT_TRUE(IsWindowVisible(w));

  // SendMessage returns after the command has been handled, so the reply line can be read straight
  // away.
  auto press = [&](int id) { SendMessage(w, WM_COMMAND, WParam(id), 0); };
  auto reply = [&] { return GetDlgItemText(w, kClientReplyLine); };
  SetDlgItemText(w, kClientShortIdEdit, "DEF");
  SetDlgItemText(w, kClientCompleteIdEdit, "C001");
  press(kClientAddButton);
  EXPECT_EQ(reply(), "Complete ClientId should be Unique");
  // The refused Add left DEF in its box, so correcting the complete id is enough; the saved file
  // below shows DEF with C009.
  SetDlgItemText(w, kClientCompleteIdEdit, "C009");
  press(kClientAddButton);
  EXPECT_EQ(reply(), "New ClientID Added");
  EXPECT_EQ(GetDlgItemText(w, kClientShortIdEdit), "");
  EXPECT_EQ(list.ItemCount(), 3);
  // Choosing a row shows it in the edit boxes.
  list.Select(0);
  EXPECT_EQ(GetDlgItemText(w, kClientCompleteIdEdit), "C001");
  list.Select(-1, false);

  press(kClientApplyButton);
  // The blank record from Default.ctp is passed over while DEF goes into force, and order entry is
  // told once.
  EXPECT_EQ(reply(), "Records with Blank Short Client Id have been skipped,Profile changed");
  EXPECT_EQ(applied_, 1);

  press(kClientLoadButton);
  EXPECT_EQ(reply(), "1 Client(s) loaded from file");
  const Hwnd errors = LoadFileErrorsBox();
  ASSERT_NE(errors, 0);
  EXPECT_TRUE(IsWindowVisible(errors));
  // The number in front is the line's place in the file, not its place in this list.
  EXPECT_EQ(ListBox(GetDlgItem(errors, 440)).Text(0), "2 : Complete Client Id should be Unique");
  EXPECT_EQ(GetDlgItemText(errors, 442), "1");
  // The buttons wait for the errors window, and the window cannot hide meanwhile.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kClientApplyButton)));
  Shoot(display, "client_profile");
  CloseLoadFileErrorsBox();
  // Lets anything posted by the closing be handled before the buttons are looked at.
  PumpMessages();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, kClientApplyButton)));

  // Saves the list as it stands, not just what is in force: XYZ came in after the last Apply and
  // is written, and so is the record with the blank short id.
  press(kClientSaveDefButton);
  EXPECT_EQ(reply(), "Client profile saved to default.ctp");
  // The file in force keeps its spelling on disk.
  EXPECT_EQ(ReadAll(dir_ / "Profile" / "Default.ctp"),
            "ABC|C001|JOHN                SMITH|\r\n |C002|NOSHORT              |\r\nDEF|C009|                     |\r\n"
            "XYZ|C003|NEW                  |\r\n");

  press(kClientRemoveAllButton);
  // The four are ABC, the blank one, DEF and XYZ; the script said yes to the question.
  EXPECT_EQ(reply(), "4 Client(s) Removed");
  EXPECT_EQ(list.ItemCount(), 0);
  // Closing only hides this window, so the test destroys it itself.
  SendMessage(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(w));
  DestroyWindow(w);
}

TEST_F(ProfileWindowsTest, ReleaseNotesShowTheFileAndContinueMarksThemRead) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  // Has no DNTSHWRELNOTE entry yet, so the notes are still due to be shown.
  std::ofstream(dir_ / "Profile" / "KDP.INI") << "[Login Settings]\nMEMBERID=1001\n";
  // The 7000 letters make the file longer than the panel takes, so the text shown ends at exactly
  // kReleaseNotesMax characters.
  std::ofstream(dir_ / "Sub Systems" / "RELNOTE", std::ios::binary) << "Release 68.06\r\n- new\r\n"
                                                                    << std::string(7000, 'x');
  const Hwnd main = CreateWindow("STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, 0, 0, 0, nullptr);
  ASSERT_EQ(CreateReleaseNoteWindow(main), 1);
  const Hwnd notes = ReleaseNoteWindow();
  ASSERT_NE(notes, 0);
  const std::string shown = GetDlgItemText(notes, kReleaseNotesText);
  EXPECT_EQ(shown.size(), kReleaseNotesMax);
  // 13 characters of the first line, its two line end characters, 5 of the second line and the CR
  // after them: 21.
  EXPECT_EQ(shown.substr(0, 21), "Release 68.06\r\n- new\r");
  Shoot(display, "release_notes");
  // Ticked before Continue is pressed, because Continue closes the panel and with it the box.
  CheckDlgButton(notes, kReleaseNotesNoMore, BST_CHECKED);
  SendMessage(notes, WM_COMMAND, WParam(kReleaseNotesContinue), 0);
  EXPECT_EQ(ReleaseNoteWindow(), 0);
  char value[8] = {};
  // The default "0" keeps a missing entry apart from the "1" that Continue has to write.
  ReadIniValue("Login Settings", "DNTSHWRELNOTE", "0", value, sizeof value, (dir_ / "Profile" / "KDP.INI").c_str());
  EXPECT_STREQ(value, "1");
  DestroyWindow(main);
}

TEST_F(ProfileWindowsTest, PrinterFontChosenTestedAndStored) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  PrintSettings settings;
  settings.folder = dir_ / "print";
  settings.format = PrintFormat::kText;
  fs::create_directories(settings.folder);
  PrinterDc printer("KDP Print", {}, settings);
  PrinterFontRecord selected{};
  int disabled = 0;
  // The window gets pointers to this test's printer and font record, so a choice made in the
  // window can be read from `selected` directly.
  Profiles().printerDc = [&] { return &printer; };
  Profiles().selectedPrinterFont = [&] { return &selected; };
  // Tells the window that no font was stored at start-up, the condition under which Cancel turns
  // the toolbar button off.
  Profiles().printerFontStored = [] { return false; };
  // Adds 1 only when button 1426 is turned off; other buttons, and turning it on, add nothing.
  Profiles().enableToolbarButton = [&](int id, bool enable) { disabled += id == 1426 && !enable; };

  const Hwnd w = CreatePrinterFontWindow(0);
  ASSERT_NE(w, 0);
  EXPECT_TRUE(IsWindowVisible(w));
  const ListBox list(GetDlgItem(w, kPrinterFontList));
  // At least two fonts are needed, since the test picks the one at index 1.
  ASSERT_GT(list.Count(), 1);
  Shoot(display, "printer_font");
  list.SetCurSel(1);
  // Setting the selection from code sends no notice to the parent, so the test sends the one a
  // click would: control id in the low word, notification code in the high word.
  SendMessage(w, WM_COMMAND, WParam(kPrinterFontList | (LBN_SELCHANGE << 16)), 0);
  const std::string face(FaceName(selected.logFont));
  ASSERT_FALSE(face.empty());

  SendMessage(w, WM_COMMAND, WParam(kPrinterFontTest), 0);
  std::string printed;
  // The text format leaves readable files in the folder. Their names do not matter here, so all of
  // them are read together.
  for (const auto& e : fs::directory_iterator(settings.folder)) printed += ReadAll(e.path());
  EXPECT_NE(printed.find("[ FONT : Modern  " + face + " ]  ::  KUDRIN Stock Exchange Ltd."), std::string::npos)
      << printed;

  SendMessage(w, WM_COMMAND, WParam(kPrinterFontOk), 0);
  EXPECT_FALSE(IsWindowVisible(w));
  const std::string stored = ReadAll(dir_ / "Profile" / "font.sel");
  // font.sel is the bare bytes of the record, so its size and bytes must match the structure
  // exactly.
  ASSERT_EQ(stored.size(), sizeof(PrinterFontRecord));
  EXPECT_EQ(std::memcmp(stored.data(), &selected, sizeof selected), 0);

  // Cancel with no font stored at start-up turns online printing's button off.
  SendMessage(w, 1165, 0, 0);
  EXPECT_TRUE(IsWindowVisible(w));
  SendMessage(w, WM_COMMAND, WParam(kPrinterFontCancel), 0);
  EXPECT_FALSE(IsWindowVisible(w));
  // Exactly one: neither the choice, the test print nor OK turned the button off before.
  EXPECT_EQ(disabled, 1);
  DestroyWindow(w);
  Profiles().printerDc = {};
  Profiles().selectedPrinterFont = {};
}

TEST_F(ProfileWindowsTest, PrinterFontDrawingWithoutItsPrinterOrItsRecordSaysSoOnce) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  PrintSettings settings;
  settings.folder = dir_ / "print";
  fs::create_directories(settings.folder);
  PrinterDc printer("KDP Print", {}, settings);
  PrinterFontRecord selected{};
  PrinterDc* current = &printer;
  // Reads `current` at each call, so the test can take the printer away while the window is open.
  Profiles().printerDc = [&] { return current; };
  Profiles().selectedPrinterFont = [&] { return &selected; };
  const Hwnd w = CreatePrinterFontWindow(0);
  ASSERT_NE(w, 0);
  PumpMessages();
  // Sends the request to draw one list row by hand; `data` names the font record, so a record that
  // does not exist can be asked for too.
  auto draw = [&](uintptr_t data) {
    DrawItemStruct item;
    item.CtlID = kPrinterFontList;
    item.itemData = data;
    SendMessage(w, WM_DRAWITEM, kPrinterFontList, LParam(&item));
  };
  // Counts the boxes in the log that hold the text, which is how "told once" can be told from
  // "told twice".
  auto count = [&](const std::string& text) {
    const std::string boxes = ReadAll(dir_ / "boxes.txt");
    size_t n = 0;
    for (size_t at = boxes.find(text); at != std::string::npos; at = boxes.find(text, at + 1)) ++n;
    return n;
  };
  // A record the list no longer holds.
  draw(100000);
  draw(100001);
  EXPECT_EQ(count("caption=\"get font\" text=\"GlobalLock failed\""), 1u) << ReadAll(dir_ / "boxes.txt");
  // The printer gone: its font cannot be set (told once per list).
  SendMessage(w, WM_CLOSE, 0, 0);
  SendMessage(w, 1165, 0, 0);
  // The hook now hands out a null printer. Row 0 does exist, so what fails here is setting the
  // font and not finding the record.
  current = nullptr;
  draw(0);
  draw(0);
  EXPECT_EQ(count("caption=\"***\" text=\"SelectObject failed\""), 1u) << ReadAll(dir_ / "boxes.txt");
  DestroyWindow(w);
  PumpMessages();
  // Both hooks hand out addresses of this test's locals, so they are emptied once the window is
  // gone.
  Profiles().printerDc = {};
  Profiles().selectedPrinterFont = {};
}

TEST_F(ProfileWindowsTest, ColourPageEditsACopyAndSaveDefPutsItInForce) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  // Starts as Y, so the N read at the end shows that the entry was rewritten.
  std::ofstream(dir_ / "Profile" / "KDP.INI") << "[TNS]\nTIME & SALE=Y\n";
  ColourTable inForce{};
  inForce[3][0] = 0xFFFFFF;
  int told = 0;
  // The page fetches the table through this hook and hands it back through the next one; `told`
  // counts the handing back.
  ColourProfileSeams().coloursInForce = [&] { return inForce; };
  ColourProfileSeams().putColoursInForce = [&](const ColourTable& t) {
    inForce = t;
    ++told;
  };
  const Hwnd w = OpenColourProfilePage(0);
  ASSERT_NE(w, 0);
  EXPECT_EQ(GetDlgItemText(w, kColourSample), "ACC  1000.25  200");
  // Trades, "Buy Trade": the chooser's colour goes into the working copy only.
  ComboBox(GetDlgItem(w, kColourWindowsList)).SetCurSel(2);
  // Sent by hand because setting a selection from code does not notify the page.
  SendMessage(w, WM_COMMAND, WParam(kColourWindowsList | (CBN_SELCHANGE << 16)), 0);
  ComboBox(GetDlgItem(w, kColourElementsList)).SetCurSel(1);
  SendMessage(w, WM_COMMAND, WParam(kColourElementsList | (CBN_SELCHANGE << 16)), 0);
  SendMessage(w, WM_COMMAND, WParam(kColourSelectButton), 0);
  // The script chose #ff8000, and the table keeps red in the low byte: ff, 80, 00 becomes
  // 0x0080FF. The third window in the list edits row 3.
  EXPECT_EQ(ColourWorkingTable()[3][1], 0x0080FFu);
  EXPECT_EQ(inForce[3][1], 0u);
  Shoot(display, "colour_profile");

  SendMessage(w, WM_COMMAND, WParam(kColourSaveDefButton), 0);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(inForce[3][1], 0x0080FFu);
  const std::string saved = ReadAll(dir_ / "Profile" / "default.cpr");
  // The file and the table in force come from the same copy, so they must agree cell for cell.
  EXPECT_EQ(saved, ColourProfileText(inForce));
  char flag[4] = {};
  ReadIniValue("TNS", "TIME & SALE", "", flag, sizeof flag, (dir_ / "Profile" / "KDP.INI").c_str());
  EXPECT_STREQ(flag, "N");
  SendMessage(w, WM_CLOSE, 0, 0);
  // Closing ends this page altogether; the client window above is only hidden.
  EXPECT_EQ(ColourProfilePage(), 0);
  // The hooks hold references to this test's locals and must not stay behind.
  ColourProfileSeams().coloursInForce = {};
  ColourProfileSeams().putColoursInForce = {};
}

TEST_F(ProfileWindowsTest, ColumnPageRemovesAColumnAndSaveDefPutsTheListInForce) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  // A file of stored widths that belongs to the old columns; Save Def is expected to delete it.
  std::ofstream(dir_ / "Profile" / "Column.rsp") << "widths";
  TouchlineColumnList active;
  // Filled with end marks first, so the list ends right behind the three columns set next.
  active.fill(kColumnListEnd);
  active[0] = 2;
  active[1] = 0;
  active[2] = 4;
  int stored = 0;
  ColumnProfileHooks& h = ColumnProfileSeams();
  h.windowNames = [] { return std::vector<std::string>{"Touchline", "PendingOrds"}; };
  // Columns are indexes into these five captions: 2, 0 and 4 are Qty, Scrip and Time.
  h.touchlineCaptions = [] { return std::vector<std::string>{"Scrip", "Rate", "Qty", "Value", "Time"}; };
  h.activeColumns = [&] { return std::vector<uint16_t>(active.begin(), active.end()); };
  h.storeColumns = [&](const TouchlineColumnList& list) {
    active = list;
    ++stored;
  };
  const Hwnd w = OpenColumnProfilePage(0);
  ASSERT_NE(w, 0);
  const ListBox selected(GetDlgItem(w, kColumnSelectedList));
  ASSERT_EQ(selected.Count(), 3);
  EXPECT_EQ(selected.Text(0), "Qty");
  EXPECT_EQ(ListBox(GetDlgItem(w, kColumnAvailableList)).Count(), 5);
  Shoot(display, "column_profile");
  // Row 1 of the chosen list is column 0, Scrip. Taking it out leaves 2 and 4.
  selected.SetCurSel(1);
  SendMessage(w, WM_COMMAND, WParam(kColumnRemoveButton), 0);
  EXPECT_EQ(selected.Count(), 2);
  EXPECT_EQ(stored, 0);  // nothing in force before Save Def
  SendMessage(w, WM_COMMAND, WParam(kColumnSaveDefButton), 0);
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(active[0], 2);
  EXPECT_EQ(active[1], 4);
  // The list closed up, so the end mark moved from the fourth place to the third.
  EXPECT_EQ(active[2], kColumnListEnd);
  // Columns 2 and 4 and the end mark, two bytes each with the low byte first.
  EXPECT_EQ(ReadAll(dir_ / "Profile" / "default.clp"), std::string("\x02\x00\x04\x00\xFF\xFF", 6));
  EXPECT_FALSE(fs::exists(dir_ / "Profile" / "Column.rsp"));
  SendMessage(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(ColumnProfilePage(), 0);
  h.windowNames = {};
  h.touchlineCaptions = {};
  h.activeColumns = {};
  h.storeColumns = {};
}

TEST_F(ProfileWindowsTest, AlertsPageChecksItsFieldsAndOnlySaveDefPutsTheCopyInForce) {
  DisplaySession display = Offscreen();
  ASSERT_TRUE(display.Active());
  std::vector<AlertsInfoRecord> inForce = {DefaultAlertsRow("ACC"), DefaultAlertsRow("RELIANCE")};
  int told = 0;
  AlertsProfileHooks& h = AlertsProfileSeams();
  // In the same order as the rows in force, so a scrip's place in the combo box is also its row in
  // the working table.
  h.scripIds = [] { return std::vector<std::string>{"ACC", "RELIANCE"}; };
  h.alertsInForce = [&] { return inForce; };
  h.putAlertsInForce = [&](const std::vector<AlertsInfoRecord>& rows) {
    inForce = rows;
    ++told;
  };
  const Hwnd w = OpenAlertsProfilePage(0);
  ASSERT_NE(w, 0);
  EXPECT_EQ(GetWindowText(w), "ALERTS PROFILE");
  EXPECT_EQ(ComboBox(GetDlgItem(w, kAlertsScripList)).Count(), 2);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, kAlertsBidBox)));
  // Typing R picks RELIANCE; its 'Last Trade >' takes a refused value, then a good one.
  SendMessage(GetDlgItem(w, kAlertsScripList), WM_CHAR, 'r', 0);
  EXPECT_EQ(ComboBox(GetDlgItem(w, kAlertsScripList)).CurSel(), 1);
  CheckDlgButton(w, kAlertsHighBox, BST_CHECKED);
  SendMessage(w, WM_COMMAND, WParam(kAlertsHighBox), 0);
  SetDlgItemText(w, kAlertsHighEdit, "12a");
  // Leaving the field is what triggers its check, so the test sends the notice that losing the
  // focus would send.
  SendMessage(w, WM_COMMAND, WParam(kAlertsHighEdit | (EN_KILLFOCUS << 16)), 0);
  EXPECT_EQ(GetDlgItemText(w, kAlertsReplyLine), "Value Entered for 'Last Trade >' is INVALID");
  // The press after a refused entry only clears the note: nothing is put in force.
  SendMessage(w, WM_COMMAND, WParam(kAlertsSaveDefButton), 0);
  EXPECT_EQ(told, 0);
  SetDlgItemText(w, kAlertsHighEdit, "2500.5");
  SendMessage(w, WM_COMMAND, WParam(kAlertsHighEdit | (EN_KILLFOCUS << 16)), 0);
  EXPECT_EQ(GetDlgItemText(w, kAlertsReplyLine), "");
  CheckDlgButton(w, kAlertsOrderDeleteBox, BST_CHECKED);
  SendMessage(w, WM_COMMAND, WParam(kAlertsOrderDeleteBox), 0);
  EXPECT_EQ(ReadAlertsRow(AlertsWorkingTable()[1]).highPrice, 2500.5);
  // The accepted value is in the working copy only; the row in force still has 0.
  EXPECT_EQ(ReadAlertsRow(inForce[1]).highPrice, 0);
  Shoot(display, "alerts_profile");
  SendMessage(w, WM_COMMAND, WParam(kAlertsSaveDefButton), 0);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(ReadAlertsRow(inForce[1]).highPrice, 2500.5);
  EXPECT_EQ(ReadAlertsRow(inForce[1]).orderDeleteConfirm, 1u);
  EXPECT_EQ(ReadAll(dir_ / "Profile" / "default.apr"), AlertsProfileFile::Bytes(inForce));
  // Load of a file for another scrip master: ACC keeps its file row, RELIANCE is not in it.
  AlertsRowValues acc = ReadAlertsRow(DefaultAlertsRow("ACC"));
  acc.lowPrice = 99;
  // ACC is the second row of the file but the first of the page, so rows have to be matched by
  // scrip id and not by position. ZEEL is not among the page's scrips.
  const std::vector<AlertsInfoRecord> other = {DefaultAlertsRow("ZEEL"), MakeAlertsRow(acc)};
  std::ofstream(dir_ / "other.apr", std::ios::binary) << AlertsProfileFile::Bytes(other);
  // Replaces the script from SetUp, which names more.ctp; the reset below makes the new answers
  // count.
  std::ofstream(dir_ / "script.txt") << "open \"*\" -> \"" << (dir_ / "other.apr").string() << "\"\n"
                                     << "box \"WARNING!!!\" -> YES\n";
  ResetMessageBoxScript();
  SendMessage(w, WM_COMMAND, WParam(kAlertsLoadButton), 0);
  EXPECT_EQ(ReadAlertsRow(AlertsWorkingTable()[0]).lowPrice, 99);
  // RELIANCE was not in the file, so its 2500.5 gives way to the default row: no high price and a
  // bid deviation of 15.
  EXPECT_EQ(ReadAlertsRow(AlertsWorkingTable()[1]).highPrice, 0);
  EXPECT_EQ(ReadAlertsRow(AlertsWorkingTable()[1]).bidDeviation, 15u);
  EXPECT_EQ(GetDlgItemText(w, kAlertsHighEdit), "");
  EXPECT_EQ(told, 1);  // Load puts nothing in force
  SendMessage(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(AlertsProfilePage(), 0);
  h.scripIds = {};
  h.alertsInForce = {};
  h.putAlertsInForce = {};
}

// The family sits in the high four bits and the pitch in the low ones, so 0x31 is read as 0x30,
// Modern, and 0x01 as family 0. 0x60 and 0x70 lie above the last named family.
TEST(PrinterFontFamilyName, ByTheFamilyBitsOfPitchAndFamily) {
  EXPECT_EQ(PrinterFontFamilyName(0x31), "Modern");
  EXPECT_EQ(PrinterFontFamilyName(0x01), "Don't care");
  EXPECT_EQ(PrinterFontFamilyName(0x60), "?????");
  EXPECT_EQ(PrinterFontFamilyName(0x70), "?????");
}

}  // namespace
