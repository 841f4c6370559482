// The message of the day read from "Profile\MOTD" and shown in its box.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/window.h"
#include "workstation/shell/ui/message_of_the_day.h"
#include "workstation/shell/ui/tests/ui_fixture.h"

using namespace platform;

namespace {

using uitest::UiTest;

class UiMessageOfTheDay : public UiTest {
 protected:
  // The message file is looked up relative to the working directory, so the test moves into its
  // own folder, which the base set-up must have prepared first.
  void SetUp() override {
    UiTest::SetUp();
    before_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    MakeMainWindow();
    Script("dialog \"!! Message !!\" -> 9123\n");
  }
  // The working directory belongs to the whole process and would otherwise stay changed for the
  // tests that follow.
  void TearDown() override {
    std::filesystem::current_path(before_);
    UiTest::TearDown();
  }
  // Counts only the lines that report the box as opened; its result line has the same template
  // name but does not match.
  int BoxesShown() const {
    int count = 0;
    std::string text = Transcript();
    for (size_t at = text.find("caption=\"!! Message !!\" template=\"MSGOFTHEDAY\" opened"); at != std::string::npos;
         at = text.find("caption=\"!! Message !!\" template=\"MSGOFTHEDAY\" opened", at + 1))
      ++count;
    return count;
  }
  std::filesystem::path before_;
};

TEST_F(UiMessageOfTheDay, TheLogOnMessageIsShownWhenTheFileHasOne) {
  const std::string longText(3000, 'm');  // longer than the box's old buffer: shown whole
  WriteFile(folder_ / "PROFILE" / "MOTD", "[MOTD]\nOEMessage=Order entry closes at 15:30\nLOGONMessage=" + longText + "\n");
  // The argument picks the key: 0 reads OEMessage, while 1, as passed to ShowMessageOfTheDay
  // below, takes LOGONMessage.
  EXPECT_EQ(ReadMessageOfTheDay(0), "Order entry closes at 15:30");
  ShowMessageOfTheDay(1);
  EXPECT_EQ(BoxesShown(), 1) << Transcript();
  EXPECT_EQ(WorkstationUi().messageOfTheDay, longText);
  EXPECT_NE(Transcript().find("template=\"MSGOFTHEDAY\" result=9123 by=script"), std::string::npos);
}

// The three calls add to one transcript, so the single count at the end covers a missing file, a
// missing key and an empty value together.
TEST_F(UiMessageOfTheDay, NoFileOrNoTextShowsNothing) {
  ShowMessageOfTheDay(1);  // no MOTD file
  WriteFile(folder_ / "PROFILE" / "MOTD", "[MOTD]\nOEMessage=only for order entry\n");
  ShowMessageOfTheDay(1);  // key missing
  WriteFile(folder_ / "PROFILE" / "MOTD", "[MOTD]\nLOGONMessage=\n");
  ShowMessageOfTheDay(1);  // empty
  EXPECT_EQ(BoxesShown(), 0) << Transcript();
}

}  // namespace
