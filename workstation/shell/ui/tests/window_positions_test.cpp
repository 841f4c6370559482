// Window rectangles kept in the window-position file through the INI
// library: saved, restored under another letter case, broken lines refused,
// the fixed and minimum sizes, and the file with no path.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/window.h"
#include "workstation/shell/ui/tests/ui_fixture.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

using uitest::UiTest;

class UiWindowPositions : public UiTest {
 protected:
  // The base comes first because it makes folder_ with its PROFILE folder, which SetWndPosPath
  // needs. The main window has to exist before Popup names it as owner.
  void SetUp() override {
    UiTest::SetUp();
    MakeMainWindow();
    SetWndPosPath(folder_);
  }
  // Placed at 40,50 with size 200 by 100, so an untouched popup has the rectangle 40,50,240,150
  // that the tests compare with.
  Hwnd Popup() {
    return CreateWindowEx(0, "Static", "", WS_POPUP, 40, 50, 200, 100, HostLink().mainWindow, 0, 0, nullptr);
  }
  std::string File() const { return ReadFile(WndPosPath()); }
};

TEST_F(UiWindowPositions, ThePathIsThePositionFileOfTheProfileFolderMadeWhenMissing) {
  EXPECT_EQ(WndPosPath(), (folder_ / "PROFILE" / "WndPos.ini").string());
  EXPECT_TRUE(std::filesystem::exists(WndPosPath()));
  // Without a profile folder nothing can be made: the path stays empty, and
  // both operations then do nothing and say they did.
  std::filesystem::remove_all(folder_ / "PROFILE");
  // The path is worked out in this call, so removing the folder has no effect on it until the call
  // is repeated.
  SetWndPosPath(folder_);
  EXPECT_TRUE(WndPosPath().empty());
  Hwnd w = Popup();
  EXPECT_EQ(SaveWindowPosition("OrderEntry", w), 1);
  EXPECT_EQ(RestoreWindowPosition("OrderEntry", w), 1);
  EXPECT_EQ(WindowRect(w), (Rect{40, 50, 240, 150}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "PROFILE"));
}

TEST_F(UiWindowPositions, ASavedRectangleComesBackUnderAnyLetterCase) {
  Hwnd w = Popup();
  // The file keeps left, top, width and height, while WindowRect gives right and bottom: 120 + 300
  // = 420 and 80 + 160 = 240.
  MoveWindow(w, 120, 80, 300, 160, true);
  EXPECT_EQ(SaveWindowPosition("OrderEntry", w), 1);
  EXPECT_EQ(File(), "[OrderEntry]\nWNDPOSITION=120,80,300,160\n");
  // A fresh popup stands at its default place, so the rectangle checked below can only have come
  // from the file.
  Hwnd other = Popup();
  EXPECT_EQ(RestoreWindowPosition("ORDERENTRY", other), 1);
  EXPECT_EQ(WindowRect(other), (Rect{120, 80, 420, 240}));
}

TEST_F(UiWindowPositions, ANewWindowIsAppendedAndASecondSaveReplacesItsLineInPlace) {
  Hwnd a = Popup();
  Hwnd b = Popup();
  SaveWindowPosition("TouchLine", a);
  SaveWindowPosition("LOGONBOX", b);
  // Only the first window moves. Its section must change without losing its place before LOGONBOX,
  // whose line stays as it was.
  MoveWindow(a, 1, 2, 30, 40, true);
  SaveWindowPosition("TouchLine", a);
  EXPECT_EQ(File(), "[TouchLine]\nWNDPOSITION=1,2,30,40\n[LOGONBOX]\nWNDPOSITION=40,50,200,100\n");
}

TEST_F(UiWindowPositions, BrokenOrMissingEntriesLeaveTheWindowWhereItsTemplatePutsIt) {
  struct Case {
    const char* value;
    const char* why;
  } cases[] = {
      {"-5555", "the value of a missing entry"},
      {"10,2O,300,200", "a letter in a number"},
      {"10,20,300", "fewer than four numbers"},
      {"10,20,-5555,200", "a number still -5555"},
      {"10,20,99999999999,200", "a number no coordinate can hold"},
      {"10;20;300;200", "another separator"},
  };
  for (const Case& c : cases) {
    // The file is overwritten for each case, so an earlier value cannot influence the next.
    WriteFile(WndPosPath(), std::string("[Broken]\nWNDPOSITION=") + c.value + "\n");
    Hwnd w = Popup();
    // A refused entry gives 0, unlike the empty path, which gives 1 although nothing is moved.
    EXPECT_EQ(RestoreWindowPosition("Broken", w), 0) << c.why;
    EXPECT_EQ(WindowRect(w), (Rect{40, 50, 240, 150})) << c.why;
  }
  // No entry at all.
  EXPECT_EQ(RestoreWindowPosition("NeverSaved", Popup()), 0);
  // Blanks and further numbers are allowed; the first four count.
  WriteFile(WndPosPath(), "[Fine]\nWNDPOSITION= 10, 20 ,300,200,7\n");
  Hwnd w = Popup();
  // 10 + 300 = 310 and 20 + 200 = 220; the fifth number, 7, plays no part.
  EXPECT_EQ(RestoreWindowPosition("Fine", w), 1);
  EXPECT_EQ(WindowRect(w), (Rect{10, 20, 310, 220}));
}

TEST_F(UiWindowPositions, SomeWindowsKeepAFixedOrAMinimumSize) {
  // The stored sizes lie on different sides of the expected ones. AdvScripDetails shrinks from 900
  // by 900 to 611 by 224, so its size is fixed and not just a minimum. FASTOECONFIG keeps its
  // width of 400 while its height rises from 100 to 399.
  WriteFile(WndPosPath(),
            "[FastOrderEntry]\nWNDPOSITION=5,6,100,100\n[FASTOECONFIG]\nWNDPOSITION=5,6,400,100\n"
            "[AdvScripDetails]\nWNDPOSITION=5,6,900,900\n[AdvFontScripDetails]\nWNDPOSITION=5,6,10,10\n");
  struct Case {
    const char* name;
    int width, height;
  } cases[] = {{"FastOrderEntry", 613, 134}, {"FASTOECONFIG", 400, 399}, {"AdvScripDetails", 611, 224},
               {"AdvFontScripDetails", 808, 266}};
  for (const Case& c : cases) {
    Hwnd w = Popup();
    ASSERT_EQ(RestoreWindowPosition(c.name, w), 1) << c.name;
    // The stored position is kept whatever happens to the size: FastOrderEntry ends at
    // 5,6,618,140.
    EXPECT_EQ(WindowRect(w), (Rect{5, 6, 5 + c.width, 6 + c.height})) << c.name;
  }
  // The size applied to AdvScripDetails is also left in the shared state.
  EXPECT_EQ(WorkstationUi().advScripDetailsWidth, 611);
  EXPECT_EQ(WorkstationUi().advScripDetailsHeight, 224);
}

TEST_F(UiWindowPositions, AChildWindowIsSavedInScreenAndPlacedInItsParentsCoordinates) {
  Hwnd main = HostLink().mainWindow;
  Hwnd child = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 30, 40, 100, 60, main, 0, 0, nullptr);
  Rect before = WindowRect(child);
  SaveWindowPosition("Ticker", child);
  // Moves the child away first, so the restore has work to do. MoveWindow takes a child's position
  // relative to its parent's client area, so using the saved screen numbers unconverted would
  // shift it by that area's origin.
  MoveWindow(child, 0, 0, 10, 10, true);
  EXPECT_EQ(RestoreWindowPosition("Ticker", child), 1);
  EXPECT_EQ(WindowRect(child), before);
}

}  // namespace
