/*
 * Checks how the receiver's settings are read from NARV.INI, PROFILE/KDP.INI and an environment
 * variable. ReadFeedSettings fills ports and groups and reports a missing entry through the
 * callback, then carries on. ReadFeedSwitches fills the on/off flags and the first group. The file
 * tests write their input into temporary folders, while the interface test changes the process
 * environment and puts it back.
 */
#include "kolvin/feed_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "kolvin/tests/kolvin_pipeline_support.h"
#include "platform/net/address.h"

namespace kolvin {
namespace {

using kolvintest::TempFolder;

// Holds copies, because the callback is handed string views.
struct Box {
  std::string text, caption;
};

TEST(FeedSettings, MissingEntriesAreReportedEachInItsBoxAndStartUpGoesOn) {
  TempFolder folder;
  std::ofstream(folder.Path() / "NARV.INI") << "[RSC]\nEQTUDPPort=41001\nQELMultiCastAdd=239.1.1.2\n"
                                               "DERUDPPort=41003\nDERMultiCastAdd=239.1.1.3\nEQTUDPPort2=x\n";
  std::vector<Box> boxes;
  FeedSettings settings;
  ReadFeedSettings(folder.Path(), settings, [&](std::string_view text, std::string_view caption, uint32_t) {
    boxes.push_back({std::string(text), std::string(caption)});
  });
  // Five of the seven entries looked up are present, so two boxes appear. EQTUDPPort2=x counts as
  // present: it raises no box and leaves port 0.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "KOLVIN : No QEL UDP Port Number Entry in NARV.INI");
  EXPECT_EQ(boxes[0].caption, "Message");
  EXPECT_EQ(boxes[1].text, "KOLVIN : No QEL EQUITY MultiCast Entry in NARV.INI");
  EXPECT_EQ(settings.ports[0], 41001);
  EXPECT_EQ(settings.ports[1], 0);
  EXPECT_EQ(settings.ports[3], 0);  // "x" is no port
  EXPECT_EQ(settings.groups[2], "239.1.1.3");
  EXPECT_TRUE(settings.groups[0].empty());  // group 1 is read when the sockets open

  // No site file at all: every entry but group 1 is missing.
  TempFolder empty;
  // The vector is reused, so without this the two earlier boxes would be counted as well.
  boxes.clear();
  ReadFeedSettings(empty.Path(), settings, [&](std::string_view text, std::string_view caption, uint32_t) {
    boxes.push_back({std::string(text), std::string(caption)});
  });
  ASSERT_EQ(boxes.size(), 7u);
  EXPECT_EQ(boxes[0].text, "KOLVIN : No UDP Port Number Entry in NARV.INI");
  EXPECT_EQ(boxes[0].caption, "ZelmHandler");
}

// A missing file, a missing entry, an empty value and "no" leave a feed on. The first flag stays
// on even when the three switches are FALSE.
TEST(FeedSettings, OnlyFalseSwitchesAFeedOff) {
  struct Case {
    const char* userFile;  // nullptr: no file
    std::array<bool, 4> on;
  };
  const Case cases[] = {
      {nullptr, {true, true, true, true}},
      {"[Login Settings]\nWITHDERV=FALSE\n", {true, true, false, true}},
      {"[Login Settings]\nWITHNARVP=TRUE\nWITHDERV=\nWITHEQT=no\n", {true, true, true, true}},
      {"[Login Settings]\nWITHNARVP=FALSE\nWITHDERV=FALSE\nWITHEQT=FALSE\n", {true, false, false, false}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    std::ofstream(folder.Path() / "NARV.INI") << "[RSC]\nEQTMultiCastAdd=239.1.1.1\n";
    if (c.userFile) {
      std::filesystem::create_directories(folder.Path() / "PROFILE");
      std::ofstream(folder.Path() / "PROFILE" / "KDP.INI") << c.userFile;
    }
    FeedSettings settings;
    ReadFeedSwitches(folder.Path(), settings);
    EXPECT_EQ(settings.switchedOn, c.on) << (c.userFile ? c.userFile : "no file");
    EXPECT_EQ(settings.groups[0], "239.1.1.1");
    // In the case without a user file the test does not make PROFILE, so ReadFeedSwitches has to
    // create it.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "PROFILE"));
  }
}

// 0 stands for "no valid port", so a written 0 looks the same as a refused text. Cut to sixteen
// bits, 70000 would have become port 4464.
TEST(FeedSettings, PortsAreWholeNumbersOfSixteenBits) {
  EXPECT_EQ(PortOf("41001"), 41001);
  EXPECT_EQ(PortOf("65535"), 65535);
  EXPECT_EQ(PortOf("65536"), 0);   // not cut to some other port
  EXPECT_EQ(PortOf("70000"), 0);
  EXPECT_EQ(PortOf("0"), 0);
  EXPECT_EQ(PortOf("12ab"), 0);
  EXPECT_EQ(PortOf(""), 0);
  EXPECT_EQ(PortOf("-5"), 0);
}

TEST(FeedSettings, WithoutAnInterfaceSettingTheGroupsAreJoinedOnAnyInterface) {
  const char* before = std::getenv(kMulticastInterfaceVariable);
  // Copied because later setenv calls may invalidate the pointer getenv returned.
  const std::string saved = before ? before : "";
  struct Case {
    const char* setting;  // nullptr: unset
    std::optional<uint32_t> address;
    const char* name;
  };
  const Case cases[] = {{nullptr, platform::kInaddrAny, "any interface"},
                        {"", platform::kInaddrAny, "any interface"},
                        {"127.0.0.1", platform::kInaddrLoopback, "127.0.0.1"},
                        {"10.1.2.3", 0x0A010203u, "10.1.2.3"},
                        {"lo", std::nullopt, "lo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "unset");
    if (c.setting) {
      setenv(kMulticastInterfaceVariable, c.setting, 1);
    } else {
      unsetenv(kMulticastInterfaceVariable);
    }
    EXPECT_EQ(MulticastInterface(), c.address);
    EXPECT_EQ(MulticastInterfaceName(), c.name);
  }
  // The environment is shared by the whole process, so the old value is restored, with unset kept
  // apart from empty. The loop uses EXPECT, which does not return on failure, so this step is
  // still reached.
  if (before) {
    setenv(kMulticastInterfaceVariable, saved.c_str(), 1);
  } else {
    unsetenv(kMulticastInterfaceVariable);
  }
}

}  // namespace
}  // namespace kolvin
