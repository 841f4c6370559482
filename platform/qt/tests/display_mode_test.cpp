/*
 * Checks two helpers that work on plain strings, so no window is needed: choosing a display mode
 * and building screenshot file names. The environment is not read here; each case passes its
 * values as arguments, with null for an unset variable. File names depend on the set of taken
 * names handed in, which carries the numbering from one call to the next.
 */
#include "platform/qt/display_mode.h"

#include <gtest/gtest.h>

#include "platform/qt/screenshot_name.h"

namespace platform {
namespace {

TEST(DisplayMode, ChosenFromTheEnvironment) {
  struct Case {
    const char* kdpDisplay;
    const char* display;
    DisplayMode mode;
    bool complaint;
  };
  const Case cases[] = {
      {nullptr, nullptr, DisplayMode::kHeadless, false},
      {nullptr, "", DisplayMode::kHeadless, false},
      {nullptr, ":0", DisplayMode::kX11, false},
      {"", ":1", DisplayMode::kX11, false},
      {"x11", ":0", DisplayMode::kX11, false},
      {"X11", ":0", DisplayMode::kX11, false},
      {"offscreen", nullptr, DisplayMode::kOffscreen, false},
      {"OffScreen", ":0", DisplayMode::kOffscreen, false},
      {"headless", ":0", DisplayMode::kHeadless, false},
      // x11 without a display would end the program inside Qt.
      {"x11", nullptr, DisplayMode::kHeadless, true},
      {"x11", "", DisplayMode::kHeadless, true},
      // A mistyped value falls back to the default and says so.
      {"wayland", ":0", DisplayMode::kX11, true},
      {"off", nullptr, DisplayMode::kHeadless, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kdpDisplay ? c.kdpDisplay : "(unset)") + " / " +
                 (c.display ? c.display : "(unset)"));
    DisplayChoice choice = ChooseDisplayMode(c.kdpDisplay, c.display);
    EXPECT_EQ(choice.mode, c.mode);
    // Only the presence of a complaint is checked; its wording is free to change and is printed
    // when the check fails.
    EXPECT_EQ(!choice.complaint.empty(), c.complaint) << choice.complaint;
  }
}

TEST(DisplayMode, NamesReadBack) {
  for (DisplayMode mode : {DisplayMode::kHeadless, DisplayMode::kX11, DisplayMode::kOffscreen})
    EXPECT_EQ(ParseDisplayMode(DisplayModeName(mode)), mode);
}

TEST(ScreenshotName, CaptionsBecomeSafeFileNames) {
  struct Case {
    const char* caption;
    const char* className;
    const char* expected;
  };
  // A run of unsuitable characters becomes one underscore and none is left at the end: in "Market
  // Watch - [NSE]" the space and bracket before NSE give a single "_", and the closing bracket
  // gives nothing. The class name stands in for an empty caption, and "window" is used when
  // neither leaves anything.
  const Case cases[] = {
      {"System Access", "#32770", "kdp_System_Access.png"},
      {"", "NARVWndClass", "kdp_NARVWndClass.png"},
      {"Market Watch - [NSE]", "", "kdp_Market_Watch_-_NSE.png"},
      {"../../etc/passwd", "", "kdp_etc_passwd.png"},
      {"..", "", "kdp_window.png"},
      {"", "", "kdp_window.png"},
      {"Trades: 12/05", "", "kdp_Trades_12_05.png"},
      {"Order \xE2\x82\xAC entry", "", "kdp_Order_entry.png"},
  };
  for (const Case& c : cases) {
    // A new set for each row; with a shared one the second "window" case would come back numbered.
    std::set<std::string> taken;
    EXPECT_EQ(ScreenshotFileName("kdp", c.caption, c.className, taken), c.expected) << c.caption;
  }
}

TEST(ScreenshotName, RepeatedCaptionsGetNumbers) {
  std::set<std::string> taken;
  EXPECT_EQ(ScreenshotFileName("kdp", "Error", "", taken), "kdp_Error.png");
  EXPECT_EQ(ScreenshotFileName("kdp", "Error", "", taken), "kdp_Error-2.png");
  EXPECT_EQ(ScreenshotFileName("kdp", "Error", "", taken), "kdp_Error-3.png");
}

TEST(ScreenshotName, LongCaptionsAreCut) {
  std::set<std::string> taken;
  std::string name = ScreenshotFileName("kdp", std::string(500, 'x'), "", taken);
  // Only the caption part is cut, from 500 characters to 80, so the whole name has 4 + 80 + 4 =
  // 88.
  EXPECT_EQ(name.size(), std::string("kdp_").size() + 80 + std::string(".png").size());
}

}  // namespace
}  // namespace platform
