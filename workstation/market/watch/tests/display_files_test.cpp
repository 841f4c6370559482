// The market watch's PROFILE files (font, profile names, column order) and
// its tool tips, over a real list in a fresh folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/window/canvas.h"
#include "platform/window/controls/listview.h"
#include "platform/window/controls/tooltip.h"
#include "platform/window/gdi.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/child_process.h"
#include "workstation/market/watch/controls.h"
#include "workstation/market/watch/display_files.h"
#include "workstation/market/watch/watch_state.h"

namespace {

namespace fs = std::filesystem;
using platform::ListView;

// Gives each test a folder of its own and a real eight-column report list, with the global watch
// state pointing at both.
class WatchFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("kdp-watchfiles-" + testsupport::UniqueNamespace());
    fs::create_directories(folder);
    // The watch state outlives a single test, so it is reset before the folder and windows are
    // stored in it.
    ResetWatch();
    ResetTouchlineDisplay();
    Watch().profileFolder = folder;
    platform::WndClass wc;
    wc.lpszClassName = "WatchFilesOwner";
    wc.lpfnWndProc = platform::DefWindowProc;
    platform::RegisterClass(wc);
    owner = platform::CreateWindowEx(0, "WatchFilesOwner", "", platform::WS_POPUP, 0, 0, 600, 400, 0, 0, 0, nullptr);
    list = platform::CreateWindowEx(0, platform::WC_LISTVIEW, "",
                                    platform::WS_CHILD | platform::WS_VISIBLE | platform::LVS_REPORT, 0, 0, 600, 400,
                                    owner, static_cast<platform::HMenu>(8036), 0, nullptr);
    Watch().window = owner;
    Watch().list = list;
    // Eight columns are what the column order test counts on: a valid order has exactly the
    // positions 0 to 7.
    for (int c = 0; c < 8; ++c) ListView(list).InsertColumn(c, "C" + std::to_string(c), 50);
  }
  void TearDown() override {
    ResetWatch();
    ResetTouchlineDisplay();
    fs::remove_all(folder);
  }
  // A missing file reads as an empty string, and binary mode keeps the bytes as written.
  std::string Read(const char* name) const {
    std::stringstream text;
    text << std::ifstream(folder / name, std::ios::binary).rdbuf();
    return text.str();
  }
  void Write(const char* name, const std::string& bytes) const {
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
  }

  // As a member it exists before SetUp creates windows and lasts until after TearDown.
  platform::ScopedWindowSystem system;
  fs::path folder;
  platform::Hwnd owner = 0, list = 0;
};

TEST_F(WatchFiles, ColumnOrderIsWrittenAndReadOnlyAsAPermutation) {
  // Each entry names the column shown at that place, so the leading 2 means the third column comes
  // first.
  ASSERT_TRUE(ListView(list).SetColumnOrder({2, 0, 1, 3, 4, 5, 6, 7}));  // the third column dragged to the front
  StoreTouchlineColumnOrder();
  EXPECT_EQ(Read(kColumnOrderFile), "2|0|1|3|4|5|6|7|");

  // Back to the natural order, so that the next check can pass only if the file's order is
  // applied.
  ASSERT_TRUE(ListView(list).SetColumnOrder({0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(RestoreTouchlineColumnOrder());
  EXPECT_EQ(ListView(list).ColumnOrder(), (std::vector<int>{2, 0, 1, 3, 4, 5, 6, 7}));

  // Not a permutation of the eight positions: ignored, the order stays.
  for (const char* line : {"0|1|2|", "0|1|2|3|4|5|6|9|", "0|0|1|2|3|4|5|6|", "7|6|5|4|3|2|1|-1|", "x|y|"}) {
    // In turn the lines have too few entries, a position past 7, a repeated 0, a negative position
    // and no numbers.
    Write(kColumnOrderFile, line);
    EXPECT_EQ(ReadColumnOrder(), 0) << line;
  }
  // The order restored earlier is still held, so a rejected line leaves no partial result behind.
  EXPECT_EQ(TouchlineDisplay().columnOrder, (std::vector<int>{2, 0, 1, 3, 4, 5, 6, 7}));
  // Only the first 99 characters are read: the ninth entry is cut off here.
  Write(kColumnOrderFile, "7|6|5|4|3|2|1|0" + std::string(84, ' ') + "|8|");
  // The eight entries take 15 characters and the 84 spaces fill up to 99, so "|8|" starts at the
  // hundredth. Read in full, the line would have nine entries and be refused.
  EXPECT_EQ(ReadColumnOrder(), 1);
  EXPECT_EQ(TouchlineDisplay().columnOrder, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));

  // After the column profile page asked for none, no file is made.
  fs::remove(folder / kColumnOrderFile);
  // The file was removed first, so its absence afterwards shows that the store wrote nothing.
  Watch().columnOrderSuppressed = true;
  StoreTouchlineColumnOrder();
  EXPECT_FALSE(fs::exists(folder / kColumnOrderFile));
  EXPECT_EQ(ReadColumnOrder(), 0);
}

TEST_F(WatchFiles, FontRoundTripsAndBadFilesGiveTheSystemFont) {
  platform::LogFont system;
  platform::GetObject(platform::GetStockObject(platform::SYSTEM_FONT), sizeof system, &system);

  ReadTouchlineFont(owner);  // no file
  EXPECT_STREQ(TouchlineDisplay().inUse.lfFaceName, system.lfFaceName);

  platform::LogFont chosen = platform::PointFontRecord("Courier New", 12, platform::FW_BOLD);
  TouchlineDisplay().inUse = chosen;
  SaveTouchlineFont();
  // The file is the bare font record, with no header or length before it.
  ASSERT_EQ(Read(kTouchlineFontFile).size(), sizeof(platform::LogFont));
  // Clears the font held in memory, so the comparison below proves what was read from the file.
  ResetTouchlineDisplay();
  ReadTouchlineFont(owner);
  EXPECT_EQ(std::memcmp(&TouchlineDisplay().inUse, &chosen, sizeof chosen), 0);
  // Asks the list itself for its font, since reading the file must also apply it to the control.
  EXPECT_EQ(platform::FontRecordOf(static_cast<platform::HFont>(
                platform::SendMessage(list, platform::WM_GETFONT, 0, 0))).lfWeight, platform::FW_BOLD);

  // A face that fills its field unterminated is cut to the field.
  std::string bytes = Read(kTouchlineFontFile);
  // The face name starts at byte 28, after five 4-byte numbers and eight single bytes, and is 32
  // bytes long. Filling it leaves no room for a NUL, so 31 letters are expected back.
  std::memset(bytes.data() + 28, 'A', 32);
  Write(kTouchlineFontFile, bytes);
  ReadTouchlineFont(owner);
  EXPECT_EQ(std::string(TouchlineDisplay().inUse.lfFaceName), std::string(31, 'A'));

  // A short file is no font.
  Write(kTouchlineFontFile, bytes.substr(0, 30));
  // Thirty bytes end inside the face name, so the whole record is refused and the system font is
  // used.
  ReadTouchlineFont(owner);
  EXPECT_STREQ(TouchlineDisplay().inUse.lfFaceName, system.lfFaceName);
}

TEST_F(WatchFiles, ProfileNamesEndAtTheirNulAndAreCutForCaptions) {
  // No file exists yet, so the default names apply.
  ReadProfileNames(owner);
  EXPECT_EQ(Watch().profileNames[2], "MW # 3");

  // Three fields of 40 bytes, one for each profile; the zero fill ends any name shorter than its
  // field.
  std::string bytes(120, '\0');
  std::memcpy(bytes.data(), "ABCDEFGHIJKLMNOPQRST", 20);  // 20 characters
  std::memcpy(bytes.data() + 40, "Banks", 5);
  std::memset(bytes.data() + 80, 'Z', 40);  // no NUL in the field
  Write(kProfileNamesFile, bytes);
  ReadProfileNames(owner);
  // The same field is kept in two lengths: the profile name is cut to 12 characters, while the
  // button caption keeps all 20.
  EXPECT_EQ(Watch().profileNames[0], "ABCDEFGHIJKL");
  EXPECT_EQ(TouchlineDisplay().buttonCaptions[0], "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(Watch().profileNames[1], "Banks");
  // Without a NUL the caption ends at the field's 40 bytes, which here is also the end of the
  // file.
  EXPECT_EQ(TouchlineDisplay().buttonCaptions[2], std::string(40, 'Z'));

  // A short file keeps the defaults of the fields it lacks.
  Write(kProfileNamesFile, bytes.substr(0, 50));
  // Fifty bytes hold the first field and ten bytes of the second. "Banks" lies wholly within those
  // ten, yet an incomplete field still gives the default name.
  ReadProfileNames(owner);
  EXPECT_EQ(Watch().profileNames[0], "ABCDEFGHIJKL");
  EXPECT_EQ(Watch().profileNames[1], "MW # 2");
}

TEST_F(WatchFiles, TooltipsCarryTheirTexts) {
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {8037, "Press (Alt+1) to view profiled scrip for Profile 1"},
      {8057, "Press (Alt+F) to Select various Font."},
      {8043, "Select Market Reports i.e. Top Gainers ,Top Losers, Top TurnOver,Top Volume."},
      {8044, "Select Group i.e  A,B,DF,T,E,F,G,M,MT,R,Z,PCAS"},
  };
  for (const Case& c : cases) {
    // For a child window the menu argument carries the control id, and the id alone tells these
    // buttons apart, as they share the caption "x".
    const platform::Hwnd control =
        platform::CreateWindowEx(0, "BUTTON", "x", platform::WS_CHILD | platform::WS_VISIBLE, 0, 0, 40, 20, owner,
                                 static_cast<platform::HMenu>(c.id), 0, nullptr);
    const platform::Hwnd tip = AddTouchlineTooltip(control);
    ASSERT_NE(tip, 0u) << c.id;
    EXPECT_EQ(platform::ToolTipText(tip, control, 0), c.text);
  }
}

TEST_F(WatchFiles, ProfileButtonsShowTheActiveProfileAndCutTheirCaption) {
  const platform::Hwnd button =
      platform::CreateWindowEx(0, "BUTTON", "ABCDEFGHIJKLMNOPQRST", platform::WS_CHILD | platform::WS_VISIBLE, 0, 0, 80,
                               20, owner, static_cast<platform::HMenu>(8038), 0, nullptr);
  // Button 8038 belongs to profile 2, so the first case draws it as the active one and the second
  // as inactive but focused; each has its own fill.
  struct Case {
    int active;
    uint32_t state;
    platform::ColorRef fill;
    bool focus;
  } cases[] = {{2, 0, 0xFDF4C8, false}, {1, platform::ODS_FOCUS, 0xC8C8C8, true}};
  for (const Case& c : cases) {
    Watch().activeProfile = c.active;
    // The canvas records each drawing operation, so the test inspects what was drawn without
    // reading pixels.
    platform::Canvas canvas(button, {0, 0, 80, 20});
    platform::DrawItemStruct item;
    item.CtlID = 8038;
    item.hwndItem = button;
    item.hDC = &canvas;
    item.rcItem = {0, 0, 80, 20};
    item.itemState = c.state;
    DrawProfileButton(&item);
    bool filled = false, focused = false;
    std::string text;
    for (const platform::CanvasOp& op : canvas.Ops()) {
      if (op.kind == platform::CanvasOp::Kind::kFillRect && op.rect.right == 80 && op.color == c.fill) filled = true;
      if (op.kind == platform::CanvasOp::Kind::kText) text = op.text;
      // The focus rectangle sits one pixel inside the 80-pixel button, from 1 to 79.
      if (op.kind == platform::CanvasOp::Kind::kFocusRect && op.rect.left == 1 && op.rect.right == 79) focused = true;
    }
    EXPECT_TRUE(filled) << c.active;
    // The drawn caption is cut to 13 of its 20 characters.
    EXPECT_EQ(text, "ABCDEFGHIJKLM");
    EXPECT_EQ(focused, c.focus);
  }
}

}  // namespace
